/*
 * Checks the curves of an envelope and the table that joins them. A YEnvelope holds the points;
 * YEnvelopeSegments::Update turns them into pieces, each valid up to its endX, and ValueAt and
 * Render read the result. The curve tests build single curves from two points and compare known
 * values; the table tests look at piece borders, slopes, steps and rebuilding. Update has to run
 * before values are read, and again after a change, which Validate announces.
 */
#include "graph/YEnvelopeSegments.h"

#include "core/YException.h"

#include "GraphTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

YEnvelopePoint Pt(double x, double y, double c = 0.0, uint8_t flags = 0x8C) {
    YEnvelopePoint p(x, y, c);
    p.flags = flags;
    return p;
}

// An envelope with the given points, each starting a segment of the given type and curvature.
struct PointRow {
    double x, y;
    int32_t type;
    double c;
};

void Fill(YEnvelope& e, const std::vector<PointRow>& rows) {
    for (const PointRow& s : rows) {
        auto* p = new YEnvelopePoint(s.x, s.y, s.c);
        p->type = s.type;
        e.AppendPoint(p);
    }
}

TEST(YEnvelopeCurve, QuarticTable) {
    const YEnvelopePoint s = Pt(0, 0), e = Pt(1, 1);
    // The numbers match half a straight line plus half a fourth power at 0.5: 0.25 + 0.03125 =
    // 0.28125. With c negated the curve bends the other way and gives 1 - 0.28125 = 0.71875.
    EXPECT_DOUBLE_EQ(YQuarticCurve(s, e, 0.5).Value(0.5), 0.28125);
    EXPECT_DOUBLE_EQ(YQuarticCurve(s, e, -0.5).Value(0.5), 0.71875);
}

// Every curve kind at its start, middle and end, from (0, 0) to (1, 1).
TEST(YEnvelopeCurve, EveryKindAtEndsAndMiddle) {
    const YEnvelopePoint s = Pt(0, 0), e = Pt(1, 1);
    struct Case {
        const char* name;
        const YEnvelopeCurve& curve;
        double start, middle, end;
    };
    const YConstantCurve constant(1.0, 0.25);
    const YLinearCurve linear(s, e);
    const YQuadraticCurve quadFlat(s, e, 1.0), quadSteep(s, e, -1.0);
    const YQuarticCurve quartic(s, e, 0.5);
    const YPowerCurve powerStraight(s, e, 0.0);
    const YBezierCurve bezier(s, e, 0.0, 0.0);
    const YDoubleQuarticCurve doubleQuartic(s, e, 0.5);
    const YDoublePowerCurve doublePower(s, e, 0.0);
    const YCubicCurve cubic(0, 0, 0, 1, 1, 0);
    const YStairsCurve stairs(s, e, 0.25, true);
    const YPulsesCurve pulses(s, e, 0.25, true);
    const YSawCurve saw(s, e, -0.25, true);
    const YTrianglesCurve triangles(s, e, 0.125, true);
    const YSinesCurve sines(s, e, 0.125, true);
    const YBellCurve bell(0.5, 1.0, 1.0);
    const Case cases[] = {
        {"constant", constant, 0.25, 0.25, 0.25},
        {"linear", linear, 0, 0.5, 1},
        {"quadratic c=1", quadFlat, 0, 0.25, 1},
        {"quadratic c=-1", quadSteep, 0, 0.75, 1},
        {"quartic", quartic, 0, 0.28125, 1},
        {"power c=0", powerStraight, 0, 0.5, 1},
        {"bezier", bezier, 0, 0.5, 1},
        {"double quartic", doubleQuartic, 0, 0.5, 1},
        {"double power", doublePower, 0, 0.5, 1},
        {"cubic", cubic, 0, 0.5, 1},
        {"stairs", stairs, 0, 0.5, 1},       // n = 4: the end x starts a fifth level
        {"pulses", pulses, 1, 1, 1},         // eight half periods, first level E.y
        {"saw falling", saw, 1, 1, 1},       // four teeth, each falling from 1 towards 0
        {"triangles", triangles, 0, 0.5, 1}, // n = 1: half a triangle, rising from 0 to 1
        {"sines", sines, 0, 0.5, 1},         // n = 1
        {"bell", bell, std::exp(-0.25), 1, std::exp(-0.25)},
    };
    for (const Case& k : cases) {
        EXPECT_NEAR(k.curve.Value(0.0), k.start, 1e-12) << k.name;
        EXPECT_NEAR(k.curve.Value(0.5), k.middle, 1e-12) << k.name;
        EXPECT_NEAR(k.curve.Value(1.0), k.end, 1e-12) << k.name;
    }
    // Four steps of width 0.25 stand at 0, 0.25, 0.5 and 0.75, so just before the end the value is
    // still 0.75 and only x = 1 reaches 1.
    EXPECT_NEAR(stairs.Value(0.999), 0.75, 1e-12);
    // Each half period is 0.125 wide, so 0.2 falls in the second one, at the low level. A negative
    // c starts with the low level instead.
    EXPECT_NEAR(pulses.Value(0.2), 0.0, 1e-12);
    EXPECT_NEAR(YPulsesCurve(s, e, -0.25, true).Value(0.0), 0.0, 1e-12);
    EXPECT_NEAR(saw.Value(0.2), 0.2, 1e-12);
    EXPECT_NEAR(quadFlat.SlopeAfter(0.0), 0.0, 1e-12);
    EXPECT_NEAR(quadSteep.SlopeAfter(0.0), 2.0, 1e-12);
    EXPECT_LT(YPowerCurve(s, e, 1.0).Value(0.5), 0.5);
    EXPECT_NEAR(cubic.Value(0.25), 3 * 0.0625 - 2 * 0.015625, 1e-12);
}

