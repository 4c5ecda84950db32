// The textured style's element painting: the dispatch by element code, and what it paints itself
// (check boxes, scroll bars, plain state images and the size grip), and the inversion update that
// tells a control's content whether it stands on a dark image.

#include "core/YCachedCast.h"
#include "gui/control/YControl.h"
#include "gui/drawing/drawer/YDrawer.h"
#include "gui/drawing/text/YText.h"
#include "gui/style/YStyledControls.h"
#include "gui/style/YTexturedStyle.h"

#include <algorithm>

namespace {

// The painted area: a collapsed control is painted at its expanded size.
YRect AreaOf(const YControl& control) { return control.GetClientRect(); }

// Dark means that even the strongest channel of the parent's color 1 is below 128: (0, 0, 120) is
// dark, (0, 0, 200) is not. Without a parent, or directly under the root, the answer is false.
bool ParentIsDark(YControl& control, YStyle& style) {
    YControl* parent = control.GetParent();
    if (!parent || parent->IsRoot()) return false;
    YColor c;
    style.GetColor(c, 1, parent, parent->GetPaintState());
    return std::max({c.red, c.green, c.blue}) < 128;
}

} // namespace

// Type 13 gets a rotator record, other types a knob record. Background kinds 4 to 6 map to entries
// 0 to 2 of the look tables, whose pointers are dereferenced here and so must be set; other kinds
// use the style's own record.
YStyleKnob& YTexturedStyle::KnobFor(const YControl& target) {
    const bool isRotator = target.GetControlType() == 13;
    const int32_t kind = target.GetBackgroundKind();
    if (kind < 4 || kind > 6) return isRotator ? rotator : knob;
    const size_t i = static_cast<size_t>(kind - 4);
    return *(isRotator ? rotatorInLook[i] : knobInLook[i]);
}

void YTexturedStyle::PaintSizeGrip(YControl& target, YDrawer& drawer) {
    if (!target.IsTopLevel() || !(target.resizableX || target.resizableY) || !target.sizeGrip) return;
    // A line width below 2, zero included, counts as 1.
    int32_t lw = window.states.Normal().drawing.lineWidth;
    if (lw < 2) lw = 1;
    const YStyleElementEntry& row = m_elementTable[2];
    // The grip is one and a half times the smaller window border, but at least lw + 5, so the
    // triangle keeps a visible size on thin borders. Borders of 8 and 6 with lw 1 give 9. In an
    // area ending at (199, 99) the corners are then (190, 97), (197, 97) and (197, 90), which
    // leaves the window's edge line uncovered.
    const int32_t g = std::max(std::min(row.borderX, row.borderY) * 15 / 10, lw + 5);
    const YRect area = AreaOf(target);
    const int32_t r = area.right;
    const int32_t b = area.bottom;
    const YColor black = YColor::FromArgb(0xff000000);
    drawer.FillTriangle({r - g, b - lw - 1}, {r - lw - 1, b - lw - 1}, {r - lw - 1, b - g}, &black, 1);
}

// Paints the background, then either the picture the control supplies for its current state or the
// style's own mark. A target that is not a YStyledCheck is painted as a check box that is off.
void YTexturedStyle::PaintCheckBox(YControl& target, YDrawer& drawer, uint8_t state) {
    const YRect area = AreaOf(target);
    auto* check = CachedCast<YStyledCheck>(&target);
    const YStyleCheck& record = check && check->IsRadioButton() ? radioButton : checkBox;
    record.states.Paint(&target, drawer, area, state, true);
    // The column width comes from the check box's "on" mark for radio buttons too, so both kinds
    // center their marks in a column of the same width.
    const int32_t w0 = checkBox.on.Normal().drawing.width;
    const int32_t bx = record.states.borderX;
    const int32_t height = area.bottom + 1;
    const int32_t checkState = check ? check->GetCheckState() : 0;
    YSharedText picture;
    if (check && check->GetStateImage(picture, checkState) && !picture.IsEmpty()) {
        YText& text = picture.Edit();
        int32_t tw = 0;
        int32_t th = 0;
        text.GetSize(&target, drawer, tw, th);
        text.Paint(&target, drawer, YRect{bx, 0, bx + std::max(w0, tw), height - 1}, -1, 255);
        return;
    }
    // State 1 is on, 2 is grayed, and anything else is off.
    const YStyleElementStates& mark = checkState == 1 ? record.on : checkState == 2 ? record.grayed : record.off;
    const YSize size = mark.NaturalSize();
    // Centers the mark in the column w0 wide that starts at bx; the added 1 rounds an odd
    // remainder to the right. With w0 16, a mark 13 wide and bx 4, left is 12 / 2 = 6.
    const int32_t left = (w0 - size.width + 2 * bx + 1) / 2;
    const int32_t top = (height - size.height) / 2;
    mark.Paint(&target, drawer, YRect{left, top, left + size.width - 1, top + size.height - 1}, state, false);
}

