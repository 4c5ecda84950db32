// The piano: key geometry, scrolling and zooming, clicks, painting and help text.

#include "gui/controls/piano/YPiano.h"

#include "gui/control/RectGeometry.h"
#include "gui/control/YControlButtons.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/controls/YDescriptionAttributes.h"
#include "gui/controls/YRepeaterButton.h"
#include "gui/controls/YZoomer.h"
#include "gui/drawing/drawer/YDrawer.h"
#include "gui/drawing/fonts/YFont.h"
#include "gui/style/YStyle.h"
#include "xml/YXMLItem.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int32_t kIconLeftTriangle = 9;
constexpr int32_t kIconRightTriangle = 8;
constexpr int32_t kLabelHeight = 14;

using rectgeometry::Holds;

// Channels are cut to their low 8 bits, so callers must pass values already in 0..255.
YColor Rgb(int32_t r, int32_t g, int32_t b, uint8_t alpha) {
    YColor c;
    c.red = static_cast<uint8_t>(r);
    c.green = static_cast<uint8_t>(g);
    c.blue = static_cast<uint8_t>(b);
    c.alpha = alpha;
    return c;
}

// The colour with its largest channel moved by delta (held to 0..255), the others in proportion.
YColor ShiftLargest(YColor c, int32_t delta) {
    // With delta 20, (200, 100, 50) gives largest 200 and target 220, so the result is (220, 110,
    // 55). Alpha stays as it was.
    const int32_t largest = std::max({c.red, c.green, c.blue});
    // Pure black has no proportions to keep and would divide by zero below. It brightens to a grey
    // of delta and can't get darker.
    if (largest == 0) return delta > 0 ? Rgb(delta, delta, delta, c.alpha) : c;
    const int32_t target = std::clamp(largest + delta, 0, 255);
    auto scale = [&](uint8_t v) { return static_cast<uint8_t>(v * target / largest); };
    return Rgb(scale(c.red), scale(c.green), scale(c.blue), c.alpha);
}
} // namespace

// Right edges within one octave, in unscaled units from its start: first of the upper part between
// the black keys, then of the wider lower part of a white key. LayoutKeys takes each start from
// the entry before, so the values must not decrease.
const std::array<YPiano::KeyShape, 12> YPiano::kKeyTable = {{{9, 15, false},
                                                             {19, 15, true},
                                                             {27, 31, false},
                                                             {37, 31, true},
                                                             {46, 46, false},
                                                             {55, 62, false},
                                                             {65, 62, true},
                                                             {73, 78, false},
                                                             {83, 78, true},
                                                             {91, 94, false},
                                                             {101, 94, true},
                                                             {110, 110, false}}};

YPiano::YPiano(YControl* parent, const YString& name, int32_t mode) : YControl(parent, name) {
    SetControlType(kNoBackground);
    layoutRatioY = 0;
    if (mode == kFit) flags |= kFitMode;
    if (mode == kZoom || mode == kZoomWithButtons) flags |= kZoomMode;
    if (mode == kButtons) {
        auto make = [this](const char* name, int32_t icon, int32_t side, int32_t sign) {
            YSharedText caption;
            MakeSharedIconText(caption, icon, 0);
            // Held down, a scroll button keeps scrolling the keys.
            YControl* button = new YRepeaterButton(this, YString::FromCString(name), caption);
            button->tabStop = false;
            button->layoutRatioX = 0;
            (new YSideLayout(this, side))->AddChild(button);
            // SetScrollPosition holds the result within the keys, so a button may go on firing at
            // either end.
            button->GetClickEvent(kClick).Add(
                [this, sign](YControl&) { SetScrollPosition(GetScrollPosition() + sign * Scaled(55)); });
            return button;
        };
        m_leftButton = make("Left", kIconLeftTriangle, YSideLayout::kLeft, -1);
        m_rightButton = make("Right", kIconRightTriangle, YSideLayout::kRight, 1);
    }
    if (flags & kZoomMode) {
        // Without buttons the zoomer is just its scroll bar, and zooming is left to the wheel with
        // Control held.
        const int32_t buttons = mode == kZoomWithButtons ? YZoomer::kZoomIn | YZoomer::kZoomOut : 0;
        // The range 0..1 is only a start; UpdateZoomerRange puts in the real extent at each paint.
        m_zoomer = new YZoomer(this, YString("Zoomer"), YZoomer::kHorizontal, 0, 1, buttons, 1e-8);
        // The piano zooms by whole factors: the zoomer only asks, the piano sets the page.
        m_zoomer->options |= YZoomer::kDelegateZooming;
        (new YSideLayout(this, YSideLayout::kBottom))->AddChild(m_zoomer);
        // Repainting is enough here: PaintContent copies the zoomer's position and lays the keys
        // out again.
        m_zoomer->GetNotifyEvent(kOnChange).Add([this](YControl&) { Invalidate(); });
        m_zoomer->GetZoomInEvent().Add([this](YControl&) { OnZoomIn(); });
        m_zoomer->GetZoomOutEvent().Add([this](YControl&) { OnZoomOut(); });
    }
}

