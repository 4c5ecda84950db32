// Filled polygons, triangles, rectangles, gradients, graphs and single pixels, and the guard of
// the geometric operations.

#include "core/YException.h"
#include "core/YLockGuard.h"
#include "core/text/YString.h"
#include "core/values/YColorPair.h"
#include "gui/drawing/drawer/YPointArray.h"
#include "gui/softdraw/drawer/YDrawerToYBitmap.h"
#include "gui/softdraw/shapes/BlendWord.h"
#include "gui/softdraw/shapes/ShapeGeometry.h"
#include "gui/softdraw/shapes/ShapeRoutines.h"
#include "ShapeTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using namespace shapetest;

namespace {

using Spans = std::map<int, std::vector<std::pair<int, int>>>;

// The runs of drawn pixels (alpha not 0 after a copy onto zero pixels), row by row.
Spans SpansOf(const YBitmap& b) {
    // A row gets its entry only once a drawn pixel turns up in it, so rows with nothing drawn are
    // missing from the map and an untouched bitmap gives an empty one. Both ends of a run are
    // inclusive, and a pixel right after the last run extends it.
    Spans spans;
    for (int32_t y = 0; y < b.GetHeight(); ++y)
        for (int32_t x = 0; x < b.GetWidth(); ++x) {
            if (!b.PixelAt(x, y).alpha) continue;
            auto& row = spans[y];
            if (!row.empty() && row.back().second == x - 1)
                row.back().second = x;
            else
                row.push_back({x, x});
        }
    return spans;
}

YPointArray Vertices(std::initializer_list<YPoint> points) {
    YPointArray list;
    for (const YPoint& p : points) list.Add(p);
    return list;
}

// Fills the outline on a fresh 100 by 100 bitmap and reads back the runs. Clip edges are
// inclusive, so the default takes in the whole bitmap. The clip is set on the bitmap before the
// drawer is made, and the fill must respect it from there.
Spans Filled(std::initializer_list<YPoint> points, YRect clip = YRect{0, 0, 99, 99}) {
    auto b = Plain(100, 100);
    b->SetClipRectangle(clip);
    YDrawerToYBitmap drawer(b.get());
    drawer.FillPolygon(Vertices(points), kOpaque, kModeCopy, YPoint{});
    return SpansOf(*b);
}

// Builds the expected map for rows first to last, both included; span is called with the row
// number and returns that row's runs. Rows outside the range stay absent, as they do in SpansOf,
// so comparing the maps also checks that no other row was drawn.
Spans Rows(int first, int last, auto span) {
    Spans s;
    for (int y = first; y <= last; ++y) s[y] = span(y);
    return s;
}

TEST(PolygonFill, SpansByTheNonZeroWindingRule) {
    const auto one = [](int a, int b) { return std::vector<std::pair<int, int>>{{a, b}}; };
    const Spans triangle = Filled({{0, 0}, {10, 0}, {0, 10}});
    // Both the slanted edge and the last row belong to the fill: row 0 has 11 pixels, row 10 has
    // one, and 11 + 10 + ... + 1 gives the 66 counted below.
    EXPECT_EQ(triangle, Rows(0, 10, [&](int y) { return one(0, 10 - y); }));
    int pixels = 0;
    for (const auto& [row, spans] : triangle)
        for (const auto& [a, b] : spans) pixels += b - a + 1;
    EXPECT_EQ(pixels, 66);

    // The left edge crosses row y at y/2, that is 0, 0.5, 1, 1.5, 2. A span opens at the crossing
    // rounded up, hence 0, 1, 1, 2, 2.
    const int starts[] = {0, 1, 1, 2, 2};
    EXPECT_EQ(Filled({{0, 0}, {8, 0}, {8, 4}, {2, 4}}), Rows(0, 4, [&](int y) { return one(starts[y], 8); }));
    // The right edge crosses at 2 - y/2, that is 2, 1.5, 1, 0.5, 0. A span closes at the crossing
    // rounded down, hence 2, 1, 1, 0, 0.
    const int ends[] = {2, 1, 1, 0, 0};
    EXPECT_EQ(Filled({{0, 0}, {2, 0}, {0, 4}}), Rows(0, 4, [&](int y) { return one(0, ends[y]); }));
    // Two vertices make an outline that runs down and back on one line, crossing at 0.3 y. At row
    // 1 the start rounds up to 1 and the end rounds down to 0; the end is raised to the start, so
    // each row still shows one pixel.
    const int thin[] = {0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 3};
    EXPECT_EQ(Filled({{0, 0}, {3, 10}}), Rows(0, 10, [&](int y) { return one(thin[y], thin[y]); }));
    // Cut by a clip from column 1: rows 0 to 3 close in column 0, left of it, and draw nothing;
    // the later rows keep their pixel.
    EXPECT_EQ(Filled({{0, 0}, {3, 10}}, YRect{1, 0, 99, 99}), Rows(4, 10, [&](int y) { return one(thin[y], thin[y]); }));

    // The notch has its tip at (5,5). In row 5 the spans 0 to 5 and 5 to 10 meet and read as one
    // run; in row 6 the inner edges cross at 4 and 6, which leaves only column 5 open.
    const Spans notch = Filled({{0, 0}, {10, 0}, {10, 10}, {5, 5}, {0, 10}});
    for (int y = 0; y <= 5; ++y) EXPECT_EQ(notch.at(y), one(0, 10)) << y;
    EXPECT_EQ(notch.at(6), (std::vector<std::pair<int, int>>{{0, 4}, {6, 10}}));
    EXPECT_EQ(notch.at(10), (std::vector<std::pair<int, int>>{{0, 0}, {10, 10}}));

    // The diagonals cross at (5,5), where the two halves touch and row 5 is whole. In row 2 they
    // cross at 2 and 8, with winding 0 between them, so columns 3 to 7 stay empty.
    const Spans bowTie = Filled({{0, 0}, {10, 10}, {10, 0}, {0, 10}});
    EXPECT_EQ(bowTie.at(5), one(0, 10));
    EXPECT_EQ(bowTie.at(2), (std::vector<std::pair<int, int>>{{0, 2}, {8, 10}}));

    // This outline tells the winding rule from the even-odd one. Row 50 is crossed at about 28.9,
    // 36.7, 63.3 and 71.1, with winding 1, 2 and 1 between the crossings. Not being zero, the
    // middle is filled too and the row is one run from 29 to 71; even-odd would leave a hole in
    // it.
    const Spans star = Filled({{50, 10}, {74, 82}, {12, 38}, {88, 38}, {26, 82}});
    EXPECT_EQ(star.at(50), one(29, 71));

    // Clipped: only the rows and columns inside, spans cut at the clip's edges.
    EXPECT_EQ(Filled({{0, 0}, {10, 0}, {0, 10}}, YRect{2, 3, 5, 6}),
              (Spans{{3, one(2, 5)}, {4, one(2, 5)}, {5, one(2, 5)}, {6, one(2, 4)}}));
    // Row y ends in column 10 - y, so from row 2 on the spans end left of column 9 and those rows
    // must be absent rather than hold a pixel at the clip's edge.
    EXPECT_EQ(Filled({{0, 0}, {10, 0}, {0, 10}}, YRect{9, 0, 99, 99}), (Spans{{0, one(9, 10)}, {1, one(9, 9)}}));
}

TEST(PolygonFill, SpansEndingLeftOfTheClipDrawNothingAndRaisedEndsReachTheirStart) {
    const auto one = [](int a, int b) { return std::vector<std::pair<int, int>>{{a, b}}; };
    // A sliver from (-1,0) to (1,10): its crossings are -1 + y/5. Rows 0 to 4 end left of the
    // bitmap and draw nothing; row 5 crosses column 0; rows 6 to 10 have no whole column inside
    // their crossings but the one they open at, 1.
    {
        auto b = Plain(8, 12);
        YDrawerToYBitmap drawer(b.get());
        drawer.FillPolygon(Vertices({{-1, 0}, {1, 10}}), kOpaque, kModeCopy, YPoint{});
        Spans expected{{5, one(0, 0)}};
        for (int y = 6; y <= 10; ++y) expected[y] = one(1, 1);
        EXPECT_EQ(SpansOf(*b), expected);
    }
    // The same sliver as (0,0) to (3,10), crossings 0.3 y, twice over: the second span of a row
    // opens in the column the first one filled, so it starts one column further on and its end,
    // left of that, is raised to its start.
    const int thin[] = {0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 3};
    // Row 4, for example, is crossed four times at 1.2: the first span fills column 2, the second
    // would open there too and moves to column 3, so the run is 2 to 3.
    EXPECT_EQ(Filled({{0, 0}, {3, 10}, {0, 0}, {3, 10}}), Rows(0, 10, [&](int y) { return one(thin[y], thin[y] + 1); }));
}

TEST(PolygonFill, OverlappingOutlinesWriteEachPixelOnce) {
    // The square is traced twice, so its inside has winding 2. The part-alpha blend makes a
    // repeated write visible: one write gives red 127, a second on top of it would give 190.
    auto b = Plain(16, 16, YColor{0, 0, 0, 255});
    YDrawerToYBitmap drawer(b.get());
    drawer.FillPolygon(Vertices({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}, {0, 10}}),
                       YColor{0, 0, 255, 128}, kModeAlphaBlend, YPoint{});
    int blended = 0;
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) {
            // Red is the third value of a YColor, so the fill colour has red 255 and alpha 128,
            // and over black (255 * 128) >> 8 is 127. The right and bottom edges are inside, which
            // makes 11 by 11 = 121 blended pixels.
            const int expected = x <= 10 && y <= 10 ? (255 * 128) >> 8 : 0;
            EXPECT_EQ(b->PixelAt(x, y).red, expected) << x << "," << y;
            blended += b->PixelAt(x, y).red != 0;
        }
    EXPECT_EQ(blended, 121);
}

