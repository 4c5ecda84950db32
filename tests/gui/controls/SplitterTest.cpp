// The splitter: cells filled from a description, the layout pass at 100 % and 200 % as rectangle
// tables, the sharing rule, dragging bars through the headless window layer (never below a line's
// minimum), the cursor, and the sizes kept with the control state.

#include "StandardControlsBSupport.h"

#include "gui/control/YGUITypeRegistry.h"
#include "gui/controls/YSplitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ctlb;

namespace {

// Builds the line list that DistributeLines works on, so the sharing rule can be tried without
// cells, children or a layout pass. The two lists run in parallel by index, so minimums needs at
// least as many entries as sizes. The resizable flag goes to every line alike.
std::vector<YSplitterLine> Lines(const std::vector<double>& sizes, const std::vector<int32_t>& minimums,
                                 bool resizable = true) {
    std::vector<YSplitterLine> lines(sizes.size());
    for (size_t i = 0; i < sizes.size(); ++i) {
        lines[i].size.Set(sizes[i]);
        lines[i].minimum = minimums[i];
        lines[i].resizable = resizable;
    }
    return lines;
}

// Returns doubles, since sharing can leave a line with a fraction of a pixel.
std::vector<double> Sizes(const std::vector<YSplitterLine>& lines) {
    std::vector<double> sizes;
    for (const YSplitterLine& line : lines) sizes.push_back(line.size.Get());
    return sizes;
}

// The control's rectangle relative to the splitter.
YRect RectIn(const YControl* control, const YControl* splitter) {
    // Both rectangles are in window coordinates and the splitter's corner is subtracted, so the
    // expected tables hold wherever the splitter stands in its window. Right and bottom are the
    // last pixels inside: a control 100 wide at the left edge reads 0 to 99.
    YRect rect = control->GetRectInWindow();
    const YRect origin = splitter->GetRectInWindow();
    rect.Offset(-origin.left, -origin.top);
    return rect;
}

// Rectangles are compared as text so that a failed comparison prints plain numbers.
std::string Show(const YRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

} // namespace

TEST(SplitterSharing, LengthIsSharedByProportionOrInEqualAmountsAndMinimumsAreRepaired) {
    YSplitter splitter(nullptr, YString("s"), false);
    struct Case {
        const char* what;
        bool additive;
        bool resizable;
        std::vector<double> sizes;
        std::vector<int32_t> minimums;
        double available;
        std::vector<double> want;
    };
    // Unset sizes first become 10 and 30, then double to fill 80. Fixed lines drop their old
    // sizes: 10 over three gives 3, 3 and 4, and a minimum of 4 lifts the first line although the
    // sum is then 11. In the short-line case the last line starts from its minimum 50, so the
    // scale is 60 / 70. It ends up 7.14 short, but a whole 7 is taken from the first line, so the
    // sum comes to 60.14.
    const Case cases[] = {
        {"proportional", false, true, {100, 100, 200}, {1, 1, 1}, 800, {200, 200, 400}},
        {"additive", true, true, {100, 100, 200}, {1, 1, 1}, 800, {700.0 / 3, 700.0 / 3, 1000.0 / 3}},
        {"unset sizes take their minimum first", false, true, {0, 0}, {10, 30}, 80, {20, 60}},
        {"every line fixed: shared evenly, remainder last", false, false, {5, 5, 5}, {2, 2, 2}, 10, {3, 3, 4}},
        {"fixed and short: no resizable line gives", false, false, {5, 5, 5}, {4, 1, 1}, 10, {4, 3, 4}},
        // Scaled to 8.57, 8.57, 42.86; the last is 7 short and the first line gives them.
        {"a short line takes from the lines before it", false, true, {10, 10, 10}, {1, 1, 50}, 60,
         {600.0 / 70 - 7, 600.0 / 70, 50}},
        {"nothing to share", false, true, {7, 9}, {1, 1}, 0, {7, 9}},
    };
    for (const Case& c : cases) {
        // One splitter serves all the cases, so the mode is set on each pass and does not carry
        // over from the case before.
        splitter.additiveMode = c.additive;
        std::vector<YSplitterLine> lines = Lines(c.sizes, c.minimums, c.resizable);
        splitter.DistributeLines(c.available, lines);
        const std::vector<double> got = Sizes(lines);
        // Stops on a wrong count, because the loop below uses the received count to index the
        // wanted sizes.
        ASSERT_EQ(got.size(), c.want.size()) << c.what;
        for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.want[i], 1e-9) << c.what << " line " << i;
    }
}

