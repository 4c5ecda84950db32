// Grid builders (subdivisions, percentages, cells, bars and beats, seconds) and the layout that
// places labels, bare lines and hidden lines by zoom.

#include "GraphEditorTestSupport.h"

#include "graph/editors/YGraphGrid.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace grapheditors;

namespace {

// Checks that a grid turns a value range and a step into a list of lines, each with a label, a
// relative position and a level that is 0 for the coarsest, and that Layout turns such a list into
// pixels. The builder tests refill a grid with each Set call and read its lines by index, which is
// the line's distance from the first one in steps. The layout tests hand a built grid to Layout
// with a drawer, a band and a view, and it fills a result with labels and bare lines. A result
// that holds labels is cleared before its next use, so counts belong to one layout.
const YGraphGridLine& Line(const YGraphGrid& grid, size_t i) { return *grid.GetLines()[i]; }
std::string Label(const YGraphGridLine& line) {
    YString text;
    line.label.GetText(text);
    return Text(text);
}
// Returns the first line whose label matches exactly, or null when none does. The pointer is
// borrowed from the grid, which keeps ownership of the line.
const YGraphGridLine* FindLine(const YGraphGrid& grid, const char* label) {
    for (const auto& line : grid.GetLines())
        if (Label(*line) == label) return line.get();
    return nullptr;
}

} // namespace

TEST(GraphGrid, SubdivisionsFollowTheTableAndTheDivisorRule) {
    struct Case {
        int32_t major, sub1, sub2, step;
    };
    // In each row every number divides the one before it, so a coarse line always falls on a step
    // of the finer ones: 180 gives 60, 10 and 2. A major step of 11 stays whole, and 14 repeats 7
    // for all three. Zero and negative steps give 1, so no caller divides or advances by zero.
    const Case cases[] = {{7, 1, 1, 1},     {10, 2, 1, 1},     {12, 2, 1, 1},  {20, 5, 1, 1},   {25, 5, 1, 1},
                          {50, 10, 2, 1},   {60, 20, 5, 1},    {100, 20, 5, 1}, {180, 60, 10, 2}, {16, 2, 1, 1},
                          {24, 4, 1, 1},    {40, 8, 1, 1},     {120, 24, 4, 1}, {360, 72, 12, 2}, {1000, 200, 40, 8},
                          {14, 7, 7, 7},    {11, 11, 11, 11},  {0, 1, 1, 1},    {-5, 1, 1, 1}};
    for (const Case& c : cases) {
        const YGridSubdivisions s = GetGridSubdivisions(c.major);
        EXPECT_EQ(s.sub1, c.sub1) << c.major;
        EXPECT_EQ(s.sub2, c.sub2) << c.major;
        EXPECT_EQ(s.step, c.step) << c.major;
    }
}

TEST(GraphGrid, BuildersLabelPlaceAndRankTheirLines) {
    YGraphGrid grid;
    grid.SetNumberedLines(0, 100, 20);
    ASSERT_EQ(grid.GetLines().size(), 101u);
    EXPECT_EQ(Label(Line(grid, 0)), "0%");
    EXPECT_EQ(Label(Line(grid, 100)), "100%");
    // A major step of 20 splits into 5, 1 and 1. So 20 is level 0, 35 is a multiple of 5 only and
    // gets level 1, and 37 is left with level 2.
    EXPECT_EQ(Line(grid, 20).level, 0);
    EXPECT_EQ(Line(grid, 35).level, 1);
    EXPECT_EQ(Line(grid, 37).level, 2);
    EXPECT_DOUBLE_EQ(Line(grid, 35).position, 0.35);

    grid.SetIntegerLines(0, 10, 1);
    ASSERT_EQ(grid.GetLines().size(), 11u);
    for (const auto& line : grid.GetLines()) EXPECT_EQ(line->level, 0);
    EXPECT_EQ(Label(Line(grid, 7)), "7");

    // Levels come from the value itself, not from its distance to the first value.
    grid.SetNumberedLines(-100, 100, 50);
    EXPECT_EQ(Label(Line(grid, 0)), "-100%");
    EXPECT_EQ(Line(grid, 50).level, 0);  // -50
    // A major step of 50 splits into 10, 2 and 1: -10 is a multiple of 10, -8 only of 2 and -7
    // only of 1. Index 90 stands for -100 + 90.
    EXPECT_EQ(Line(grid, 90).level, 1);  // -10
    EXPECT_EQ(Line(grid, 92).level, 2);  // -8
    EXPECT_EQ(Line(grid, 93).level, 3);  // -7

    grid.SetNumberedCells(0, 4, 1);
    ASSERT_EQ(grid.GetLines().size(), 5u);
    // A cell's label belongs to the line where the cell starts, so four cells need a fifth line to
    // close the last one, and that line has no text.
    const char* cells[] = {"0", "1", "2", "3", ""};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(Label(Line(grid, i)), cells[i]);
        EXPECT_DOUBLE_EQ(Line(grid, i).position, i / 4.0);
    }
    grid.SetNumberedCells(3, 3, 1);
    ASSERT_EQ(grid.GetLines().size(), 1u) << "only the closing line";

    YGraphGrid bars{YGraphGrid::BarsAndBeatsTag{}};
    // Four bars of four beats make 16 lines, plus the unlabelled closing one.
    ASSERT_EQ(bars.GetLines().size(), 17u);
    const YGraphGridLine* beat = FindLine(bars, "3.3");
    ASSERT_NE(beat, nullptr);
    EXPECT_DOUBLE_EQ(beat->position, 0.625);
    EXPECT_EQ(beat->level, 1);
    EXPECT_DOUBLE_EQ(FindLine(bars, "4.4")->position, 0.9375);
    EXPECT_EQ(Label(Line(bars, 16)), "");
}

