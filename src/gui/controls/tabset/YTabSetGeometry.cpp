// Where the tabs of a tab set lie, how the strip scrolls, what room it asks for, how it is painted
// through the style and which cursor it shows.

#include "gui/controls/tabset/YTabSet.h"

#include "gui/control/RectGeometry.h"
#include "gui/control/YStyleBase.h"
#include "gui/controls/YDescriptionAttributes.h"
#include "gui/drawing/drawer/YDrawer.h"
#include "gui/style/YTexturedStyle.h"

#include <algorithm>

namespace {
using rectgeometry::Holds;
using rectgeometry::Intersect;

// The caption may wrap: plain text not held to one line, or markup.
bool CanWrap(const YText& text) { return text.formatted || text.markup || !text.singleLine; }
} // namespace

// Answers 0 when the active style is not a YStyle. All shape metrics are then 0, so the geometry
// below still works and a tab is just as wide as its caption.
int32_t YTabSet::Metric(int32_t index) const {
    if (auto* style = dynamic_cast<YStyle*>(&GetStyle())) return style->GetMetric(index);
    return 0;
}

// The distance between the left edges of two neighbouring tabs, less the caption width. With a
// left size of 6, a right size of 8 and an overlap of 4 it is 10: a tab is 14 wider than its
// caption, but the next one starts 4 pixels before it ends.
int32_t YTabSet::Step() const {
    return Metric(kMetricLeftSize) + Metric(kMetricRightSize) - Metric(kMetricOverlapSize);
}

// The buttons' positions count from the content origin, so the origin is added before comparing. A
// hidden button takes nothing away, which means the area changes whenever UpdateScrollButtons
// shows or hides the buttons.
YRect YTabSet::GetTabArea() {
    const YPoint origin = GetContentAreaOrigin();
    YRect area = GetContentArea();
    if (m_left && m_left->IsVisible())
        area.left = std::max(area.left, origin.x + m_left->GetPosition().x + m_left->GetSize().width +
                                            m_left->GetBorderX());
    if (m_right && m_right->IsVisible())
        area.right = std::min(area.right, origin.x + m_right->GetPosition().x - m_right->GetBorderX() - 1);
    return area;
}

// An empty set, an empty area or an index out of range answers the whole tab area instead of an
// empty rectangle, so callers must check the index themselves. The widths come from
// measuredExtent, which GetContentSize fills; before that call every caption counts as 0 wide.
YRect YTabSet::GetTabRect(int32_t index) {
    const YRect area = GetTabArea();
    const int32_t count = GetTabCount();
    if (count == 0 || area.right < area.left || area.bottom < area.top || index < 0 || index >= count) return area;
    const int32_t leftSize = Metric(kMetricLeftSize);
    const int32_t rightSize = Metric(kMetricRightSize);
    const int32_t step = Step();
    auto width = [this](int32_t i) { return m_tabs[static_cast<size_t>(i)]->measuredExtent; };
    YRect rect{0, area.top, 0, area.bottom};
    if (flags & kFitAllButtons) {
        int32_t total = 0;
        for (int32_t k = 0; k < count; ++k) total += step + width(k);
        // The spare width goes out tab by tab, the remainders to the later tabs.
        int32_t spare = area.right - area.left - total;
        int32_t left = area.left;
        int32_t share = 0;
        // Dividing what is left by the tabs still to serve loses no pixel: 10 spare pixels over 3
        // tabs go out as 3, 3 and 4. A negative spare is spread the same way and narrows the tabs.
        // After the loop, share holds the portion of the asked tab itself.
        for (int32_t k = 0; k <= index; ++k) {
            share = spare / (count - k);
            spare -= share;
            if (k < index) left += step + share + width(k);
        }
        rect.left = left;
        rect.right = left + leftSize + rightSize + share + width(index);
        return rect;
    }
    // The rectangle is not cut to the area: a tab scrolled out lies left of area.left or right of
    // area.right, and ScrollToTab works out its correction from exactly that.
    int32_t left = area.left - m_scrollOffset;
    for (int32_t k = 0; k < index; ++k) left += step + width(k);
    rect.left = left;
    rect.right = left + leftSize + rightSize + width(index) - 1;
    return rect;
}

// Neighbours overlap, so a point in the shared strip belongs to the lower index, whichever of the
// two is selected.
int32_t YTabSet::FindTabAt(YPoint point) {
    for (int32_t i = 0; i < GetTabCount(); ++i)
        if (Holds(GetTabRect(i), point)) return i;
    return -1;
}