void YTexturedStyle::PaintScrollBar(YControl& target, YDrawer& drawer, uint8_t state) {
    const bool horizontal = target.GetControlType() == 15;
    const YStyleScrollBar& record = horizontal ? hScrollBar : vScrollBar;
    // The parent's color chooses between the plain and dark images, since the bar stands on the
    // parent's surface.
    const bool dark = ParentIsDark(target, *this);
    const YRect area = AreaOf(target);
    (dark ? record.trackDark : record.track).Paint(&target, drawer, area, state, true);
    auto* bar = CachedCast<YStyledScrollBar>(&target);
    if (!bar) return;
    // An extent of 0 to -1 is empty, so unless UpdateThumbExtent supplies a longer one, only the
    // track is painted.
    int32_t start = 0;
    int32_t end = -1;
    if (horizontal)
        bar->UpdateThumbExtent(record.arrowSize.x, record.minLocatorSize.x, start, end);
    else
        bar->UpdateThumbExtent(record.arrowSize.y, record.minLocatorSize.y, start, end);
    const YRect thumb = horizontal ? YRect{start, 0, end, area.bottom} : YRect{0, start, area.right, end};
    if (thumb.IsEmpty()) return;
    (dark ? record.locatorDark : record.locator).Paint(&target, drawer, thumb, state, true);
}

// Dispatches on the control type. An empty area and an unknown type paint nothing and still return
// true; the tracker cases pass on the result of PaintTracker. The area is a mutable copy because
// the background elements may move its top below their caption band.
bool YTexturedStyle::PaintElement(YControl& target, YDrawer& drawer, uint8_t state) {
    YRect area = AreaOf(target);
    if (area.IsEmpty()) return true;
    switch (target.GetControlType()) {
    case 2:
        window.Paint(target, drawer, *this, area, state);
        // The grip is painted after the window so that the background does not cover it.
        PaintSizeGrip(target, drawer);
        return true;
    case 3: panel.Paint(target, drawer, *this, area, state); return true;
    case 4: control.Paint(target, drawer, *this, area, state); return true;
    case 5: displayLook->Paint(target, drawer, *this, area, state); return true;
    case 6: editorLook->Paint(target, drawer, *this, area, state); return true;
    case 17: edit.Paint(target, drawer, *this, area, state); return true;
    case 23: menu.Paint(target, drawer, *this, area, state); return true;
    case 8: button.states.Paint(&target, drawer, area, state, true); return true;
    case 9: captionButton.states.Paint(&target, drawer, area, state, true); return true;
    case 10: PaintCheckBox(target, drawer, state); return true;
    case 11: return PaintTracker(tracker, target, drawer, state);
    case 12: return PaintTracker(vTracker, target, drawer, state);
    case 21: return PaintTracker(progressBar, target, drawer, state);
    case 13:
    case 14: KnobFor(target).Paint(*this, drawer, target, state); return true;
    case 15:
    case 16: PaintScrollBar(target, drawer, state); return true;
    case 18:
    case 19: valueLook->Paint(&target, drawer, area, state, true); return true;
    case 20: selectorLook->Paint(&target, drawer, area, state, true); return true;
    case 22: tabSet.background.Paint(&target, drawer, area, state, true); return true;
    case 24: menuBar.background.Paint(&target, drawer, area, state, true); return true;
    default: return true;
    }
}

