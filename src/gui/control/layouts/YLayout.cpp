// The layouts: side strips, stacks, grids, overlays and kept borders.

#include "gui/control/layouts/YLayout.h"

#include "gui/control/YControl.h"
#include "gui/control/YStyleBase.h"
#include "gui/control/layouts/LayoutCells.h"

#include <algorithm>

namespace {
// Shares the free length among the weights (remainder to the last weighted one).
std::vector<int32_t> Share(int32_t free, const std::vector<int32_t>& weights) {
    // The result has one entry per weight even when nothing is shared out, so callers can index it
    // without a check.
    std::vector<int32_t> extra(weights.size(), 0);
    int64_t total = 0;
    for (int32_t w : weights) total += w;
    if (free <= 0 || total <= 0) return extra;
    int32_t given = 0;
    int32_t last = -1;
    for (size_t i = 0; i < weights.size(); ++i) {
        if (weights[i] <= 0) continue;
        // Rounds down, so a remainder can be left. Sharing 10 among weights 1, 0 and 2 gives 3, 0
        // and 6, and the last weighted entry then gets the missing 1 and ends at 7. The product is
        // formed in 64 bits to avoid overflow.
        extra[i] = static_cast<int32_t>(static_cast<int64_t>(free) * weights[i] / total);
        given += extra[i];
        last = static_cast<int32_t>(i);
    }
    extra[last] += free - given;
    return extra;
}
} // namespace

// --- YLayout ---

YLayout::YLayout(YControl* control) : m_control(control) { control->m_layouts.push_back(this); }

// Does not delete the children; it clears their pointers back to this layout. Both the children
// and the control must therefore still exist when a layout is destroyed.
YLayout::~YLayout() {
    for (YControl* child : m_children)
        if (child) child->m_holdingLayout = nullptr;
    auto& layouts = m_control->m_layouts;
    layouts.erase(std::remove(layouts.begin(), layouts.end(), this), layouts.end());
}

void YLayout::AddChild(YControl* child) { InsertChild(static_cast<int32_t>(m_children.size()), child); }

void YLayout::InsertChild(int32_t index, YControl* child) {
    // A control is held by one layout at a time. The call is virtual, so a derived layout can also
    // drop what it keeps about the child. The child must not be null here.
    if (child->m_holdingLayout) child->m_holdingLayout->RemoveChild(child);
    // Clamped after the removal, which may have shortened this very list. With A, B and C,
    // inserting A at 3 first leaves B and C, then the index becomes 2 and A ends up last.
    index = std::clamp(index, 0, static_cast<int32_t>(m_children.size()));
    m_children.insert(m_children.begin() + index, child);
    child->m_holdingLayout = this;
}

void YLayout::RemoveChild(YControl* child) {
    m_children.erase(std::remove(m_children.begin(), m_children.end(), child), m_children.end());
    // Checked so that a call for a child held by another layout does not break that layout's link.
    if (child->m_holdingLayout == this) child->m_holdingLayout = nullptr;
}

std::vector<YControl*> YLayout::Placed() const {
    std::vector<YControl*> placed;
    placed.reserve(m_children.size());
    // The list can hold null entries, which stand for empty cells in a grid, so they are skipped
    // along with hidden children.
    for (YControl* child : m_children)
        if (child && child->IsVisible()) placed.push_back(child);
    return placed;
}

bool YLayout::HasPlaced() const {
    // The same test as in Placed, but it stops at the first match and builds no list.
    return std::any_of(m_children.begin(), m_children.end(),
                       [](const YControl* child) { return child && child->IsVisible(); });
}

// --- YStackLayout ---

YStackLayout::YStackLayout(YControl* control, int32_t orientation, int32_t spacing, bool fromEnd)
    : YLayout(control), m_orientation(orientation), m_spacing(spacing), m_fromEnd(fromEnd) {}

