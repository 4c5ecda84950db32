/*
 * Turns pairs of control points into curves that can be evaluated at one x or over whole blocks.
 * Each constructor with a body reduces its shape to coefficients in m_p; Value evaluates one x,
 * the Render methods sample x0 + k * dx, and the Map methods take a list of x values. The Bezier
 * and double curves hand m_p straight to the Fill and Map kernels, so slot order is a contract
 * with them. Several constructors divide by the segment width unguarded, so the end must lie to
 * the right of the start.
 */
#include "graph/YEnvelopeCurve.h"

#include "graph/YEnvelope.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

// Truncation toward zero as the kernels convert: outside the 32-bit range (and NaN) -2147483648.
double TruncCount(double v) {
    // The test is negated so that NaN, which fails every comparison, also lands here. The lower
    // bound lies one below the smallest 32-bit value because -2147483648.7 still truncates into
    // range.
    if (!(v > -2147483649.0 && v < 2147483648.0)) return -2147483648.0;
    return std::trunc(v);
}

// The number of samples of a regular block that fall below a split x.
int32_t SamplesBelow(double split, double x0, double dx, int32_t count) {
    // A first sample at or past the split means none belong to the first piece. Below it, a step
    // that does not rise never reaches the split, so all samples do.
    if (!(split > x0)) return 0;
    if (!(dx > 0.0)) return count;
    // With split 0.5, x0 0 and dx 0.2 this is trunc(2.5) + 1 = 3, for the samples 0, 0.2 and 0.4.
    // A sample exactly on the split goes to the first piece as well, and k is compared with count
    // as a double before the cast so that a huge quotient cannot overflow.
    const double k = std::trunc((split - x0) / dx) + 1.0;
    return k >= count ? count : static_cast<int32_t>(k);
}

template <class T, class First, class Second>
void RenderSplit(T* out, double x0, double dx, int32_t count, double split, First first, Second second) {
    if (count <= 0) return;
    const int32_t k = SamplesBelow(split, x0, dx, count);
    if (k > 0) first(out, x0, k);
    // The second piece starts at the grid position of sample k, not at the split, so the spacing
    // runs on unbroken across the join.
    if (k < count) second(out + k, x0 + k * dx, count - k);
}

} // namespace

// The default renders evaluate Value sample by sample; every class with a kernel replaces them.
void YEnvelopeCurve::RenderFloat(float* out, double x0, double dx, int32_t count) const {
    // Each x is computed from x0 afresh rather than by adding dx repeatedly, so rounding errors do
    // not pile up over a long block.
    for (int32_t k = 0; k < count; ++k) out[k] = static_cast<float>(Value(x0 + k * dx));
}
void YEnvelopeCurve::RenderDouble(double* out, double x0, double dx, int32_t count) const {
    for (int32_t k = 0; k < count; ++k) out[k] = Value(x0 + k * dx);
}
void YEnvelopeCurve::MapFloat(float* out, const float* xs, int32_t count) const {
    for (int32_t k = 0; k < count; ++k) out[k] = static_cast<float>(Value(xs[k]));
}
void YEnvelopeCurve::MapDouble(double* out, const double* xs, int32_t count) const {
    for (int32_t k = 0; k < count; ++k) out[k] = Value(xs[k]);
}

void YConstantCurve::RenderFloat(float* out, double, double, int32_t count) const {
    if (count > 0) std::fill(out, out + count, static_cast<float>(m_value));
}
void YConstantCurve::RenderDouble(double* out, double, double, int32_t count) const {
    if (count > 0) std::fill(out, out + count, m_value);
}
void YConstantCurve::MapFloat(float* out, const float*, int32_t count) const {
    if (count > 0) std::fill(out, out + count, static_cast<float>(m_value));
}
void YConstantCurve::MapDouble(double* out, const double*, int32_t count) const {
    if (count > 0) std::fill(out, out + count, m_value);
}

// Stored as intercept and slope: (1, 2) to (3, 6) gives slope 2 and intercept 0. Slot 0 holds the
// end x, not a coefficient.
YLinearCurve::YLinearCurve(const YEnvelopePoint& s, const YEnvelopePoint& e) : YKernelCurve(e.x) {
    const double slope = (e.y - s.y) / (e.x - s.x);
    m_p[0] = e.x;
    m_p[1] = s.y - slope * s.x;
    m_p[2] = slope;
}

