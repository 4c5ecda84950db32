// Integer and floating-point lines: coverage values, clipping, run state and the line routines'
// agreement with the walk.

#include "gui/drawing/drawer/YPointArray.h"
#include "gui/softdraw/drawer/YDrawerToYBitmap.h"
#include "gui/softdraw/shapes/ShapeGeometry.h"
#include "ShapeTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <utility>

using namespace shapetest;

namespace {

using Coverage = std::map<std::pair<int, int>, int>;

// Every pixel's alpha after drawing in mode 12 with an opaque colour onto zero pixels; only the
// non-zero ones.
Coverage CoverageOf(const YBitmap& bitmap) {
    Coverage c;
    // The scan covers the whole bitmap and not just its clip, so a pixel drawn outside the clip
    // turns up as an extra entry and breaks the comparison of the maps.
    for (int32_t y = 0; y < bitmap.GetHeight(); ++y)
        for (int32_t x = 0; x < bitmap.GetWidth(); ++x)
            if (bitmap.PixelAt(x, y).alpha) c[{x, y}] = bitmap.PixelAt(x, y).alpha;
    return c;
}

struct LineCase {
    YPoint from, to;
    // Both corners are inclusive: {0, 0, 7, 5} is the whole of the 8 x 6 bitmap that the cases are
    // drawn on.
    YRect clip;
    Coverage expected;
};

// Where the line passes between two pixels, the full 255 is split over both and the two shares add
// up to 255 exactly. From (0, 0) to (4, 1) the line is a quarter of a row down at x = 1, giving
// 191 + 64, and half a row down at x = 2, giving 128 + 127. The first two cases expect the same
// map for both directions of one line.
TEST(IntegerLine, CoverageSharedAcrossTheLineEndsFull) {
    const YRect whole{0, 0, 7, 5};
    const LineCase cases[] = {
        {{0, 0}, {4, 1}, whole, {{{0, 0}, 255}, {{1, 0}, 191}, {{1, 1}, 64}, {{2, 1}, 127}, {{2, 0}, 128}, {{3, 1}, 191}, {{3, 0}, 64}, {{4, 1}, 255}}},
        {{4, 1}, {0, 0}, whole, {{{0, 0}, 255}, {{1, 0}, 191}, {{1, 1}, 64}, {{2, 1}, 127}, {{2, 0}, 128}, {{3, 1}, 191}, {{3, 0}, 64}, {{4, 1}, 255}}},
        {{0, 0}, {1, 4}, whole, {{{0, 0}, 255}, {{0, 1}, 191}, {{1, 1}, 64}, {{1, 2}, 127}, {{0, 2}, 128}, {{1, 3}, 191}, {{0, 3}, 64}, {{1, 4}, 255}}},
        {{0, 0}, {5, 2}, whole, {{{0, 0}, 255}, {{1, 0}, 153}, {{1, 1}, 102}, {{2, 1}, 204}, {{2, 0}, 51}, {{3, 1}, 204}, {{3, 2}, 51}, {{4, 2}, 153}, {{4, 1}, 102}, {{5, 2}, 255}}},
        {{0, 0}, {4, 0}, whole, {{{0, 0}, 255}, {{1, 0}, 255}, {{2, 0}, 255}, {{3, 0}, 255}, {{4, 0}, 255}}},
        {{0, 0}, {0, 3}, whole, {{{0, 0}, 255}, {{0, 1}, 255}, {{0, 2}, 255}, {{0, 3}, 255}}},
        {{0, 0}, {3, 3}, whole, {{{0, 0}, 255}, {{1, 1}, 255}, {{2, 2}, 255}, {{3, 3}, 255}}},
        {{2, 2}, {2, 2}, whole, {{{2, 2}, 255}}},
        {{-2, -1}, {5, 2}, whole, {{{1, 0}, 255}, {{2, 1}, 127}, {{2, 0}, 128}, {{3, 1}, 255}, {{4, 2}, 127}, {{4, 1}, 128}, {{5, 2}, 255}}},
        {{0, 0}, {7, 5}, {2, 1, 6, 4}, {{{2, 1}, 255}, {{3, 2}, 255}, {{4, 3}, 255}, {{5, 4}, 255}}},
        {{0, 5}, {4, 4}, whole, {{{0, 5}, 255}, {{1, 5}, 191}, {{1, 4}, 64}, {{2, 4}, 127}, {{2, 5}, 128}, {{3, 4}, 191}, {{3, 5}, 64}, {{4, 4}, 255}}},
        {{-5, 1}, {-1, 4}, whole, {}},
    };
    // The clipped cases expect the walk of the cut segment, not a piece of the whole line's walk.
    // The line from (-2, -1) to (5, 2) gives the pixels of a line from (1, 0) to (5, 2), with
    // slope 1/2, and the one from (0, 0) to (7, 5) under the small clip becomes the pure diagonal
    // from (2, 1) to (5, 4).
    for (const LineCase& c : cases) {
        auto b = Plain(8, 6);
        b->SetClipRectangle(c.clip);
        YDrawerToYBitmap drawer(b.get());
        // The pen's middle value is 5 here, yet the expected maps hold a thin line: it has no part
        // in the coverage.
        drawer.Line(c.from, c.to, YPen{kOpaque, 5, kModeCopy});
        EXPECT_EQ(CoverageOf(*b), c.expected) << c.from.x << "," << c.from.y << " -> " << c.to.x << "," << c.to.y;
    }
}

TEST(IntegerLine, CutsSegmentsFromAnywhereInThePlaneExactly) {
    // Coordinate differences near 2^32, whose products need more than 64 bits.
    const YRect rect{0, 0, 7, 7};
    struct Case {
        YPoint a, z, clippedA, clippedZ;
    } const cases[] = {
        {{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}, {0, 0}, {7, 7}},
        // Each cut truncates its own quotient: 8 - 4 x (2e9 - 7) / 2e9 gives 5.
        {{-2000000000, 0}, {2000000000, 8}, {0, 4}, {7, 5}},
        {{3, INT32_MIN}, {3, INT32_MAX}, {3, 0}, {3, 7}},
        // Through (0, 0), leaving the rectangle upwards at once.
        {{INT32_MAX, -2000000000}, {INT32_MIN + 1, 2000000000}, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        // ClipLine moves the two ends in place, so it gets copies and the table stays as it is.
        YPoint a = c.a, z = c.z;
        ASSERT_TRUE(rect.ClipLine(a, z));
        // In the second case the cut at x = 0 gives y = 8 x 2e9 / 4e9 = 4, and the cut at x = 7
        // then works on what is left, from (0, 4) to (2e9, 8). That is why its quotient has 4 and
        // 2e9 in it and not 8 and 4e9.
        EXPECT_EQ(a, c.clippedA);
        EXPECT_EQ(z, c.clippedZ);
    }
    // The segment ends at x = -1, wholly left of the rectangle, though its y range spans all the
    // rows.
    YPoint a{-10, -10}, z{-1, 100};
    EXPECT_FALSE(rect.ClipLine(a, z));
    a = {1, 1}, z = {2, 2};
    // A rectangle whose right and bottom lie before its left and top holds no point, so the cut
    // has to report that nothing is left.
    EXPECT_FALSE((YRect{0, 0, -1, -1}.ClipLine(a, z)));
}

TEST(IntegerLine, RunsRecordTheirFirstPointAndSkipUndrawnCalls) {
    auto b = Plain(8, 6);
    YDrawerToYBitmap drawer(b.get());
    const YPen pen{kOpaque, 1, kModeCopy};
    drawer.LineTo({1, 1}, pen); // records only
    EXPECT_TRUE(CoverageOf(*b).empty());
    EXPECT_EQ(drawer.LineStripCounter(), 1);
    drawer.LineTo({5, 1}, YPen{kOpaque, 1, kModeNone}); // counted, not drawn, point kept
    drawer.LineTo({1, 1}, pen);                          // equal to the current point: nothing
    // Had the call in mode none moved the current point to (5, 1), the call after it would have
    // drawn a line back to (1, 1) and the map would not be empty.
    EXPECT_TRUE(CoverageOf(*b).empty());
    EXPECT_EQ(b->CurrentPoint(), (YPoint{1, 1}));
    drawer.LineTo({1, 4}, pen);
    EXPECT_EQ(CoverageOf(*b), (Coverage{{{1, 1}, 255}, {{1, 2}, 255}, {{1, 3}, 255}, {{1, 4}, 255}}));
    // All four calls of the run are counted: the one that only records, the one in mode none, the
    // one that goes nowhere and the one that draws.
    EXPECT_EQ(drawer.LineStripCounter(), 4);
    // This ends a run made with LineTo too: the next LineTo only records (6, 4), where a continued
    // run would draw from (1, 4).
    drawer.EndLineToF();
    drawer.LineTo({6, 4}, pen); // a new run: records only
    EXPECT_EQ(CoverageOf(*b).size(), 4u);
    EXPECT_EQ(b->CurrentPoint(), (YPoint{6, 4}));
}

TEST(IntegerLine, CurrentPointsStartAtTheOrigin) {
    // A run begun with LineTo and continued with LineToF draws from the floating-point current
    // point, which nothing has set yet: it starts at (0, 0), not at whatever memory held.
    auto b = Plain(8, 6), expected = Plain(8, 6);
    EXPECT_EQ(b->CurrentPoint(), (YPoint{0, 0}));
    EXPECT_EQ(b->CurrentPointF(), (YPointF{0.0, 0.0}));
    YDrawerToYBitmap drawer(b.get()), reference(expected.get());
    const YPen pen{kOpaque, 1, kModeCopy};
    // This opens the run and sets only the integer current point, to (7, 5). The next call finds a
    // run under way, so it draws at once, starting from the floating-point current point that this
    // call left alone.
    drawer.LineTo({7, 5}, pen);
    drawer.LineToF({5.0, 3.0}, pen);
    reference.LineF({0.0, 0.0}, {5.0, 3.0}, pen);
    EXPECT_EQ(FirstDifference(*b, *expected), "");
}

// A sample at a fractional position divides its 255 over the pixels beside it: at x = 10.5, pixel
// 10 takes 128 and pixel 11 takes 127. The walk steps one pixel at a time from its start and adds
// no sample at a fractional end, so a line from 0 to 2.5 has samples at 0, 1 and 2, as 3 would lie
// past the end.
TEST(FloatLine, SamplesSpreadOverTheFourPixelsAround) {
    struct Case {
        YPointF from, to;
        Coverage expected;
    } const cases[] = {
        {{10.0, 5.0}, {14.0, 5.0}, {{{10, 5}, 255}, {{11, 5}, 255}, {{12, 5}, 255}, {{13, 5}, 255}, {{14, 5}, 255}}},
        {{10.5, 5.0}, {10.5, 5.0}, {{{10, 5}, 128}, {{11, 5}, 127}}},
        {{10.0, 5.5}, {10.0, 5.5}, {{{10, 5}, 128}, {{10, 6}, 127}}},
        {{0.0, 0.0}, {2.5, 0.0}, {{{0, 0}, 255}, {{1, 0}, 255}, {{2, 0}, 255}}},
        {{3.0, 3.0}, {3.0, 3.0}, {{{3, 3}, 255}}},
        // Starts where it enters the clip.
        {{-4.0, 2.0}, {1.5, 2.0}, {{{0, 2}, 255}, {{1, 2}, 255}}},
    };
    for (const auto& c : cases) {
        auto b = Plain(20, 10);
        b->SetClipRectangle(YRect{0, 0, 18, 9});
        YDrawerToYBitmap drawer(b.get());
        drawer.LineF(c.from, c.to, YPen{kOpaque, 1, kModeCopy});
        EXPECT_EQ(CoverageOf(*b), c.expected) << c.from.x << "," << c.from.y;
    }
}

TEST(FloatLine, RejectsPointsThatAreNotNumbersAndNarrowClips) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // Testing the inputs alone does not cover these cases: 1e300 is a finite number, and so is the
    // difference 2e300, but the product of two such differences overflows to infinity.
    const std::pair<YPointF, YPointF> cases[] = {{{nan, 1.0}, {5.0, 5.0}},
                                                 {{1.0, 1.0}, {5.0, nan}},
                                                 {{-inf, 2.0}, {inf, 2.0}},
                                                 {{-1e300, -1e300}, {1e300, 1e300}},
                                                 // The cut leaves the start a rounding step right of the end.
                                                 {{0.5625, -13.828125}, {std::ldexp(1.0, -122), 0.0}}};
    for (const auto& [from, to] : cases) {
        auto b = Plain(8, 8);
        YDrawerToYBitmap drawer(b.get());
        drawer.LineF(from, to, YPen{kOpaque, 1, kModeCopy});
        for (const auto& [pixel, coverage] : CoverageOf(*b)) {
            EXPECT_GE(pixel.first, 0);
            EXPECT_GE(coverage, 1);
        }
    }
    // A clip one column wide is an empty rectangle of doubles: nothing is drawn.
    auto b = Plain(8, 8);
    b->SetClipRectangle(YRect{3, 0, 3, 7});
    YDrawerToYBitmap drawer(b.get());
    // The line runs exactly along the clip's only column, so it is the clip's zero width that
    // stops it and not a miss.
    drawer.LineF({3.0, 0.0}, {3.0, 7.0}, YPen{kOpaque, 1, kModeCopy});
    EXPECT_TRUE(CoverageOf(*b).empty());
}

TEST(FloatLine, SamplesCarriedPastTheEndsStayInsideTheClip) {
    // The sums of the unit steps can land a rounding error outside a clipped end, where the
    // pixel across the clip's edge gets a coverage of 1.
    std::mt19937 random(5);
    for (int round = 0; round < 3000; ++round) {
        auto b = Plain(12, 12, YColor{1, 1, 1, 1});
        b->SetClipRectangle(YRect{2, 3, 8, 9});
        YDrawerToYBitmap drawer(b.get());
        const double x = 1.0 + (random() % 8000) / 1000.0, y = (random() % 12000) / 1000.0;
        // Odd rounds lean by at most 0.02 and are almost vertical, even rounds by at most 2.
        // Either way y is the longer direction, as the line is 6.3 high.
        const double dx = ((random() % 2001) / 1000.0 - 1.0) * (round % 2 ? 0.02 : 2.0);
        drawer.LineF({x, y}, {x + dx, y + ((random() % 2) ? 6.3 : -6.3)}, YPen{kOpaque, 1, kModeCopy});
        for (int32_t py = 0; py < 12; ++py)
            for (int32_t px = 0; px < 12; ++px)
                if (px < 2 || px > 8 || py < 3 || py > 9) {
                    ASSERT_EQ(Bits(b->PixelAt(px, py)), Bits(YColor{1, 1, 1, 1})) << round << " " << px << "," << py;
                }
    }
}

TEST(FloatLine, RunStateAndDirection) {
    auto b = Plain(16, 16), forward = Plain(16, 16), backward = Plain(16, 16);
    YDrawerToYBitmap drawer(b.get());
    const YPen pen{YColor{0, 0, 255, 128}, 1, kModeAlphaBlend};
    drawer.LineToF({1.0, 1.0}, pen);
    EXPECT_EQ(FirstDifference(*b, *Plain(16, 16)), "");
    drawer.LineToF({1.0 + 5e-11, 1.0}, pen); // too near: nothing, point kept
    drawer.LineToF({9.0, 4.0}, YPen{pen.color, 1, 0});
    EXPECT_EQ(b->CurrentPointF(), (YPointF{1.0, 1.0}));
    // Neither the near point nor the call in mode 0 moved the current point from (1, 1), so this
    // one segment must equal the LineF from there.
    drawer.LineToF({12.3, 7.9}, pen);
    YDrawerToYBitmap f(forward.get()), r(backward.get());
    f.LineF({1.0, 1.0}, {12.3, 7.9}, pen);
    r.LineF({12.3, 7.9}, {1.0, 1.0}, pen);
    EXPECT_EQ(FirstDifference(*b, *forward), "");
    // A half-transparent colour shows a pixel that is touched twice or with another coverage, so
    // the reversed line has to give the same samples and not just the same outline.
    EXPECT_EQ(FirstDifference(*forward, *backward), "");
}

// Blended lines take the four pixels of a sample inside the clip at once: a dense strip over noise
// and steep lines, at each kind of colour alpha and under clips that cut through them, leave the
// pixels that their walks replayed through the blend operator pixel by pixel leave.
TEST(FloatLine, BlendedStripsMatchTheirWalkPixelByPixel) {
    std::mt19937 random(11);
    const uint8_t alphas[] = {255, 254, 200, 128, 1, 0};
    for (int round = 0; round < 48; ++round) {
        const YColor color{static_cast<uint8_t>(random()), static_cast<uint8_t>(random()),
                           static_cast<uint8_t>(random()), alphas[round % 6]};
        // The clip stays inside the 64 x 48 bitmap: left is at most 19 and right at most 19 + 20 +
        // 23 = 62, top at most 14 and bottom at most 14 + 16 + 16 = 46. The walk can therefore
        // write to the expected bitmap without a bounds check.
        const int32_t left = random() % 20, top = random() % 15;
        const YRect clip = round % 4 == 0 ? YRect{0, 0, 63, 47}
                                          : YRect{left, top, left + 20 + int32_t(random() % 24), top + 16 + int32_t(random() % 17)};
        auto drawn = Noise(64, 48, round), expected = Clone(*drawn);
        drawn->SetClipRectangle(clip);
        YDrawerToYBitmap drawer(drawn.get());
        const YPen pen{color, 1, kModeAlphaBlend};
        YPointF previous{};
        for (int i = 0; i < 300; ++i) {
            // The points advance about a quarter of a pixel in x while the sine swings 30 rows
            // around row 24, so neighbouring segments overlap heavily and leave the bitmap on all
            // four sides. Blending over earlier results makes the order of the samples matter too.
            const YPointF point{-4.0 + 72.0 * i / 299 + (random() % 1000) / 2000.0,
                                24.0 + 30.0 * std::sin(i * 0.21 + round) + (random() % 1000) / 250.0};
            drawer.LineToF(point, pen);
            // The first LineToF only records its point, so the replay begins with the second
            // point.
            if (i > 0)
                softdraw::WalkLineF(clip, previous, point, [&](int32_t x, int32_t y, int32_t c) {
                    softdraw::OpAlphaBlend::Apply(expected->PixelAt(x, y), color,
                                                  softdraw::EffectiveAlpha(color.alpha, static_cast<uint32_t>(c)));
                });
            previous = point;
        }
        drawer.EndLineToF();
        // Steep lines across the clip's top and bottom, whose walks can end a step beyond them.
        for (int i = 0; i < 40; ++i) {
            // Starts lie within 3 rows of the clip's top and ends within 3 rows of its bottom, on
            // either side of the edge, so some lines are cut there and others end inside.
            const YPointF from{(random() % 6400) / 100.0, clip.top - 3.0 + (random() % 600) / 100.0};
            const YPointF to{from.x + ((random() % 2001) / 1000.0 - 1.0) * 0.05, clip.bottom - 3.0 + (random() % 600) / 100.0};
            drawer.LineF(from, to, pen);
            softdraw::WalkLineF(clip, from, to, [&](int32_t x, int32_t y, int32_t c) {
                softdraw::OpAlphaBlend::Apply(expected->PixelAt(x, y), color,
                                              softdraw::EffectiveAlpha(color.alpha, static_cast<uint32_t>(c)));
            });
        }
        EXPECT_EQ(FirstDifference(*drawn, *expected), "") << "round " << round;
    }
}

TEST(SmoothLine, AddsEachSampleAndKeepsAlpha) {
    auto b = Plain(20, 8, YColor{0, 0, 0, 77});
    YDrawerToYBitmap drawer(b.get());
    const YPen white{YColor{255, 255, 255, 255}, 1, kModeAdd};
    drawer.LineF({10.5, 5.0}, {15.5, 5.0}, white);
    // Samples fall at 10.5, 11.5 and so on to 15.5. Pixel 10 gets only the 128 of the first one,
    // while pixels 11 to 15 get 127 from the sample on their left and 128 from their own, which
    // makes 255.
    EXPECT_EQ(b->PixelAt(10, 5).red, 128);
    for (int32_t x = 11; x <= 15; ++x) EXPECT_EQ(b->PixelAt(x, 5).red, 255) << x;
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 20; ++x) {
            EXPECT_EQ(b->PixelAt(x, y).alpha, 77);
            // The line lies exactly on row 5, so the rows beside it get no share at all.
            if (y != 5) {
                EXPECT_EQ(b->PixelAt(x, y).red, 0);
            }
        }
    auto grey = Plain(8, 4, YColor{200, 200, 200, 255});
    YDrawerToYBitmap twice(grey.get());
    twice.LineF({0.0, 1.0}, {7.0, 1.0}, YPen{YColor{40, 40, 40, 255}, 1, kModeAdd});
    twice.LineF({0.0, 1.0}, {7.0, 1.0}, YPen{YColor{40, 40, 40, 255}, 1, kModeAdd});
    // Uncapped, the sum of 282 would wrap round to 26 in eight bits.
    EXPECT_EQ(grey->PixelAt(3, 1).blue, 255); // 200 + 41 + 41, stopped at 255
    twice.LineF({0.0, 2.0}, {7.0, 2.0}, YPen{YColor{255, 255, 255, 0}, 1, kModeAdd});
    // A colour with alpha 0 adds nothing, even though its channels are at 255.
    EXPECT_EQ(grey->PixelAt(3, 2).blue, 200);
}

