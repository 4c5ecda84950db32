// The zoomer: the visible window of a range shown on a scroll bar, the zoom buttons and their rules,
// linked zoomers, the description and the state.

#include "gui/controls/YZoomer.h"

#include "gui/control/YControlButtons.h"
#include "gui/control/YGUITypeRegistry.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/controls/ControlDescriptionValues.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YScrollBar.h"
#include "gui/drawing/text/YText.h"
#include "xml/YXMLItem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
constexpr int32_t kIconZoomIn = 82;
constexpr int32_t kIconZoomOut = 83;
constexpr int32_t kIconZoomDefault = 84;
constexpr int32_t kIconLock = 61;
// This is 2 to the power of 30, so positions and pages capped by it fit into int32_t.
constexpr double kBarValues = 1073741824.0;
// Added to or taken from a size of ordinary magnitude this is lost in rounding, so the comparisons
// in UpdateScrollBar act as plain strict ones.
constexpr double kTiny = 2.3e-308;

// The zoomer starts without parts, because its orientation is known only once the description is
// read. A failure while loading deletes it and passes the exception on, and it joins the parent's
// layout only after loading has succeeded.
YControl* MakeZoomer(YControl* parent, const YXMLItem& item, bool add) {
    auto* zoomer = new YZoomer(YZoomer::DescriptionTag{}, parent);
    try {
        zoomer->LoadDescription(item);
    } catch (...) {
        delete zoomer;
        throw;
    }
    if (add && parent && parent->GetCurrentLayout()) parent->GetCurrentLayout()->AddChild(zoomer);
    return zoomer;
}

void AddHelpLine(YXMLItem& item, const char* markup) {
    YXMLItem& line = item.AppendSubItem(YString("controlitem"));
    line.GetValue().SetText(YString::FromCString(markup));
}
} // namespace

// The window starts as the whole range. The update after CreateParts replaces the scroll bar's
// provisional numbers and leaves the zoom-out and default buttons disabled, since there is nothing
// to widen.
YZoomer::YZoomer(YControl* parent, const YString& name, int32_t orientation, double minimum, double maximum,
                 int32_t buttonFlags, double minimumPageSize)
    : YControl(parent, name), m_minimum(minimum), m_maximum(maximum), m_minimumPageSize(minimumPageSize),
      m_ownPosition(minimum), m_ownPageSize(maximum - minimum) {
    tabStop = false;
    CreateParts(orientation, buttonFlags);
    UpdateScrollBar(false);
}

// Creates neither scroll bar nor buttons; LoadDescription adds them. Until then the null tests in
// the other methods matter.
YZoomer::YZoomer(DescriptionTag, YControl* parent) : YControl(parent, YString()) { tabStop = false; }

YZoomer::~YZoomer() {
    // Zoomers that show this one's window keep its last values as their own.
    std::vector<YZoomer*> reached;
    // Following only direct links would not be enough. If B links to A and C then links to B, C
    // points straight at A's values but is recorded only with B, so the walk goes from A through B
    // to C. The reached list also ends the walk, as links are recorded in both directions. An
    // expired entry is skipped before its pointer is used.
    std::vector<YZoomer*> open{this};
    while (!open.empty()) {
        YZoomer* at = open.back();
        open.pop_back();
        for (auto& [other, alive] : at->m_links)
            if (!alive.expired() && other != this && std::find(reached.begin(), reached.end(), other) == reached.end()) {
                reached.push_back(other);
                open.push_back(other);
            }
    }
    // This has to happen in the destructor body, while this zoomer's own values still exist to be
    // copied.
    for (YZoomer* other : reached) other->ForgetLinksTo(*this);
}

// Each pointer is tested by itself, because the lock may be bound elsewhere while position and
// page size are shared. The value is copied through the old pointer first, and only then is the
// pointer turned to the zoomer's own field; the other order would lose the shared value.
void YZoomer::ForgetLinksTo(const YZoomer& gone) {
    if (m_position == &gone.m_ownPosition) {
        m_ownPosition = *m_position;
        m_position = &m_ownPosition;
    }
    if (m_pageSize == &gone.m_ownPageSize) {
        m_ownPageSize = *m_pageSize;
        m_pageSize = &m_ownPageSize;
    }
    if (m_lock == &gone.m_ownLock) {
        m_ownLock = *m_lock;
        m_lock = &m_ownLock;
        BindLockButton();
    }
}