// s0 is the starting slope, the chord's slope scaled by 1 - c, and b is then solved so that the
// parabola meets the end point. From (0, 0) to (1, 1) with c = 0.5 both are 0.5, giving 0.5x² +
// 0.5x. The slots hold this expanded into powers of x; c = 0 leaves a straight line.
YQuadraticCurve::YQuadraticCurve(const YEnvelopePoint& s, const YEnvelopePoint& e, double c)
    : YKernelCurve(e.x) {
    const double dx = e.x - s.x, dy = e.y - s.y;
    const double s0 = (1.0 - c) * dy / dx;
    const double b = (dy - s0 * dx) / (dx * dx);
    m_p[0] = b;
    m_p[1] = s0 - 2.0 * b * s.x;
    m_p[2] = b * s.x * s.x - s0 * s.x + s.y;
}

// With t running from 0 to 1, positive c gives c·t⁴ + (1 - c)·t, and negative c gives that curve
// turned half round about the segment's centre. At t = 0.5, c = 0.5 gives 0.28125 of the rise and
// c = -0.5 gives 0.71875. The factors sum to 1 in both branches, so t = 1 meets the end. The width
// floor keeps the coefficients finite when both x are equal.
void BuildQuartic(double* p, double sx, double sy, double ex, double ey, double c) {
    const double d = 1.0 / std::max(ex - sx, 1e-5);
    const double dy = ey - sy;
    double p4, p3, p2, p1;
    if (c > 0.0) {
        p4 = c, p3 = 0.0, p2 = 0.0, p1 = 1.0 - c;
    } else {
        p4 = c, p3 = -4.0 * c, p2 = 6.0 * c, p1 = 1.0 - 3.0 * c;
    }
    p[0] = -sx;
    p[1] = p4 * dy * d * d * d * d;
    p[2] = p3 * dy * d * d * d;
    p[3] = p2 * dy * d * d;
    p[4] = p1 * dy * d;
    p[5] = sy;
}

double QuarticValue(const double* p, double x) {
    const double t = x + p[0];
    return (((p[1] * t + p[2]) * t + p[3]) * t + p[4]) * t + p[5];
}

YQuarticCurve::YQuarticCurve(const YEnvelopePoint& s, const YEnvelopePoint& e, double c) : YKernelCurve(e.x) {
    BuildQuartic(m_p, s.x, s.y, e.x, e.y, c);
}
// Differentiates the polynomial of QuarticValue term by term from the same slots, so a change to
// the layout in BuildQuartic must be made here too.
double YQuarticCurve::Slope(double x) const {
    const double t = x + m_p[0];
    return ((4.0 * m_p[1] * t + 3.0 * m_p[2]) * t + 2.0 * m_p[3]) * t + m_p[4];
}

void BuildPower(double* p, double sx, double sy, double ex, double ey, double exponent) {
    p[0] = -sx;
    p[1] = 1.0 / (ex - sx);
    p[2] = sy;
    p[3] = ey - sy;
    p[4] = exponent;
    p[5] = 1.0 / exponent;
}

// Computes 1 - (1 - u^p)^(1/p), with u the fraction of the width covered. An exponent of 1 gives a
// line; with exponent 2, u = 0.6 gives 1 - sqrt(0.64) = 0.2 of the rise.
double PowerValue(const double* p, double x) {
    const double u = (x + p[0]) * p[1];
    double v = 1.0 - std::pow(u, p[4]);
    // Past the end, and before the start with a non-integral exponent, the inner power leaves the
    // unit range; the clamp keeps the outer power defined, as the kernels do.
    if (!(v > 0.0)) v = 0.0;
    return p[2] + p[3] * (1.0 - std::pow(v, p[5]));
}

YPowerCurve::YPowerCurve(const YEnvelopePoint& s, const YEnvelopePoint& e, double c) : YKernelCurve(e.x) {
    // The exponential turns any sign of c into a positive exponent: 0 becomes 1, a straight line,
    // and c and -c give reciprocal exponents.
    BuildPower(m_p, s.x, s.y, e.x, e.y, std::exp(3.0 * c));
}

YBezierCurve::YBezierCurve(const YEnvelopePoint& s, const YEnvelopePoint& e, double cx, double c)
    : YEnvelopeCurve(e.x) {
    const double dx = e.x - s.x, dy = e.y - s.y;
    // cx and c from -1 to 1 place the control point inside the box spanned by the two ends, with
    // 0, 0 at its centre. From (0, 0) to (2, 4), cx = 0.5 and c = -0.5 put it at (1.5, 1).
    Build(s.x, s.y, s.x + (cx + 1.0) / 2.0 * dx, s.y + (c + 1.0) / 2.0 * dy, e.x, e.y);
}

