// The corner layout: side stacks around the remaining area with corner cells between them.

#include "gui/control/layouts/YCornerLayout.h"

#include "gui/control/YControl.h"
#include "gui/control/layouts/LayoutCells.h"

#include <algorithm>

namespace {
// Places the controls one after another along the rectangle, sharing the free length by their
// layout ratios along that direction.
void PlaceRun(const std::vector<YControl*>& controls, const YRect& rect, bool vertical, int32_t spacing) {
    // Without this return the spacing below would be counted for minus one gaps.
    if (controls.empty()) return;
    const int32_t length = vertical ? rect.GetHeight() : rect.GetWidth();
    std::vector<int32_t> sizes;
    int64_t totalWeight = 0;
    // Example: length 100, spacing 4 and minima 20 and 30 use 54 and leave 46. Ratios 1 and 2 give
    // 15 and 30, and the missing 1 goes to the last, so the sizes are 35 and 61, which with the
    // gap fill 100.
    int32_t used = spacing * (static_cast<int32_t>(controls.size()) - 1);
    for (YControl* control : controls) {
        const YSize cell = CellMinimum(control);
        sizes.push_back(vertical ? cell.height : cell.width);
        used += sizes.back();
        totalWeight += std::max(vertical ? control->layoutRatioY : control->layoutRatioX, 0);
    }
    const int32_t free = length - used;
    // Otherwise the controls keep their minima and start at the near edge; in a rectangle that is
    // too short they run past its end. A positive total also means that at least one control sets
    // the index of the last weighted one.
    if (free > 0 && totalWeight > 0) {
        int32_t given = 0;
        size_t last = 0;
        for (size_t i = 0; i < controls.size(); ++i) {
            const int32_t weight =
                std::max(vertical ? controls[i]->layoutRatioY : controls[i]->layoutRatioX, 0);
            if (weight == 0) continue;
            // Multiplied in 64 bits, since the free length times a large ratio could overflow 32.
            const auto share = static_cast<int32_t>(static_cast<int64_t>(free) * weight / totalWeight);
            sizes[i] += share;
            given += share;
            last = i;
        }
        sizes[last] += free - given;
    }
    int32_t at = vertical ? rect.top : rect.left;
    for (size_t i = 0; i < controls.size(); ++i) {
        // Rectangle edges are inclusive, hence the minus one: a size of 35 starting at 0 ends at
        // 34.
        const YRect cell = vertical ? YRect{rect.left, at, rect.right, at + sizes[i] - 1}
                                    : YRect{at, rect.top, at + sizes[i] - 1, rect.bottom};
        controls[i]->PlaceInRectangle(cell);
        at += sizes[i] + spacing;
    }
}
} // namespace

YCornerLayout::YCornerLayout(YControl* control, int32_t spacing_) : YLayout(control), spacing(spacing_) {}

void YCornerLayout::AddChild(YControl* child, int32_t place) {
    if (!child) return;
    // InsertChild first removes the child from the layout holding it, which may be this one. That
    // goes through the virtual RemoveChild and drops the old place, so adding a child again moves
    // it to the end with its new place.
    InsertChild(static_cast<int32_t>(m_children.size()), child);
    // A place out of range is brought to the nearest valid one: -1 becomes the left side, 9 the
    // last corner.
    m_places.emplace_back(child, std::clamp(place, 0, kPlaceCount - 1));
}

void YCornerLayout::RemoveChild(YControl* child) {
    // The place entry goes together with the child, so that GetPlace does not find a child that
    // has left.
    std::erase_if(m_places, [child](const auto& entry) { return entry.first == child; });
    YLayout::RemoveChild(child);
}

int32_t YCornerLayout::GetPlace(const YControl* child) const {
    for (const auto& [control, place] : m_places)
        if (control == child) return place;
    // A child inserted through the plain layout operations stands on the left side.
    return std::find(m_children.begin(), m_children.end(), child) != m_children.end() ? kLeft : -1;
}

int32_t YCornerLayout::FindPlace(const YString& name) {
    // The index of a name is its Place value, so the order here must match the enum. The
    // comparison ignores case.
    static const char* const kNames[kPlaceCount] = {"left",    "top",     "right",   "bottom",
                                                    "corner0", "corner1", "corner2", "corner3"};
    for (int32_t i = 0; i < kPlaceCount; ++i)
        if (name.CompareNoCase(YString::FromCString(kNames[i])) == 0) return i;
    return -1;
}