// Moves the strip just far enough to show the tab. GetTabRect reads m_scrollOffset, so each
// rectangle is valid only for the offset at the time of the call.
void YTabSet::ScrollToTab(int32_t index) {
    const int32_t count = GetTabCount();
    if (count <= 1) {
        m_scrollOffset = 0;
        return;
    }
    if (flags & kFitAllButtons) return;
    index = std::clamp(index, 0, count - 1);
    const YRect area = GetTabArea();
    const int32_t old = m_scrollOffset;
    const YRect last = GetTabRect(count - 1);
    // Closes a gap behind the last tab first: with the area ending at 199, the last tab at 179 and
    // an offset of 50, the offset becomes 30. The wanted tab is measured after this, against the
    // corrected offset.
    if (last.right < area.right) m_scrollOffset -= area.right - last.right;
    const YRect tab = GetTabRect(index);
    if (tab.left < area.left) {
        m_scrollOffset += tab.left - area.left;
    } else if (tab.top < area.top || tab.right > area.right || tab.bottom > area.bottom) {
        // A tab that fits is aligned to the right edge; one wider than the area is aligned to the
        // left, so that its beginning shows.
        if (tab.right - tab.left < area.right - area.left)
            m_scrollOffset += tab.right - area.right;
        else
            m_scrollOffset += tab.left - area.left;
    }
    // A strip shorter than the area makes the gap correction negative; it then stays at the left
    // edge.
    m_scrollOffset = std::max(m_scrollOffset, 0);
    if (m_scrollOffset != old) {
        Invalidate();
        UpdateScrollButtons();
    }
}

void YTabSet::UpdateScrollButtons() {
    if (!m_left || !m_right) return;
    if ((flags & kFitAllButtons) || m_tabs.empty()) {
        m_left->Show(false);
        m_right->Show(false);
        return;
    }
    const YRect area = GetTabArea();
    // The probes lie inside the area by one edge size, so a neighbour of which only the slanted
    // edge still shows does not count as the tab at that end. A probe that meets no tab gives -1,
    // which disables its button.
    const int32_t first = FindTabAt({area.left + Metric(kMetricRightSize), area.top});
    const int32_t last = FindTabAt({area.right - Metric(kMetricLeftSize), area.bottom});
    m_left->Enable(first >= 1);
    m_right->Enable(last >= 0 && last < GetTabCount() - 1);
    m_left->Show(true);
    m_right->Show(true);
}

// Steps to the tab before the one at the left edge: with tab 3 there, tab 2 is brought into view.
// Tabs 0 and 1, and a point without a tab, lead to the first tab.
void YTabSet::OnScrollLeft() {
    if (m_scrollOffset <= 0) return;
    const YRect area = GetTabArea();
    const int32_t tab = FindTabAt({area.left, area.top});
    ScrollToTab(tab >= 2 ? tab - 1 : 0);
}

void YTabSet::OnScrollRight() {
    const YRect area = GetTabArea();
    const int32_t tab = FindTabAt({area.right, area.bottom});
    ScrollToTab(tab >= 0 ? std::min(tab + 1, GetTabCount() - 1) : 0);
}

// On entry, height is the height on offer; on return it is the height wanted, never less than the
// offer while there are tabs. Measuring also stores the caption widths that GetTabRect needs.
void YTabSet::GetContentSize(int32_t& width, int32_t& height) {
    const int32_t count = GetTabCount();
    if (count == 0) {
        width = 0;
        height = 0;
        return;
    }
    UpdateScrollButtons();
    YControlMeasuringDrawer measuring(*this);
    YDrawer& drawer = measuring.Get();
    const int32_t given = height;
    int32_t sum = 0;
    int32_t widest = 0;
    int32_t tallest = given;
    for (const auto& tab : m_tabs) {
        int32_t w = 0;
        int32_t h = 0;
        auto* text = const_cast<YText*>(tab->caption.Get());
        if (text) text->GetSize(this, drawer, w, h);
        // The natural width is kept even when the caption could wrap; the narrower width found
        // below only lowers the width asked for.
        tab->measuredExtent = w;
        if (text && h < given && CanWrap(*text)) {
            const int32_t narrower = text->GetWidthForHeight(this, drawer, given);
            if (narrower < w) {
                w = narrower;
                h = given;
            }
        }
        sum += w;
        widest = std::max(widest, w);
        tallest = std::max(tallest, h);
    }
    const int32_t leftSize = Metric(kMetricLeftSize);
    const int32_t rightSize = Metric(kMetricRightSize);
    height = tallest;
    // Captions of 40 and 60 with edges 6 and 8 and an overlap of 4 ask for 100 + 28 - 4 = 124. A
    // scrolling strip asks only for its widest tab, since the others can be scrolled to.
    if (flags & kFitAllButtons)
        width = sum + count * (leftSize + rightSize) - (count - 1) * Metric(kMetricOverlapSize);
    else
        width = widest + leftSize + rightSize;
}

