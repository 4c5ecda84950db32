// The integer scroll bar: range, page and position, the thumb's place on the track, clicks and drags
// handed over by the style, the wheel and the keys, and the bar's state.

#include "gui/controls/YScrollBar.h"

#include "gui/control/KeyCodes.h"
#include "gui/control/YGUITypeRegistry.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/controls/ControlDescriptionValues.h"
#include "gui/style/YTexturedStyle.h"
#include "xml/YXMLItem.h"

#include <algorithm>
#include <cmath>

namespace {
using keycodes::kKeyDown;
using keycodes::kKeyEnd;
using keycodes::kKeyHome;
using keycodes::kKeyLeft;
using keycodes::kKeyPageDown;
using keycodes::kKeyPageUp;
using keycodes::kKeyRight;
using keycodes::kKeyUp;
constexpr int32_t kCursorArrow = 0;
constexpr int32_t kCursorLink = 4;
constexpr int32_t kCursorMove = 9;

// Brings a 64-bit intermediate back to 32 bits by pinning it to the nearest limit; a plain cast
// could turn a huge position into a negative one.
int32_t Saturate(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// The bar starts from fixed defaults and the description then overrides them. With add set, it
// also joins the parent's current layout, if there is one.
YControl* MakeScrollBar(YControl* parent, const YXMLItem& item, bool add) {
    auto* bar = new YScrollBar(parent, YString(), YScrollBar::kVertical, 0, 100, 0, 10);
    try {
        bar->LoadDescription(item);
    } catch (...) {
        // A description that throws halfway must not leave a half-read bar behind, so the bar is
        // deleted before the exception goes on to the caller.
        delete bar;
        throw;
    }
    if (add && parent && parent->GetCurrentLayout()) parent->GetCurrentLayout()->AddChild(bar);
    return bar;
}
} // namespace

YScrollBar::YScrollBar(YControl* parent, const YString& name, int32_t orientation, int32_t minimum,
                       int32_t maximum, int32_t position, int32_t pageSize)
    : YControl(parent, name), m_pageSize(pageSize), m_minimum(minimum), m_maximum(maximum) {
    SetOrientation(orientation);
    tabStop = false;
    useParentHelp = true;
    // Clamp reads the page and range members, so they are set in the initializer list before this
    // runs. With 0..100 and page 10, a position of 95 becomes 91.
    m_position = Clamp(position);
}

// The orientation is not stored separately: the control type carries it and IsHorizontal reads it
// back. The layout ratios let the bar stretch along its length and not across it.
void YScrollBar::SetOrientation(int32_t orientation) {
    const bool horizontal = orientation == kHorizontal;
    SetControlType(horizontal ? kHScrollBar : kVScrollBar);
    layoutRatioX = horizontal ? 100 : 0;
    layoutRatioY = horizontal ? 0 : 100;
}

// Integer division gives 10 for a page of 160 and 0 for a page of 10; the lower bound of 1 keeps a
// line step from standing still.
int32_t YScrollBar::GetLineStep() const { return std::max(1, m_pageSize / 16); }

bool YScrollBar::IsNeeded() const {
    // The range includes both ends, so 0..99 with page 100 fits (99 < 100) while 0..100 does not.
    // The sum is 64-bit because minimum plus page can pass the 32-bit limit.
    return static_cast<int64_t>(m_maximum) >= static_cast<int64_t>(m_minimum) + m_pageSize;
}

// Whatever the range and page (an empty or inverted range, a page larger than the range, a position
// read unclamped from a description), the result lies at or above the minimum: the last page's
// start is taken first and the minimum wins over it.
int32_t YScrollBar::Clamp(int64_t p) const {
    // The last page ends exactly on the maximum: 0..100 with page 10 gives 91, which shows
    // 91..100.
    const int64_t last = static_cast<int64_t>(m_maximum) - m_pageSize + 1;
    if (p > last) p = last;
    // This test must follow the one above. For 0..5 with page 10 the last start is -4, and only
    // this line brings the position back to 0.
    if (p < m_minimum) p = m_minimum;
    return Saturate(p);
}

// Position setting, steps, pages, wheel and drags all end here. The comparison uses the clamped
// value, so pushing against an end neither repaints nor notifies.
bool YScrollBar::MoveTo(int64_t position, bool notify) {
    const int32_t clamped = Clamp(position);
    if (clamped == m_position) return false;
    m_position = clamped;
    Invalidate();
    // The handler is called last, with the new position already stored, and no member is touched
    // after it.
    if (notify) ExecuteOnChange();
    return true;
}

// Just one of the two states is driven, chosen by the option bit; the other keeps whatever value
// it had.
void YScrollBar::ShowOrEnable(bool needed) {
    if (options & kHideWhenNotNeeded)
        Show(needed);
    else
        Enable(needed);
}

void YScrollBar::SetRange(int32_t minimum, int32_t maximum, int32_t position, int32_t pageSize, bool notify) {
    m_minimum = minimum;
    m_maximum = maximum;
    const int64_t values = static_cast<int64_t>(maximum) - minimum + 1;
    // The limit to the range comes first and the floor of 1 second, so an inverted range still
    // yields a usable page. For 0..5, page 10 becomes 6; for 10..5 it becomes 1.
    m_pageSize = Saturate(std::max<int64_t>(std::min<int64_t>(pageSize, values), 1));
    m_position = Clamp(position);
    ShowOrEnable(IsNeeded());
    Invalidate();
    // Unlike MoveTo, this notifies even when the position stayed the same, since the range or page
    // may have changed.
    if (notify) ExecuteOnChange();
}

bool YScrollBar::SetPosition(int32_t position, bool notify) { return MoveTo(position, notify); }

void YScrollBar::MakeVisible(int32_t first, int32_t last, bool notify) {
    if (first >= m_position && static_cast<int64_t>(last) <= static_cast<int64_t>(m_position) + m_pageSize) return;
    // The start wins when the span does not fit the page or begins before the position. With page
    // 10 and position 20, the span 30..45 moves the bar to 30.
    int64_t target = first;
    if (static_cast<int64_t>(last) - first < m_pageSize && first >= m_position)
        target = static_cast<int64_t>(last) - m_pageSize;
    MoveTo(target, notify);
}

void YScrollBar::Reset(bool notify) {
    m_position = 0;
    m_pageSize = 100;
    m_minimum = 0;
    m_maximum = 100;
    // The bar stays shown or enabled while the handler runs and is switched off only afterwards.
    // That is done directly because IsNeeded answers true for these values (100 >= 0 + 100).
    ShowOrEnable(true);
    Invalidate();
    if (notify) {
        // The handler may destroy the bar. The token is taken beforehand, and once it has expired
        // no member may be touched.
        const std::weak_ptr<char> alive = GetAliveToken();
        ExecuteOnChange();
        if (alive.expired()) return;
    }
    ShowOrEnable(false);
}

// Overshoot is left to the clamp in MoveTo: position 4 with page 10 asks for -6 and lands on the
// minimum 0. The 64-bit arithmetic keeps the step from wrapping.
bool YScrollBar::PageBack(bool notify) { return MoveTo(static_cast<int64_t>(m_position) - m_pageSize, notify); }
bool YScrollBar::PageForward(bool notify) { return MoveTo(static_cast<int64_t>(m_position) + m_pageSize, notify); }
bool YScrollBar::LineBack(bool notify) { return MoveTo(static_cast<int64_t>(m_position) - GetLineStep(), notify); }
bool YScrollBar::LineForward(bool notify) {
    return MoveTo(static_cast<int64_t>(m_position) + GetLineStep(), notify);
}
bool YScrollBar::ScrollToStart(bool notify) { return MoveTo(m_minimum, notify); }
bool YScrollBar::ScrollToEnd(bool notify) {
    // A range without values has no end to go to, so the position stays; MoveTo would otherwise
    // pull it to the minimum.
    if (m_maximum < m_minimum) return false;
    return MoveTo(static_cast<int64_t>(m_maximum) - m_pageSize + 1, notify);
}

int32_t YScrollBar::TrackLength() const { return IsHorizontal() ? GetSize().width : GetSize().height; }

// The inclusive pixel ends are kept in members as well as returned, because HandleMouse and
// HitTestPart compare the pointer with them. They are only as fresh as the last call.
void YScrollBar::UpdateThumbExtent(int32_t arrowLength, int32_t minThumbLength, int32_t& start, int32_t& end) {
    const int32_t a = arrowLength;
    const double u = static_cast<double>(TrackLength()) - 2.0 * a - 1.0;
    if (u < 0) {
        // No track between the arrows: no thumb rather than one painted over them.
        m_thumbStart = a;
        // An end before the start makes the thumb empty, so no pointer position can match it.
        m_thumbEnd = a - 1;
        start = m_thumbStart;
        end = m_thumbEnd;
        return;
    }
    // These defaults let the thumb fill the track when the range is inverted.
    double s = 0;
    double e = 1;
    if (m_maximum >= m_minimum) {
        const double n = static_cast<double>(m_maximum) - m_minimum + 1.0;
        s = std::clamp((static_cast<double>(m_position) - m_minimum) / n, 0.0, 1.0);
        // With 0..99, page 10, position 50, length 121 and arrows of 10, u is 100 and the shares
        // are 0.5 and 0.6, so the thumb covers pixels 60..70.
        e = std::clamp((static_cast<double>(m_position) + m_pageSize - m_minimum) / n, 0.0, 1.0);
    }
    double first = s * u;
    double last = e * u;
    const double t = last - first + 1;
    if (minThumbLength > t) {
        // A thumb that is too short grows by half the shortfall on each side, and what would stick
        // out at one end moves to the other. With u = 100 and a minimum of 21, 0..10 becomes 0..20
        // and 90..100 becomes 80..100.
        const double h = (minThumbLength - t) / 2;
        const double first1 = first - h;
        const double last1 = last + h - std::min(first1, 0.0);
        const double first2 = std::max(0.0, first1) - std::max(0.0, last1 - u);
        first = std::max(0.0, first2);
        last = std::min(u, last1);
    }
    m_thumbStart = a + static_cast<int32_t>(std::nearbyint(first));
    m_thumbEnd = a + static_cast<int32_t>(std::nearbyint(last));
    start = m_thumbStart;
    end = m_thumbEnd;
}

int32_t YScrollBar::HandleMouse(int32_t arrowLength, YControlMessage& message) {
    const int32_t a = arrowLength;
    const int32_t length = TrackLength();
    const int32_t c = Along(WindowToControl(message.position));
    // A drag can leave the bar, so the pointer is held to its pixels. The inner max keeps the
    // upper bound from falling below 0 for a bar of no length.
    const int32_t f = std::clamp(c, 0, std::max(length - 1, 0));
    const bool down = message.type == YControlMessage::kLeftDown;
    // A running drag skips the arrow and track tests, so the thumb follows the pointer wherever it
    // goes. Without a drag and with an arrow length of 0, neither arrow test can match.
    bool onThumb = m_dragging != 0;
    if (!onThumb) {
        if (f < a) {
            if (down) LineBack(true);
            return 1;
        }
        if (f > length - a) {
            if (down) LineForward(true);
            return 1;
        }
        onThumb = m_thumbStart <= f && f <= m_thumbEnd;
    }
    if (!onThumb) {
        m_grabOffset = -1;
        if (down) {
            if (f < m_thumbStart)
                PageBack(true);
            else
                PageForward(true);
        }
        return 1;
    }
    if (down) {
        // Remembers where in the thumb it was taken, so that it does not jump to the pointer: a
        // press at 65 on a thumb starting at 60 stores 5.
        m_grabOffset = f - m_thumbStart;
        m_dragging = 1;
    } else if (message.type == YControlMessage::kLeftUp) {
        m_grabOffset = -1;
        m_dragging = 0;
    } else if (message.type == YControlMessage::kMove) {
        // The move maps pixels back to values. With length 120, arrows of 10 and 100 values from
        // 0, a pointer at 45 with grab offset 5 gives (45 - 10 - 5) * 100 / 100 = 30.
        const int64_t usable = static_cast<int64_t>(length) - 2 * static_cast<int64_t>(a);
        const int64_t values = static_cast<int64_t>(m_maximum) - m_minimum + 1;
        // A track no longer than its arrows, or a range without values, has nothing to drag over.
        if (m_grabOffset >= 0 && usable > 0 && values > 0)
            MoveTo(m_minimum + (static_cast<int64_t>(f) - a - m_grabOffset) * values / usable, true);
        else
            m_grabOffset = -1;
    }
    return 1;
}

int32_t YScrollBar::HitTestPart(int32_t arrowLength, YPoint point) {
    if (m_dragging) return kCursorMove;
    const int32_t c = Along(point);
    const int32_t length = TrackLength();
    if (c < arrowLength || c > length - arrowLength) return kCursorLink;
    if (m_thumbStart <= c && c <= m_thumbEnd) return kCursorMove;
    return kCursorArrow;
}

int32_t YScrollBar::OnMessage(YControlMessage& message) {
    switch (message.type) {
    case YControlMessage::kWheel: {
        const int32_t d = message.wheelDelta;
        // Deltas of 120 and more count in proportion, while a smaller one counts as a whole step
        // in its direction. With a line step of 4, a delta of 300 moves 10 and a delta of 60 moves
        // 4.
        const double steps = std::abs(d) > 119 ? d / 120.0 : (d > 0) - (d < 0);
        const auto amount = static_cast<int64_t>(std::nearbyint(steps * GetLineStep()));
        MoveTo(IsHorizontal() ? static_cast<int64_t>(m_position) + amount : static_cast<int64_t>(m_position) - amount,
               true);
        return 1;
    }
    case YControlMessage::kKeyDown:
        switch (message.key) {
        case kKeyPageUp: PageBack(true); return 1;
        case kKeyPageDown: PageForward(true); return 1;
        case kKeyEnd: ScrollToEnd(true); return 1;
        case kKeyHome: ScrollToStart(true); return 1;
        case kKeyLeft:
        case kKeyDown: LineForward(true); return 1;
        case kKeyUp:
        case kKeyRight: LineBack(true); return 1;
        default: break;
        }
        break;
    case YControlMessage::kKeyUp:
        // Releases are swallowed by a numeric range test, which relies on the handled keys having
        // codes from kKeyPageUp to kKeyDown.
        if (message.key >= kKeyPageUp && message.key <= kKeyDown) return 1;
        break;
    case YControlMessage::kMove:
        // Moves matter only while the bar holds the mouse capture; other moves go to the base
        // class.
        if (GetCaptureControl() != this) break;
        [[fallthrough]];
    case YControlMessage::kLeftDown:
    case YControlMessage::kLeftUp:
        // The style knows the arrow length of the bar's look; a plain style has no arrows.
        if (auto* style = dynamic_cast<YTexturedStyle*>(&GetStyle()))
            style->HandleScrollBarMouse(*this, message);
        else
            HandleMouse(0, message);
        return 1;
    default: break;
    }
    return YControl::OnMessage(message);
}

void YScrollBar::GetContentSize(int32_t& width, int32_t& height) {
    width = height = 0;
    if (auto* style = dynamic_cast<YTexturedStyle*>(&GetStyle())) {
        YSize size;
        style->GetMinimalSize(size, *this, {0, 0}, 0);
        width = size.width;
        height = size.height;
    }
}

int32_t YScrollBar::GetHitArea(YPoint point) {
    if (auto* style = dynamic_cast<YTexturedStyle*>(&GetStyle())) return style->HitTestScrollBar(*this, point);
    // The same arrow length of 0 that OnMessage passes to HandleMouse, so cursor and clicks agree
    // on the parts.
    return HitTestPart(0, point);
}

void YScrollBar::LoadDescription(const YXMLItem& item) {
    using namespace controlvalues;
    YControl::LoadDescription(item);
    bool vertical = true;
    ReadBool(item, "vertical", vertical);
    SetOrientation(vertical ? kVertical : kHorizontal);
    // These values go straight into the members without limiting the page or clamping the
    // position; a later SetRange or MoveTo brings the position into the range.
    ReadInt(item, "mmin", m_minimum);
    ReadInt(item, "mmax", m_maximum);
    ReadInt(item, "pagesize", m_pageSize);
    ReadInt(item, "position", m_position);
}

bool YScrollBar::SaveWindowState(YXMLItem& item) {
    using namespace controlvalues;
    YControl::SaveWindowState(item);
    WriteInt(item, "mmin", m_minimum);
    WriteInt(item, "mmax", m_maximum);
    // The state calls the position "pos" while a description calls it "position"; LoadWindowState
    // reads the same short key.
    WriteInt(item, "pos", m_position);
    WriteInt(item, "pagesize", m_pageSize);
    return true;
}

void YScrollBar::LoadWindowState(const YXMLItem& item) {
    using namespace controlvalues;
    YControl::LoadWindowState(item);
    int32_t pageSize = m_pageSize;
    int32_t position = m_position;
    int32_t maximum = m_maximum;
    int32_t minimum = m_minimum;
    ReadInt(item, "pagesize", pageSize);
    ReadInt(item, "pos", position);
    ReadInt(item, "mmax", maximum);
    ReadInt(item, "mmin", minimum);
    m_maximum = maximum;
    m_minimum = minimum;
    const int64_t values = static_cast<int64_t>(maximum) - minimum + 1;
    // The same limits as in SetRange, since saved numbers may not fit together: 0..100 with page
    // 500 gives page 101 and position 0. No change notification is sent.
    m_pageSize = Saturate(std::max<int64_t>(std::min<int64_t>(values, pageSize), 1));
    m_position = Clamp(position);
    ShowOrEnable(IsNeeded());
    Invalidate();
}

void RegisterScrollBar(YGUITypeRegistry& registry) { registry.RegisterElement(YString("scrollbar"), &MakeScrollBar); }