TEST(PolygonFill, EdgeListsKeepTheirBuildOrder) {
    softdraw::YPolygonEdgeList edges;
    ASSERT_TRUE(softdraw::BuildEdgeList(edges, Vertices({{0, 0}, {10, 0}, {0, 10}}), YPoint{}));
    // The horizontal edge from (0,0) to (10,0) crosses no row and is left out, so three vertices
    // give two edges.
    ASSERT_EQ(edges.GetCount(), 2);
    const auto fields = [](const softdraw::YPolygonEdge& e) {
        return std::vector<int32_t>{e.x, e.topX, e.topY, e.bottomX, e.bottomY, e.direction};
    };
    // The closing edge, from the last vertex to the first, comes first. It runs up from (0,10) to
    // (0,0), so its direction is -1, while the top and bottom fields still go from the upper end
    // to the lower one.
    EXPECT_EQ(fields(edges[0]), (std::vector<int32_t>{0, 0, 0, 0, 10, -1}));
    // x holds the crossing at the top row in 16.16 fixed point, so column 10 is 10 << 16. This
    // edge runs down in vertex order, hence direction 1.
    EXPECT_EQ(fields(edges[1]), (std::vector<int32_t>{10 << 16, 10, 0, 0, 10, 1}));
    // Offset and floating-point vertices truncated toward zero after it.
    YPointArrayF f;
    // With the offset added first, (2.9,-0.5) becomes (3.9,0.5) and then (3,0), and (-1.5,7.7)
    // becomes (-0.5,8.7) and then (0,8). Truncating before the offset would put the top in row 1,
    // and rounding down would put the bottom column at -1.
    for (const YPointF p : {YPointF{2.9, -0.5}, YPointF{-1.5, 7.7}}) f.Add(p);
    softdraw::YPolygonEdgeList moved;
    ASSERT_TRUE(softdraw::BuildEdgeList(moved, f, YPoint{1, 1}));
    ASSERT_EQ(moved.GetCount(), 2);
    EXPECT_EQ(fields(moved[0]), (std::vector<int32_t>{3 << 16, 3, 0, 0, 8, -1}));
}

