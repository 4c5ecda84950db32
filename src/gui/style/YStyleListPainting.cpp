// The parts that lists, pop-up menus, trees, tab sets, menu bars and splitters paint through the
// textured style: row backgrounds, check icons, expand boxes and lines, items and grips.

#include "gui/control/YControl.h"
#include "gui/drawing/drawer/YDrawer.h"
#include "gui/style/YTexturedStyle.h"

#include <algorithm>

namespace {

// The image's inversion rule, with the control's own inversion in place of the parent's flag.
void ApplyOwnInversion(const YStyleImage& image, YControl& control, YStyle& style) {
    // With inversion 2 the image leaves the decision to the control: invertedContent falls back to
    // forcedInversion, and IsInverted then finds the two equal.
    if (image.drawing.inversion == 2)
        control.invertedContent = control.forcedInversion;
    else
        image.ApplyInversion(control, style);
}

// Weighs the channels by the usual luma shares in 65536ths; they sum to 65535, so 2^23 lies at
// about half of full white. A grey of 128 gives 8388480, just below 8388608, and counts as dark;
// 129 counts as bright.
bool IsBright(YColor c) { return c.red * 19595 + c.green * 38469 + c.blue * 7471 >= (1 << 23); }

// The alpha is replaced after the conversion, so a contrast colour is as translucent as the colour
// it is paired with.
YColor BlackOrWhite(bool black, uint8_t alpha) {
    YColor c = YColor::FromArgb(black ? 0xff000000u : 0xffffffffu);
    c.alpha = alpha;
    return c;
}

} // namespace

// Draws the mark of a row in the drawer's colour 1, faded by the paint state. The mask holds just
// the shape and the colour is applied while drawing, so one reduced copy serves rows of different
// colours and states.
void YTexturedStyle::PaintCheckIcon(YControl& /*control*/, YDrawer& drawer, int32_t checkState, const YRect& rect) {
    const int32_t low = checkState & 3;
    // The two low bits choose the icon: 0 off, 2 grayed, and both 1 and 3 on.
    const YAlphaMask& mask = low == 2 ? checkIcons.grayed : low == 0 ? checkIcons.off : checkIcons.on;
    const uint8_t state = drawer.GetPaintState();
    // Bit 0 works the other way round from bits 1 to 3: its factor applies when the bit is clear,
    // theirs when the bit is set. The factors multiply, so several states fade the icon together.
    const float factor = ((state & 1) ? 1.0f : stateAlphas[0]) * ((state & 2) ? stateAlphas[1] : 1.0f) *
                         ((state & 4) ? stateAlphas[2] : 1.0f) * ((state & 8) ? stateAlphas[3] : 1.0f);
    const auto alpha = static_cast<int32_t>(std::min(255.0f, static_cast<float>(checkIcons.alpha) * factor));
    YColor color;
    drawer.GetColor(color, 1);
    // Adding 1 before dividing by 256 keeps full opacity exact: 255 with 255 gives 256 * 255 / 256
    // = 255. With an icon alpha of 127 the result is 127.
    color.alpha = static_cast<uint8_t>(((color.alpha + 1) * std::max(0, alpha)) / 256);
    if (mask.GetWidth() <= 0 || mask.GetHeight() <= 0) return;
    // Rows repeat their icons at one size: the mask reduced to that size is kept, and being the size
    // it is drawn at, it is put down without being sampled again.
    const YSize size{rect.right - rect.left + 1, rect.bottom - rect.top + 1};
    // A copy is found by the address of its source mask and the size asked for. The address stays
    // the same when a mask is loaded anew, which is why ReadElements empties this list before it
    // loads the icons.
    for (const CheckIconCopy& copy : m_checkIconCopies)
        if (copy.source == &mask && copy.target == size) {
            YRect drawn;
            drawer.DrawBitmapKeepAspect(drawn, *copy.mask, rect,
                                        YRect{0, 0, copy.mask->GetWidth() - 1, copy.mask->GetHeight() - 1}, 0, color,
                                        255, 0);
            return;
        }
    // First paint at this size: the whole mask is drawn scaled, and the rectangle it really
    // covered becomes the size of the copy.
    YRect drawn;
    const YRect whole{0, 0, mask.GetWidth() - 1, mask.GetHeight() - 1};
    drawer.DrawBitmapKeepAspect(drawn, mask, rect, whole, 0, color, 255, 0);
    // A mask drawn at its own size gains nothing from a copy, so none is kept.
    if (drawn.GetWidth() <= 0 || drawn.GetHeight() <= 0 ||
        (drawn.GetWidth() == mask.GetWidth() && drawn.GetHeight() == mask.GetHeight()))
        return;
    auto reduced = std::make_unique<YAlphaMask>();
    reduced->SetSize(YSize{drawn.GetWidth(), drawn.GetHeight()});
    reduced->Fill(0);
    YRect into{0, 0, drawn.GetWidth() - 1, drawn.GetHeight() - 1};
    reduced->StretchFrom(into, mask, 0.0f, 0.0f, static_cast<float>(whole.right), static_cast<float>(whole.bottom), 255,
                         YAlphaMask::kBilinear);
    // At most 16 copies are kept. New ones go to the end, so the one erased here is the oldest.
    if (m_checkIconCopies.size() >= 16) m_checkIconCopies.erase(m_checkIconCopies.begin());
    m_checkIconCopies.push_back({&mask, size, std::move(reduced)});
}