// Measures in the direction of the row: width runs along the stack and height across it, whatever
// the orientation. A vertical stack of cells 40 by 10 and 60 by 20 with spacing 5 gives a width of
// 35 and a height of 60.
YSize YStackLayout::RowSize() {
    // Asked for on every measure of every control with a row: the row is walked in place.
    YSize row;
    int32_t placed = 0;
    const bool horizontal = m_orientation == kHorizontal;
    for (YControl* child : m_children) {
        if (!child || !child->IsVisible()) continue;
        const YSize cell = CellMinimum(child);
        row.width += horizontal ? cell.width : cell.height;
        row.height = std::max(row.height, horizontal ? cell.height : cell.width);
        ++placed;
    }
    if (placed > 1) row.width += m_spacing * (placed - 1);
    return row;
}

void YStackLayout::AddMinimalSize(YSize& need) {
    const YSize row = RowSize();
    // Turns the row measure back into real width and height, so the vertical example becomes 60 by
    // 35.
    const YSize size = m_orientation == kHorizontal ? row : YSize{row.height, row.width};
    need.width = std::max(need.width, size.width);
    need.height = std::max(need.height, size.height);
}

void YStackLayout::PlaceRow(const YRect& area, bool loneTakesLength) {
    const auto placed = Placed();
    const bool horizontal = m_orientation == kHorizontal;
    const int32_t length = horizontal ? area.GetWidth() : area.GetHeight();
    std::vector<int32_t> cells;
    std::vector<int32_t> weights;
    cells.reserve(placed.size());
    weights.reserve(placed.size());
    int32_t used = 0;
    for (YControl* child : placed) {
        const YSize cell = CellMinimum(child);
        cells.push_back(horizontal ? cell.width : cell.height);
        // These are the same ratios that GetStretchDirections reports, so a direction announced as
        // stretching is one where the children can take up free length.
        weights.push_back(horizontal ? child->layoutRatioX : child->GetStretchRatioY());
        used += cells.back();
    }
    if (placed.size() > 1) used += m_spacing * static_cast<int32_t>(placed.size() - 1);
    // A lone child's cell is the whole length, in which it sits by its placement.
    if (loneTakesLength && placed.size() == 1) weights.front() = 1;
    const std::vector<int32_t> extra = Share(length - used, weights);
    int32_t given = 0;
    for (int32_t e : extra) given += e;
    // A stack that fills from the end is moved by the length nobody took: with length 100, 60 used
    // and no ratios, it starts 40 further on. The lower limit of 0 keeps the start at the near
    // edge when the room is too small.
    int32_t at = (horizontal ? area.left : area.top) + (m_fromEnd ? std::max(length - used - given, 0) : 0);
    for (size_t i = 0; i < placed.size(); ++i) {
        const int32_t size = cells[i] + extra[i];
        const YRect cell = horizontal ? YRect{at, area.top, at + size - 1, area.bottom}
                                      : YRect{area.left, at, area.right, at + size - 1};
        placed[i]->PlaceInRectangle(cell);
        at += size + m_spacing;
    }
}

// The area is left as it was, so a layout arranged afterwards gets the same one.
void YStackLayout::Arrange(YRect& area) { PlaceRow(area); }

// Bit 1 stands for horizontal and bit 2 for vertical. Both are collected whatever the orientation,
// since a child can also stretch across the stack.
int32_t YStackLayout::GetStretchDirections() const {
    int32_t directions = 0;
    for (YControl* child : Placed()) {
        if (child->layoutRatioX > 0) directions |= 1;
        if (child->GetStretchRatioY() > 0) directions |= 2;
    }
    return directions;
}

// --- YSideLayout ---

YSideLayout::YSideLayout(YControl* control, int32_t side, int32_t spacing)
    : YStackLayout(control, side <= kRight ? kVertical : kHorizontal, spacing, false), m_side(side) {}

void YSideLayout::AddMinimalSize(YSize& need) {
    if (!HasPlaced()) return;
    const YSize row = RowSize();
    // Left and right strips are vertical stacks, so the row's height is their width. The thickness
    // is added because the strip lies beside the other content; the length only has to fit next to
    // it, so the larger one counts.
    if (m_side <= kRight) {
        need.width += row.height;
        need.height = std::max(need.height, row.width);
    } else {
        need.height += row.height;
        need.width = std::max(need.width, row.width);
    }
}

