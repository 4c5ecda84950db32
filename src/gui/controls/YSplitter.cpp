// The splitter: its cells and lines, the layout pass that shares the length among the lines, the
// divider bars (painting, cursor, dragging) and the sizes kept with the control state.

#include "gui/controls/YSplitter.h"

#include "gui/control/YGUITypeRegistry.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/controls/ControlDescriptionValues.h"
#include "gui/style/YTexturedStyle.h"
#include "xml/YXMLItem.h"

#include <algorithm>
#include <cmath>

namespace {
// A line size at or below this counts as not yet set, and SetCellControl may fill it in from a
// control.
constexpr double kUnset = 1e-10;
constexpr int32_t kMetricHSplitterSize = 22;
constexpr int32_t kMetricVSplitterSize = 23;
constexpr int32_t kBarBetweenColumns = 2;
constexpr int32_t kBarBetweenRows = 1;
// A description names a handful of lines; a slip such as "columns=1000000" would otherwise ask for
// a cell table of that many entries per row before anything is shown.
constexpr int32_t kMaxDescribedLines = 256;

// A line's extent and a line's start stay far inside 32 bits, so that a start plus an extent plus a
// bar does too: sizes from a damaged state file or description that were never shared out (a
// splitter with no room yet) would otherwise overflow where the cells, bars and zones are placed.
constexpr double kMaxLineExtent = 1 << 26;
constexpr int64_t kMaxLineStart = int64_t{1} << 28;

// Line sizes are kept as fractions and become pixels here, dropping the fraction: 33.7 gives 33.
// Starts, cells, bars and grab zones all use it, so they agree on where a line ends.
int32_t Trunc(double value) {
    return static_cast<int32_t>(std::clamp(std::trunc(value), -kMaxLineExtent, kMaxLineExtent));
}

// Without a YStyle the metric is 0, so the bars have no thickness and only the gaps separate the
// lines.
int32_t StyleMetric(const YControl& control, int32_t index) {
    auto* style = dynamic_cast<YStyle*>(&control.GetStyle());
    return style ? style->GetMetric(index) : 0;
}

YControl* MakeSplitter(YControl* parent, const YXMLItem& item, bool add) {
    auto* splitter = new YSplitter(parent, YString(), false);
    try {
        splitter->LoadDescription(item);
    } catch (...) {
        // A failed description must not leave a partly built splitter behind, so it is deleted
        // before the exception travels on.
        delete splitter;
        throw;
    }
    if (add && parent && parent->GetCurrentLayout()) parent->GetCurrentLayout()->AddChild(splitter);
    return splitter;
}

// Joins prefix and index, so "row" and 0 give "row0". Saving and loading both build their keys
// here and must pass the same prefixes.
YString LineKey(const char* prefix, size_t index) {
    YString key = YString::FromCString(prefix);
    key.Append(YString::FromInteger(static_cast<int64_t>(index)));
    return key;
}
} // namespace

// --- The cell grid ---

void YSplitterCellGrid::Resize(int32_t columns, int32_t rows) {
    // Negative counts are taken as 0 before the comparison and the casts to size_t, where they
    // would turn into enormous sizes.
    columns = std::max(columns, 0);
    rows = std::max(rows, 0);
    if (columns == m_columns && rows == m_rows) return;
    // Dropped cells go with their rows and columns; the controls stay in the control tree.
    m_cells.resize(static_cast<size_t>(rows));
    // Every row is resized, old and new alike, so the table stays rectangular. A cell that remains
    // keeps its column, row and control.
    for (auto& row : m_cells) row.resize(static_cast<size_t>(columns));
    m_columns = columns;
    m_rows = rows;
}

// --- The layout that holds the cell controls ---