// The last pixel row for keys and labels, inclusive. With a visible zoomer at y 80 and a border of
// 2 it is 77. The call names YControl because YZoomer::GetPosition hides it and returns the start
// of the visible window instead of a place on screen.
int32_t YPiano::KeysBottom() const {
    return m_zoomer && m_zoomer->IsVisible() ? m_zoomer->YControl::GetPosition().y - m_zoomer->GetBorderY() - 1 : GetSize().height - 1;
}

// The first visible unit, counted before zooming; multiply it by m_zoom to get pixels. While there
// is a zoomer its rounded position is the one that counts, not m_scrollPosition.
int32_t YPiano::GetScrollPosition() const {
    return m_zoomer ? static_cast<int32_t>(std::lround(m_zoomer->GetPosition())) : m_scrollPosition.Get();
}

// Copies the zoomer's position into m_scrollPosition, which would otherwise go stale when the user
// drags the bar.
void YPiano::FollowZoomer() {
    if (m_zoomer) m_scrollPosition.Set(GetScrollPosition());
}

// Needs m_zoomer, which callers check. The page is the number of units that fit the width: 800
// pixels at zoom 3 show 266. It asks for no notification because painting calls this, and the
// zoomer's change handler would request another paint.
void YPiano::UpdateZoomerRange(double position) {
    m_zoomer->SetRange(0, FullUnits(), position, ClientWidth() / std::max(m_zoom.Get(), 1), false);
}

YPiano::~YPiano() {
    if (flags & kOwnsMarks) delete[] m_marks;
    if (flags & kOwnsHighlights) delete[] m_highlights;
}

// An owned array must come from new[], and it needs an entry for each key shown, since painting
// and clicks index it unchecked. Passing the current pointer again frees nothing and just changes
// who owns it. Null returns the piano to showing and choosing a single current key.
void YPiano::SetMarks(uint8_t* marks, bool owned) {
    if ((flags & kOwnsMarks) && m_marks != marks) delete[] m_marks;
    m_marks = marks;
    flags = static_cast<uint8_t>(owned ? flags | kOwnsMarks : flags & ~kOwnsMarks);
    Invalidate();
}

// Ownership and length follow the rules of SetMarks. Highlights only colour the keys; a click
// doesn't change them.
void YPiano::SetHighlights(uint8_t* highlights, bool owned) {
    if ((flags & kOwnsHighlights) && m_highlights != highlights) delete[] m_highlights;
    m_highlights = highlights;
    flags = static_cast<uint8_t>(owned ? flags | kOwnsHighlights : flags & ~kOwnsHighlights);
    Invalidate();
}

// A style that isn't a YStyle has no scale to offer, so the value is used as it is.
int32_t YPiano::Scaled(int32_t value) const {
    auto* style = dynamic_cast<YStyle*>(&GetStyle());
    return style ? style->ScaleX(value) : value;
}

// Multiplying before dividing keeps the part of an unfinished octave: with a scaled octave of 110,
// 88 keys take 806 units.
int32_t YPiano::FullUnits() const { return Scaled(kOctaveUnits) * keyCount / 12; }

