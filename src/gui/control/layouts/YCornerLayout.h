#pragma once

#include "core/text/YString.h"
#include "gui/control/layouts/YLayout.h"

#include <cstdint>
#include <utility>
#include <vector>

// Four side stacks around the remaining area and four corner cells where two sides meet. The left
// and right stacks are columns, the top and bottom stacks rows; a side's thickness is the widest of
// its controls and of the corners beside it. The spacing keeps a non-empty side apart from the
// remaining area and its controls apart from each other. A plain AddChild puts a control on the
// left side.
class YCornerLayout : public YLayout {
public:
    enum Place : int32_t {
        kLeft = 0,
        kTop = 1,
        kRight = 2,
        kBottom = 3,
        kCorner0 = 4, // top left
        kCorner1 = 5, // top right
        kCorner2 = 6, // bottom right
        kCorner3 = 7, // bottom left
        kPlaceCount = 8,
    };

    explicit YCornerLayout(YControl* control, int32_t spacing = 0);
    void AddChild(YControl* child) override { AddChild(child, kLeft); }
    void AddChild(YControl* child, int32_t place);
    void RemoveChild(YControl* child) override;
    // The place of a child, or -1.
    int32_t GetPlace(const YControl* child) const;
    // The place of a GUI name ("left", "top", "right", "bottom", "corner0".."corner3"), or -1.
    static int32_t FindPlace(const YString& name);

    void AddMinimalSize(YSize& need) override;
    void Arrange(YRect& area) override;
    int32_t GetStretchDirections() const override { return 3; }

    int32_t spacing;

private:
    struct Extent {
        int32_t thickness[4] = {0, 0, 0, 0}; // left, top, right, bottom
        int32_t length[4] = {0, 0, 0, 0};    // along each side, spacing included
    };
    Extent Measure() const;
    std::vector<YControl*> PlacedAt(int32_t place) const;
    int32_t Gap(int32_t thickness) const { return thickness > 0 ? spacing : 0; }

    std::vector<std::pair<YControl*, int32_t>> m_places;
};