YBezierCurve::YBezierCurve(double x0, double y0, double xc, double yc, double x2, double y2)
    : YEnvelopeCurve(x2) {
    Build(x0, y0, xc, yc, x2, y2);
}

void YBezierCurve::Build(double x0, double y0, double xc, double yc, double x2, double y2) {
    std::fill(m_p, m_p + 9, 0.0);
    const double e = y0 - 2.0 * yc + y2;
    const double f = 2.0 * (yc - y0);
    const double g = x0 - 2.0 * xc + x2;
    if (std::fabs(g) < 1e-10) {
        // x runs linearly with the curve parameter: the curve is a parabola in x.
        const double b = 1.0 / (x2 - x0);
        m_linear = true;
        m_p[0] = e * b * b;
        m_p[1] = f * b - 2.0 * e * b * b * x0;
        m_p[2] = y0 + e * b * b * x0 * x0 - f * b * x0;
        m_p[3] = 1.0;
        return;
    }
    m_p[0] = e;
    m_p[1] = f;
    m_p[2] = y0;
    m_p[5] = (x0 - xc) / g;
    m_p[6] = xc * xc - x2 * x0;
    m_p[7] = g;
    m_p[8] = 1.0 / g;
}

double YBezierCurve::Value(double x) const {
    if (m_linear) return (m_p[0] * x + m_p[1]) * x + m_p[2];
    const double s = m_p[7] * x + m_p[6];
    // Rounding or an x outside the segment can push s below zero; t then stops at the vertex
    // instead of becoming NaN.
    const double t = s > 0.0 ? m_p[5] + std::sqrt(s) * m_p[8] : m_p[5];
    return (m_p[0] * t + m_p[1]) * t + m_p[2];
}

// The two forms of m_p mean different things, so all four block methods must pick the kernel by
// m_linear, as Value does.
void YBezierCurve::RenderFloat(float* out, double x0, double dx, int32_t count) const {
    (m_linear ? FillQuadraticSegmentF : FillBezierSegmentF)(m_p, out, x0, dx, count);
}
void YBezierCurve::RenderDouble(double* out, double x0, double dx, int32_t count) const {
    (m_linear ? FillQuadraticSegmentD : FillBezierSegmentD)(m_p, out, x0, dx, count);
}
void YBezierCurve::MapFloat(float* out, const float* xs, int32_t count) const {
    (m_linear ? MapQuadraticSegmentF : MapBezierSegmentF)(m_p, out, xs, count);
}
void YBezierCurve::MapDouble(double* out, const double* xs, int32_t count) const {
    (m_linear ? MapQuadraticSegmentD : MapBezierSegmentD)(m_p, out, xs, count);
}

// Two quartics meet at the segment's midpoint with opposite curvature, which makes the S shape.
// Slots 0 to 5 hold the first, 6 to 11 the second and 12 the split x.
YDoubleQuarticCurve::YDoubleQuarticCurve(const YEnvelopePoint& s, const YEnvelopePoint& e, double c)
    : YEnvelopeCurve(e.x) {
    const double xm = (s.x + e.x) / 2.0, ym = (s.y + e.y) / 2.0;
    BuildQuartic(m_p, s.x, s.y, xm, ym, c);
    BuildQuartic(m_p + 6, xm, ym, e.x, e.y, -c);
    m_p[12] = xm;
}
void YDoubleQuarticCurve::RenderFloat(float* out, double x0, double dx, int32_t count) const {
    RenderSplit(
        out, x0, dx, count, m_p[12],
        [&](float* o, double x, int32_t n) { FillQuarticSegmentF(m_p, o, x, dx, n); },
        [&](float* o, double x, int32_t n) { FillQuarticSegmentF(m_p + 6, o, x, dx, n); });
}
void YDoubleQuarticCurve::RenderDouble(double* out, double x0, double dx, int32_t count) const {
    RenderSplit(
        out, x0, dx, count, m_p[12],
        [&](double* o, double x, int32_t n) { FillQuarticSegmentD(m_p, o, x, dx, n); },
        [&](double* o, double x, int32_t n) { FillQuarticSegmentD(m_p + 6, o, x, dx, n); });
}
void YDoubleQuarticCurve::MapFloat(float* out, const float* xs, int32_t count) const {
    // RenderSplit needs evenly spaced samples to find its cut, so a list of x values goes to the
    // kernel whole, along with both pieces and the split.
    MapTwoPieceQuarticSegmentF(m_p, out, xs, count);
}
void YDoubleQuarticCurve::MapDouble(double* out, const double* xs, int32_t count) const {
    MapTwoPieceQuarticSegmentD(m_p, out, xs, count);
}