// The sort of an edge list orders by top row, crossing, bottom and top column, and keeps edges
// equal in all of them in the order they came (told apart here by their direction): lists short
// and long, their tops in a few rows, spread over many, or farther apart than the list is long,
// their columns near and far.
TEST(PolygonFill, EdgeListsSortAsTheStableSortOfTheirKeys) {
    // A fixed seed gives the same lists on every run, so a failure can be repeated.
    std::mt19937 random(11);
    // The reference order. bottomY and direction are not keys, so edges that tie here may differ
    // in them, and the comparison of all six fields below then shows whether such edges changed
    // places.
    const auto order = [](const softdraw::YPolygonEdge& a, const softdraw::YPolygonEdge& b) {
        if (a.topY != b.topY) return a.topY < b.topY;
        if (a.x != b.x) return a.x < b.x;
        if (a.bottomX != b.bottomX) return a.bottomX < b.bottomX;
        return a.topX < b.topX;
    };
    struct Case {
        int32_t count, rows, columns;
    };
    for (const Case c : {Case{20, 5, 4}, Case{64, 3, 3}, Case{500, 400, 1000}, Case{2000, 1000, 3},
                         Case{2000, 20, 50000}, Case{300, 100000, 10}}) {
        std::vector<softdraw::YPolygonEdge> list;
        for (int32_t i = 0; i < c.count; ++i) {
            // Columns are centred on 0 and rows start at -7, so negative keys are sorted as well.
            // With at most 50000 columns the values stay within -25000 to 24999, which fits the
            // whole part of a 16.16 number.
            const int32_t topX = static_cast<int32_t>(random() % static_cast<uint32_t>(c.columns)) - c.columns / 2;
            const int32_t topY = static_cast<int32_t>(random() % static_cast<uint32_t>(c.rows)) - 7;
            // Only three bottom columns, so that many edges agree in every key and the stability
            // of the sort matters.
            const int32_t bottomX = static_cast<int32_t>(random() % 3);
            // The shift is done on the unsigned value, which keeps a negative column from being
            // shifted as a signed number; the cast back gives the 16.16 crossing. The last field
            // becomes -1 or 1.
            list.push_back({static_cast<int32_t>(static_cast<uint32_t>(topX) << 16), topX, topY, bottomX,
                            topY + 1 + static_cast<int32_t>(random() % 9), static_cast<int32_t>(random() % 2) * 2 - 1});
        }
        std::vector<softdraw::YPolygonEdge> expected = list;
        std::stable_sort(expected.begin(), expected.end(), order);
        softdraw::SortEdgeList(list.data(), c.count);
        for (int32_t i = 0; i < c.count; ++i) {
            const softdraw::YPolygonEdge &a = list[static_cast<size_t>(i)], &b = expected[static_cast<size_t>(i)];
            ASSERT_EQ(std::tie(a.x, a.topX, a.topY, a.bottomX, a.bottomY, a.direction),
                      std::tie(b.x, b.topX, b.topY, b.bottomX, b.bottomY, b.direction))
                << c.count << " edges over " << c.rows << " rows, at " << i;
        }
    }
}