std::vector<YControl*> YCornerLayout::PlacedAt(int32_t place) const {
    std::vector<YControl*> placed;
    // Hidden children are left out, so they take neither room nor spacing. The order is that of
    // the child list, which is also the order along the side.
    for (YControl* child : Placed())
        if (GetPlace(child) == place) placed.push_back(child);
    return placed;
}

YCornerLayout::Extent YCornerLayout::Measure() const {
    Extent extent;
    for (int32_t side = kLeft; side <= kBottom; ++side) {
        const bool column = side == kLeft || side == kRight;
        const auto controls = PlacedAt(side);
        for (YControl* control : controls) {
            const YSize cell = CellMinimum(control);
            // Thickness is the largest need across the side, while length adds up the needs along
            // it.
            extent.thickness[side] = std::max(extent.thickness[side], column ? cell.width : cell.height);
            extent.length[side] += column ? cell.height : cell.width;
        }
        if (controls.size() > 1) extent.length[side] += spacing * static_cast<int32_t>(controls.size() - 1);
    }
    // Each corner widens the two sides it joins: {corner, its column side, its row side}.
    static constexpr int32_t kJoins[4][3] = {{kCorner0, kLeft, kTop},
                                             {kCorner1, kRight, kTop},
                                             {kCorner2, kRight, kBottom},
                                             {kCorner3, kLeft, kBottom}};
    // Example: a corner control of 30 by 20 at the top left, beside a left side 10 thick and a top
    // side 25 thick, makes the left side 30 and leaves the top at 25. Lengths are not touched.
    for (const auto& join : kJoins) {
        for (YControl* control : PlacedAt(join[0])) {
            const YSize cell = CellMinimum(control);
            extent.thickness[join[1]] = std::max(extent.thickness[join[1]], cell.width);
            extent.thickness[join[2]] = std::max(extent.thickness[join[2]], cell.height);
        }
    }
    return extent;
}

void YCornerLayout::AddMinimalSize(YSize& need) {
    const Extent e = Measure();
    // The incoming size is what the remaining area needs, and the stacks facing it share its
    // extent, so the larger one counts. With a need of 100, a top row 120 long, a left side 20
    // thick and spacing 5, the width becomes 120 + 20 + 5 = 145.
    const int32_t innerWidth = std::max({need.width, e.length[kTop], e.length[kBottom]});
    const int32_t innerHeight = std::max({need.height, e.length[kLeft], e.length[kRight]});
    need.width = innerWidth + e.thickness[kLeft] + Gap(e.thickness[kLeft]) + e.thickness[kRight] +
                 Gap(e.thickness[kRight]);
    need.height = innerHeight + e.thickness[kTop] + Gap(e.thickness[kTop]) + e.thickness[kBottom] +
                  Gap(e.thickness[kBottom]);
}

void YCornerLayout::Arrange(YRect& area) {
    const Extent e = Measure();
    const int32_t left = e.thickness[kLeft];
    const int32_t top = e.thickness[kTop];
    const int32_t right = e.thickness[kRight];
    const int32_t bottom = e.thickness[kBottom];
    // Takes off the same thicknesses and gaps that AddMinimalSize added. With the area starting at
    // 0, a left side 30 thick and spacing 5, the stack covers 0 to 29 and the inner area starts at
    // 35.
    const YRect inner{area.left + left + Gap(left), area.top + top + Gap(top),
                      area.right - right - Gap(right), area.bottom - bottom - Gap(bottom)};
    PlaceRun(PlacedAt(kLeft), {area.left, inner.top, area.left + left - 1, inner.bottom}, true, spacing);
    PlaceRun(PlacedAt(kRight), {area.right - right + 1, inner.top, area.right, inner.bottom}, true, spacing);
    PlaceRun(PlacedAt(kTop), {inner.left, area.top, inner.right, area.top + top - 1}, false, spacing);
    PlaceRun(PlacedAt(kBottom), {inner.left, area.bottom - bottom + 1, inner.right, area.bottom}, false,
             spacing);
    // Follows the order of the corner values, because the loop below uses the offset from kCorner0
    // as the index. Several controls in one corner get the same rectangle and lie over each other.
    const YRect corners[4] = {{area.left, area.top, area.left + left - 1, area.top + top - 1},
                              {area.right - right + 1, area.top, area.right, area.top + top - 1},
                              {area.right - right + 1, area.bottom - bottom + 1, area.right, area.bottom},
                              {area.left, area.bottom - bottom + 1, area.left + left - 1, area.bottom}};
    for (int32_t corner = 0; corner < 4; ++corner)
        for (YControl* control : PlacedAt(kCorner0 + corner)) control->PlaceInRectangle(corners[corner]);
    // Hands the remaining area back to the caller for whatever is arranged next.
    area = inner;
}