// Both edges are inclusive, hence the final + 1. In a width of 400, with a left button at 0..19, a
// right one at 380 and borders of 2, the keys get 22..377, which is 356 pixels.
int32_t YPiano::ClientWidth() const {
    int32_t left = 0;
    int32_t right = GetSize().width - 1;
    if (m_leftButton && m_leftButton->IsVisible())
        left = m_leftButton->GetPosition().x + m_leftButton->GetSize().width + m_leftButton->GetBorderX();
    if (m_rightButton && m_rightButton->IsVisible())
        right = m_rightButton->GetPosition().x - m_rightButton->GetBorderX() - 1;
    return right - left + 1;
}

// Each of the three forms returns early when nothing would change, so binding the same thing again
// neither repaints nor scrolls.
void YPiano::BindKeyValue(const YBinding<int32_t>& key, bool scroll) {
    if (key.IsOutside()) {
        // Compares addresses, not values: another variable must be taken over even if it holds the
        // same key now.
        if (m_currentKey.IsOutside() && &m_currentKey.Get() == &key.Get()) return;
        m_currentKey.Take(key);
    } else if (key.HasValue()) {
        if (m_currentKey.Get() == key.Get()) return;
        m_currentKey.Set(key.Get());
    } else {
        if (!m_currentKey.IsOutside()) return;
        // The own key, as it stood before the binding, is in use again.
        m_currentKey.UseOwn();
    }
    Invalidate();
    if (scroll) ScrollToKey(m_currentKey.Get());
}

// The position passed on is unchanged, so the view is asked to keep its left edge while the page
// shrinks: at a width of 800, going from zoom 1 to 2 takes it from 800 to 400.
void YPiano::OnZoomIn() {
    m_zoom.Set(std::min(m_zoom.Get() + 1, 16));
    if (m_zoomer) UpdateZoomerRange(m_zoomer->GetPosition());
}

void YPiano::OnZoomOut() {
    const int32_t z = m_zoom.Get();
    // Steps 3 to 2 and 2 to 1; anything lower becomes 1, so a zero or negative factor is mended
    // too.
    m_zoom.Set(z >= 3 ? z - 1 : 1);
    if (m_zoomer) UpdateZoomerRange(m_zoomer->GetPosition());
}

void YPiano::SetScrollPosition(int32_t units) {
    // In fit mode the whole keyboard is always in view, so there is nothing to scroll.
    if (flags & kFitMode) return;
    const int32_t full = FullUnits();
    const int32_t width = ClientWidth();
    if (m_zoomer) {
        UpdateZoomerRange(units);
    } else {
        // Stops where the last unit meets the right edge: with 806 units and a width of 300, a
        // request for 600 becomes 506. If the keys are narrower than the control this goes
        // negative, and the next line makes it 0.
        const int32_t position = width - 1 >= full - units ? full - width : units;
        m_scrollPosition.Set(std::max(position, 0));
    }
    Invalidate();
}

// Scrolls only if the key's start is out of view, and then brings it to the middle. A width below
// 1 means there is no room to scroll in yet.
void YPiano::ScrollToKey(int32_t key) {
    const int32_t width = ClientWidth();
    if ((flags & kFitMode) || width < 1) return;
    FollowZoomer();
    const int32_t z = m_zoom.Get();
    // Treats all twelve keys as equally wide, so x is near the key's drawn edge, not exactly on
    // it. With a scaled octave of 110 at zoom 1, key 63 is at 577; a width of 300 then scrolls to
    // 577 - 150 = 427.
    const auto x = static_cast<int32_t>(std::trunc(Scaled(z * kOctaveUnits) * (key * 0.08333333333333333)));
    const int32_t first = GetScrollPosition() * z;
    if (x < first || x > first + width - 1) SetScrollPosition((x - width / 2) / z);
}