TEST(PolygonFill, RejectsVerticesThatAreNotNumbersOrLeaveThePlane) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // One bad vertex rejects the whole polygon, not just its own edges: a NaN, a coordinate above
    // the 32-bit integer range and one far below it. The other vertices alone would have left
    // pixels, or at least edges, inside the bitmap.
    const std::vector<YPointF> bad[] = {{{0, 0}, {nan, 5}, {9, 9}}, {{0, 0}, {3e9, 5}, {9, 9}}, {{0, -1e12}, {5, 5}, {9, 0}}};
    for (const auto& vertices : bad) {
        YPointArrayF list;
        for (const YPointF& p : vertices) list.Add(p);
        auto b = Plain(12, 12);
        YDrawerToYBitmap drawer(b.get());
        drawer.FillPolygonF(list, kOpaque, kModeCopy, YPoint{});
        EXPECT_TRUE(SpansOf(*b).empty());
    }
    auto b = Plain(12, 12);
    YDrawerToYBitmap drawer(b.get());
    // Each vertex fits in 32 bits, but INT32_MAX - 2 plus the offset 5 does not, so the check has
    // to look at the sum.
    drawer.FillPolygon(Vertices({{0, 0}, {INT32_MAX - 2, 5}, {0, 9}}), kOpaque, kModeCopy, YPoint{5, 0});
    EXPECT_TRUE(SpansOf(*b).empty());
    // Within the plane but far beyond the 16.16 range of a crossing: still exact.
    const auto one = [](int a, int c) { return std::vector<std::pair<int, int>>{{a, c}}; };
    // The 16.16 format holds whole columns from -32768 to 32767 only, and this edge starts at
    // -70000. It lies on x = y, so row y must still open exactly at column y.
    EXPECT_EQ(Filled({{-70000, -70000}, {10, 10}, {10, -70000}}), Rows(0, 10, [&](int y) { return one(y, 10); }));
    // The slanted edge moves about 200 million columns per row. In row 10 it meets the vertical
    // edge at (10,10), and the slightest error in the crossing would widen the single pixel
    // expected there.
    EXPECT_EQ(Filled({{-2000000000, 0}, {10, 10}, {10, 0}}).at(10), one(10, 10));
}

TEST(PolygonFill, OutlinesFarAboveTheClipStartAtItsTopRow) {
    // Two billion rows above the bitmap are not walked one by one.
    const auto one = [](int a, int b) { return std::vector<std::pair<int, int>>{{a, b}}; };
    const Spans tall = Filled({{0, -2000000000}, {8, -2000000000}, {8, 5}, {0, 5}});
    EXPECT_EQ(tall, Rows(0, 5, [&](int) { return one(0, 8); }));
    // The height from INT32_MIN to row 20 does not fit in a signed 32-bit integer, so a row count
    // kept in one would overflow. Rows 0 to 20 are visible, 21 in all, and the bottom row, -10 to
    // 20, is cut at column 0.
    const Spans wedge = Filled({{5, INT32_MIN}, {20, 20}, {-10, 20}});
    EXPECT_EQ(wedge.size(), 21u);
    EXPECT_EQ(wedge.at(20), one(0, 20));
}

TEST(PolygonFill, ALargeGraphFillsWhatItsBandsFillUnderTheirClips) {
    // A graph outline large enough for its rows to be shared between two threads, with crossings
    // that meet and edges that start in every band, against the same fill cut into small bands.
    YPointArrayF outline;
    // The x % 7 term adds a sawtooth to the waves, so the outline has many short edges starting
    // and ending at different rows. The curve stays between about rows 40 and 443, above the
    // closing line at 470.
    for (int32_t x = 0; x <= 800; ++x)
        outline.Add(YPointF{x + 0.25, 240 + 200 * std::sin(x * 0.05) * std::cos(x * 0.013) + (x % 7) * 0.5});
    outline.Add(YPointF{800.25, 470});
    outline.Add(YPointF{0.25, 470});
    const YColor colour{30, 160, 90, 100};
    // Both modes compute the result from the pixel already there, so a pixel drawn twice or left
    // out where two parts of the work meet would differ. A plain copy would hide a double write.
    for (int32_t mode : {kModeAlphaBlend, kModeAdd}) {
        auto whole = Plain(801, 480, YColor{70, 20, 200, 255}), banded = Plain(801, 480, YColor{70, 20, 200, 255});
        YDrawerToYBitmap wholeDrawer(whole.get()), bandedDrawer(banded.get());
        wholeDrawer.FillPolygonF(outline, colour, mode, YPoint{});
        // Clip rows are inclusive: top to top + 52 is 53 rows, so the bands join without a gap or
        // an overlap. The last one starts at row 477 and its rectangle reaches past the bitmap's
        // last row, 479.
        for (int32_t top = 0; top < 480; top += 53) {
            bandedDrawer.SetClipRectangle(YRect{0, top, 800, top + 52});
            bandedDrawer.FillPolygonF(outline, colour, mode, YPoint{});
        }
        ASSERT_EQ(FirstDifference(*whole, *banded), "") << "mode " << mode;
    }
}