void YTabSet::PaintTabCaption(YDrawer& drawer, int32_t index, const YRect& rect, uint8_t state) {
    if (index < 0 || index >= GetTabCount()) return;
    const uint8_t saved = drawer.GetPaintState();
    drawer.SetPaintState(state);
    if (auto* text = const_cast<YText*>(m_tabs[static_cast<size_t>(index)]->caption.Get()))
        text->Paint(this, drawer, rect, -1, 255);
    drawer.SetPaintState(saved);
}

void YTabSet::PaintContent(YDrawer& drawer) {
    const int32_t count = GetTabCount();
    if (count == 0) return;
    // A strip that grew since it was scrolled leaves no empty space behind its last tab.
    if (!(flags & kFitAllButtons) && m_scrollOffset > 0) {
        const int32_t gap = GetTabArea().right - GetTabRect(count - 1).right;
        if (gap > 0) m_scrollOffset = std::max(m_scrollOffset - gap, 0);
    }
    const int32_t selected = GetSelected();
    // The highlight of the whole control is removed here and given back in paintTab to the hovered
    // tab alone; otherwise all captions would light up together.
    const auto state = static_cast<uint8_t>(GetPaintState() & ~kPaintHighlighted);
    const int32_t element = GetControlType();
    auto* textured = dynamic_cast<YTexturedStyle*>(&GetStyle());
    YColor shade;
    drawer.GetColor(shade, 1);
    // Cuts the alpha to roughly an eighth: 255 becomes 7680 >> 8 = 30, and 0 stays 0.
    shade.alpha = static_cast<uint8_t>((shade.alpha * 30 + 30) >> 8);
    if (element != kTabSet) {
        YRect clip;
        drawer.GetClipRectangle(clip);
        drawer.FillRectangle(clip, shade, kModeAlphaBlend);
    }
    const YRect area = GetTabArea();
    const int32_t leftSize = Metric(kMetricLeftSize);
    const int32_t rightSize = Metric(kMetricRightSize);
    const int32_t height = GetSize().height;
    auto paintTab = [&](int32_t i, bool isSelected) {
        const YRect columns = GetTabRect(i);
        YRect rect{columns.left, 0, columns.right, height - 1};
        YDrawerClipSaver saver(drawer);
        // Keeps a partly scrolled tab from painting over the scroll buttons, and skips a tab that
        // lies wholly outside the clip.
        const YRect narrowed = Intersect(
            saver.GetSavedClip(), {std::max(area.left, rect.left), 0, std::min(area.right, rect.right), height - 1});
        if (narrowed.IsEmpty()) return;
        drawer.SetClipRectangle(narrowed);
        uint8_t captionState = state;
        if (i == m_hover) captionState |= kPaintHighlighted;
        // The caption keeps to the rows of the tab area; the tab's shape spans the whole height.
        const YRect captionRect{rect.left + leftSize, columns.top, rect.right - rightSize, columns.bottom};
        if (element == kTabSet) {
            if (textured) textured->PaintTabSetItem(*this, drawer, rect, isSelected);
            PaintTabCaption(drawer, i, captionRect, captionState);
        } else if (!isSelected) {
            PaintTabCaption(drawer, i, captionRect, captionState);
        } else {
            YColor full;
            drawer.GetColor(full, 1);
            drawer.FillRectangle(rect, full, kModeAlphaBlend);
            // The flag belongs to the control, so it is put back right after the caption;
            // otherwise whatever is painted next would be inverted too.
            const bool inverted = invertedContent;
            invertedContent = true;
            PaintTabCaption(drawer, i, captionRect, captionState);
            invertedContent = inverted;
        }
    };
    for (int32_t i = 0; i < count; ++i)
        if (i != selected) paintTab(i, false);
    // The selected tab lies on top of its neighbours.
    paintTab(selected, true);
}