void YZoomer::CreateParts(int32_t orientation, int32_t buttonFlags) {
    const bool horizontal = orientation == kHorizontal;
    m_scrollBar = new YScrollBar(this, YString("ScrollBar"), horizontal ? YScrollBar::kHorizontal : YScrollBar::kVertical,
                                 0, 100, 0, 10);
    SetClientControl(m_scrollBar);
    m_scrollBar->useParentHelp = true;
    // Dragging the bar enters the zoomer here: OnScrollBarChange turns the bar position back into
    // a position in the range.
    m_scrollBar->GetNotifyEvent(kOnChange).Add([this](YControl&) { OnScrollBarChange(); });
    // The order of these tests is the order of the buttons from the edge inwards. A horizontal
    // zoomer with all four therefore reads lock, zoom in, zoom out, default from left to right.
    if (buttonFlags & kZoomDefault)
        m_zoomDefaultButton = AddButton(horizontal, "ZoomDefault", kIconZoomDefault, &YZoomer::OnZoomDefault, false);
    if (buttonFlags & kZoomOut)
        m_zoomOutButton = AddButton(horizontal, "ZoomOut", kIconZoomOut, &YZoomer::OnZoomOutClick, false);
    if (buttonFlags & kZoomIn)
        m_zoomInButton = AddButton(horizontal, "ZoomIn", kIconZoomIn, &YZoomer::OnZoomInClick, false);
    if (buttonFlags & kZoomLock) m_lockButton = AddButton(horizontal, "ZoomLock", kIconLock, &YZoomer::OnLockChanged, true);
}

YControl* YZoomer::AddButton(bool horizontal, const char* name, int32_t icon, void (YZoomer::*handler)(),
                             bool lockButton) {
    YSharedText caption;
    MakeSharedIconText(caption, icon, 0);
    YText& text = caption.Edit();
    text.SetBorders(horizontal ? 4 : 0, horizontal ? 0 : 4);
    if (lockButton) {
        text.colorIndex = 2;
        text.iconColorIndex = 2;
    }
    YControl* button = MakeButton(this, YString::FromCString(name), caption);
    // The button maker may return something other than a YButton. Such a button gets no binding,
    // and OnLockChanged toggles the lock for it.
    if (auto* switchButton = lockButton ? dynamic_cast<YButton*>(button) : nullptr) {
        // A switch on the lock itself: a click toggles the bound value, the button shows it.
        switchButton->SetSwitchable(true);
        switchButton->SetSwitchedBinding(YBinding<bool>::To(*m_lock));
    }
    button->SetControlType(kNoBackground);
    button->tabStop = false;
    button->useParentHelp = true;
    button->GetClickEvent(kClick).Add([this, handler](YControl&) { (this->*handler)(); });
    // Each button takes a side of its own, so that a horizontal zoomer's buttons stand in a row at
    // its right end and a vertical zoomer's in a column at its bottom, the first added at the edge.
    (new YSideLayout(this, horizontal ? YSideLayout::kRight : YSideLayout::kBottom))->AddChild(button);
    return button;
}

// Has to follow every change of the m_lock pointer, or the switch would go on showing and toggling
// the old place. Without a lock button, or with one that is not a YButton, it does nothing.
void YZoomer::BindLockButton() {
    auto* button = dynamic_cast<YButton*>(m_lockButton);
    if (!button) return;
    const bool before = button->IsSwitched();
    button->SetSwitchedBinding(YBinding<bool>::To(*m_lock));
    if (button->IsSwitched() != before) button->Invalidate();
}

// Expects exactly one flag. A button that was not asked for gives null, and so does a combination
// of flags.
YControl* YZoomer::GetButton(int32_t flag) const {
    switch (flag) {
    case kZoomIn: return m_zoomInButton;
    case kZoomOut: return m_zoomOutButton;
    case kZoomDefault: return m_zoomDefaultButton;
    case kZoomLock: return m_lockButton;
    default: return nullptr;
    }
}