// Fills m_upper and m_lower, which painting draws and KeyAt searches. It must run again after any
// change of size, scroll or zoom, or clicks would hit the old places.
void YPiano::LayoutKeys() {
    int32_t left = 0;
    int32_t right = GetSize().width - 1;
    if (m_leftButton && m_leftButton->IsVisible())
        left = m_leftButton->GetPosition().x + m_leftButton->GetSize().width + m_leftButton->GetBorderX();
    if (m_rightButton && m_rightButton->IsVisible())
        right = m_rightButton->GetPosition().x - m_rightButton->GetBorderX() - 1;
    // The zoomer's strip below is not the keys'.
    const int32_t top = 0;
    const int32_t bottom = KeysBottom();
    const int32_t width = right - left + 1;
    m_keyTop = top;
    // A fixed keyboard height places the keys against the bottom; if it doesn't fit, they fill the
    // space from the top.
    if (keyboardHeight > 0 && bottom - Scaled(keyboardHeight) > 0) m_keyTop = bottom - Scaled(keyboardHeight);
    m_keyBottom = (flags & kLabels) ? bottom - Scaled(kLabelHeight) : bottom;
    m_blackBottom = m_keyTop + (m_keyBottom - m_keyTop) * 2 / 3;

    const int32_t count = std::clamp(keyCount, 0, 128);
    const bool fit = (flags & kFitMode) != 0;
    const int32_t z = m_zoom.Get();
    const int32_t units = kOctaveUnits * count / 12;
    // Stays 0 when there are no units, which avoids a division by zero.
    const double scale = fit && units > 0 ? static_cast<double>(width) / units : 0.0;
    const int32_t origin = left - GetScrollPosition() * z;
    // The pixel of an edge. In fit mode each edge is rounded from the piano's start, so rounding
    // errors don't add up from key to key.
    auto edge = [&](int32_t octave, int32_t e) {
        if (fit) return left + static_cast<int32_t>(std::lround((kOctaveUnits * octave + e) * scale));
        return origin + octave * Scaled(z * kOctaveUnits) + z * Scaled(e);
    };
    // Right below left marks an empty rectangle. Black keys keep it in m_lower, and painting
    // relies on that to tell them from white ones.
    m_upper.assign(static_cast<size_t>(count), YRect{0, 0, -1, -1});
    m_lower.assign(static_cast<size_t>(count), YRect{0, 0, -1, -1});
    for (int32_t i = 0; i < count; ++i) {
        const int32_t octave = i / 12;
        const int32_t semitone = i % 12;
        const KeyShape& shape = kKeyTable[static_cast<size_t>(semitone)];
        // Upper parts adjoin: at scale 1 the first keys cover 0..9, 10..19 and 20..27.
        const int32_t start = semitone == 0 ? edge(octave, 0) : edge(octave, kKeyTable[semitone - 1].upper) + 1;
        int32_t end = edge(octave, shape.upper);
        // These keys have a white neighbour on the right, so a column is left open as the dividing
        // line: semitone 4 ends at 45 and semitone 5 starts at 47.
        if (semitone == 4 || semitone == 11) --end;
        m_upper[static_cast<size_t>(i)] = {start, m_keyTop, end, m_blackBottom};
        if (shape.black) continue;
        int32_t previousWhite = semitone - 1;
        while (previousWhite >= 0 && kKeyTable[static_cast<size_t>(previousWhite)].black) --previousWhite;
        // Lower parts adjoin the previous white key, skipping black ones. At scale 1 the first two
        // are 0..14 and 16..30, with column 15 as the line between them.
        const int32_t lowerStart =
            previousWhite < 0 ? edge(octave, 0) : edge(octave, kKeyTable[static_cast<size_t>(previousWhite)].lower) + 1;
        m_lower[static_cast<size_t>(i)] = {lowerStart, m_blackBottom + 1, edge(octave, shape.lower) - 1, m_keyBottom};
    }
}

// Searches the rectangles of the last LayoutKeys; -1 means no key, as on a dividing line or the
// label strip.
int32_t YPiano::KeyAt(YPoint point) const {
    for (size_t i = 0; i < m_upper.size(); ++i)
        if (Holds(m_upper[i], point) || Holds(m_lower[i], point)) return static_cast<int32_t>(i);
    return -1;
}

// With marks a click toggles the key; without them it makes the key current. The change is posted
// only if something changed, but keyEvent follows every click, even one that misses the keys.
void YPiano::ClickKey(YPoint point) {
    const int32_t key = KeyAt(point);
    bool changed = false;
    if (key >= 0) {
        if (m_marks) {
            m_marks[key] = m_marks[key] ? 0 : 1;
            changed = true;
        } else if (m_currentKey.Get() != key) {
            m_currentKey.Set(key);
            changed = true;
        } else {
            m_currentKey.Set(key);
        }
    }
    if (changed) {
        PostChange();
        Invalidate();
    }
    PostEvent(keyEvent);
}