// Holding the cell controls keeps them from widening the splitter's minimal size where they happen
// to stand, and tells the splitter when one of them goes away.
class YSplitter::CellLayout final : public YLayout {
public:
    CellLayout(YSplitter* splitter) : YLayout(splitter), m_splitter(splitter) {}
    // Adds nothing, because GetContentSize already reports the sum of the line minimums and bars.
    void AddMinimalSize(YSize& /*need*/) override {}
    void Arrange(YRect& area) override { m_splitter->ArrangeCells(area); }
    // Bit 1 stands for horizontal and bit 2 for vertical stretching. One visible child with a
    // positive ratio is enough to set a bit for the whole splitter.
    int32_t GetStretchDirections() const override {
        int32_t bits = 0;
        for (YControl* child : m_children)
            if (child->IsVisible()) bits |= (child->layoutRatioX > 0 ? 1 : 0) | (child->layoutRatioY > 0 ? 2 : 0);
        return bits;
    }
    void RemoveChild(YControl* child) override {
        YLayout::RemoveChild(child);
        // The grid holds plain pointers, so each cell naming the departing control is cleared; the
        // next layout pass would otherwise place a control that may be gone. The scan does not
        // stop at the first match, as nothing prevents a control from standing in two cells.
        YSplitterCellGrid& grid = m_splitter->m_grid;
        for (int32_t r = 0; r < grid.GetRowCount(); ++r)
            for (int32_t c = 0; c < grid.GetColumnCount(); ++c)
                if (grid.At(c, r).control == child) grid.At(c, r).control = nullptr;
    }

private:
    YSplitter* m_splitter;
};

// --- Construction and cells ---

YSplitter::YSplitter(YControl* parent, const YString& name, bool framed) : YControl(parent, name) {
    tabStop = false;
    hitTestsToParent = true;
    SetControlType(framed ? kPanel : kNoBackground);
    if (!framed) useParentHelp = true;
    helpTransparent = true;
    // Needed before the first SetCellControl, which adds its controls to this layout.
    m_layout = new CellLayout(this);
}

YSplitter::~YSplitter() {
    // The children come down after this part of the splitter is gone: the layout lets go of them
    // first, so that none reports back into a destroyed grid.
    DeleteLayouts();
}

// Shrinking drops lines from the end and growing appends default ones, so the lines that remain
// keep their sizes and settings.
void YSplitter::AppendLines(std::vector<YSplitterLine>& lines, int32_t count) {
    count = std::max(count, 0);
    if (static_cast<size_t>(count) < lines.size()) {
        lines.resize(static_cast<size_t>(count));
        lines.shrink_to_fit();
        return;
    }
    lines.resize(static_cast<size_t>(count), YSplitterLine{});
}

void YSplitter::SetDimensions(int32_t columns, int32_t rows) {
    // The grid and both line lists must have matching counts, because the measuring and layout
    // code indexes the lists with the grid's counts. All three change before the new layout is
    // requested.
    m_grid.Resize(columns, rows);
    AppendLines(m_rows, rows);
    AppendLines(m_columns, columns);
    Relayout();
}

// Column and row must lie inside the current dimensions, as the line lists are indexed without a
// check. A null control only empties the cell.
void YSplitter::SetCellControl(int32_t column, int32_t row, YControl* control) {
    m_grid.At(column, row).control = control;
    if (!control) return;
    // A control already held by this layout is not added a second time, for example when it is
    // assigned to another cell.
    if (control->GetHoldingLayout() != m_layout) m_layout->AddChild(control);
    YBinding<double>& width = m_columns[static_cast<size_t>(column)].size;
    // The first control with a positive ratio gives an unset line its starting size. If it brings
    // 100, later controls in that column leave the 100 alone, as they do a size loaded or dragged
    // before.
    if (width.Get() <= kUnset) width.Set(control->layoutRatioX);
    YBinding<double>& height = m_rows[static_cast<size_t>(row)].size;
    if (height.Get() <= kUnset) height.Set(control->layoutRatioY);
}

// --- Geometry ---

int32_t YSplitter::GetColumnBarWidth() const { return StyleMetric(*this, kMetricVSplitterSize); }
int32_t YSplitter::GetRowBarHeight() const { return StyleMetric(*this, kMetricHSplitterSize); }

YRect YSplitter::GetContentRect() const {
    return GetContentArea();
}

// Gives each line's offset from the content edge, where step is a bar with its gap on both sides.
// Sizes 50, 30 and 20 with step 6 start at 0, 56 and 92.
std::vector<int32_t> YSplitter::LineStarts(const std::vector<YSplitterLine>& lines, int32_t step) {
    std::vector<int32_t> starts(lines.size(), 0);
    // The running sum is 64-bit, since many large lines could overflow 32 bits before the clamp is
    // applied.
    int64_t at = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        starts[i] = static_cast<int32_t>(std::clamp<int64_t>(at, -kMaxLineStart, kMaxLineStart));
        at += Trunc(lines[i].size.Get()) + static_cast<int64_t>(step);
    }
    return starts;
}