// Paints what lies behind a row and sets the inversion for the text drawn over it. Row flag 8
// marks a selected row; without flag 4 the row loses state bit 0, whatever the state of the
// control itself.
void YTexturedStyle::PaintRowBackground(YControl& target, YDrawer& drawer, const YRect& rect, uint8_t rowFlags,
                                        bool currentRow) {
    const bool popup = target.GetControlType() == 23;
    const YStyleElementStates& selectorSet = popup ? menuSelector : listSelector;
    const YStyleElementStates& selectedSet = popup ? menuSelectedItem : listSelectedItem;
    uint8_t state = drawer.GetPaintState();
    if (!(rowFlags & 4)) state &= static_cast<uint8_t>(~1);
    const bool selected = (rowFlags & 8) != 0;
    // A plain row has no image of its own, but the inversion must still be reset, or it would keep
    // that of a selected row painted before it.
    if (!selected && !currentRow) {
        target.invertedContent = target.forcedInversion;
        return;
    }
    // The selected look goes down first and the selector over it, so a row that is both shows the
    // selector on top.
    if (selected) selectedSet.Paint(&target, drawer, rect, state, true);
    if (currentRow) selectorSet.Paint(&target, drawer, rect, state, true);
    ApplyOwnInversion(selectedSet.ChooseImage(target.GetPaintState()), target, *this);
}

// Takes colour 1 for the control's state. With treeInvertLineColor the hue is dropped: a bright
// colour gives black lines, a dark one white, at the same alpha.
YColor YTexturedStyle::TreeLineColor(YControl& target) {
    YColor color;
    GetColor(color, 1, &target, target.GetPaintState());
    if (treeInvertLineColor) color = BlackOrWhite(IsBright(color), color.alpha);
    return color;
}

void YTexturedStyle::PaintTreeExpandBox(YControl& target, YDrawer& drawer, const YRect& rect, int32_t crossX,
                                        int32_t crossY, bool expanded) {
    const YColor line = TreeLineColor(target);
    // Derived from the line colour and not from the background, as the cross has to stand out from
    // a disc filled with that colour.
    const YColor contrast = BlackOrWhite(IsBright(line), line.alpha);
    const YPoint centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    // The circle stays clear of the rectangle's edge: a box from 0 to 12 is 13 wide and gets the
    // centre 6 and the radius 13 / 2 - 2 = 4.
    const int32_t radius = (rect.right - rect.left + 1) / 2 - 2;
    if (expanded) {
        drawer.FillCircle(centre, radius, contrast, 1);
        drawer.Circle(centre, radius, line, 1);
        return;
    }
    drawer.FillCircle(centre, radius, line, 1);
    drawer.Circle(centre, radius, line, 1);
    const YLineStyle pen{contrast, 1, 1};
    const int32_t d = treeParentCrossOffset;
    // The arms cross at the point the caller gives, which need not be the circle's centre, and end
    // d pixels inside the box: with 3, a box from 0 to 12 has arms from 3 to 9.
    drawer.Line({rect.left + d, crossY}, {rect.right - d, crossY}, pen);
    drawer.Line({crossX, rect.top + d}, {crossX, rect.bottom - d}, pen);
}

void YTexturedStyle::PaintTreeLine(YControl& target, YDrawer& drawer, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    drawer.Line({x1, y1}, {x2, y2}, YLineStyle{TreeLineColor(target), 1, 1});
}

// Shared by tab sets and menu bars. The image is chosen once, so the one that is painted also
// decides the inversion of the item's text.
void YTexturedStyle::PaintListItem(const YStyleList& list, YControl& target, YDrawer& drawer, const YRect& rect,
                                   bool selected, uint8_t state) {
    const YStyleElementStates& set = selected ? list.selectedItem : list.item;
    const YStyleImage& image = set.ChooseImage(state);
    image.Paint(&target, drawer, rect, set.ChooseAlpha(state), true);
    ApplyOwnInversion(image, target, *this);
}

void YTexturedStyle::PaintTabSetItem(YControl& target, YDrawer& drawer, const YRect& rect, bool selected) {
    PaintListItem(tabSet, target, drawer, rect, selected, drawer.GetPaintState());
}

void YTexturedStyle::PaintMenuBarItem(YControl& target, YDrawer& drawer, const YRect& rect, bool selected,
                                      bool enabled) {
    uint8_t state = drawer.GetPaintState();
    if (!enabled) state &= static_cast<uint8_t>(~1);
    PaintListItem(menuBar, target, drawer, rect, selected, state);
}

void YTexturedStyle::PaintSplitter(YControl& target, YDrawer& drawer, const YRect& rect, int32_t kind, bool pressed) {
    // The pressed bit of the drawer is dropped, so the look depends on the caller's flag alone.
    uint8_t state = static_cast<uint8_t>(drawer.GetPaintState() & ~8);
    if (pressed) state |= 8;
    (kind == 2 ? splitterVImage : splitterHImage).Paint(&target, drawer, rect, state, true);
}