// Turns the control's values into a span for the record. A progress bar, type 21, runs from 0 to
// its first value, or to 0 without one, and shows no value button. Other trackers leave value1
// unset for a single value, use the first two values when there are more, and leave both unset
// when there are none.
bool YTexturedStyle::PaintTracker(const YStyleTracker& record, YControl& target, YDrawer& drawer, uint8_t state) {
    double value1 = YStyleTracker::kUnset;
    double value2 = YStyleTracker::kUnset;
    bool showButton = false;
    auto* values = CachedCast<YStyledValues>(&target);
    if (target.GetControlType() == 21) {
        value1 = 0;
        value2 = values && values->GetValueCount() > 0 ? values->GetNormalizedValue(0) : 0;
    } else if (values) {
        const int32_t count = values->GetValueCount();
        if (count == 1) value2 = values->GetNormalizedValue(0);
        if (count >= 2) {
            value1 = values->GetNormalizedValue(0);
            value2 = values->GetNormalizedValue(1);
        }
        showButton = values->ShowsValueButton();
    }
    return record.Paint(*this, target, drawer, value1, value2, AreaOf(target), state, showButton);
}

double YTexturedStyle::GetTrackerValueAt(YControl& target, int32_t position) {
    auto* values = dynamic_cast<YStyledValues*>(&target);
    const YSize size = target.GetSize();
    const auto layout = tracker.Place(*this, YRect{0, 0, size.width - 1, size.height - 1},
                                      values && values->ShowsValueButton());
    // A control too small for its borders leaves a track without length: every position is its start.
    if (layout.end == layout.start) return 0.0;
    // The result is not clamped: with a track from 10 to 110, position 60 gives 0.5 and position 0
    // gives -0.1.
    return static_cast<double>(position - layout.start) / static_cast<double>(layout.end - layout.start);
}

// Lays the tracker out in a rectangle starting at 0, 0, so the result is in the control's own
// coordinates.
YRect YTexturedStyle::GetTrackerValueButtonRect(YControl& target, bool verticalTracker) {
    auto* values = dynamic_cast<YStyledValues*>(&target);
    const YSize size = target.GetSize();
    return (verticalTracker ? vTracker : tracker)
        .Place(*this, YRect{0, 0, size.width - 1, size.height - 1}, values && values->ShowsValueButton())
        .valueButton;
}

// A control with captionPanelMark keeps its flag and gets the passed value back. Rotary controls
// are judged by their value button's image, others by their entry in the element table.
bool YTexturedStyle::UpdateControlInversion(YControl& target, bool inverted) {
    if (target.captionPanelMark) return inverted;
    const int32_t code = target.GetControlType();
    const YStyleElementStates* states = nullptr;
    if (code == 13 || code == 14)
        states = &KnobFor(target).valueButton;
    else if (code >= 0 && code < kElementCount)
        states = m_elementTable[static_cast<size_t>(code)].states;
    if (!states) {
        // Without images of its own a control takes over its parent's stored flag, so the parent
        // has to be updated before its children. Under the root the flag becomes false.
        YControl* parent = target.GetParent();
        target.invertedContent = parent && !parent->IsRoot() && parent->invertedContent;
        return target.invertedContent;
    }
    states->ChooseImage(target.GetPaintState()).ApplyInversion(target, *this);
    return target.invertedContent;
}

// Passes on the arrow length along the bar's axis, the same length PaintScrollBar and
// HitTestScrollBar use, so that mouse handling agrees with the painted parts. A target that is no
// scroll bar yields 0.
int32_t YTexturedStyle::HandleScrollBarMouse(YControl& target, YControlMessage& message) {
    auto* bar = dynamic_cast<YStyledScrollBar*>(&target);
    if (!bar) return 0;
    return bar->HandleMouse(target.GetControlType() == 15 ? hScrollBar.arrowSize.x : vScrollBar.arrowSize.y, message);
}

int32_t YTexturedStyle::HitTestScrollBar(YControl& target, YPoint point) {
    auto* bar = dynamic_cast<YStyledScrollBar*>(&target);
    if (!bar) return 0;
    return bar->HitTestPart(target.GetControlType() == 15 ? hScrollBar.arrowSize.x : vScrollBar.arrowSize.y, point);
}

void YTexturedStyle::GetRotaryMetrics(YControl& target, int32_t& width, int32_t& height) {
    (target.GetControlType() == 13 ? rotator : knob).GetRotaryMetrics(*this, target, width, height);
}