// A constant overwrites the block, while a bell adds to what is there, so several bells can be
// summed over a baseline. The samples lie at -1, 0 and 1: the peak gives 1 + 2 = 3 and the first
// sample 1 + 2/e.
TEST(YEnvelopeCurve, ConstantFillsAndBellAdds) {
    float block[5] = {1, 1, 1, 1, 1};
    YConstantCurve(1.0, 5.0).RenderFloat(block, 0.0, 0.1, 5);
    for (float v : block) EXPECT_EQ(v, 5.0f);
    double sums[3] = {1.0, 1.0, 1.0};
    YBellCurve(0.0, 1.0, 2.0).RenderDouble(sums, -1.0, 1.0, 3);
    EXPECT_NEAR(sums[1], 3.0, 1e-12);
    EXPECT_NEAR(sums[0], 1.0 + 2.0 * std::exp(-1.0), 1e-12);
}

TEST(YEnvelopeSegments, EmptyAndOnePointGiveOneConstant) {
    YEnvelope e;
    e.MinY = -1.0;
    e.MaxY = 3.0;
    YEnvelopeSegments table;
    EXPECT_TRUE(table.Update(e, false, false));
    ASSERT_EQ(table.GetPieceCount(), 1);
    // Without points the value is the middle of the Y range, (-1 + 3) / 2 = 1.
    EXPECT_EQ(table.ValueAt(0.4), 1.0);
    e.AppendPoint(new YEnvelopePoint(0.5, 2.0, 0.0));
    e.kind = 1;
    e.Validate();
    EXPECT_TRUE(table.Update(e, false, false));
    EXPECT_EQ(table.ValueAt(-100.0), 2.0);
    EXPECT_EQ(table.kind, 0);
}

// Update returns true when it rebuilt the table. Validate makes an envelope count as changed even
// if its points are the same, and a different last argument forces a rebuild as well.
TEST(YEnvelopeSegments, RebuildsOnlyAfterChange) {
    YEnvelope e;
    e.ResetToLine(0.0, 1.0);
    YEnvelopeSegments table;
    EXPECT_TRUE(table.Update(e, true, false));
    EXPECT_FALSE(table.Update(e, true, false));
    e.Validate();
    EXPECT_TRUE(table.Update(e, true, false));
    EXPECT_TRUE(table.Update(e, true, true));
    // One segment gives three pieces: one up to the first point, the line itself, and one after
    // the last point whose end is so large that a lookup at any ordinary x finds a piece.
    ASSERT_EQ(table.GetPieceCount(), 3);
    EXPECT_EQ(table.GetPiece(0).endX, 0.0);
    EXPECT_EQ(table.GetPiece(1).endX, 1.0);
    EXPECT_EQ(table.GetPiece(2).endX, 1.7e308);
    EXPECT_DOUBLE_EQ(table.ValueAt(0.25), 0.25);
}

TEST(YEnvelopeSegments, EnvpresetEightLineIsZeroToOne) {
    YEnvelope e;
    e.ResetToLine(0.0, 1.0);
    YEnvelopeSegments table;
    table.Update(e, false, false);
    for (double x : {0.0, 0.125, 0.5, 0.875, 1.0}) EXPECT_DOUBLE_EQ(table.ValueAt(x), x);
}

