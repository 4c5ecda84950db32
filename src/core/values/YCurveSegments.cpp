// Segment curves: a cubic from end slopes, a quadratic Bezier as a function of x, and the fitting
// of a unit-square polynomial onto a segment.

#include "core/values/YCurveSegments.h"

#include <algorithm>
#include <cmath>

double CubicFromEndSlopes(YCubic& cubic, const YDoublePoint& start, double startSlope,
                          const YDoublePoint& end, double endSlope) {
    const double x0 = start.x, y0 = start.y, m0 = startSlope;
    const double h = end.x - x0;
    const double rise = end.y - y0;
    // y0 + m0 u + B u^2 + A u^3 in u = x - x0, then expanded into absolute x.
    const double B = (3.0 * rise - (2.0 * m0 + endSlope) * h) / (h * h);
    const double A = (rise - B * h * h - m0 * h) / (h * h * h);
    cubic.a = A;
    cubic.b = B - 3.0 * A * x0;
    cubic.c = m0 - 2.0 * B * x0 + 3.0 * A * x0 * x0;
    cubic.d = B * x0 * x0 + y0 - m0 * x0 - A * x0 * x0 * x0;
    return x0;
}

void QuadraticSegmentFromPoints(YQuadraticSegment& segment, const YDoublePoint& start,
                                const YDoublePoint& control, const YDoublePoint& end) {
    const double x0 = start.x, x1 = control.x, x2 = end.x;
    segment.p2 = start.y - 2.0 * control.y + end.y;
    segment.p1 = 2.0 * (control.y - start.y);
    segment.p0 = start.y;
    const double g = x0 - 2.0 * x1 + x2;
    if (std::fabs(g) < 1e-10) {
        // x runs linearly with t = (x - x0) f: substitute and expand into a quadratic in x.
        const double f = 1.0 / (x2 - x0);
        const double oldP1 = segment.p1;
        segment.p2 *= f * f;
        segment.p1 = oldP1 * f - 2.0 * segment.p2 * x0;
        segment.p0 += segment.p2 * x0 * x0 - oldP1 * f * x0;
        segment.mode = 1;
        return;
    }
    // x(t) = g t^2 + 2 (x1 - x0) t + x0 solved for t; with the control x between the end x this is
    // the root that runs from 0 at the start to 1 at the end.
    segment.t0 = (x0 - x1) / g;
    segment.disc = x1 * x1 - x0 * x2;
    segment.g = g;
    segment.inverseG = 1.0 / g;
    segment.mode = 0;
}

void FitPolynomialToSegment(YPolynomialSegment& segment, YDoublePoint& start, YDoublePoint& end) {
    const double x0 = start.x, y0 = start.y;
    segment.xOffset = -x0;
    start.x = 0.0;
    end.x -= x0;
    // A zero or reversed width would divide by zero; a tiny one gives a steep but finite curve.
    const double w = std::max(end.x, 1e-5);
    const double z = end.y - y0;
    segment.c1 = segment.c1 * z / w;
    segment.c2 = segment.c2 * z / (w * w);
    segment.c3 = segment.c3 * z / (w * w * w);
    segment.c4 = segment.c4 * z / (w * w * w * w);
    segment.c0 = segment.c0 * z + y0;
}