YDoublePowerCurve::YDoublePowerCurve(const YEnvelopePoint& s, const YEnvelopePoint& e, double c)
    : YEnvelopeCurve(e.x) {
    const double xm = (s.x + e.x) / 2.0, ym = (s.y + e.y) / 2.0;
    const double h = c / 2.0;
    // The exponent is chosen so that (0.5 + h)^p1 = 0.5, which takes the half curve through (0.5 +
    // h, 0.5 - h) of its own box. For c = 0.5 that is 0.75 and p1 is about 2.41, while p2 is 0.5.
    // The inner floor avoids dividing by zero at c = -1, the outer one a zero logarithm at c = 1.
    const double p1 = std::log(2.0) / std::max(std::log(1.0 / std::max(0.5 + h, 1e-10)), 1e-10);
    const double p2 = std::log(2.0) / std::max(std::log(1.0 / std::max(0.5 - h, 1e-10)), 1e-10);
    BuildPower(m_p, s.x, s.y, xm, ym, p1);
    BuildPower(m_p + 6, xm, ym, e.x, e.y, p2);
    m_p[12] = xm;
}
void YDoublePowerCurve::RenderFloat(float* out, double x0, double dx, int32_t count) const {
    RenderSplit(
        out, x0, dx, count, m_p[12],
        [&](float* o, double x, int32_t n) { FillPowerSegmentF(m_p, o, x, dx, n); },
        [&](float* o, double x, int32_t n) { FillPowerSegmentF(m_p + 6, o, x, dx, n); });
}
void YDoublePowerCurve::RenderDouble(double* out, double x0, double dx, int32_t count) const {
    RenderSplit(
        out, x0, dx, count, m_p[12],
        [&](double* o, double x, int32_t n) { FillPowerSegmentD(m_p, o, x, dx, n); },
        [&](double* o, double x, int32_t n) { FillPowerSegmentD(m_p + 6, o, x, dx, n); });
}
void YDoublePowerCurve::MapFloat(float* out, const float* xs, int32_t count) const {
    MapTwoPiecePowerSegmentF(m_p, out, xs, count);
}
void YDoublePowerCurve::MapDouble(double* out, const double* xs, int32_t count) const {
    MapTwoPiecePowerSegmentD(m_p, out, xs, count);
}

YCubicCurve::YCubicCurve(double x0, double y0, double m0, double x1, double y1, double m1)
    : YKernelCurve(x1) {
    const double d = x1 - x0, dy = y1 - y0;
    if (d == 0.0) {
        // No width to bend over: the start value holds.
        m_p[0] = m_p[1] = m_p[2] = 0.0;
        m_p[3] = y0;
        return;
    }
    // b and a follow from requiring the value y1 and the slope m1 at the end, given y0 and m0 at
    // the start. For (0, 0) to (1, 1) with zero slopes they are 3 and -2, that is 3x² - 2x³; the
    // slots hold the cubic expanded into powers of x.
    const double b = (3.0 * dy - (2.0 * m0 + m1) * d) / (d * d);
    const double a = (dy - b * d * d - m0 * d) / (d * d * d);
    m_p[0] = a;
    m_p[1] = b - 3.0 * a * x0;
    m_p[2] = m0 - 2.0 * b * x0 + 3.0 * a * x0 * x0;
    m_p[3] = -a * x0 * x0 * x0 + b * x0 * x0 - m0 * x0 + y0;
}

YStairsCurve::YStairsCurve(const YEnvelopePoint& s, const YEnvelopePoint& e, double c, bool integral)
    : YKernelCurve(e.x) {
    const double n = EnvelopeRepetitions(c, integral);
    const double w = (e.x - s.x) / n;
    m_p[0] = e.x;
    m_p[1] = s.x;
    m_p[2] = s.y;
    m_p[3] = w;
    m_p[4] = 1.0 / w;
    m_p[5] = (e.y - s.y) / n;
}
// For a rise from 0 to 1 over the same width with n = 4, x = 0.3 gives trunc(1.2) = 1 step, so
// 0.25. The last tread lies at 0.75; the end value is reached only at the end x itself.
double YStairsCurve::Value(double x) const { return m_p[2] + TruncCount((x - m_p[1]) * m_p[4]) * m_p[5]; }