TEST(TriangleFill, FillsAsThePolygonOfItsVertices) {
    // The cases are one triangle in both vertex orders, one with a doubled vertex, one flat in a
    // single row, and one reaching past the bitmap's edges.
    const YPoint triangles[][3] = {{{0, 0}, {10, 0}, {0, 10}}, {{0, 0}, {0, 10}, {10, 0}}, {{2, 2}, {2, 2}, {9, 6}},
                                   {{0, 5}, {7, 5}, {3, 5}},   {{-5, 3}, {14, -8}, {6, 13}}};
    for (const auto& t : triangles) {
        // Both bitmaps start with the same content, so any difference afterwards comes from the
        // two fills.
        auto a = Noise(16, 16, 7), b = Noise(16, 16, 7);
        YDrawerToYBitmap triangle(a.get()), polygon(b.get());
        const YColor colour{90, 160, 30, 140};
        triangle.FillTriangle(t[0], t[1], t[2], &colour, kModeScreen);
        polygon.FillPolygon(Vertices({t[0], t[1], t[2]}), colour, kModeScreen, YPoint{});
        EXPECT_EQ(FirstDifference(*a, *b), "") << t[2].x;
    }
    auto a = Plain(16, 16);
    YDrawerToYBitmap drawer(a.get());
    // All three vertices lie in row 5, so every edge is horizontal and nothing is drawn. The two
    // calls after it have a proper triangle but the modes 0 and 27, which draw nothing either.
    drawer.FillTriangle({0, 5}, {7, 5}, {3, 5}, &kOpaque, kModeCopy);
    drawer.FillTriangle({0, 0}, {9, 0}, {0, 9}, &kOpaque, 0);
    drawer.FillTriangle({0, 0}, {9, 0}, {0, 9}, &kOpaque, 27);
    EXPECT_TRUE(SpansOf(*a).empty());
}

TEST(RectangleOutline, PassesPaintEachBorderPixelOnceExceptDegenerateSides) {
    struct Case {
        YRect rect;
        YRect clip;
        std::vector<std::pair<YPoint, int>> expected; // red after blending alpha 128 red onto black
    };
    // The blend weighs the old pixel by 255 - alpha, here 127. One pass over black gives 127, and
    // a second gives (127 * 127 + 255 * 128) >> 8 = 190, so the red value tells how often a pixel
    // was painted.
    const int once = (255 * 128) >> 8, twice = (once * 127 + 255 * 128) >> 8;
    // The horizontal passes paint the top and bottom rows with their corners; the vertical ones
    // paint only the rows between. Hence a rectangle of one row gets both horizontal passes on the
    // same pixels, and one of one column is painted twice in its inner rows but once at its ends.
    const Case cases[] = {
        {{1, 2, 4, 2}, {0, 0, 7, 7}, {{{1, 2}, twice}, {{4, 2}, twice}}},               // one row: both horizontal passes
        {{1, 2, 4, 3}, {0, 0, 7, 7}, {{{1, 2}, once}, {{4, 3}, once}}},                 // two rows, no vertical pass
        {{3, 1, 3, 5}, {0, 0, 7, 7}, {{{3, 1}, once}, {{3, 3}, twice}, {{3, 5}, once}}}, // one column
        {{5, 6, 1, 1}, {0, 0, 7, 7}, {{{1, 1}, once}, {{5, 6}, once}, {{1, 4}, once}, {{3, 3}, 0}}},
        {{1, -3, 6, 4}, {0, 0, 7, 7}, {{{3, 0}, 0}, {{1, 0}, once}, {{3, 4}, once}}}, // top row above the clip
        {{1, 1, 6, 6}, {2, 2, 4, 4}, {{{2, 2}, 0}, {{1, 1}, 0}}},
    };
    for (const Case& c : cases) {
        auto b = Plain(8, 8, YColor{0, 0, 0, 255});
        b->SetClipRectangle(c.clip);
        YDrawerToYBitmap drawer(b.get());
        YRect rect = c.rect;
        drawer.Rectangle(rect, YColor{0, 0, 255, 128}, kModeAlphaBlend);
        // Rectangle orders the corners in the caller's own variable, which matters for the case
        // given as {5, 6, 1, 1}; this is why each case is copied to rect first.
        EXPECT_LE(rect.left, rect.right);
        EXPECT_LE(rect.top, rect.bottom);
        for (const auto& [p, red] : c.expected) EXPECT_EQ(b->PixelAt(p.x, p.y).red, red) << p.x << "," << p.y;
    }
    // The frame of a whole bitmap, stored with its alpha.
    auto frame = Plain(5, 4);
    softdraw::RectangleOutlineCopy(*frame, YRect{0, 0, 4, 3}, YColor{1, 2, 3, 4});
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 5; ++x)
            EXPECT_EQ(Bits(frame->PixelAt(x, y)), x == 0 || y == 0 || x == 4 || y == 3 ? Bits(YColor{1, 2, 3, 4}) : 0u);
}