void YSideLayout::Arrange(YRect& area) {
    if (!HasPlaced()) return; // an empty strip takes nothing
    // Across the stack in either orientation, so this is a width for left and right strips and a
    // height for top and bottom ones.
    const int32_t thickness = RowSize().height;
    YRect strip = area;
    switch (m_side) {
    case kLeft:
        // The strip is cut before the area's edge moves. With an area from 0 to 99 and a thickness
        // of 20, the strip is 0 to 19 and the rest 20 to 99. No spacing is kept between the two;
        // it applies between the strip's controls.
        strip.right = area.left + thickness - 1;
        area.left += thickness;
        break;
    case kRight:
        strip.left = area.right - thickness + 1;
        area.right -= thickness;
        break;
    case kTop:
        strip.bottom = area.top + thickness - 1;
        area.top += thickness;
        break;
    default:
        strip.top = area.bottom - thickness + 1;
        area.bottom -= thickness;
        break;
    }
    PlaceRow(strip, true);
}

// --- YGridLayout ---

YGridLayout::YGridLayout(YControl* control, int32_t columns, int32_t spacing)
    : YLayout(control), m_columns(std::max(columns, 1)), m_spacing(spacing) {}

std::vector<YGridLayout::Cell> YGridLayout::Cells(int32_t& rowCount) const {
    // Hidden children count in this test as well, because they keep their cells in both variants.
    const bool spans = std::any_of(m_children.begin(), m_children.end(),
                                   [](const YControl* child) { return child && (child->hSpan > 1 || child->vSpan > 1); });
    return spans ? SpannedCells(rowCount) : SingleCells(rowCount);
}

std::vector<YGridLayout::Cell> YGridLayout::SingleCells(int32_t& rowCount) const {
    // Without spans every child (an empty cell too) takes the next cell in reading order.
    std::vector<Cell> cells;
    cells.reserve(m_children.size());
    const auto count = static_cast<int32_t>(m_children.size());
    // Rounds up, so 7 children in 3 columns make 3 rows. The constructor keeps the column count at
    // 1 or more, which makes the division valid.
    rowCount = (count + m_columns - 1) / m_columns;
    for (int32_t i = 0; i < count; ++i) {
        YControl* child = m_children[static_cast<size_t>(i)];
        // A hidden or null child gets no entry but still uses up its index, so the others do not
        // move when one is hidden. In 3 columns, index 5 is column 2 of row 1.
        if (child && child->IsVisible()) cells.push_back({child, i % m_columns, i / m_columns, 1, 1});
    }
    return cells;
}

std::vector<YGridLayout::Cell> YGridLayout::SpannedCells(int32_t& rowCount) const {
    std::vector<Cell> cells;
    std::vector<std::vector<bool>> taken;
    auto isTaken = [&](int32_t row, int32_t column) {
        // Rows not yet in the table count as free, which is what ends the search below once it
        // passes the last row.
        return row < static_cast<int32_t>(taken.size()) && taken[row][column];
    };
    int32_t row = 0;
    int32_t column = 0;
    rowCount = 0;
    for (YControl* child : m_children) {
        // Steps over cells covered from above. In 3 columns, a first child two rows high is
        // followed by two more in row 0; the fourth finds column 0 of row 1 taken and starts in
        // column 1.
        while (isTaken(row, column)) {
            if (++column == m_columns) {
                column = 0;
                ++row;
            }
        }
        // A column span ends at the right edge and does not wrap: a span of 3 starting in column 1
        // of 3 becomes 2. Zero and negative spans count as 1, and so does a null child.
        const int32_t columns = child ? std::clamp(child->hSpan, 1, m_columns - column) : 1;
        const int32_t rows = child ? std::max(child->vSpan, 1) : 1;
        while (static_cast<int32_t>(taken.size()) < row + rows) taken.emplace_back(m_columns, false);
        for (int32_t r = row; r < row + rows; ++r)
            for (int32_t c = column; c < column + columns; ++c) taken[r][c] = true;
        if (child && child->IsVisible()) cells.push_back({child, column, row, columns, rows});
        // Counts the rows of hidden children too, so a row holding nothing visible still exists,
        // with height 0 unless a spanning cell widens it.
        rowCount = std::max(rowCount, row + rows);
        column += columns;
        if (column >= m_columns) {
            column = 0;
            ++row;
        }
    }
    return cells;
}