void YPiano::GetContentSize(int32_t& width, int32_t& height) {
    // In zoom mode the zoomer makes any width usable, so the keys demand none.
    width = (flags & kZoomMode) ? 1 : keyCount * Scaled(m_zoom.Get() * kOctaveUnits) / 12;
    height = Scaled(56 + keyboardHeight);
}

YColor YPiano::KeyColorOf(int32_t key, YDrawer& drawer, uint8_t alphaA) const {
    const bool black = kKeyTable[static_cast<size_t>(key % 12)].black;
    const bool marked = m_marks ? m_marks[key] != 0 : key == m_currentKey.Get();
    const bool highlighted = m_highlights && m_highlights[key] != 0;
    auto configured = [&drawer](const KeyColor& setting) {
        // A zero top byte, the alpha, means no explicit colour is set, and the style's colour is
        // used.
        if (setting.explicitColor >> 24) return YColor::FromArgb(setting.explicitColor);
        YColor c;
        drawer.GetColor(c, setting.styleIndex);
        return c;
    };
    YColor color;
    bool chosen = true;
    if (marked && highlighted)
        color = configured(markedHighlightedColor);
    else if (marked)
        color = configured(markedColor);
    else if (highlighted)
        color = configured(highlightedColor);
    else
        chosen = false;
    if (chosen) {
        if (black) {
            // Keeps a chosen black key distinct from a chosen white one: a channel of 101 becomes
            // 60.
            auto dark = [](uint8_t v) { return static_cast<int32_t>(std::min(v * 0.6, 255.0)); };
            color = Rgb(dark(color.red), dark(color.green), dark(color.blue), color.alpha);
        }
        return color;
    }
    if (black) return Rgb(0x14, 0x14, 0x14, alphaA);
    // The first key of each octave is greyer as a landmark, once there is more than one octave to
    // tell apart.
    if (key % 12 == 0 && keyCount >= 13) return Rgb(180, 180, 180, alphaA);
    return Rgb(240, 240, 240, alphaA);
}

// The order matters: the zoomer's range first, then scrolling, then the layout that uses both, and
// drawing last.
void YPiano::PaintContent(YDrawer& drawer) {
    // The zoomer's range follows the width the layout gave the keys.
    if (m_zoomer) UpdateZoomerRange(m_zoomer->GetPosition());
    // The current key is brought into view when it or the width changed, as a layout pass would;
    // between those the wheel and the zoomer may scroll it out of view.
    if ((flags & kKeepCurrentInView) && !m_marks &&
        (m_keptKey != m_currentKey.Get() || m_keptWidth != ClientWidth())) {
        ScrollToKey(m_currentKey.Get());
        m_keptKey = m_currentKey.Get();
        m_keptWidth = ClientWidth();
    }
    FollowZoomer();
    LayoutKeys();
    YDrawerClipSaver saver(drawer, GetClientRect());
    YRect clip;
    drawer.GetClipRectangle(clip);
    // Comes after the layout, so hit testing is up to date even when nothing is drawn.
    if (clip.IsEmpty()) return;
    YColor shape;
    drawer.GetColor(shape, 1);
    const uint8_t alphaA = shape.alpha;
    const auto count = static_cast<int32_t>(m_upper.size());
    const int32_t bottom = KeysBottom();
    YFont* font = drawer.GetFont(GetFontIndex());
    for (int32_t i = 0; i < count; ++i) {
        YColor c = KeyColorOf(i, drawer, alphaA);
        if (i == m_hover) {
            const uint8_t alpha = c.alpha >= 235 ? 255 : static_cast<uint8_t>(c.alpha + 20);
            c = ShiftLargest(c, 20);
            c.alpha = alpha;
        }
        // Combines both alphas; the + 1 makes an opaque key neutral: 255 with 128 gives 256 * 128
        // / 256 = 128.
        const auto drawn = static_cast<uint8_t>((c.alpha + 1) * alphaA / 256);
        YColor light = ShiftLargest(c, 20);
        YColor dark = ShiftLargest(c, -40);
        YColor base = c;
        light.alpha = dark.alpha = base.alpha = drawn;
        YRect upper = m_upper[static_cast<size_t>(i)];
        // The upper part runs from light to base and the lower from base to dark, so the shading
        // meets where they join.
        drawer.FillRectangleGradient(upper, light, base, 2, kModeAlphaBlend);
        YRect lower = m_lower[static_cast<size_t>(i)];
        if (lower.right >= lower.left) drawer.FillRectangleGradient(lower, base, dark, 2, kModeAlphaBlend);
        // The last key also closes an octave that is cut short, so that one gets its label too.
        const bool octaveEnds = i % 12 == 11 || i == count - 1;
        if (!(flags & kLabels) || !octaveEnds) continue;
        const int32_t octave = i / 12;
        const int32_t start = m_upper[static_cast<size_t>(octave * 12)].left;
        // The strip ends under the lower part of the octave's last white key.
        int32_t last = i;
        // Of 88 keys the last, 87, is black, so this steps back to 86. It ends at the octave's
        // first key at the latest, which is white.
        while (last > octave * 12 && m_lower[static_cast<size_t>(last)].right < m_lower[static_cast<size_t>(last)].left)
            --last;
        YRect strip{start, bottom - Scaled(kLabelHeight) + 1, m_lower[static_cast<size_t>(last)].right, bottom};
        drawer.FillRectangle(strip, Rgb(0x14, 0x14, 0x14, alphaA), kModeAlphaBlend);
        if (!font) continue;
        YString label;
        uint8_t alignment = 8;
        // Octaves beyond the given names fall back to a number: octave 2 with an offset of -1
        // reads C1.
        if (octaveNames && octave < static_cast<int32_t>(octaveNames->size())) {
            label = (*octaveNames)[static_cast<size_t>(octave)];
            alignment = 9;
        } else {
            label = YString("C");
            label.Append(YString::FromInteger(octave + octaveNumberOffset));
        }
        drawer.AlignedTextOut(*font, strip, label, alignment, Rgb(240, 240, 240, alphaA), kModeAlphaBlend);
    }
}

