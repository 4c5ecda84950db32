#pragma once

#include <cstddef>
#include <cstdint>

// Small pieces of curve mathematics from which envelope and oscillator segments are built. The
// records are laid out as the coefficient blocks that the segment kernels read.

struct YDoublePoint {
    double x = 0.0;
    double y = 0.0;
};

// y = a x^3 + b x^2 + c x + d in absolute x.
struct YCubic {
    double a = 0.0;
    double b = 0.0;
    double c = 0.0;
    double d = 0.0;
};
static_assert(sizeof(YCubic) == 4 * sizeof(double));

// A quadratic Bezier segment as a function of x. Mode 1: y = p2 x^2 + p1 x + p0 directly in x.
// Mode 0: y = p2 t^2 + p1 t + p0 with t = t0 + sqrt(disc + g x) / g (inverseG = 1 / g).
struct YQuadraticSegment {
    double p2 = 0.0;
    double p1 = 0.0;
    double p0 = 0.0;
    int32_t mode = 0;
    double reserved = 0.0; // the kernels skip this slot: their t0 is the sixth value of the block
    double t0 = 0.0;
    double disc = 0.0;
    double g = 0.0;
    double inverseG = 0.0;
};
static_assert(offsetof(YQuadraticSegment, t0) == 5 * sizeof(double) &&
              sizeof(YQuadraticSegment) == 9 * sizeof(double));

// y = c4 u^4 + c3 u^3 + c2 u^2 + c1 u + c0 with u = x + xOffset.
struct YPolynomialSegment {
    double xOffset = 0.0;
    double c4 = 0.0;
    double c3 = 0.0;
    double c2 = 0.0;
    double c1 = 0.0;
    double c0 = 0.0;
};
static_assert(sizeof(YPolynomialSegment) == 6 * sizeof(double));

// The cubic through start and end with the given slopes there; returns the start x. The two x
// must differ.
double CubicFromEndSlopes(YCubic& cubic, const YDoublePoint& start, double startSlope,
                          const YDoublePoint& end, double endSlope);

// The quadratic Bezier segment from start over control to end, as a function of x. Where x is
// linear in the curve parameter the segment becomes a plain quadratic in x (mode 1), which needs
// start and end x to differ.
void QuadraticSegmentFromPoints(YQuadraticSegment& segment, const YDoublePoint& start,
                                const YDoublePoint& control, const YDoublePoint& end);

// Maps a shape given on the unit square (from (0, 0) to (1, 1)) onto the segment from start to
// end. The segment's x then counts from the start: the start's x becomes 0 and the end's x the
// width. A width below 1e-5 is taken as 1e-5, so the curve is steep but finite.
void FitPolynomialToSegment(YPolynomialSegment& segment, YDoublePoint& start, YDoublePoint& end);