TEST(YEnvelopeSegments, VerticalStepJumps) {
    YEnvelope e;
    Fill(e, {{0, 0, 1, 0}, {0.5, 0.2, 1, 0}, {0.5, 0.8, 1, 0}, {1, 1, 1, 0}});
    YEnvelopeSegments table;
    table.Update(e, false, false);
    // The slope before the step is 0.2 / 0.5 = 0.4, so 0.4999 gives 0.19996. At exactly 0.5 the
    // later of the two points wins.
    EXPECT_NEAR(table.ValueAt(0.4999), 0.19996, 1e-9);
    EXPECT_NEAR(table.ValueAt(0.5), 0.8, 1e-12);
}

TEST(YEnvelopeSegments, SmoothTypesTakeSlopes) {
    YEnvelope e;
    Fill(e, {{0, 0, 1, 0}, {0.25, 0.5, 6, 0}, {0.75, 0.5, 1, 0}, {1, 0, 1, 0}});
    YEnvelopeSegments table;
    table.Update(e, false, false);
    // The "Smooth 1" segment leaves with the incoming slope 2 and ends into the outgoing slope -2.
    EXPECT_NEAR(table.GetPiece(2).SlopeAfter(0.25), 2.0, 1e-4);
    EXPECT_NEAR(table.GetPiece(2).SlopeBefore(0.75), -2.0, 1e-4);
    // "Smooth 2" at a valley gets slope 0 there.
    YEnvelope v;
    Fill(v, {{0, 1, 1, 0}, {0.5, 0, 7, 0}, {1, 1, 1, 0}});
    table.Update(v, false, false);
    EXPECT_NEAR(table.GetPiece(2).SlopeAfter(0.5), 0.0, 1e-6);
}

TEST(YEnvelopeSegments, ParabolicCornerSmoothing) {
    YEnvelope e;
    Fill(e, {{0, 0, 1, 0}, {0.5, 1, 1, 0}, {1, 0, 1, 0}});
    e.GetPoint(1).SmoothX1 = e.GetPoint(1).SmoothX2 = 0.5;
    YEnvelopeSegments table;
    table.Update(e, false, false);
    ASSERT_EQ(table.GetPieceCount(), 5);
    // The corner at 0.5 is cut 0.125 to either side, and the parabola meets the lines at height
    // 0.75. In the middle it passes halfway between 0.75 and the corner at 1, which is 0.875.
    EXPECT_DOUBLE_EQ(table.GetPiece(1).endX, 0.375);
    EXPECT_DOUBLE_EQ(table.GetPiece(2).endX, 0.625);
    EXPECT_NEAR(table.ValueAt(0.5), 0.875, 1e-12);
    EXPECT_NEAR(table.ValueAt(0.375), 0.75, 1e-12);
}

TEST(YEnvelopeSegments, SilentTailStartsAtFirstTrailingZero) {
    YEnvelope e;
    Fill(e, {{0, 0, 1, 0}, {0.25, 1, 1, 0}, {0.5, 0, 1, 0}, {1, 0, 1, 0}});
    YEnvelopeSegments table;
    table.Update(e, false, false);
    // The zero at x = 0 does not count, since the curve rises again after it.
    EXPECT_EQ(table.silentFrom, 0.5);
}

TEST(YEnvelopeSegments, BellsOnBaseline) {
    YEnvelope e;
    e.kind = 2;
    Fill(e, {{0, 0, 1, 0}, {0.5, 1, 1, 0}, {1, 0, 1, 0}});
    // With kind 2 an inner point is a bell: x is its centre, y its height and SmoothX1 its width.
    // The end points form the baseline, here zero.
    e.GetPoint(1).SmoothX1 = 1.0;
    YEnvelopeSegments table;
    table.Update(e, false, false);
    EXPECT_EQ(table.kind, 2);
    for (double x : {0.0, 0.3, 0.5, 0.9})
        EXPECT_NEAR(table.ValueAt(x), std::exp(-(x - 0.5) * (x - 0.5)), 1e-12);

    // Without inner points the baseline alone is the envelope.
    YEnvelope line;
    line.kind = 2;
    Fill(line, {{0, 0.25, 1, 0}, {1, 0.75, 1, 0}});
    table.Update(line, false, false);
    EXPECT_EQ(table.GetPieceCount(), 0);
    EXPECT_DOUBLE_EQ(table.ValueAt(0.5), 0.5);
    float out[3];
    table.Render(out, 0.0, 0.5, 3);
    EXPECT_EQ(out[2], 0.75f);
}

