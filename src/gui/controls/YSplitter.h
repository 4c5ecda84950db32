#pragma once

#include "gui/control/YBinding.h"
#include "gui/control/YControl.h"

#include <cstdint>
#include <memory>
#include <vector>

class YGUITypeRegistry;

// One cell of a splitter: its minimum (recomputed before every use), its open flag and the control
// it shows (not owned: the control belongs to the control tree).
struct YSplitterCell {
    int32_t minimalWidth = 0;
    int32_t minimalHeight = 0;
    bool open = true;
    YControl* control = nullptr;
};

// The splitter's cells, row by row.
class YSplitterCellGrid {
public:
    // Dropped cells only forget their controls; no control is deleted.
    void Resize(int32_t columns, int32_t rows);
    int32_t GetColumnCount() const { return m_columns; }
    int32_t GetRowCount() const { return m_rows; }
    YSplitterCell& At(int32_t column, int32_t row) { return m_cells[static_cast<size_t>(row)][static_cast<size_t>(column)]; }

private:
    std::vector<std::vector<YSplitterCell>> m_cells;
    int32_t m_columns = 0;
    int32_t m_rows = 0;
};

// One column or row: its extent in pixels after the first layout (a weight before it; a value up to
// 1e-10 counts as unset), its minimum and whether the user may resize it.
struct YSplitterLine {
    YBinding<double> size{0.0};
    int32_t minimum = 1;
    bool resizable = true;
};

// A grid of cells whose column widths and row heights the user changes by dragging the bars between
// them. Every layout pass shares the content width among the columns and the height among the rows,
// keeping each line's minimum, and places each cell's control in its cell. The sizes are kept with
// the control state ("row{0}", "columns{0}").
class YSplitter : public YControl {
public:
    YSplitter(YControl* parent, const YString& name, bool framed);
    ~YSplitter() override;

    void SetDimensions(int32_t columns, int32_t rows);
    // The indexes must lie inside the dimensions. A control gives an unsized column its layout
    // ratio x and an unsized row its layout ratio y.
    void SetCellControl(int32_t column, int32_t row, YControl* control);
    YControl* GetCellControl(int32_t column, int32_t row) { return m_grid.At(column, row).control; }
    int32_t GetColumnCount() const { return m_grid.GetColumnCount(); }
    int32_t GetRowCount() const { return m_grid.GetRowCount(); }
    YSplitterLine& GetColumn(int32_t index) { return m_columns[static_cast<size_t>(index)]; }
    YSplitterLine& GetRow(int32_t index) { return m_rows[static_cast<size_t>(index)]; }
    int32_t GetDragColumn() const { return m_dragColumn; }
    int32_t GetDragRow() const { return m_dragRow; }
    // Free pixels on each side of a bar.
    int32_t gap = 2;
    // Spare length shared in equal amounts instead of in proportion to the line sizes.
    bool additiveMode = false;

    // The bar sizes of the window's style: between columns ("VSplitterSize"), between rows
    // ("HSplitterSize").
    int32_t GetColumnBarWidth() const;
    int32_t GetRowBarHeight() const;
    // The content rectangle in the splitter's own coordinates.
    YRect GetContentRect() const;
    // Shares a length among lines (the layout pass's rule), public for owners that size lines
    // themselves.
    void DistributeLines(double available, std::vector<YSplitterLine>& lines) const;
    // The divider zones at a point (splitter coordinates): column and row, -1 for none; with
    // capture the grab offsets are kept for a drag.
    void FindDivider(YPoint point, int32_t& column, int32_t& row, bool capture);

    void LoadDescription(const YXMLItem& item) override;
    void GetContentSize(int32_t& width, int32_t& height) override;
    void PaintContent(YDrawer& drawer) override;
    int32_t OnMessage(YControlMessage& message) override;
    int32_t GetHitArea(YPoint point) override;
    // The splitter passes the mouse on, but its bars are its own.
    bool TakesMouseAt(YPoint point) override;
    bool SaveWindowState(YXMLItem& item) override;
    void LoadWindowState(const YXMLItem& item) override;

private:
    class CellLayout;
    void UpdateMinimumSizes();
    // The layout pass: minimums, sharing, and the cell controls placed.
    void ArrangeCells(const YRect& area);
    // The start of each line along its axis, from 0, with the step between lines.
    static std::vector<int32_t> LineStarts(const std::vector<YSplitterLine>& lines, int32_t step);
    void Drag(YPoint point);
    void AppendLines(std::vector<YSplitterLine>& lines, int32_t count);

    YSplitterCellGrid m_grid;
    std::vector<YSplitterLine> m_rows;
    std::vector<YSplitterLine> m_columns;
    int32_t m_dragColumn = -1;
    int32_t m_dragRow = -1;
    int32_t m_grabX = 0;
    int32_t m_grabY = 0;
    CellLayout* m_layout = nullptr;
};

// "splitter": an unframed splitter, "columns" x "rows" cells filled by its children.
void RegisterSplitter(YGUITypeRegistry& registry);