TEST(RectangleOutline, OpaqueOutlinesOfSurfacesKeepTheAlphaBytes) {
    // surface chooses a bitmap made with a system bitmap. On such a bitmap a blend with alpha 240
    // or more stores the colour outright: 239 still blends red to 238, while 240 gives the full
    // 255. Without one, alpha 240 blends to 239. In copy mode the surface keeps its alpha byte 50,
    // and the plain bitmap takes the colour's 100.
    struct Case {
        int32_t mode;
        uint8_t alpha;
        bool surface;
        YColor border;
    } const cases[] = {
        {kModeAlphaBlend, 239, true, YColor{(10 * 16) >> 8, (10 * 16) >> 8, (255 * 239 + 10 * 16) >> 8, 50}},
        {kModeAlphaBlend, 240, true, YColor{0, 0, 255, 50}},
        {kModeAlphaBlend, 240, false, YColor{(10 * 15) >> 8, (10 * 15) >> 8, (255 * 240 + 10 * 15) >> 8, 50}},
        {kModeCopy, 100, true, YColor{0, 0, 255, 50}},
        {kModeCopy, 100, false, YColor{0, 0, 255, 100}},
    };
    for (const Case& c : cases) {
        YBitmap b;
        if (c.surface)
            b.SetSizeWithSystemBitmap(YSize{6, 6});
        else
            b.SetSize(6, 6);
        b.Fill(YColor{10, 10, 10, 50});
        YDrawerToYBitmap drawer(&b);
        YRect rect{1, 1, 4, 4};
        drawer.Rectangle(rect, YColor{0, 0, 255, c.alpha}, c.mode);
        // (1,3) lies on the left side away from the corners, so it is painted by a vertical pass;
        // (2,2) is inside the outline and must keep its old value.
        EXPECT_EQ(Bits(b.PixelAt(1, 3)), Bits(c.border)) << c.mode << " " << int{c.alpha} << " " << c.surface;
        EXPECT_EQ(Bits(b.PixelAt(2, 2)), Bits(YColor{10, 10, 10, 50}));
    }
}

TEST(FillRectangle, OpaqueCopiesAreBlockFillsOthersBlendInsideTheClip) {
    auto b = Plain(8, 8, YColor{0, 0, 0, 60});
    // The modified flag is cleared here because it tells the two paths apart below: the blend
    // leaves it unset and the block fill sets it.
    b->ClearModified();
    YDrawerToYBitmap drawer(b.get());
    YRect rect{5, 5, 2, 1};
    // Alpha 254 is not yet opaque: the pixel is blended to (200 * 254) >> 8 = 198 and keeps its
    // alpha byte 60. The corners come in reversed and are put in order in rect.
    drawer.FillRectangle(rect, YColor{0, 0, 200, 254}, kModeAlphaBlend);
    EXPECT_EQ(rect, (YRect{2, 1, 5, 5}));
    EXPECT_FALSE(b->IsModified());
    EXPECT_EQ(Bits(b->PixelAt(2, 1)), Bits(YColor{0, 0, (200 * 254) >> 8, 60}));
    rect = YRect{0, 0, 1, 1};
    // Alpha 255 turns the blend into a block fill, which also overwrites the alpha byte, 60
    // becoming 255.
    drawer.FillRectangle(rect, YColor{0, 0, 200, 255}, kModeAlphaBlend);
    EXPECT_TRUE(b->IsModified());
    EXPECT_EQ(Bits(b->PixelAt(1, 1)), Bits(YColor{0, 0, 200, 255}));
    rect = YRect{6, 6, 7, 7};
    // Copy mode takes the block path whatever the alpha is, so even alpha 0 is stored along with
    // the colour.
    drawer.FillRectangle(rect, YColor{0, 0, 200, 0}, kModeCopy);
    EXPECT_EQ(Bits(b->PixelAt(7, 7)), Bits(YColor{0, 0, 200, 0}));
    // Mode 0 and 27 order the rectangle and draw nothing.
    auto untouched = Plain(4, 4);
    YDrawerToYBitmap other(untouched.get());
    for (const int32_t mode : {0, 27, -3}) {
        YRect r{3, 3, 0, 0};
        other.FillRectangle(r, kOpaque, mode);
        EXPECT_EQ(r, (YRect{0, 0, 3, 3}));
        r = YRect{3, 3, 0, 0};
        other.Rectangle(r, kOpaque, mode);
        EXPECT_EQ(r, (YRect{0, 0, 3, 3}));
    }
    EXPECT_TRUE(SpansOf(*untouched).empty());
}

// The one-word blend is the channel rule for every alpha and pixel value (colour values in steps of
// 5, 255 included), each channel beside other values in its neighbours, and keeps the alpha byte.
TEST(FillRectangle, WordBlendIsTheChannelRuleForEveryAlphaAndValue) {
    for (uint32_t a = 0; a < 256; ++a)
        for (uint32_t d = 0; d < 256; ++d)
            for (uint32_t s = 0; s < 256; s += 5) {
                // Neighbouring channels get different values, such as d beside 255 - d, so that a
                // carry or borrow leaking from one byte of the word into the next would change the
                // result.
                const YColor pixel{static_cast<uint8_t>(d), static_cast<uint8_t>(255 - d), static_cast<uint8_t>(s ^ d),
                                   static_cast<uint8_t>(s)};
                const YColor color{static_cast<uint8_t>(s), static_cast<uint8_t>(255 - s), static_cast<uint8_t>(d),
                                   static_cast<uint8_t>(a)};
                YColor expected = pixel, word = pixel;
                // The channel-wise Apply is the reference. Both start from the same pixel, and
                // comparing all 32 bits covers the alpha byte too.
                softdraw::OpAlphaBlend::Apply(expected, color, a);
                softdraw::BlendPixelWord(&word, softdraw::PixelValue(color), a);
                ASSERT_EQ(Bits(word), Bits(expected)) << "a " << a << " d " << d << " s " << s;
            }
}