// The common end of every change: callers write raw values, and this brings them into range, sets
// the scroll bar, enables the buttons and reports the change last, when everything agrees.
void YZoomer::UpdateScrollBar(bool notify) {
    // The page is limited first because the highest position depends on it. In the range 0 to 100
    // with a minimum page of 10, a page of 150 at position 30 becomes 100 at 0. The minimum page
    // wins over the range, and the position then falls back to m_minimum.
    const double range = m_maximum - m_minimum;
    *m_pageSize = std::max(m_minimumPageSize, std::min(range, *m_pageSize));
    *m_position = std::max(m_minimum, std::min(m_maximum - *m_pageSize, *m_position));
    // An almost empty range would make the division overflow or yield no number, so the scale is
    // then simply 1.
    const double k = std::fabs(range) < 1e-10 ? 1.0 : 1.0 / range;
    if (m_scrollBar) {
        // A minimum page larger than the range must not overflow the bar's integers.
        // A window over the whole range shows every value of the bar, which then has nothing to do.
        const bool wholeRange = *m_pageSize >= range;
        // The bar works in its own integer steps, whatever the range is: a page of 25 in a range
        // of 100 takes a quarter of kBarLast, rounded and at least 1.
        const double pageValues =
            wholeRange ? kBarValues : std::min(std::floor(std::max(*m_pageSize * k * kBarLast, 1.0) + 0.5), kBarValues);
        // A NaN passes through std::min, std::max and std::clamp unchanged, and converting it to
        // an integer is undefined. Hence the tests here and for the position below.
        const auto page = static_cast<int32_t>(std::isnan(pageValues) ? kBarValues : pageValues);
        const double start = std::clamp((*m_position - m_minimum) * k * kBarLast, 0.0, kBarValues);
        const auto position = static_cast<int32_t>(std::isnan(start) ? 0.0 : std::trunc(start));
        m_scrollBar->SetRange(0, kBarLast, position, page, false);
    }
    const bool locked = *m_lock;
    // Zooming in ends at the minimum page and zooming out at the full range; the lock stops both.
    if (m_zoomInButton) m_zoomInButton->Enable(*m_pageSize > m_minimumPageSize + kTiny && !locked);
    const bool canWiden = *m_pageSize < range - kTiny && !locked;
    if (m_zoomOutButton) m_zoomOutButton->Enable(canWiden);
    if (m_zoomDefaultButton) m_zoomDefaultButton->Enable(canWiden);
    if (m_lockButton) m_lockButton->Invalidate();
    if (notify) ExecuteOnChange();
}

// All four values are stored before the single update, so the new window is limited by the new
// range and not by the old one. Position and page size are written through the shared pointers and
// reach linked zoomers, while the range belongs to this zoomer alone.
void YZoomer::SetRange(double minimum, double maximum, double position, double pageSize, bool notify) {
    m_minimum = minimum;
    m_maximum = maximum;
    *m_position = position;
    *m_pageSize = pageSize;
    UpdateScrollBar(notify);
}

void YZoomer::SetPosition(double position, bool notify) {
    *m_position = position;
    UpdateScrollBar(notify);
}

void YZoomer::SetPageSize(double pageSize, bool notify) {
    *m_pageSize = pageSize;
    UpdateScrollBar(notify);
}

// Three cases: an outside binding makes the caller's variable the lock, so it must live as long as
// it is bound; a plain value is written into the present lock, which linked zoomers may share; an
// empty binding returns to the zoomer's own lock and the value that holds.
void YZoomer::SetLock(const YBinding<bool>& lock, bool notify) {
    bool* const place = m_lock;
    const bool value = *m_lock;
    if (lock.IsOutside())
        m_lock = const_cast<bool*>(&lock.Get());
    else if (lock.HasValue())
        *m_lock = lock.Get();
    else
        m_lock = &m_ownLock;
    if (m_lock != place || *m_lock != value) UpdateScrollBar(notify);
    BindLockButton();
}