YPulsesCurve::YPulsesCurve(const YEnvelopePoint& s, const YEnvelopePoint& e, double c, bool integral)
    : YKernelCurve(e.x) {
    const double n = EnvelopeRepetitions(c, integral);
    const double hp = (e.x - s.x) / (2.0 * n);
    // The sign of c only decides which level comes first. At zero, and within 1e-10 above it, the
    // pulses begin at the start point's y.
    const bool risingFirst = c > 1e-10;
    m_p[0] = e.x;
    m_p[1] = s.x;
    m_p[2] = risingFirst ? e.y : s.y;
    m_p[3] = risingFirst ? s.y : e.y;
    m_p[4] = hp;
    m_p[5] = 1.0 / hp;
}
double YPulsesCurve::Value(double x) const {
    const auto n = static_cast<int64_t>(TruncCount((x - m_p[1]) * m_p[5]));
    // Half periods alternate between the two levels. With four pulses over a width of 1 a half
    // lasts 0.125, so x = 0.2 lies in half 1 and takes the second level.
    return (n & 1) == 0 ? m_p[2] : m_p[3];
}

namespace {

// Base and span of the saw and the triangles: rising from the start point, or falling from the end point.
void BaseAndSpan(double* p, const YEnvelopePoint& s, const YEnvelopePoint& e, double c) {
    // The tolerance lets a c that is negative only through rounding, such as -1e-12, still count
    // as rising.
    const bool rising = c + 1e-10 >= 0.0;
    p[2] = rising ? s.y : e.y;
    p[3] = rising ? e.y - s.y : s.y - e.y;
}

} // namespace

YSawCurve::YSawCurve(const YEnvelopePoint& s, const YEnvelopePoint& e, double c, bool integral)
    : YKernelCurve(e.x) {
    m_p[0] = e.x;
    m_p[1] = s.x;
    BaseAndSpan(m_p, s, e, c);
    m_p[4] = EnvelopeRepetitions(c, integral) / (e.x - s.x);
}
double YSawCurve::Value(double x) const {
    const double u = (x - m_p[1]) * m_p[4];
    // Subtracting the floor keeps the fraction from 0 up to 1 even left of the start. A whole u
    // falls back to the base, so with a whole number of teeth the end x shows the base, not the
    // peak.
    return m_p[2] + (u - std::floor(u)) * m_p[3];
}

YTrianglesCurve::YTrianglesCurve(const YEnvelopePoint& s, const YEnvelopePoint& e, double c, bool integral)
    : YKernelCurve(e.x) {
    m_p[0] = e.x;
    m_p[1] = s.x;
    BaseAndSpan(m_p, s, e, c);
    m_p[4] = 0.0;
    // Half a period is dropped so that a whole count ends on a peak: with 4 triangles u is 3.5 at
    // the end, where the fraction 0.5 gives the full span. At the minimum count of 0.5 the factor
    // is 0 and the curve stays at its base.
    m_p[5] = (EnvelopeRepetitions(c, integral) - 0.5) / (e.x - s.x);
}
double YTrianglesCurve::Value(double x) const {
    const double u = (x - m_p[1]) * m_p[5];
    return m_p[2] + (1.0 - std::fabs(2.0 * (u - std::floor(u)) - 1.0)) * m_p[3];
}

YSinesCurve::YSinesCurve(const YEnvelopePoint& s, const YEnvelopePoint& e, double c, bool integral)
    : YKernelCurve(e.x) {
    const bool forward = c + 1e-10 >= 0.0;
    const YEnvelopePoint& first = forward ? s : e;
    const YEnvelopePoint& second = forward ? e : s;
    const double h = (second.y - first.y) / 2.0;
    m_p[0] = e.x;
    m_p[1] = s.x;
    m_p[2] = first.y + h;
    m_p[3] = h;
    m_p[4] = 0.0;
    // The total angle is (2n - 1)π. Together with the quarter-turn offset in Value, a whole n
    // starts at the first point's y with sine -1 and ends at the second's with sine +1.
    m_p[5] = (2.0 * kPi * EnvelopeRepetitions(c, integral) - kPi) / (e.x - s.x);
}
double YSinesCurve::Value(double x) const {
    return m_p[2] + m_p[3] * std::sin((x - m_p[1]) * m_p[5] - kPi / 2.0);
}

// Unlike the segment curves, a bell has no end point, so the base gets 0. Its value peaks at
// centre and falls to about 0.368 of the amplitude at a distance of 1 / widthFactor on either
// side.
YBellCurve::YBellCurve(double centre, double widthFactor, double amplitude) : YKernelCurve(0.0) {
    m_p[0] = 0.0;
    m_p[1] = -centre;
    m_p[2] = widthFactor;
    m_p[3] = amplitude;
}
double YBellCurve::Value(double x) const {
    const double u = (x + m_p[1]) * m_p[2];
    return m_p[3] * std::exp(-(u * u));
}