TEST(SplitterCells, DimensionsAndCellControlsFollowTheirRules) {
    YControl parent(nullptr, YString("p"));
    auto* splitter = new YSplitter(&parent, YString("s"), true);
    EXPECT_EQ(splitter->GetControlType(), YControl::kPanel);
    EXPECT_EQ(YSplitter(nullptr, YString("plain"), false).GetControlType(), YControl::kNoBackground);
    splitter->SetDimensions(2, 3);
    auto* a = new YControl(splitter, YString("a"));
    // The ratios are set before SetCellControl, because that is the call in which an unsized line
    // takes its size from the control. Column 1 gets its 55 beforehand for the same reason: a size
    // already there wins over the ratio of b.
    a->layoutRatioX = 40;
    a->layoutRatioY = 70;
    splitter->GetColumn(1).size.Set(55);
    auto* b = new YControl(splitter, YString("b"));
    splitter->SetCellControl(0, 0, a);
    splitter->SetCellControl(1, 2, b);
    EXPECT_EQ(splitter->GetColumn(0).size.Get(), 40) << "the first control gives an unsized column its ratio";
    EXPECT_EQ(splitter->GetColumn(1).size.Get(), 55) << "a sized column keeps its size";
    EXPECT_EQ(splitter->GetRow(0).size.Get(), 70);
    // The ratio of b was left alone, so row 2 takes the 100 that a new control starts with.
    EXPECT_EQ(splitter->GetRow(2).size.Get(), 100);
    // No control was put into row 1, so nothing gave it a size.
    EXPECT_EQ(splitter->GetRow(1).size.Get(), 0);

    // Fewer rows keep the first rows; growing again gives fresh rows of size 0. Dropped cells
    // forget their controls, which stay in the tree.
    splitter->SetDimensions(2, 1);
    EXPECT_EQ(splitter->GetRow(0).size.Get(), 70);
    splitter->SetDimensions(2, 3);
    // This row had size 100 before the shrink; 0 shows that its old size was dropped and not
    // merely hidden.
    EXPECT_EQ(splitter->GetRow(2).size.Get(), 0);
    EXPECT_EQ(splitter->GetCellControl(1, 2), nullptr);
    EXPECT_EQ(b->GetParent(), splitter);
    // A cell control that goes away leaves its cell empty.
    delete a;
    EXPECT_EQ(splitter->GetCellControl(0, 0), nullptr);
    // Negative counts are taken as 0 on both axes.
    splitter->SetDimensions(-1, -4);
    EXPECT_EQ(splitter->GetColumnCount(), 0);
    EXPECT_EQ(splitter->GetRowCount(), 0);
}