// A second link to the same living zoomer adds no second handler. An expired entry does not count,
// since a new zoomer may have been created at the old address.
void YZoomer::RememberLink(YZoomer& other) {
    for (auto& [linked, alive] : m_links)
        if (linked == &other && !alive.expired()) return;
    m_links.emplace_back(&other, other.GetAliveToken());
    const std::weak_ptr<char> otherAlive = other.GetAliveToken();
    YZoomer* target = &other;
    // A change of this zoomer repaints the other while the other lives.
    GetNotifyEvent(kOnChange).Add([target, otherAlive](YControl&) {
        if (!otherAlive.expired()) target->Invalidate();
    });
}

// This zoomer takes over the other's window and lock and gives up showing its own. It copies the
// other's pointers, so linking to an already linked zoomer leads directly to the values that one
// uses. The final update limits the shared window by this zoomer's range and minimum page too.
void YZoomer::LinkTo(YZoomer& other) {
    if (&other == this) return;
    m_position = other.m_position;
    m_pageSize = other.m_pageSize;
    m_lock = other.m_lock;
    BindLockButton();
    RememberLink(other);
    other.RememberLink(*this);
    UpdateScrollBar(false);
}

// The owner's handler sets the new page size, and the position is then moved by half the
// difference to keep the centre. With position 30 and page 40, a handler that sets the page to 20
// leads to position 40, and the centre stays at 50.
bool YZoomer::Delegate(YControlCallbacks& event, bool notify) {
    const double pageBefore = *m_pageSize;
    const std::weak_ptr<char> alive = GetAliveToken();
    event.Fire(*this);
    // The handler may have destroyed this zoomer, so no member may be touched before this test.
    if (alive.expired()) return false;
    *m_position = *m_position + (pageBefore - *m_pageSize) / 2;
    UpdateScrollBar(notify);
    return true;
}

// Narrows the window around its centre. With a zoomFactor of 0.5, position 30 and page 40 become
// 40 and 20, with the centre still at 50. The limits in UpdateScrollBar can shift this afterwards.
// force only overrides the lock.
void YZoomer::ZoomIn(bool notify, bool force) {
    if (*m_lock && !force) return;
    if (options & kDelegateZooming) {
        Delegate(m_zoomInEvent, notify);
        return;
    }
    const double p = *m_pageSize;
    *m_position = *m_position + (1 - zoomFactor) * p / 2;
    *m_pageSize = zoomFactor * p;
    UpdateScrollBar(notify);
}

// The reverse of ZoomIn: with a factor of 0.5, position 40 and page 20 return to 30 and 40. Near
// an end of the range the update pushes the window back inside, so the centre moves.
void YZoomer::ZoomOut(bool notify, bool force) {
    if (*m_lock && !force) return;
    if (options & kDelegateZooming) {
        Delegate(m_zoomOutEvent, notify);
        return;
    }
    const double p = *m_pageSize;
    *m_pageSize = p / zoomFactor;
    *m_position = *m_position - (1 - zoomFactor) * (p / zoomFactor) / 2;
    UpdateScrollBar(notify);
}

// Keeps x at the same relative place in the window. With x 40, position 30, page 40 and a factor
// of 0.5 the result is position 35 and page 20, and x lies a quarter of the way in both times.
// When zooming is delegated, only the event is fired; no recentring or update follows here.
void YZoomer::ZoomInAt(double x, bool notify, bool force) {
    if (*m_lock && !force) return;
    if (options & kDelegateZooming) {
        m_zoomInEvent.Fire(*this);
        return;
    }
    *m_position = x - (x - *m_position) * zoomFactor;
    *m_pageSize = zoomFactor * *m_pageSize;
    UpdateScrollBar(notify);
}

// Undoes ZoomInAt for the same x: from position 35 and page 20, with x 40 and a factor of 0.5,
// back to 30 and 40.
void YZoomer::ZoomOutAt(double x, bool notify, bool force) {
    if (*m_lock && !force) return;
    if (options & kDelegateZooming) {
        m_zoomOutEvent.Fire(*this);
        return;
    }
    *m_pageSize = *m_pageSize / zoomFactor;
    *m_position = x - (x - *m_position) / zoomFactor;
    UpdateScrollBar(notify);
}

