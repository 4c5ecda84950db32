// The grid's cells: children fill the cells row by row, an empty cell and a hidden child keep
// their cell without taking room, and a child spanning columns widens the last of them.

#include "ControlTestSupport.h"

#include "gui/control/YStyleBase.h"
#include "gui/control/layouts/YLayout.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct GridChild {
    YSize size;
    int32_t hSpan = 1; // 0: an empty cell
    bool hidden = false;
    YPoint expected;
};

struct GridCase {
    const char* name;
    int32_t columns;
    std::vector<GridChild> children;
    YSize minimal;
};

class GridLayoutCells : public ::testing::TestWithParam<GridCase> {};

TEST_P(GridLayoutCells, PlacesEachChildInItsCellAndMeasuresTheVisibleOnes) {
    const GridCase& grid = GetParam();
    YStyleBase style;
    auto window = std::make_unique<YControl>(&YControl::GetRoot(), YString("w"));
    window->SetStyle(&style);
    window->minClientSize = {0, 0};
    auto* layout = new YGridLayout(window.get(), grid.columns);
    std::vector<YControl*> controls;
    for (const GridChild& child : grid.children) {
        if (child.hSpan == 0) {
            layout->SkipCell();
            controls.push_back(nullptr);
            continue;
        }
        auto* control = new YControl(window.get(), YString("c"));
        control->minClientSize = child.size;
        control->layoutRatioX = control->layoutRatioY = 0;
        control->layoutPlacement = 1 | 4;
        control->hSpan = child.hSpan;
        if (child.hidden) control->Show(false);
        layout->AddChild(control);
        controls.push_back(control);
    }
    EXPECT_EQ(window->GetMinimalSize(), grid.minimal);
    window->SetSize(grid.minimal);
    window->LayoutChildren();
    for (size_t i = 0; i < controls.size(); ++i) {
        if (controls[i] && !grid.children[i].hidden) {
            EXPECT_EQ(controls[i]->GetPosition(), grid.children[i].expected) << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Grids, GridLayoutCells,
    ::testing::Values(
        // Columns 30, 0, 20 wide; rows 5 and 8 high. The hidden child's 50 takes no room.
        GridCase{"single",
                 3,
                 {{{10, 5}, 1, false, {0, 0}},
                  {{}, 0, false, {}},
                  {{20, 5}, 1, false, {30, 0}},
                  {{30, 8}, 1, false, {0, 5}},
                  {{50, 50}, 1, true, {}},
                  {{5, 5}, 1, false, {30, 5}}},
                 {50, 13}},
        // The spanning child needs 50 over columns of 10 and 15: the second grows to 40.
        GridCase{"spanned",
                 2,
                 {{{50, 5}, 2, false, {0, 0}}, {{10, 5}, 1, false, {0, 5}}, {{15, 5}, 1, false, {10, 5}}},
                 {50, 10}}),
    [](const ::testing::TestParamInfo<GridCase>& info) { return std::string(info.param.name); });

} // namespace