TEST(SplitterCells, DescriptionFillsTheCellsRowByRow) {
    RegisterStandardControls();
    YControl parent(nullptr, YString("p"));
    YXMLItem item;
    ReadDescription(item, R"(<c type="splitter" columns="2" rows="2" background="true">
        <c type="container" name="c0"/><c type="container" name="c1"/><c type="container" name="c2"/>
        <c type="container" name="c3"/><c type="container" name="c4"/><c type="container" name="c5"/></c>)");
    auto* splitter =
        dynamic_cast<YSplitter*>(YGUITypeRegistry::CreateFromDescription(EnsureTypeRegistry(), &parent, item));
    ASSERT_NE(splitter, nullptr);
    EXPECT_EQ(splitter->GetControlType(), YControl::kControl);
    const char* names[] = {"c0", "c1", "c2", "c3"};
    // Cell i lies in column i % 2 and row i / 2, so c2 is the first cell of the second row.
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(Narrow(splitter->GetCellControl(i % 2, i / 2)->GetName()), names[i]);
    // The table has four cells, so c4 and c5 get none, but they are still created as children.
    EXPECT_EQ(splitter->GetChildren().size(), 6u);

    YXMLItem single;
    ReadDescription(single, R"(<c type="splitter"><c type="container" name="only"/></c>)");
    auto* one = dynamic_cast<YSplitter*>(YGUITypeRegistry::CreateFromDescription(EnsureTypeRegistry(), &parent, single));
    ASSERT_NE(one, nullptr);
    // Without columns and rows attributes the splitter still has one cell, which takes the child.
    EXPECT_EQ(one->GetColumnCount(), 1);
    EXPECT_EQ(Narrow(one->GetCellControl(0, 0)->GetName()), "only");
}

// A description's line counts stop at 256 each: larger ones would build a table of millions of
// cells (or fail to allocate one) before the first paint.
TEST(SplitterCells, DescribedColumnsAndRowsStopAt256) {
    RegisterStandardControls();
    YControl parent(nullptr, YString("p"));
    // Each axis is cut on its own: 256 is the largest count kept, 257 the first one cut, and
    // 100000 rows leave the single column as it is.
    const struct {
        const char *columns, *rows;
        int32_t columnCount, rowCount;
    } cases[] = {{"256", "3", 256, 3}, {"257", "1", 256, 1}, {"1", "100000", 1, 256}, {"2000000000", "2000000000", 256, 256}};
    for (const auto& c : cases) {
        YXMLItem item;
        ReadDescription(item, std::string(R"(<c type="splitter" columns=")") + c.columns + R"(" rows=")" + c.rows +
                                  R"("><c type="container" name="c0"/></c>)");
        auto* splitter =
            dynamic_cast<YSplitter*>(YGUITypeRegistry::CreateFromDescription(EnsureTypeRegistry(), &parent, item));
        ASSERT_NE(splitter, nullptr) << c.columns << " x " << c.rows;
        EXPECT_EQ(splitter->GetColumnCount(), c.columnCount) << c.columns;
        EXPECT_EQ(splitter->GetRowCount(), c.rowCount) << c.rows;
        EXPECT_EQ(Narrow(splitter->GetCellControl(0, 0)->GetName()), "c0");
    }
}

TEST(SplitterCells, StateKeepsEveryLineAndRaisesTheSetFlags) {
    YSplitter splitter(nullptr, YString("s"), false);
    splitter.SetDimensions(2, 2);
    splitter.GetRow(0).size.Set(30);
    splitter.GetRow(1).size.Set(40);
    splitter.GetColumn(0).size.Set(50);
    // The fraction shows that sizes pass through the state without being rounded to whole pixels.
    splitter.GetColumn(1).size.Set(60.5);
    YXMLItem state(YString("state"));
    splitter.SaveWindowState(state);
    // A key is "row" or "columns" followed by the line's index, one word singular and the other
    // plural. Saving and loading both depend on this spelling.
    EXPECT_NE(state.FindAttribute(YHashedString(YString("row1"))), nullptr);
    EXPECT_NE(state.FindAttribute(YHashedString(YString("columns1"))), nullptr);
    state.RemoveAttribute(YHashedString(YString("row1")));

    YSplitter other(nullptr, YString("o"), false);
    other.SetDimensions(2, 2);
    other.GetRow(1).size.Set(7);
    other.LoadWindowState(state);
    EXPECT_EQ(other.GetRow(0).size.Get(), 30);
    EXPECT_EQ(other.GetRow(1).size.Get(), 7) << "a missing key keeps the size";
    EXPECT_EQ(other.GetColumn(1).size.Get(), 60.5);
}