void YGridLayout::Measure(std::vector<int32_t>& widths, std::vector<int32_t>& heights,
                          std::vector<int32_t>& weightX, std::vector<int32_t>& weightY) const {
    int32_t rowCount = 0;
    const std::vector<Cell> cells = Cells(rowCount);
    widths.assign(m_columns, 0);
    heights.assign(rowCount, 0);
    weightX.assign(m_columns, 0);
    weightY.assign(rowCount, 0);
    std::vector<YSize> needs;
    needs.reserve(cells.size());
    bool spans = false;
    for (const Cell& cell : cells) {
        const YSize need = CellMinimum(cell.control);
        needs.push_back(need);
        spans = spans || cell.columns > 1 || cell.rows > 1;
        // Spanning cells are left out here: their need cannot be assigned to one column yet, and
        // their ratio does not make a column stretch.
        if (cell.columns == 1) {
            widths[cell.column] = std::max(widths[cell.column], need.width);
            weightX[cell.column] = std::max(weightX[cell.column], cell.control->layoutRatioX);
        }
        if (cell.rows == 1) {
            heights[cell.row] = std::max(heights[cell.row], need.height);
            weightY[cell.row] = std::max(weightY[cell.row], cell.control->GetStretchRatioY());
        }
    }
    // A spanning cell that needs more than its columns (rows) give widens the last of them; a
    // cell of one column and row has its room already.
    if (!spans) return;
    // A second pass, because the single cells must have set all sizes first. With columns of 20
    // and 30 and spacing 5, a cell across both has 55; if it needs 70, the second column grows to
    // 45. Later spanning cells see that growth.
    for (size_t i = 0; i < cells.size(); ++i) {
        const Cell& cell = cells[i];
        const YSize need = needs[i];
        int32_t width = m_spacing * (cell.columns - 1);
        for (int32_t c = cell.column; c < cell.column + cell.columns; ++c) width += widths[c];
        if (width < need.width) widths[cell.column + cell.columns - 1] += need.width - width;
        int32_t height = m_spacing * (cell.rows - 1);
        for (int32_t r = cell.row; r < cell.row + cell.rows; ++r) height += heights[r];
        if (height < need.height) heights[cell.row + cell.rows - 1] += need.height - height;
    }
}

void YGridLayout::AddMinimalSize(YSize& need) {
    std::vector<int32_t> widths, heights, weightX, weightY;
    Measure(widths, heights, weightX, weightY);
    AddTrackSizes(widths, heights, need);
}

void YGridLayout::AddTrackSizes(const std::vector<int32_t>& widths, const std::vector<int32_t>& heights,
                                YSize& need) const {
    int32_t width = 0;
    int32_t height = 0;
    for (int32_t w : widths) width += w;
    for (int32_t h : heights) height += h;
    // Gaps lie between tracks: three columns of 20 with spacing 4 need 68. The lower limit of 0
    // matters for a grid without children, which has no rows.
    width += m_spacing * std::max(static_cast<int32_t>(widths.size()) - 1, 0);
    height += m_spacing * std::max(static_cast<int32_t>(heights.size()) - 1, 0);
    need.width = std::max(need.width, width);
    need.height = std::max(need.height, height);
}