TEST(PolyLine, WalksTheVerticesOnceWithTheOffset) {
    const YPen half{YColor{0, 0, 255, 128}, 5, kModeAlphaBlend};
    YPointArray points;
    for (const YPoint p : {YPoint{0, 0}, YPoint{0, 0}, YPoint{10, 0}, YPoint{10, 10}}) points.Add(p);
    auto chain = Plain(24, 24, YColor{0, 0, 0, 255}), lines = Clone(*chain);
    YDrawerToYBitmap drawer(chain.get()), reference(lines.get());
    // With the offset the vertices are (2, 3) twice, (12, 3) and (12, 13). The repeated one must
    // not become a line of its own, or pixel (2, 3) would be blended once more than in the two
    // reference lines.
    drawer.PolyLine(points, half, YPoint{2, 3});
    reference.Line({2, 3}, {12, 3}, half);
    reference.Line({12, 3}, {12, 13}, half);
    EXPECT_EQ(FirstDifference(*chain, *lines), "");
    EXPECT_EQ(chain->CurrentPoint(), (YPoint{12, 13}));
    // The shared vertex is blended twice, an inner pixel once.
    const int once = (255 * 128) >> 8;
    // One blend over black gives 255 x 128 >> 8 = 127. At the corner, where the first segment ends
    // and the second starts, the second blend gives (127 x 127 + 255 x 128) >> 8 = 190.
    EXPECT_EQ(chain->PixelAt(12, 3).red, (once * 127 + 255 * 128) >> 8);
    EXPECT_EQ(chain->PixelAt(7, 3).red, once);
    EXPECT_EQ(chain->PixelAt(12, 8).red, once);

    // Mode 0, or fewer than two vertices: nothing drawn, current point kept.
    auto untouched = Plain(24, 24);
    YDrawerToYBitmap other(untouched.get());
    // A value other than the initial (0, 0) is set, so that a point that was kept can be told from
    // one that was reset.
    untouched->CurrentPoint() = {5, 5};
    other.PolyLine(points, YPen{half.color, 1, 0}, YPoint{});
    other.PolyLine(points, YPen{half.color, 1, 27}, YPoint{});
    YPointArray one;
    one.Add({1, 1});
    other.PolyLine(one, half, YPoint{});
    EXPECT_EQ(untouched->CurrentPoint(), (YPoint{5, 5}));
    EXPECT_EQ(FirstDifference(*untouched, *Plain(24, 24)), "");
}