// A damaged state file may hold sizes that are no numbers at all: each such line keeps its size.
TEST(SplitterCells, StateSizesThatAreNotFiniteKeepTheLine) {
    YSplitter splitter(nullptr, YString("s"), false);
    splitter.SetDimensions(3, 2);
    // The starting sizes 10, 11, 12 and 20, 21 all differ, so a line that took its neighbour's
    // value would be noticed.
    for (int32_t i = 0; i < 3; ++i) splitter.GetColumn(i).size.Set(10 + i);
    for (int32_t i = 0; i < 2; ++i) splitter.GetRow(i).size.Set(20 + i);
    YXMLItem state(YString("state"));
    // The first element is spelled as a pair to give the list its type; the others convert to it.
    // 1e999 is written like a number but exceeds the range of a double. The valid 8 for row1 shows
    // that bad values do not stop the good ones beside them.
    for (const auto& [key, text] : {std::pair{"row0", "nan"}, {"row1", "8"}, {"columns0", "inf"},
                                    {"columns1", "-inf"}, {"columns2", "1e999"}}) {
        YVariant value;
        value.SetText(YString::FromCString(text));
        state.SetAttribute(YHashedString(YString::FromCString(key)), value);
    }
    splitter.LoadWindowState(state);
    EXPECT_EQ(splitter.GetRow(0).size.Get(), 20);
    EXPECT_EQ(splitter.GetRow(1).size.Get(), 8);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(splitter.GetColumn(i).size.Get(), 10 + i) << i;
}

// Sizes far beyond any screen, loaded before the splitter had room to share them out, place the
// zones, cells and bars without leaving 32 bits (the sanitizer stops on such an overflow).
TEST(SplitterCells, StateSizesBeyondAnyScreenKeepTheGeometryInRange) {
    YSplitter splitter(nullptr, YString("s"), false);
    splitter.SetDimensions(3, 3);
    auto* cell = new YControl(&splitter, YString("cell"));
    splitter.SetCellControl(2, 2, cell);
    YXMLItem state(YString("state"));
    for (const char* key : {"columns0", "columns1", "columns2", "row0", "row1", "row2"}) {
        YVariant value;
        // 1e300 is a finite double, so a check for nan and infinity lets it through. The limit has
        // to hold later, where sizes become 32-bit pixel positions.
        value.SetText(YString("1e300"));
        state.SetAttribute(YHashedString(YString::FromCString(key)), value);
    }
    splitter.LoadWindowState(state);
    splitter.SetRect({0, 0, 99, 99});
    EXPECT_EQ(splitter.GetHitArea({50, 50}), YControl::kHitNone) << "the dividers lie far outside";
    // A rectangle from 0 to -1 is empty, since right and bottom are inclusive. With no length to
    // share the sizes stay huge, and the last cell is placed after two of them. A position that
    // wrapped round could show up as a negative offset.
    splitter.SetRect({0, 0, -1, -1});
    splitter.LayoutChildren();
    EXPECT_GT(cell->GetOffsetInParent().x, 0);
    EXPECT_GT(cell->GetOffsetInParent().y, 0);
}

// --- Laid out and dragged in a window ---

class SplitterWindow : public StandardControls {
protected:
    // A splitter of the description standing at (0, 0) to (409, 199) of a window.
    YSplitter* Build(const char* xml, int32_t resize) {
        // The style is made at the resize factor only when the fixture has none yet, so building
        // at another factor needs a TearDown and SetUp in between.
        window = MakeStyledWindow("w", {600, 400}, resize);
        YXMLItem item;
        ReadDescription(item, xml);
        splitter = dynamic_cast<YSplitter*>(YGUITypeRegistry::CreateFromDescription(EnsureTypeRegistry(), window, item));
        // The rectangle is set before Open, whose layout pass shares it out. It is not multiplied
        // by resize, so both scales divide the same 410 by 200 pixels.
        splitter->SetRect({0, 0, 409, 199});
        Open(window);
        return splitter;
    }
    // The reverse of RectIn: tests name points relative to the splitter, while the pointer helpers
    // expect window points.
    YPoint InWindow(YPoint point) const {
        const YRect origin = splitter->GetRectInWindow();
        return {origin.left + point.x, origin.top + point.y};
    }
    // Goes row by row, the order in which a description fills the cells. Every cell must hold a
    // control, because RectIn reads through the pointer.
    std::vector<std::string> CellRects() const {
        std::vector<std::string> rects;
        for (int32_t r = 0; r < splitter->GetRowCount(); ++r)
            for (int32_t c = 0; c < splitter->GetColumnCount(); ++c)
                rects.push_back(Show(RectIn(splitter->GetCellControl(c, r), splitter)));
        return rects;
    }