// Measures every cell, then gives each line the largest need among its cells. It has to run before
// the lines are shared out or summed, as both read the minimums set here.
void YSplitter::UpdateMinimumSizes() {
    const int32_t columns = m_grid.GetColumnCount();
    const int32_t rows = m_grid.GetRowCount();
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < columns; ++c) {
            YSplitterCell& cell = m_grid.At(c, r);
            if (cell.control) {
                const YSize minimal = cell.control->GetMinimalSize();
                cell.minimalWidth = minimal.width + 2 * cell.control->GetBorderX();
                cell.minimalHeight = minimal.height + 2 * cell.control->GetBorderY();
            } else {
                // An empty cell still asks for one pixel, so a line of empty cells gets a minimum
                // of 2.
                cell.minimalWidth = 1;
                cell.minimalHeight = 1;
            }
        }
    for (int32_t r = 0; r < rows; ++r) {
        int32_t largest = 0;
        for (int32_t c = 0; c < columns; ++c) largest = std::max(largest, m_grid.At(c, r).minimalHeight);
        // One pixel is added to the largest cell: heights of 20 and 35 give the row a minimum of
        // 36.
        m_rows[static_cast<size_t>(r)].minimum = 1 + largest;
    }
    for (int32_t c = 0; c < columns; ++c) {
        int32_t largest = 0;
        for (int32_t r = 0; r < rows; ++r) largest = std::max(largest, m_grid.At(c, r).minimalWidth);
        m_columns[static_cast<size_t>(c)].minimum = 1 + largest;
    }
}

void YSplitter::GetContentSize(int32_t& width, int32_t& height) {
    UpdateMinimumSizes();
    // There is one bar fewer than there are lines; raising the count to at least 1 keeps the
    // unsigned subtraction from wrapping when there are none. Three columns with bars of 4 and a
    // gap of 1 need 2 * 6 = 12 pixels for bars.
    int64_t w = static_cast<int64_t>(std::max<size_t>(m_columns.size(), 1) - 1) * (GetColumnBarWidth() + 2 * gap);
    int64_t h = static_cast<int64_t>(std::max<size_t>(m_rows.size(), 1) - 1) * (GetRowBarHeight() + 2 * gap);
    for (const YSplitterLine& line : m_columns) w += line.minimum;
    for (const YSplitterLine& line : m_rows) h += line.minimum;
    // Summed in 64 bits and limited afterwards, so large minimums cannot come out as a negative
    // size.
    width = static_cast<int32_t>(std::clamp<int64_t>(w, 0, kUnlimited));
    height = static_cast<int32_t>(std::clamp<int64_t>(h, 0, kUnlimited));
}

// --- Sharing a length among the lines ---

void YSplitter::DistributeLines(double available, std::vector<YSplitterLine>& lines) const {
    // With no room to share, the sizes stay as they are, so a splitter laid out at zero size does
    // not lose its proportions.
    if (available < 1 || lines.empty()) return;
    double fixedSum = 0;
    double weightSum = 0;
    for (YSplitterLine& line : lines) {
        line.size.Set(std::max(line.size.Get(), static_cast<double>(line.minimum)));
        if (!line.resizable) {
            // A line that is not resizable is pinned to its minimum and leaves the pool that the
            // others share.
            line.size.Set(line.minimum);
            fixedSum += std::max(line.minimum, 1);
        } else if (additiveMode) {
            // In additive mode every resizable line weighs the same and keeps its size, so only
            // the difference to the available length is shared out.
            weightSum += 1;
            fixedSum += line.size.Get();
        } else {
            // In proportional mode the size itself is the weight, counted as at least 1 so that a
            // line of size 0 still takes part.
            weightSum += std::max(line.size.Get(), 1.0);
        }
    }
    double rest = available - fixedSum;
    // Additive mode needs a negative rest to shrink its lines; in proportional mode the rest is
    // the length to divide and cannot be below 0.
    if (!additiveMode) rest = std::max(rest, 0.0);
    if (weightSum < 1) {
        // No line may grow: the length goes evenly over all of them, the remainder to the last.
        auto left = static_cast<int64_t>(available);
        auto toServe = static_cast<int64_t>(lines.size());
        for (YSplitterLine& line : lines) {
            // Dividing what is left by the lines still to serve uses up the whole length: 100 over
            // three lines gives 33, 33 and 34.
            const int64_t share = left / toServe;
            line.size.Set(static_cast<double>(share));
            left -= share;
            --toServe;
        }
    } else if (weightSum != rest) {
        // Sizes 60 and 40 show the two modes. Proportionally, 200 available pixels give 120 and
        // 80; additively, 120 available pixels leave a rest of 20, and each line gains 10 for 70
        // and 50.
        const double factor = 1.0 / weightSum;
        for (YSplitterLine& line : lines) {
            if (!line.resizable) continue;
            if (additiveMode)
                line.size.Set(std::max(0.0, line.size.Get() + rest * factor));
            else
                line.size.Set(std::max(1.0, std::min(rest, line.size.Get() * rest * factor)));
        }
    }
    // Lines that ended below their minimum take it back from the lines before and after them that
    // have room to spare, when the spare room covers the whole deficit.
    int64_t deficit = 0;
    int64_t surplus = 0;
    std::vector<int64_t> over(lines.size(), 0);
    for (size_t i = 0; i < lines.size(); ++i) {
        // Counts whole pixels only, so a line less than one pixel short does not count as a
        // deficit.
        over[i] = static_cast<int64_t>(std::trunc(lines[i].size.Get() - lines[i].minimum));
        if (over[i] < 0) deficit -= over[i];
        if (over[i] > 0) surplus += over[i];
    }
    // When the spare room cannot cover every shortfall, nothing is moved and some lines stay below
    // their minimum.
    if (deficit <= 0 || surplus < deficit) return;
    int64_t remaining = deficit;
    for (size_t i = 0; i < lines.size(); ++i) {
        YSplitterLine& line = lines[i];
        if (over[i] < 0) {
            line.size.Set(line.minimum);
        } else if (line.resizable) {
            // Lines give in order from the first, each no more than it can spare, until the
            // deficit is used up. Sizes 10 and 90 with minimums 30 and 20 become 30 and 70.
            const int64_t given = std::min(over[i], remaining);
            line.size.Set(line.size.Get() - static_cast<double>(given));
            remaining -= given;
        }
    }
}