// A failed build is never taken for a finished table: the stamp says "not built", the table answers
// with a flat piece, and once the envelope is repaired the same stamp builds it.
TEST(YEnvelopeSegments, FailedBuildIsRetried) {
    YEnvelope e;
    Fill(e, {{0, 0, 1, 0}, {0.5, 1, 13, 0}, {1, 0, 1, 0}});
    YEnvelopeSegments table;
    try {
        table.Update(e, false, false);
        FAIL();
    } catch (const YException& ex) {
        EXPECT_EQ(Text(ex.GetMessage()), "Invalid control point type.");
    }
    EXPECT_EQ(table.stamp, -1);
    EXPECT_EQ(table.GetPieceCount(), 1);
    EXPECT_EQ(table.ValueAt(0.7), 0.5);
    // Repaired without a call to Validate, so it is the stamp of -1 that makes the next Update
    // build the table. At 0.75 the line is halfway down from 1 to 0.
    e.GetPoint(1).type = 1;
    EXPECT_TRUE(table.Update(e, false, false));
    EXPECT_NEAR(table.ValueAt(0.75), 0.5, 1e-12);
}

// Every point type and a smoothed corner, on dyadic positions so block and per-sample positions agree.
void FillAllKinds(YEnvelope& e) {
    const int32_t types[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1, 1, 1};
    const double ys[] = {0.1, 0.9, 0.2, 0.8, 0.3, 0.7, 0.1, 0.6, 0.2, 0.9, 0.4, 0.8, 0.1, 0.5, 0.5, 0.9, 0.0};
    // The types array has 16 entries for 17 points, so the last point takes type 1 and c = 0
    // instead of reading past the end.
    for (int32_t i = 0; i <= 16; ++i) {
        auto* p = new YEnvelopePoint(i / 16.0, ys[i], i < 16 ? 0.25 : 0.0);
        p->type = i < 16 ? types[i] : 1;
        p->cx = 0.25;
        e.AppendPoint(p);
    }
    e.GetPoint(14).SmoothX1 = 0.5;
    e.GetPoint(14).y = 0.95;
    e.GetPoint(13).smoothingType = 1;
    e.GetPoint(13).SmoothX1 = 0.75;
}

TEST(YEnvelopeSegments, BlockRenderEqualsValue) {
    YEnvelope e;
    FillAllKinds(e);
    YEnvelopeSegments table;
    table.Update(e, false, false);
    constexpr int32_t kCount = 8192;
    // The samples run from -0.25 to just short of 1.25, so both outer pieces are covered too. The
    // step 1.5 / 8192 is exact in binary, so adding it up and multiplying it give the same x.
    const double dx = 1.0 / kCount;
    std::vector<double> d(kCount);
    std::vector<float> f(kCount);
    table.Render(d.data(), -0.25, dx * 1.5, kCount);
    table.Render(f.data(), -0.25, dx * 1.5, kCount);
    for (int32_t k = 0; k < kCount; ++k) {
        const double x = -0.25 + k * dx * 1.5;
        const double v = table.ValueAt(x);
        ASSERT_NEAR(d[k], v, 1e-9) << k;
        ASSERT_NEAR(f[k], v, 2e-5) << k;
    }
}

TEST(YEnvelopeSegments, ZeroOrNonFiniteStepDoesNotLoop) {
    YEnvelope e;
    e.ResetToLine(0.0, 1.0);
    YEnvelopeSegments table;
    table.Update(e, false, false);
    float out[4];
    table.Render(out, 0.5, 0.0, 4);
    for (float v : out) EXPECT_EQ(v, 0.5f);
    table.Render(out, 0.5, NAN, 4);
    // A step may be negative: the second sample lies at 0.25 - 0.25 = 0.
    table.Render(out, 0.25, -0.25, 2);
    EXPECT_EQ(out[1], 0.0f);
}

} // namespace