void YGridLayout::Arrange(YRect& area) {
    std::vector<int32_t> widths, heights, weightX, weightY;
    Measure(widths, heights, weightX, weightY);
    // Adds the free length to the minimal sizes by weight. When the area is too small, or no track
    // has a weight, Share returns zeros and the tracks keep their minimal sizes.
    auto grow = [this](std::vector<int32_t>& sizes, const std::vector<int32_t>& weights, int32_t length) {
        int32_t used = m_spacing * std::max(static_cast<int32_t>(sizes.size()) - 1, 0);
        for (int32_t s : sizes) used += s;
        const std::vector<int32_t> extra = Share(length - used, weights);
        for (size_t i = 0; i < sizes.size(); ++i) sizes[i] += extra[i];
    };
    grow(widths, weightX, area.GetWidth());
    grow(heights, weightY, area.GetHeight());
    // Has one entry more than there are columns, so that the end of a cell can be read from the
    // start of the track after it. Columns of 20 and 30 from 0 with spacing 5 give 0, 25 and 60.
    std::vector<int32_t> left(widths.size() + 1, area.left);
    for (size_t c = 0; c < widths.size(); ++c) left[c + 1] = left[c] + widths[c] + m_spacing;
    std::vector<int32_t> top(heights.size() + 1, area.top);
    for (size_t r = 0; r < heights.size(); ++r) top[r + 1] = top[r] + heights[r] + m_spacing;
    int32_t rowCount = 0;
    // Works out the same cells as Measure did, so their indices fit the track lists built from it.
    for (const Cell& cell : Cells(rowCount)) {
        // Takes off the gap after the last track and one more for the inclusive edge. In the
        // example, a cell across both columns ends at 60 - 5 - 1 = 54 and is 55 wide.
        const YRect rect{left[cell.column], top[cell.row], left[cell.column + cell.columns] - m_spacing - 1,
                         top[cell.row + cell.rows] - m_spacing - 1};
        cell.control->PlaceInRectangle(rect);
    }
}

// --- YOverlayLayout ---

YOverlayLayout::YOverlayLayout(YControl* control, bool measureHidden)
    : YLayout(control), m_measureHidden(measureHidden) {}

void YOverlayLayout::AddMinimalSize(YSize& need) {
    for (YControl* child : m_children) {
        // When hidden children are measured too, the minimal size stays the same while children
        // are shown and hidden in turn.
        if (!child || (!m_measureHidden && !child->IsVisible())) continue;
        const YSize cell = CellMinimum(child);
        need.width = std::max(need.width, cell.width);
        need.height = std::max(need.height, cell.height);
    }
}

void YOverlayLayout::Arrange(YRect& area) {
    // The visible children all get the whole area and lie over each other. The area itself is not
    // reduced.
    for (YControl* child : Placed()) child->PlaceInRectangle(area);
}

// --- YPlacementLayout ---

YPlacementLayout::YPlacementLayout(YControl* control, int32_t left, int32_t top, int32_t right,
                                   int32_t bottom, int32_t kind)
    : YLayout(control), m_kind(kind) {
    const double scale = control->GetStyle().GetScaleFactor();
    // Adding a half before the cut to an integer rounds positive values to the nearest: 3 at a
    // scale of 1.5 is 4.5 and becomes 5. Scaling happens once, here, so a later change of the
    // style's scale does not reach these borders.
    auto scaled = [scale](int32_t v) { return static_cast<int32_t>(v * scale + 0.5); };
    m_left = scaled(left);
    m_top = scaled(top);
    m_right = scaled(right);
    m_bottom = scaled(bottom);
}

// Copies borders that are already scaled; passing them through the other constructor would scale
// them a second time.
YPlacementLayout::YPlacementLayout(YControl* control, const YPlacementLayout& same)
    : YLayout(control), m_left(same.m_left), m_top(same.m_top), m_right(same.m_right), m_bottom(same.m_bottom),
      m_kind(same.m_kind) {}

// Adds exactly what Arrange takes off, so the content inside the borders keeps the size it asked
// for.
void YPlacementLayout::AddMinimalSize(YSize& need) {
    need.width += m_left + m_right;
    need.height += m_top + m_bottom;
}

// Places no children; it narrows the area for what is arranged after it. Borders of 5 and 10 turn
// a horizontal range of 0 to 99 into 5 to 89.
void YPlacementLayout::Arrange(YRect& area) {
    area.left += m_left;
    area.top += m_top;
    area.right -= m_right;
    area.bottom -= m_bottom;
}