// --- The layout pass ---

void YSplitter::ArrangeCells(const YRect& area) {
    // The controls' needs may have changed since the last pass, and DistributeLines works from
    // these minimums.
    UpdateMinimumSizes();
    const int32_t columns = m_grid.GetColumnCount();
    const int32_t rows = m_grid.GetRowCount();
    const int32_t stepX = GetColumnBarWidth() + 2 * gap;
    const int32_t stepY = GetRowBarHeight() + 2 * gap;
    // Only the length between the bars is shared: a width of 300 with three columns and a step of
    // 6 leaves 288.
    DistributeLines(static_cast<double>(area.GetWidth()) - static_cast<double>(std::max(columns - 1, 0)) * stepX,
                    m_columns);
    DistributeLines(static_cast<double>(area.GetHeight()) - static_cast<double>(std::max(rows - 1, 0)) * stepY,
                    m_rows);
    // The starts depend on the final sizes, so they are computed after both lists have been
    // distributed.
    const std::vector<int32_t> xs = LineStarts(m_columns, stepX);
    const std::vector<int32_t> ys = LineStarts(m_rows, stepY);
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < columns; ++c) {
            YControl* control = m_grid.At(c, r).control;
            if (!control) continue;
            const int32_t x = area.left + xs[static_cast<size_t>(c)];
            const int32_t y = area.top + ys[static_cast<size_t>(r)];
            // Right and bottom edges are inclusive, hence the -1: a cell at 56 that is 30 wide
            // ends at 85.
            control->PlaceInRectangle({x, y, x + Trunc(m_columns[static_cast<size_t>(c)].size.Get()) - 1,
                                       y + Trunc(m_rows[static_cast<size_t>(r)].size.Get()) - 1});
        }
}

// --- Dividers ---

void YSplitter::FindDivider(YPoint point, int32_t& column, int32_t& row, bool capture) {
    column = row = -1;
    const YRect content = GetContentRect();
    if (point.x < content.left || point.x > content.right || point.y < content.top || point.y > content.bottom)
        return;
    const int32_t stepX = GetColumnBarWidth() + 2 * gap;
    const int32_t stepY = GetRowBarHeight() + 2 * gap;
    const std::vector<int32_t> xs = LineStarts(m_columns, stepX);
    const std::vector<int32_t> ys = LineStarts(m_rows, stepY);
    // The last line has no bar after it. Writing the test as c + 1 also keeps an empty list from
    // wrapping.
    for (size_t c = 0; c + 1 < m_columns.size(); ++c) {
        // The zone covers the bar and the gaps beside it, which makes a thin bar easier to take. A
        // line from 0 with size 50 and step 6 has its zone at 50..55.
        const int32_t zone = content.left + xs[c] + Trunc(m_columns[c].size.Get());
        if (point.x >= zone && point.x <= zone + stepX - 1) {
            column = static_cast<int32_t>(c);
            // Only a press stores the offset; the hover queries pass capture as false and must not
            // disturb a running drag.
            if (capture) m_grabX = point.x - zone;
            break;
        }
    }
    for (size_t r = 0; r + 1 < m_rows.size(); ++r) {
        const int32_t zone = content.top + ys[r] + Trunc(m_rows[r].size.Get());
        if (point.y >= zone && point.y <= zone + stepY - 1) {
            row = static_cast<int32_t>(r);
            if (capture) m_grabY = point.y - zone;
            break;
        }
    }
}