void YZoomer::Scroll(int32_t n, bool notify) {
    if (!m_scrollBar) return;
    // Counting in 64 bits keeps the absolute value of the lowest int32_t representable. The loop
    // ends at the first step that changes nothing, so a huge n costs no more than the way to the
    // end of the bar.
    for (int64_t i = 0; i < std::llabs(static_cast<int64_t>(n)); ++i) {
        const bool changed = n < 0 ? m_scrollBar->LineForward(notify) : m_scrollBar->LineBack(notify);
        if (!changed) break;
    }
}

void YZoomer::OnZoomDefault() {
    if (*m_lock) return;
    *m_pageSize = m_maximum - m_minimum;
    *m_position = m_minimum;
    UpdateScrollBar(true);
}

// A switch has already toggled the lock it is bound to; a plain button stands in for one.
void YZoomer::OnLockChanged() {
    if (!dynamic_cast<YButton*>(m_lockButton)) *m_lock = !*m_lock;
    // The zoom buttons depend on the lock and are enabled or disabled here. The window itself
    // stays the same, so no change is reported.
    UpdateScrollBar(false);
}

// The inverse of the mapping in UpdateScrollBar: with the range 100 to 300, a bar halfway along
// kBarLast gives position 200. The product is formed in double before the division, so no integer
// division cuts it off. The page size stays.
void YZoomer::OnScrollBarChange() {
    *m_position = m_minimum + (m_maximum - m_minimum) * m_scrollBar->GetPosition() / kBarLast;
    UpdateScrollBar(true);
}

void YZoomer::LoadDescription(const YXMLItem& item) {
    using namespace controlvalues;
    YControl::LoadDescription(item);
    bool vertical = true;
    ReadBool(item, "vertical", vertical);
    ReadDouble(item, "mmin", m_minimum);
    ReadDouble(item, "mmax", m_maximum);
    ReadDouble(item, "minpagesize", m_minimumPageSize);
    ReadDouble(item, "pagesize", *m_pageSize);
    ReadDouble(item, "position", *m_position);
    // Parts are created only once, so loading a second description changes the values but not the
    // orientation.
    if (!m_scrollBar) CreateParts(vertical ? 0 : kHorizontal, kAllButtons);
    UpdateScrollBar(false);
}

bool YZoomer::SaveWindowState(YXMLItem& item) {
    using namespace controlvalues;
    YControl::SaveWindowState(item);
    WriteDouble(item, "mmin", m_minimum);
    WriteDouble(item, "mmax", m_maximum);
    WriteDouble(item, "pos", *m_position);
    WriteDouble(item, "pagesize", *m_pageSize);
    return true;
}

void YZoomer::LoadWindowState(const YXMLItem& item) {
    using namespace controlvalues;
    YControl::LoadWindowState(item);
    // The values are stored raw and limited once at the end. Going through SetPosition or
    // SetPageSize would limit them by the range that was valid before loading.
    ReadDouble(item, "pagesize", *m_pageSize);
    ReadDouble(item, "pos", *m_position);
    ReadDouble(item, "mmax", m_maximum);
    ReadDouble(item, "mmin", m_minimum);
    UpdateScrollBar(false);
}

void YZoomer::SaveHelpText(YXMLItem& item) const {
    controlvalues::WriteControlHelp(item, GetHelpText(), "Zoomer",
                                    "Zoomer provides a simple way to zoom and move in an enlargeable view. ");
    // The four button lines are written for every zoomer, including one created with fewer
    // buttons.
    AddHelpLine(item, "<control><img icon=zoomin> Plus button</control> zooms-in.");
    AddHelpLine(item, "<control><img icon=zoomout> Minus button</control> zooms-out.");
    AddHelpLine(item, "<control><img icon=zoomdefault> Zoom default button</control> zooms to the default ratio, "
                      "which typically means full zoom-out.");
    AddHelpLine(item, "<control><img icon=lock> Lock button</control> locks the zoom ratio.");
}

void RegisterZoomer(YGUITypeRegistry& registry) { registry.RegisterElement(YString("zoomer"), &MakeZoomer); }