TEST(PolyLine, FloatingPointVerticesAreOffsetUnroundedAndNearOnesSkipped) {
    const YPen pen{YColor{0, 200, 0, 200}, 1, kModeOverlay};
    YPointArrayF points;
    for (const YPointF p : {YPointF{0.5, 0.25}, YPointF{0.5 + 5e-11, 0.25}, YPointF{6.0, 4.5}, YPointF{2.0, 9.0}})
        points.Add(p);
    auto chain = Noise(16, 16, 3), lines = Clone(*chain);
    YDrawerToYBitmap drawer(chain.get()), reference(lines.get());
    // The second vertex is 5e-11 from the first and is dropped, so the first segment runs from
    // (1.5, 1.25) straight to (7.0, 5.5). Drawn as a segment of its own, it would blend the pixels
    // around the start twice.
    drawer.PolyLineF(points, pen, YPoint{1, 1});
    reference.LineF({1.5, 1.25}, {7.0, 5.5}, pen);
    reference.LineF({7.0, 5.5}, {3.0, 10.0}, pen);
    EXPECT_EQ(FirstDifference(*chain, *lines), "");
    EXPECT_EQ(chain->CurrentPointF(), (YPointF{3.0, 10.0}));
    // The horizontal polyline of a graph is this polyline.
    auto graph = Noise(16, 16, 3);
    YDrawerToYBitmap painter(graph.get());
    painter.PaintHorizontalPolyLine(points, pen, YPoint{1, 1});
    EXPECT_EQ(FirstDifference(*graph, *chain), "");
}

} // namespace