namespace {

// An X range of zero width puts both line points on one x: a vertical step, no division by zero,
// and the bells of such an envelope keep a finite width.
TEST(YEnvelopeSegments, ZeroWidthRangeStaysFinite) {
    YEnvelope e;
    e.MinX = e.MaxX = 0.5;
    e.ResetToLine(0.0, 1.0);
    e.AppendPoint(new YEnvelopePoint(0.5, 0.5, 0.0));
    e.Validate();
    YEnvelopeSegments table;
    table.Update(e, false, false);
    // All three points share x = 0.5, so before it the first y holds and after it the last, 0.5.
    // At 0.5 itself the test asks only for a finite value.
    EXPECT_EQ(table.ValueAt(0.25), 0.0);
    EXPECT_EQ(table.ValueAt(0.75), 0.5);
    EXPECT_TRUE(std::isfinite(table.ValueAt(0.5)));
    e.kind = 2;
    e.Validate();
    table.Update(e, false, false);
    float out[4];
    table.Render(out, 0.0, 0.25, 4);
    for (float v : out) EXPECT_TRUE(std::isfinite(v));
}

} // namespace

namespace {
// Interior values of the shapes the end-and-middle table cannot tell apart: fractional repetition
// counts, falling and rising variants, both halves of the two-part curves and the bent Bezier. Every
// block and mapped path must agree with the single value.
TEST(YEnvelopeCurve, InteriorValuesAgreeOnEveryPath) {
    const YEnvelopePoint s = Pt(0, 0), e = Pt(1, 1);
    struct Case { const char* name; const YEnvelopeCurve& curve; double x, y; };
    const YPulsesCurve pulsesFrac(s, e, 0.1, false);
    const YStairsCurve stairsFrac(s, e, 0.1, false);
    // tri4 has seven half triangles (2 * 4 - 1), each 1/7 wide, so it first peaks at 1/7, stands
    // halfway at 0.5 and ends at the top. The negative c starts at the top instead.
    const YTrianglesCurve tri4(s, e, 0.25, true), triNeg(s, e, -0.25, true);
    const YSinesCurve sinNeg(s, e, -0.125, true), sin4(s, e, 0.25, true);
    const YSawCurve saw4(s, e, 0.25, true);
    // Each half is a quartic at half size: at 0.25 it gives 0.28125 / 2 = 0.140625, and 0.75
    // mirrors that as 1 - 0.140625 = 0.859375.
    const YDoubleQuarticCurve dq(s, e, 0.5);
    const YDoublePowerCurve dp(s, e, 0.5);
    const YBezierCurve bz(s, e, 0.5, 0.0);
    const Case cases[] = {
        {"pulses frac 0.5", pulsesFrac, 0.5, 1}, {"pulses frac 0.8", pulsesFrac, 0.8, 0},
        {"stairs frac", stairsFrac, 0.9, 0},
        {"tri4 0.5", tri4, 0.5, 0.5}, {"tri4 1/7", tri4, 1.0 / 7, 1}, {"tri4 1", tri4, 1.0, 1},
        {"triNeg 0", triNeg, 0, 1}, {"triNeg 1/7", triNeg, 1.0 / 7, 0},
        {"sinNeg 0", sinNeg, 0, 1}, {"sinNeg 1", sinNeg, 1, 0}, {"sin4 1", sin4, 1, 1},
        {"saw4 0.2", saw4, 0.2, 0.8}, {"saw4 0.3", saw4, 0.3, 0.2},
        {"dq 0.25", dq, 0.25, 0.140625}, {"dq 0.75", dq, 0.75, 0.859375},
        {"dp 0.375", dp, 0.375, 0.125}, {"dp 0.625", dp, 0.625, 0.875},
        {"bz 0.625", bz, 0.625, 0.5},
    };
    for (const Case& k : cases) {
        EXPECT_NEAR(k.curve.Value(k.x), k.y, 1e-9) << k.name;
        // The block starts one step early, so the sample under test is the middle one; its
        // neighbours may lie outside 0 to 1 and are not checked. The 9 shows up if a curve leaves
        // the value alone or adds to it.
        double d[3] = {9, 9, 9};
        k.curve.RenderDouble(d, k.x - 1e-3, 1e-3, 3);
        EXPECT_NEAR(d[1], k.y, 1e-9) << k.name << " render";
        float f[3] = {9, 9, 9};
        k.curve.RenderFloat(f, k.x - 1e-3, 1e-3, 3);
        EXPECT_NEAR(f[1], k.y, 1e-5) << k.name << " renderf";
        double xs[1] = {k.x}, md[1] = {9};
        k.curve.MapDouble(md, xs, 1);
        EXPECT_NEAR(md[0], k.y, 1e-9) << k.name << " map";
        float xf[1] = {float(k.x)}, mf[1] = {9};
        k.curve.MapFloat(mf, xf, 1);
        EXPECT_NEAR(mf[0], k.y, 1e-5) << k.name << " mapf";
    }
}
} // namespace