TEST(GraphGrid, TimeLinesNameSecondsAndMilliseconds) {
    YGraphGrid grid;
    grid.SetTimeLines(0, 2, 0.1, YGraphGrid::kNoEnd);
    // The lines are one millisecond apart although the major step is 0.1 s, so an index here is
    // also a time in milliseconds.
    ASSERT_EQ(grid.GetLines().size(), 2001u);
    EXPECT_EQ(Label(Line(grid, 0)), "0 s");
    EXPECT_EQ(Label(Line(grid, 100)), "100ms");
    EXPECT_EQ(Label(Line(grid, 1000)), "1 s");
    EXPECT_EQ(Label(Line(grid, 1500)), "1500ms");
    EXPECT_EQ(Line(grid, 100).level, 0);
    EXPECT_DOUBLE_EQ(Line(grid, 1500).position, 0.75);
    grid.SetTimeLines(0, 12, 0.1, YGraphGrid::kNoEnd);
    // The same 1.5 s read "1500ms" on the two-second axis; the length of the range changes how a
    // label is written.
    EXPECT_EQ(Label(Line(grid, 1500)), "1,5");
    // An end beyond the maximum stretches the positions over it.
    grid.SetTimeLines(0, 1, 0.5, 2);
    ASSERT_NE(FindLine(grid, "1 s"), nullptr);
    EXPECT_DOUBLE_EQ(FindLine(grid, "1 s")->position, 0.5);
    EXPECT_DOUBLE_EQ(grid.GetLines().back()->position, 1.0);
    // Fractional milliseconds: one level-0 line per step.
    grid.SetTimeLines(0, 0.001, 0.00025, YGraphGrid::kNoEnd);
    ASSERT_EQ(grid.GetLines().size(), 5u);
    EXPECT_DOUBLE_EQ(Line(grid, 2).position, 0.5);
    // Nothing to draw, and nothing that could run for ever.
    for (double step : {0.0, -0.1, std::nan("")}) {
        grid.SetTimeLines(0, 2, step, YGraphGrid::kNoEnd);
        EXPECT_TRUE(grid.GetLines().empty()) << step;
    }
    grid.SetTimeLines(1, 1, 0.1, YGraphGrid::kNoEnd);
    EXPECT_TRUE(grid.GetLines().empty());
}

TEST(GraphGridLayout, EmptyOneAndTwoLineGridsLabelTheirEnds) {
    YRecordingDrawer drawer;
    YGraphGrid grid;
    YGraphGridLayout result;
    const YGraphGridLabelOptions unmeasured{4, false};
    // With no lines Layout reports false and leaves the result without labels.
    EXPECT_FALSE(grid.Layout(drawer, {10, 0, 109, 20}, 1, result, unmeasured, 0, 1, 3));
    EXPECT_TRUE(result.labels.empty());

    grid.SetIntegerLines(5, 5, 1);
    ASSERT_EQ(grid.GetLines().size(), 1u);
    EXPECT_TRUE(grid.Layout(drawer, {10, 0, 109, 20}, 1, result, unmeasured, 0, 1, 3));
    ASSERT_EQ(result.labels.size(), 1u);
    EXPECT_EQ(result.labels[0]->labelRect.left, 10);
    result.Clear();

    grid.SetIntegerLines(0, 1, 1);
    EXPECT_TRUE(grid.Layout(drawer, {10, 0, 109, 20}, 1, result, unmeasured, 0, 1, 3));
    ASSERT_EQ(result.labels.size(), 2u);
    EXPECT_DOUBLE_EQ(result.labels[0]->pixel, 10);
    // The band's right edge is inclusive: position 1 lands on pixel 109 itself, not one past it.
    EXPECT_DOUBLE_EQ(result.labels[1]->pixel, 109);
    EXPECT_EQ(result.labels[1]->labelRect.top, 0);
    EXPECT_EQ(result.labels[1]->labelRect.bottom, 20);
}