// Rows of a part-alpha fill, long enough for whole vectors or not, starting anywhere in a row and
// clipped on the right, give every pixel the channel rule once; the pixels beside them stay.
TEST(FillRectangle, PartAlphaRowsOfEveryLengthAreTheChannelRule) {
    constexpr int32_t kWidth = 80;
    // The lengths lie just below, on and just above multiples of 4, 8 and 16, and the left columns
    // shift the start of the row in memory, so the leftover pixels at either end are covered as
    // well.
    for (const int32_t count : {1, 3, 4, 7, 8, 9, 15, 16, 17, 31, 33, 64, 67})
        for (const int32_t left : {0, 1, 5}) {
            auto b = Plain(kWidth, 3);
            for (int32_t y = 0; y < 3; ++y)
                for (int32_t x = 0; x < kWidth; ++x)
                    b->PixelAt(x, y) = YColor{static_cast<uint8_t>(x * 7 + y), static_cast<uint8_t>(255 - x * 3),
                                              static_cast<uint8_t>(x * 11), static_cast<uint8_t>(x * 5 + 1)};
            // The copy is taken before the fill, since the expected value of each pixel is worked
            // out from what was there.
            const auto before = Clone(*b);
            b->SetClipRectangle(YRect{0, 0, kWidth - 2, 2});
            const YColor color{40, 200, 120, 97};
            YDrawerToYBitmap drawer(b.get());
            // The right edge is inclusive, hence the - 1. Only row 1 is filled; rows 0 and 2 would
            // show a write that strays out of it.
            YRect rect{left, 1, left + count - 1, 1};
            drawer.FillRectangle(rect, color, kModeAlphaBlend);
            for (int32_t y = 0; y < 3; ++y)
                for (int32_t x = 0; x < kWidth; ++x) {
                    YColor expected = before->PixelAt(x, y);
                    if (y == 1 && x >= left && x < left + count && x <= kWidth - 2)
                        softdraw::OpAlphaBlend::Apply(expected, color, color.alpha);
                    ASSERT_EQ(Bits(b->PixelAt(x, y)), Bits(expected)) << count << " from " << left << " at " << x;
                }
        }
}

TEST(FillRectangle, GradientsTakeTheirWeightsFromTheWholeRectangle) {
    // Direction 1 runs along the columns, 0 and 7 along the rows. The first pixel has the first
    // colour and the last has the second one whole; a length of one pixel gives the first. With
    // the clip starting at column 2 of five, the values begin at 126, as they do there without a
    // clip, and not again at 0.
    struct Case {
        YRect rect;
        int32_t direction;
        YRect clip;
        std::vector<int> reds; // along the gradient, inside the clip
    } const cases[] = {
        {{0, 0, 0, 1}, 1, {0, 0, 9, 9}, {0}},
        {{0, 0, 1, 1}, 1, {0, 0, 9, 9}, {0, 255}},
        {{0, 0, 2, 1}, 1, {0, 0, 9, 9}, {0, 126, 255}},
        {{0, 0, 4, 1}, 1, {2, 0, 9, 9}, {126, 190, 255}},
        {{0, 0, 1, 4}, 0, {0, 0, 9, 9}, {0, 62, 126, 190, 255}},
        {{0, 0, 1, 4}, 7, {0, 2, 9, 9}, {126, 190, 255}},
    };
    for (const Case& c : cases) {
        auto b = Plain(10, 10, YColor{0, 0, 0, 255});
        b->SetClipRectangle(c.clip);
        YDrawerToYBitmap drawer(b.get());
        YRect rect = c.rect;
        drawer.FillRectangleGradient(rect, YColor{0, 0, 0, 255}, YColor{0, 0, 255, 255}, c.direction, kModeCopy);
        std::vector<int> reds;
        // Reading starts at the clip's edge when it lies inside the rectangle, because the pixels
        // before it were not drawn and would add the black background to the list.
        if (c.direction == 1)
            for (int32_t x = std::max(c.rect.left, c.clip.left); x <= c.rect.right; ++x) reds.push_back(b->PixelAt(x, 0).red);
        else
            for (int32_t y = std::max(c.rect.top, c.clip.top); y <= c.rect.bottom; ++y) reds.push_back(b->PixelAt(0, y).red);
        EXPECT_EQ(reds, c.reds);
    }
}

// A colour pair that fails when its second colour is asked for. The flag chooses between an
// exception from the standard library and the framework's own YException, which the drawer handles
// differently.
class ThrowingPair : public YColorPair {
public:
    explicit ThrowingPair(bool foreign) : YColorPair(YColor{}, YColor{}), m_foreign(foreign) {}
    void GetSecond(YColor&) const override {
        if (m_foreign) throw std::runtime_error("broken");
        throw YException("Index out of range.", 0);
    }

private:
    bool m_foreign;
};

// Filled by the observer that the throwing test installs; it outlives the test, so that test
// clears it before use.
std::vector<std::string> g_reports;

// Narrows each character to one byte, which keeps the text intact only for ASCII, as in the
// reports compared here.
std::string Ascii(const YString& text) {
    std::string s;
    for (int32_t i = 0; i < text.GetLength(); ++i) s.push_back(static_cast<char>(text.GetAt(i)));
    return s;
}