int32_t YPiano::OnMessage(YControlMessage& message) {
    const YPoint point = WindowToControl(message.position);
    switch (message.type) {
    case YControlMessage::kLeftDown:
        ClickKey(point);
        return 1;
    case YControlMessage::kMove: {
        const int32_t hover = KeyAt(point);
        if (hover != m_hover) {
            m_hover = hover;
            Invalidate();
        }
        return 1;
    }
    case YControlMessage::kWheel: {
        if (message.inputState & YControlMessage::kAlt) return YControl::OnMessage(message);
        if ((message.inputState & YControlMessage::kControl) && m_zoomer) {
            // Through the zoomer, so that its lock holds.
            if (message.wheelDelta > 0) m_zoomer->ZoomIn(false, false);
            if (message.wheelDelta < 0) m_zoomer->ZoomOut(false, false);
            Invalidate();
            return 1;
        }
        FollowZoomer();
        const int32_t position = (flags & kFitMode) ? 0 : GetScrollPosition();
        const int32_t turn = message.wheelDelta;
        // A full notch is 120, so 240 gives 2 steps; a smaller turn still counts as one, so -60
        // gives -1.
        const int32_t steps = std::abs(turn) > 119 ? turn / 120 : (turn > 0) - (turn < 0);
        SetScrollPosition(position + 20 * steps);
        return 1;
    }
    case YControlMessage::kMouseLeave:
        if (m_hover != -1) {
            m_hover = -1;
            Invalidate();
        }
        return 1;
    default:
        return YControl::OnMessage(message);
    }
}

void YPiano::SaveHelpText(YXMLItem& item) {
    controlattributes::SetText(item, "info", GetHelpText());
    controlattributes::SetText(item, "controlname", YString("Piano"));
    controlattributes::SetText(item, "control", YString("Piano provides an easy way to mark a set of keys for some purpose."));
    static const char* const kLines[] = {
        "<control>Left mouse button</control> marks or unmarks a particular key.",
        "<control>Mouse-wheel</control> or <control>border buttons</control> scroll the piano if the display does "
        "not fit in the available space.",
    };
    // Each line becomes its own sub-item, so further help only needs another entry in kLines.
    for (const char* line : kLines)
        item.AppendSubItem(YString("controlitem")).GetValue().SetText(YString::FromCString(line));
}