int32_t YSplitter::GetHitArea(YPoint point) {
    // A drag in progress decides the hit area, so the cursor stays the same even when the pointer
    // leaves the bar.
    int32_t column = m_dragColumn;
    int32_t row = m_dragRow;
    if (column < 0 && row < 0) FindDivider(point, column, row, false);
    if (column >= 0 && row >= 0) return kHitCorner;
    if (column >= 0) return kHitLeftRight;
    if (row >= 0) return kHitTopBottom;
    return YControl::GetHitArea(point);
}

bool YSplitter::TakesMouseAt(YPoint point) {
    // While dragging, the splitter claims every point; otherwise only those in a divider's zone.
    if (m_dragColumn >= 0 || m_dragRow >= 0) return true;
    int32_t column = -1;
    int32_t row = -1;
    FindDivider(point, column, row, false);
    return column >= 0 || row >= 0;
}

void YSplitter::PaintContent(YDrawer& drawer) {
    auto* style = dynamic_cast<YTexturedStyle*>(&GetStyle());
    if (!style) return;
    const YRect content = GetContentRect();
    const int32_t width = GetColumnBarWidth();
    const int32_t height = GetRowBarHeight();
    const std::vector<int32_t> xs = LineStarts(m_columns, width + 2 * gap);
    const std::vector<int32_t> ys = LineStarts(m_rows, height + 2 * gap);
    for (size_t c = 0; c + 1 < m_columns.size(); ++c) {
        // The bar is painted one gap inside its zone: a zone at 50..55 with gap 1 and bar width 4
        // is painted at 51..54.
        const int32_t x = content.left + xs[c] + Trunc(m_columns[c].size.Get()) + gap;
        style->PaintSplitter(*this, drawer, {x, content.top, x + width - 1, content.bottom}, kBarBetweenColumns,
                             static_cast<int32_t>(c) == m_dragColumn);
    }
    // Row bars come second and so are painted over the column bars where the two cross.
    for (size_t r = 0; r + 1 < m_rows.size(); ++r) {
        const int32_t y = content.top + ys[r] + Trunc(m_rows[r].size.Get()) + gap;
        style->PaintSplitter(*this, drawer, {content.left, y, content.right, y + height - 1}, kBarBetweenRows,
                             static_cast<int32_t>(r) == m_dragRow);
    }
}

void YSplitter::Drag(YPoint point) {
    const YRect content = GetContentRect();
    bool moved = false;
    // The pair keeps its total; the first neighbour's minimum wins when both cannot be met.
    const auto movePair = [&moved](std::vector<YSplitterLine>& lines, int32_t index, int32_t wanted) {
        // The drag index may be -1, or outdated if the lines changed during the drag; a pair needs
        // a line on both sides of the bar.
        if (index < 0 || static_cast<size_t>(index) + 1 >= lines.size()) return;
        YSplitterLine& first = lines[static_cast<size_t>(index)];
        YSplitterLine& second = lines[static_cast<size_t>(index) + 1];
        const int64_t total = static_cast<int64_t>(std::trunc(first.size.Get() + second.size.Get()));
        const int64_t size = std::max<int64_t>(first.minimum, std::min<int64_t>(wanted, total - second.minimum));
        first.size.Set(static_cast<double>(size));
        second.size.Set(static_cast<double>(total - size));
        moved = true;
    };
    if (m_dragColumn >= 0) {
        // The wanted size is the pointer less the grab offset and the line's start. With the
        // content at 0, a line from 56, grab offset 2 and pointer at 120, it is 62, so the bar
        // stays under the pointer.
        const std::vector<int32_t> xs = LineStarts(m_columns, GetColumnBarWidth() + 2 * gap);
        if (static_cast<size_t>(m_dragColumn) < xs.size())
            movePair(m_columns, m_dragColumn, point.x - m_grabX - (content.left + xs[static_cast<size_t>(m_dragColumn)]));
    }
    if (m_dragRow >= 0) {
        const std::vector<int32_t> ys = LineStarts(m_rows, GetRowBarHeight() + 2 * gap);
        if (static_cast<size_t>(m_dragRow) < ys.size())
            movePair(m_rows, m_dragRow, point.y - m_grabY - (content.top + ys[static_cast<size_t>(m_dragRow)]));
    }
    if (!moved) return;
    // The splitter keeps its own size: laying out its own cells again is enough.
    LayoutChildren();
    Invalidate();
}