    YControl* window = nullptr;
    YSplitter* splitter = nullptr;
};

// The two ratios become the sizes of the unsized columns when the cells are filled, which gives
// the 1 : 3 split.
constexpr const char* kTwoColumns = R"(<c type="splitter" columns="2" rows="1">
    <c type="container" name="a" layoutratiox="100"/><c type="container" name="b" layoutratiox="300"/></c>)";
constexpr const char* kTwoByTwo = R"(<c type="splitter" columns="2" rows="2">
    <c type="container" name="a"/><c type="container" name="b"/>
    <c type="container" name="c"/><c type="container" name="d"/></c>)";

// At 100 % the bar takes 6 + 2 * 2 = 10 of the 410 pixels, so the columns cover 0 to 99 and 110 to
// 409. At 200 % it takes 12 + 4 = 16. The shares of 98.5 and 295.5 are placed as 98 and 295
// pixels, so the right column ends at 408. Two rows get (200 - 16) / 2 = 92 pixels each.
TEST_F(SplitterWindow, LayoutsAtOneAndTwoTimesScale) {
    struct Case {
        const char* xml;
        int32_t resize;
        std::vector<std::string> rects;
    };
    // Bars 6 pixels at 100 % (12 at 200 %) with 2 free pixels on each side. Two columns of ratio
    // 1 : 3 share the 400 (394) pixels left after the bar; 2 x 2 cells share alike.
    const Case cases[] = {
        {kTwoColumns, 1, {"0,0,99,199", "110,0,409,199"}},
        {kTwoColumns, 2, {"0,0,97,199", "114,0,408,199"}},
        {kTwoByTwo, 1, {"0,0,199,94", "210,0,409,94", "0,105,199,199", "210,105,409,199"}},
        {kTwoByTwo, 2, {"0,0,196,91", "213,0,409,91", "0,108,196,199", "213,108,409,199"}},
    };
    for (const Case& c : cases) {
        Build(c.xml, c.resize);
        EXPECT_EQ(CellRects(), c.rects) << c.resize << "x";
        // Drops the window and its style so that the next case can build at another scale. SetUp
        // must follow, both for the next Build and for the fixture's own TearDown after the last
        // case.
        TearDown();
        SetUp();
    }
}

TEST_F(SplitterWindow, DraggingAColumnBarMovesSpaceBetweenItsNeighboursAndStopsAtTheirMinimums) {
    Build(kTwoColumns, 1);
    EXPECT_EQ(splitter->GetHitArea({104, 50}), 12);
    EXPECT_EQ(splitter->GetHitArea({50, 50}), 0);
    // The button is pressed and released by separate calls, not by Drag, so that the sizes can be
    // read while the bar is still held.
    Press(window, InWindow({104, 50}));
    EXPECT_EQ(splitter->GetDragColumn(), 0);
    // 50 pixels to the right turn the columns of 100 and 300 into 150 and 250. The change in y has
    // no effect on a column bar.
    MoveTo(window, InWindow({154, 60}));
    Pump();
    EXPECT_EQ(CellRects(), (std::vector<std::string>{"0,0,149,199", "160,0,409,199"}));
    // Past the right end the right column keeps its minimum (its control's 8 + 1), past the left
    // end the left one.
    MoveTo(window, InWindow({5000, 60}));
    Pump();
    EXPECT_EQ(splitter->GetColumn(1).size.Get(), 9);
    // The two columns share 400 pixels throughout, so one gets 391 when the other is held at 9.
    EXPECT_EQ(splitter->GetColumn(0).size.Get(), 391);
    MoveTo(window, InWindow({-5000, 60}));
    Pump();
    EXPECT_EQ(splitter->GetColumn(0).size.Get(), 9);
    EXPECT_EQ(splitter->GetColumn(1).size.Get(), 391);
    Release();
    EXPECT_EQ(splitter->GetDragColumn(), -1);
    // Moves after the release drag nothing.
    MoveTo(window, InWindow({200, 60}));
    Pump();
    EXPECT_EQ(splitter->GetColumn(0).size.Get(), 9);
}