TEST(GraphGridLayout, ZoomBringsInFinerLevelsAndLabelsNeverOverlap) {
    FontDrawer drawer;
    YGraphGrid grid;
    grid.SetNumberedLines(0, 100, 20);
    YGraphGridLayout result;
    const YGraphGridLabelOptions measured{4, true};
    ASSERT_TRUE(grid.Layout(drawer, {0, 0, 999, 20}, 1, result, measured, 0, 1, 3));
    // Full view: the six major lines labelled, the level-1 lines bare, the rest hidden.
    ASSERT_EQ(result.labels.size(), 6u);
    for (const auto& label : result.labels) EXPECT_EQ(std::lround(label->position * 100) % 20, 0);
    // Between 0 and 100 there are 21 multiples of 5; six of them are multiples of 20 and carry
    // labels, which leaves 15 bare lines.
    EXPECT_EQ(result.lines.size(), 15u);
    for (size_t i = 1; i < result.labels.size(); ++i)
        EXPECT_GT(result.labels[i]->labelRect.left, result.labels[i - 1]->labelRect.right + 3);
    result.Clear();

    // Zoomed to 0.4..0.6: levels up to 2 may be labelled; with clipping a bare line at the view's end
    // (fraction 1) is dropped while one at its start stays.
    ASSERT_TRUE(grid.Layout(drawer, {0, 0, 999, 20}, 1, result, measured, 0.4, 0.6, 3));
    bool atStart = false;
    for (const auto& label : result.labels) {
        if (std::abs(label->viewFraction) < 1e-9) atStart = true;
        // Only the last label may lie beyond the view's end at 0.6; 0.61 leaves room for rounding.
        EXPECT_TRUE(label->position < 0.61 || label == result.labels.back()) << label->position;
    }
    EXPECT_TRUE(atStart);
    for (size_t i = 1; i < result.labels.size(); ++i)
        EXPECT_GE(result.labels[i]->pixel, result.labels[i - 1]->pixel);
    for (const auto& bare : result.lines) {
        // Maps a grid position into the view, so 0.5 becomes (0.5 - 0.4) / 0.2 = 0.5. The small
        // tolerance absorbs the rounding of these decimals.
        const double fraction = (bare.position - 0.4) / 0.2;
        EXPECT_GE(fraction, -1e-9);
        EXPECT_LT(fraction, 1 - 1e-9);
    }
    result.Clear();

    // Narrow band: neighbouring major labels collide and the later ones turn into bare lines.
    ASSERT_TRUE(grid.Layout(drawer, {0, 0, 59, 20}, 1, result, measured, 0, 1, 3));
    EXPECT_LT(result.labels.size(), 6u);
    // Each major line that loses its label must still be drawn: with four labels left, at least 15
    // + 2 = 17 bare lines are expected.
    EXPECT_GE(result.lines.size(), 15u + (6 - result.labels.size()));
}

TEST(GraphGridLayout, AVerticalAxisRunsUpwardsFromTheBandsBottom) {
    FontDrawer drawer;
    YGraphGrid grid;
    grid.SetIntegerLines(0, 2, 1);
    YGraphGridLayout result;
    // The 2 selects the vertical axis, where the pixel falls as the position grows: position 0 is
    // at 110 and position 1 at 10.
    ASSERT_TRUE(grid.Layout(drawer, {0, 10, 40, 110}, 2, result, {4, true}, 0, 1, 3));
    ASSERT_EQ(result.labels.size(), 3u);
    // Sorted along the axis: position 0 first, at the bottom edge, hanging upwards.
    const YGraphGridLabel& bottom = *result.labels[0];
    const YGraphGridLabel& top = *result.labels[2];
    EXPECT_DOUBLE_EQ(bottom.position, 0);
    EXPECT_DOUBLE_EQ(bottom.pixel, 110);
    EXPECT_EQ(bottom.labelRect.bottom, 110);
    EXPECT_LT(bottom.labelRect.top, 110);
    EXPECT_DOUBLE_EQ(top.pixel, 10);
    EXPECT_EQ(top.labelRect.top, 10);
    EXPECT_GT(top.labelRect.bottom, 10);
    // Across the axis a label fills the whole width of the band.
    EXPECT_EQ(bottom.labelRect.left, 0);
    EXPECT_EQ(bottom.labelRect.right, 40);
}

TEST(GraphGridLayout, AViewOfNoWidthNeitherDividesByZeroNorHangs) {
    FontDrawer drawer;
    YGraphGrid grid;
    grid.SetTimeLines(0, 2, 0.1, YGraphGrid::kNoEnd);
    YGraphGridLayout result;
    // Start and end of the view are equal, so scaling by its width would give infinity or NaN. The
    // return value is ignored because only finite pixels matter here.
    grid.Layout(drawer, {0, 0, 499, 20}, 1, result, {4, true}, 0.5, 0.5, 3);
    for (const auto& label : result.labels) EXPECT_TRUE(std::isfinite(label->pixel));
    for (const auto& bare : result.lines) EXPECT_TRUE(std::isfinite(bare.pixel));
}
