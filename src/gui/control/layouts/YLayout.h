#pragma once

#include "core/values/YRect.h"
#include "gui/control/Forward.h"

#include <cstdint>
#include <vector>

// A layout of a control: it holds some of the control's children and places them in the area that
// the layouts before it left. Layouts are owned by their control, in creation order.
class YLayout {
public:
    explicit YLayout(YControl* control);
    virtual ~YLayout();
    YLayout(const YLayout&) = delete;
    YLayout& operator=(const YLayout&) = delete;

    YControl* GetControl() const { return m_control; }
    const std::vector<YControl*>& GetChildren() const { return m_children; }
    virtual void AddChild(YControl* child);
    void InsertChild(int32_t index, YControl* child);
    virtual void RemoveChild(YControl* child);

    // The size the layout needs around the size that the layouts after it need (in and out).
    virtual void AddMinimalSize(YSize& need) = 0;
    // Places the layout's children in the area and leaves in it what the layouts after it get.
    virtual void Arrange(YRect& area) = 0;
    // Grow directions: bit 0 width, bit 1 height.
    virtual int32_t GetStretchDirections() const { return 0; }

protected:
    // The children that take part: visible ones.
    std::vector<YControl*> Placed() const;
    // Whether any child takes part.
    bool HasPlaced() const;

    YControl* m_control;
    std::vector<YControl*> m_children;
};

// Controls standing in a row (horizontal) or column (vertical), sharing the free length by their
// layout ratios; with fromEnd the row is packed against the right or bottom edge.
class YStackLayout : public YLayout {
public:
    static constexpr int32_t kHorizontal = 0;
    static constexpr int32_t kVertical = 1;
    YStackLayout(YControl* control, int32_t orientation, int32_t spacing = 0, bool fromEnd = false);
    void AddMinimalSize(YSize& need) override;
    void Arrange(YRect& area) override;
    int32_t GetStretchDirections() const override;

protected:
    // The row's own size (along, across).
    YSize RowSize();
    // With loneTakesLength, an only child has the whole length as its cell.
    void PlaceRow(const YRect& area, bool loneTakesLength = false);

    int32_t m_orientation;
    int32_t m_spacing;
    bool m_fromEnd;
};

// A strip taken from one side of the remaining area; its controls stand side by side in it.
class YSideLayout : public YStackLayout {
public:
    static constexpr int32_t kLeft = 0;
    static constexpr int32_t kRight = 1;
    static constexpr int32_t kTop = 2;
    static constexpr int32_t kBottom = 3;
    YSideLayout(YControl* control, int32_t side, int32_t spacing = 0);
    int32_t GetSide() const { return m_side; }
    void AddMinimalSize(YSize& need) override;
    void Arrange(YRect& area) override;

private:
    int32_t m_side;
};

// Cells filled row by row; a child may span columns ("hspan") and rows ("vspan").
class YGridLayout : public YLayout {
public:
    YGridLayout(YControl* control, int32_t columns, int32_t spacing = 0);
    void AddMinimalSize(YSize& need) override;
    void Arrange(YRect& area) override;
    int32_t GetStretchDirections() const override { return 3; }
    // Leaves the next cell empty.
    void SkipCell() { m_children.push_back(nullptr); }

protected:
    int32_t GetColumns() const { return m_columns; }
    // Widens `need` to columns and rows of these sizes with the spacing between them.
    void AddTrackSizes(const std::vector<int32_t>& widths, const std::vector<int32_t>& heights, YSize& need) const;

private:
    struct Cell {
        YControl* control;
        int32_t column, row, columns, rows;
    };
    std::vector<Cell> Cells(int32_t& rowCount) const;
    std::vector<Cell> SingleCells(int32_t& rowCount) const;
    std::vector<Cell> SpannedCells(int32_t& rowCount) const;
    void Measure(std::vector<int32_t>& widths, std::vector<int32_t>& heights, std::vector<int32_t>& weightX,
                 std::vector<int32_t>& weightY) const;

    int32_t m_columns;
    int32_t m_spacing;
};

// Every child gets the whole area; with measureHidden hidden children count for the minimal size.
class YOverlayLayout : public YLayout {
public:
    explicit YOverlayLayout(YControl* control, bool measureHidden = false);
    void AddMinimalSize(YSize& need) override;
    void Arrange(YRect& area) override;
    int32_t GetStretchDirections() const override { return 3; }

private:
    bool m_measureHidden;
};

// Keeps borders of the area free for the layouts after it.
class YPlacementLayout : public YLayout {
public:
    YPlacementLayout(YControl* control, int32_t left, int32_t top, int32_t right, int32_t bottom,
                     int32_t kind = 0);
    // The borders of another, as that one scaled them.
    YPlacementLayout(YControl* control, const YPlacementLayout& same);
    void AddMinimalSize(YSize& need) override;
    void Arrange(YRect& area) override;

private:
    int32_t m_left, m_top, m_right, m_bottom, m_kind;
};