TEST_F(SplitterWindow, PressingOnTheCrossingDragsBothBars) {
    Build(kTwoByTwo, 1);
    // The hit codes differ by place: 12 on the column bar, 11 on the row bar and 10 where they
    // cross.
    EXPECT_EQ(splitter->GetHitArea({204, 99}), 10);
    EXPECT_EQ(splitter->GetHitArea({204, 20}), 12);
    EXPECT_EQ(splitter->GetHitArea({20, 99}), 11);
    // The drag goes 40 right and 20 up, so the columns of 200 become 240 and 160 and the rows of
    // 95 become 75 and 115.
    Drag(window, InWindow({204, 99}), InWindow({244, 79}));
    EXPECT_EQ(CellRects(), (std::vector<std::string>{"0,0,239,74", "250,0,409,74", "0,85,239,199", "250,85,409,199"}));
}

TEST_F(SplitterWindow, CellsOfSizeZeroAndDragsPastTheEndsKeepEveryCellAtItsMinimum) {
    window = MakeStyledWindow("w", {600, 400});
    splitter = new YSplitter(window, YString("s"), false);
    splitter->SetDimensions(3, 1);
    for (int32_t c = 0; c < 3; ++c) {
        auto* control = new YControl(splitter, YString("c"));
        // A ratio of 0 leaves the column unsized when the cell is filled, so the layout has to
        // start it from its minimum.
        control->layoutRatioX = 0;
        control->minClientSize = {30, 10};
        splitter->SetCellControl(c, 0, control);
    }
    splitter->SetRect({0, 0, 119, 49});
    Open(window);
    // Sizes 0 take the minimum (30 + 1) of each column; 100 pixels cannot hold 93 and the bars'
    // 20 more, and no column goes below its minimum.
    for (int32_t c = 0; c < 3; ++c) EXPECT_GE(splitter->GetColumn(c).size.Get(), 31) << c;
    splitter->SetRect({0, 0, 409, 49});
    // Shares out the new width before the loop reads the column sizes to find the bars.
    window->LayoutWindow();
    for (const int32_t x : {5000, -5000}) {
        // Each bar occupies 10 pixels with its margins, so 4 past the end of column 0 lies on the
        // first bar. The second bar starts after two columns and one bar, hence 10 + 4 = 14. The
        // sizes are read anew for each drag because the one before has moved the bars.
        Drag(window, InWindow({static_cast<int32_t>(splitter->GetColumn(0).size.Get()) + 4, 20}), InWindow({x, 20}));
        Drag(window,
             InWindow({static_cast<int32_t>(splitter->GetColumn(0).size.Get() + splitter->GetColumn(1).size.Get()) + 14, 20}),
             InWindow({x, 20}));
        for (int32_t c = 0; c < 3; ++c) EXPECT_GE(splitter->GetColumn(c).size.Get(), 31) << x << " column " << c;
        double total = 0;
        for (int32_t c = 0; c < 3; ++c) total += splitter->GetColumn(c).size.Get();
        // 410 pixels less two bars of 10 leave 390. The tolerance allows for fractions lost or
        // gained when whole pixels are moved between lines.
        EXPECT_NEAR(total, 390, 1) << x;
    }
}