TEST(HorizontalGraph, FillsDownToTheBaselineAndGivesTheListBack) {
    YPointArrayF graph;
    graph.Add({0, 5});
    graph.Add({10, 5});
    auto a = Plain(16, 16), b = Plain(16, 16);
    YDrawerToYBitmap drawer(a.get()), reference(b.get());
    YColorPair pair(YColor{1, 1, 1, 1}, kOpaque);
    // The fill takes the second colour of the pair: the first is set to something else, and the
    // reference below is filled with kOpaque.
    drawer.PaintHorizontalGraph(graph, 8, pair, kModeCopy, YPoint{});
    YPointArrayF box;
    // The same area written out as a polygon: the curve from left to right, then back along the
    // baseline at 8 from right to left.
    for (const YPointF p : {YPointF{0, 5}, YPointF{10, 5}, YPointF{10, 8}, YPointF{0, 8}}) box.Add(p);
    reference.FillPolygonF(box, kOpaque, kModeCopy, YPoint{});
    EXPECT_EQ(FirstDifference(*a, *b), "");
    // The caller's list must come back with its own two points only, so the baseline corners may
    // not remain in it.
    ASSERT_EQ(graph.GetCount(), 2);
    EXPECT_EQ(graph[1], (YPointF{10, 5}));

    // Interval: the band between the two curves.
    YPointArrayF upper, lower;
    upper.Add({0, 0});
    upper.Add({10, 0});
    lower.Add({0, 4});
    lower.Add({10, 4});
    auto band = Plain(16, 16);
    YDrawerToYBitmap painter(band.get());
    painter.PaintHorizontalIntervalGraph(upper, lower, kOpaque, kModeCopy, YPoint{});
    EXPECT_EQ(SpansOf(*band), Rows(0, 4, [](int) { return std::vector<std::pair<int, int>>{{0, 10}}; }));
    EXPECT_EQ(upper.GetCount(), 2);

    // Capacities given back: 40 points keep 64, 10 points end with 10.
    for (const auto& [count, capacity] : {std::pair{40, 64}, std::pair{10, 10}}) {
        YPointArrayF list;
        for (int i = 0; i < count; ++i) list.Add({static_cast<double>(i), static_cast<double>(i % 3)});
        drawer.PaintHorizontalGraph(list, 12, pair, kModeAlphaBlend, YPoint{});
        EXPECT_EQ(list.GetCount(), count);
        EXPECT_EQ(list.GetCapacity(), capacity);
    }
}

TEST(HorizontalGraph, ListIsGivenBackWhenAStepThrows) {
    SetSystemExceptionObserverForTesting([](const YString& report) { g_reports.push_back(Ascii(report)); });
    g_reports.clear();
    YPointArrayF graph;
    graph.Add({0, 5});
    graph.Add({10, 5});
    auto b = Plain(16, 16);
    YDrawerToYBitmap drawer(b.get());
    ThrowingPair framework(false), foreign(true);
    // A YException ends the call quietly, with no report; the list must still be back to its two
    // points.
    drawer.PaintHorizontalGraph(graph, 8, framework, kModeCopy, YPoint{});
    EXPECT_TRUE(g_reports.empty());
    EXPECT_EQ(graph.GetCount(), 2);
    // An exception of another kind does not reach the caller either, but it is reported once with
    // the name of the method.
    drawer.PaintHorizontalGraph(graph, 8, foreign, kModeCopy, YPoint{});
    EXPECT_EQ(g_reports, (std::vector<std::string>{"SYSTEM EXCEPTION! YDrawerToYBitmap::PaintHorizontalGraph"}));
    EXPECT_EQ(graph.GetCount(), 2);
    EXPECT_TRUE(SpansOf(*b).empty());
    // The drawer goes on working.
    YColorPair pair(kOpaque, kOpaque);
    drawer.PaintHorizontalGraph(graph, 8, pair, kModeCopy, YPoint{});
    EXPECT_FALSE(SpansOf(*b).empty());
    // Takes the observer out again so that later tests do not write to g_reports. The checks above
    // are all EXPECT, which go on after a failure; an ASSERT would return before this line.
    SetSystemExceptionObserverForTesting(nullptr);
}

TEST(SetPixel, StoresTheColourInsideTheClipOnly) {
    auto b = Plain(6, 6, YColor{9, 9, 9, 9});
    b->SetClipRectangle(YRect{1, 1, 4, 4});
    YDrawerToYBitmap drawer(b.get());
    // Alpha 0 shows that the pixel is stored and not blended, since a blend with it would leave
    // the old colour.
    const YColor red{0, 0, 255, 0};
    // The clip's right and bottom edges are inclusive, so (4,4) is drawn while (5,4) and (1,0)
    // fall just outside. The column INT32_MIN must be turned away before it is used to reach a
    // pixel.
    for (const YPoint p : {YPoint{4, 4}, YPoint{5, 4}, YPoint{1, 0}, YPoint{INT32_MIN, 2}}) drawer.SetPixel(p, red);
    EXPECT_EQ(Bits(b->PixelAt(4, 4)), Bits(red));
    EXPECT_EQ(Bits(b->PixelAt(5, 4)), Bits(YColor{9, 9, 9, 9}));
    EXPECT_EQ(Bits(b->PixelAt(1, 0)), Bits(YColor{9, 9, 9, 9}));
}

} // namespace