int32_t YSplitter::OnMessage(YControlMessage& message) {
    switch (message.type) {
    case YControlMessage::kLeftDown: {
        int32_t column = -1;
        int32_t row = -1;
        // Passing true stores the grab offset that Drag subtracts from each later pointer
        // position.
        FindDivider(WindowToControl(message.position), column, row, true);
        if (column >= 0 || row >= 0) {
            m_dragColumn = column;
            m_dragRow = row;
            Invalidate();
        }
        return 1;
    }
    case YControlMessage::kLeftUp:
        // The release ends the drag on both axes, and the repaint shows the bar in its normal
        // state again.
        m_dragColumn = m_dragRow = -1;
        Invalidate();
        return 1;
    case YControlMessage::kMove:
        // Moves are consumed even without a drag; the sizes change only while the splitter holds
        // the capture and a divider was taken.
        if (GetCaptureControl() != this || (m_dragColumn < 0 && m_dragRow < 0)) return 1;
        Drag(WindowToControl(message.position));
        return 1;
    default: return YControl::OnMessage(message);
    }
}

// --- Description and state ---

void YSplitter::LoadDescription(const YXMLItem& item) {
    using namespace controlvalues;
    // The base class goes first, because the cells are filled further down from the children that
    // exist by then.
    YControl::LoadDescription(item);
    bool background = false;
    if (ReadBool(item, "background", background)) SetControlType(background ? kControl : kNoBackground);
    int32_t columns = 1;
    int32_t rows = 1;
    ReadInt(item, "columns", columns);
    ReadInt(item, "rows", rows);
    // The limit is applied before SetDimensions allocates anything. Negative counts pass through
    // and are treated as 0 there.
    columns = std::min(columns, kMaxDescribedLines);
    rows = std::min(rows, kMaxDescribedLines);
    SetDimensions(columns, rows);
    if (columns < 1 || rows < 1) return;
    // Children fill the cells row by row: with two columns, the third child goes to column 0 of
    // row 1. Children beyond the last cell get no cell.
    const std::vector<YControl*> children = GetChildren();
    size_t next = 0;
    for (int32_t r = 0; r < rows && next < children.size(); ++r)
        for (int32_t c = 0; c < columns && next < children.size(); ++c) SetCellControl(c, r, children[next++]);
}

bool YSplitter::SaveWindowState(YXMLItem& item) {
    const bool saved = YControl::SaveWindowState(item);
    // The fractional sizes are written rather than pixels, so saving and loading does not round
    // the lines.
    for (size_t i = 0; i < m_rows.size(); ++i) controlvalues::WriteDouble(item, LineKey("row", i), m_rows[i].size.Get());
    for (size_t i = 0; i < m_columns.size(); ++i)
        controlvalues::WriteDouble(item, LineKey("columns", i), m_columns[i].size.Get());
    // The line sizes count as state of their own, so the answer is true whenever there are lines,
    // whatever the base class says.
    return saved || !m_rows.empty() || !m_columns.empty();
}

void YSplitter::LoadWindowState(const YXMLItem& item) {
    YControl::LoadWindowState(item);
    const auto load = [&item](std::vector<YSplitterLine>& lines, const char* prefix) {
        // Only lines that exist are read, so the dimensions must be set before the state is
        // loaded; saved sizes for further lines are ignored.
        for (size_t i = 0; i < lines.size(); ++i) {
            double size = lines[i].size.Get();
            controlvalues::ReadDouble(item, LineKey(prefix, i), size);
            // A size that is no number comes only from a damaged file; the line keeps its own.
            if (std::isfinite(size)) lines[i].size.Set(size);
        }
    };
    load(m_rows, "row");
    // The prefixes must match those in SaveWindowState, singular for rows and plural for columns.
    // No layout is started here; the sizes are fitted to the available length in the next pass.
    load(m_columns, "columns");
}

void RegisterSplitter(YGUITypeRegistry& registry) { registry.RegisterElement(YString("splitter"), &MakeSplitter); }
