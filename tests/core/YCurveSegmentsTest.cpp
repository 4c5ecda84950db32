/*
 * Checks the three builders of curve segments by evaluating their output: cubics from end slopes,
 * quadratic segments from Bezier points, and unit-square polynomials fitted to a segment. Each
 * builder fills a coefficient record, and the helpers at the top evaluate that record at a given
 * x, so most checks compare curve values rather than coefficients. Cubics take absolute x, while a
 * fitted polynomial takes x plus its stored offset.
 */
#include "core/values/YCurveSegments.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

double CubicAt(const YCubic& c, double x) { return ((c.a * x + c.b) * x + c.c) * x + c.d; }
double CubicSlopeAt(const YCubic& c, double x) { return (3.0 * c.a * x + 2.0 * c.b) * x + c.c; }

// The segment's value at x, evaluated the way the segment kernels read the record.
double QuadraticAt(const YQuadraticSegment& s, double x) {
    if (s.mode == 1) return (s.p2 * x + s.p1) * x + s.p0;
    // Solves x for the curve parameter t first, then evaluates y in t. The max keeps a root
    // argument that rounding has pushed just below zero from giving NaN.
    const double t = s.t0 + std::sqrt(std::max(s.disc + s.g * x, 0.0)) * s.inverseG;
    return (s.p2 * t + s.p1) * t + s.p0;
}

double PolynomialAt(const YPolynomialSegment& s, double x) {
    const double u = x + s.xOffset;
    return (((s.c4 * u + s.c3) * u + s.c2) * u + s.c1) * u + s.c0;
}

TEST(YCurveSegments, CubicFromEndSlopesOnTheUnitSquare) {
    YCubic cubic;
    EXPECT_EQ(CubicFromEndSlopes(cubic, {0, 0}, 0, {1, 1}, 0), 0.0);
    EXPECT_DOUBLE_EQ(cubic.a, -2.0);
    EXPECT_DOUBLE_EQ(cubic.b, 3.0);
    EXPECT_DOUBLE_EQ(cubic.c, 0.0);
    EXPECT_DOUBLE_EQ(cubic.d, 0.0);
}

TEST(YCurveSegments, CubicFromEndSlopesMeetsBothEndsInAbsoluteX) {
    const struct {
        YDoublePoint start;
        double startSlope;
        YDoublePoint end;
        double endSlope;
    } cases[] = {
        {{2, 1}, 0.5, {5, -3}, -2},
        {{-1, 4}, 3, {0.5, 4}, 3},
        {{10, 0}, 0, {10.25, 1}, 8},
    };
    for (const auto& c : cases) {
        YCubic cubic;
        // The return value is the start x, and the coefficients still take absolute x, not the
        // distance from the start.
        EXPECT_EQ(CubicFromEndSlopes(cubic, c.start, c.startSlope, c.end, c.endSlope), c.start.x);
        EXPECT_NEAR(CubicAt(cubic, c.start.x), c.start.y, 1e-9);
        EXPECT_NEAR(CubicAt(cubic, c.end.x), c.end.y, 1e-9);
        EXPECT_NEAR(CubicSlopeAt(cubic, c.start.x), c.startSlope, 1e-9);
        EXPECT_NEAR(CubicSlopeAt(cubic, c.end.x), c.endSlope, 1e-9);
    }
}

TEST(YCurveSegments, QuadraticSegmentFollowsTheBezierCurve) {
    const struct {
        YDoublePoint start, control, end;
        int32_t mode;
    } cases[] = {
        {{0, 0}, {0.8, 0.1}, {1, 1}, 0},
        {{2, 5}, {2.5, -1}, {6, 3}, 0},
        // The control x halfway: x is linear in the parameter, so the segment is a quadratic in x.
        {{1, 2}, {2, 7}, {3, -1}, 1},
        {{-4, 0}, {-1, 1}, {2, 0}, 1},
    };
    for (const auto& c : cases) {
        YQuadraticSegment segment;
        QuadraticSegmentFromPoints(segment, c.start, c.control, c.end);
        EXPECT_EQ(segment.mode, c.mode);
        // 0.125 is exact in binary, so the ninth step is exactly 1 and the end point is tested
        // too.
        for (double t = 0.0; t <= 1.0; t += 0.125) {
            const double s = 1.0 - t;
            const double x = s * s * c.start.x + 2 * s * t * c.control.x + t * t * c.end.x;
            const double y = s * s * c.start.y + 2 * s * t * c.control.y + t * t * c.end.y;
            EXPECT_NEAR(QuadraticAt(segment, x), y, 1e-9) << "t " << t;
        }
    }
}

TEST(YCurveSegments, FitPolynomialMapsTheUnitSquareOntoTheSegment) {
    YPolynomialSegment line{0, 0, 0, 0, 1, 0};
    YDoublePoint start{0.5, 0.5}, end{1, 1};
    // Width and height are both 0.5, so the slope is 1 * 0.5 / 0.5 = 1. The call also rewrites the
    // points' x relative to the start: 0.5 and 1 become 0 and 0.5.
    FitPolynomialToSegment(line, start, end);
    EXPECT_DOUBLE_EQ(line.c1, 1.0);
    EXPECT_DOUBLE_EQ(line.c0, 0.5);
    EXPECT_DOUBLE_EQ(line.xOffset, -0.5);
    EXPECT_EQ(start.x, 0.0);
    EXPECT_EQ(end.x, 0.5);

    // A smooth step 3u^2 - 2u^3 onto (2, 1)-(6, 5): the ends land on the points, the middle halfway.
    YPolynomialSegment step{0, 0, -2, 3, 0, 0};
    start = {2, 1};
    end = {6, 5};
    FitPolynomialToSegment(step, start, end);
    EXPECT_NEAR(PolynomialAt(step, 2), 1.0, 1e-12);
    EXPECT_NEAR(PolynomialAt(step, 4), 3.0, 1e-12);
    EXPECT_NEAR(PolynomialAt(step, 6), 5.0, 1e-12);
}

TEST(YCurveSegments, FitPolynomialKeepsAReversedSegmentFinite) {
    YPolynomialSegment shape{0, 1, 0, 0, 0, 0};
    YDoublePoint start{3, 0}, end{3, 1};
    FitPolynomialToSegment(shape, start, end);
    EXPECT_TRUE(std::isfinite(shape.c4));
    // The width of 0 is raised to 1e-5, whose fourth power divides c4.
    EXPECT_DOUBLE_EQ(shape.c4, 1.0 / 1e-20);
    start = {3, 0};
    end = {1, 1};
    shape = {0, 0, 0, 0, 1, 0};
    FitPolynomialToSegment(shape, start, end);
    // A width of -2 is raised to 1e-5 as well, yet end.x keeps the true difference of -2.
    EXPECT_DOUBLE_EQ(shape.c1, 1.0 / 1e-5);
    EXPECT_EQ(end.x, -2.0);
}

} // namespace
