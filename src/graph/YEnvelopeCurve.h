#pragma once

#include "kernels/segments/PeriodicSegmentKernels.h"
#include "kernels/segments/PolynomialSegmentKernels.h"
#include "kernels/segments/PowerSegmentKernels.h"

#include <cstddef>
#include <cstdint>

struct YEnvelopePoint;

// One piece of a compiled envelope: a closed-form function of x that covers the x values below its
// end x. Block renders hand the piece's parameters to its segment kernel, which computes the same
// formula as Value for every sample. Pieces own nothing and are overwritten in place on rebuilds.
class YEnvelopeCurve {
public:
    virtual double Value(double x) const = 0;
    virtual void RenderFloat(float* out, double x0, double dx, int32_t count) const;
    virtual void RenderDouble(double* out, double x0, double dx, int32_t count) const;
    virtual void MapFloat(float* out, const float* xs, int32_t count) const;
    virtual void MapDouble(double* out, const double* xs, int32_t count) const;
    virtual double SlopeBefore(double x) const { return (Value(x) - Value(x - 1e-10)) * 1e10; }
    virtual double SlopeAfter(double x) const { return (Value(x + 1e-10) - Value(x)) * 1e10; }

    double endX = 0.0;

protected:
    YEnvelopeCurve() = default;
    explicit YEnvelopeCurve(double end) : endX(end) {}
    YEnvelopeCurve(const YEnvelopeCurve&) = default;
    YEnvelopeCurve& operator=(const YEnvelopeCurve&) = default;
    ~YEnvelopeCurve() = default;
};

class YConstantCurve final : public YEnvelopeCurve {
public:
    YConstantCurve(double end, double value) : YEnvelopeCurve(end), m_value(value) {}
    double Value(double) const override { return m_value; }
    void RenderFloat(float* out, double, double, int32_t count) const override;
    void RenderDouble(double* out, double, double, int32_t count) const override;
    void MapFloat(float* out, const float*, int32_t count) const override;
    void MapDouble(double* out, const double*, int32_t count) const override;
    double SlopeBefore(double) const override { return 0.0; }
    double SlopeAfter(double) const override { return 0.0; }

private:
    double m_value;
};

// A piece whose parameters are the coefficient block of its segment kernels: every render hands the
// whole block to one kernel call.
template <size_t N, auto& FillF, auto& MapF, auto& FillD, auto& MapD>
class YKernelCurve : public YEnvelopeCurve {
public:
    void RenderFloat(float* out, double x0, double dx, int32_t count) const override {
        FillF(m_p, out, x0, dx, count);
    }
    void RenderDouble(double* out, double x0, double dx, int32_t count) const override {
        FillD(m_p, out, x0, dx, count);
    }
    void MapFloat(float* out, const float* xs, int32_t count) const override { MapF(m_p, out, xs, count); }
    void MapDouble(double* out, const double* xs, int32_t count) const override { MapD(m_p, out, xs, count); }

protected:
    explicit YKernelCurve(double end) : YEnvelopeCurve(end) {}

    double m_p[N] = {};
};

class YLinearCurve final
    : public YKernelCurve<3, FillLinearSegmentF, MapLinearSegmentF, FillLinearSegmentD, MapLinearSegmentD> {
public:
    YLinearCurve(const YEnvelopePoint& s, const YEnvelopePoint& e);
    double Value(double x) const override { return m_p[1] + m_p[2] * x; }
    double SlopeBefore(double) const override { return m_p[2]; }
    double SlopeAfter(double) const override { return m_p[2]; }
    // Block: end x (not read), intercept, slope
};

class YQuadraticCurve final : public YKernelCurve<3, FillQuadraticSegmentF, MapQuadraticSegmentF,
                                                  FillQuadraticSegmentD, MapQuadraticSegmentD> {
public:
    YQuadraticCurve(const YEnvelopePoint& s, const YEnvelopePoint& e, double c);
    double Value(double x) const override { return (m_p[0] * x + m_p[1]) * x + m_p[2]; }
    double SlopeBefore(double x) const override { return 2.0 * m_p[0] * x + m_p[1]; }
    double SlopeAfter(double x) const override { return 2.0 * m_p[0] * x + m_p[1]; }
    // Block: a2, a1, a0
};

// Coefficients of one quartic in t = x + shift: shift, k4, k3, k2, k1, k0.
void BuildQuartic(double* p, double sx, double sy, double ex, double ey, double c);
double QuarticValue(const double* p, double x);
// Coefficients of one power curve: -x0, 1 / dx, y0, dy, exponent, 1 / exponent.
void BuildPower(double* p, double sx, double sy, double ex, double ey, double exponent);
double PowerValue(const double* p, double x);

class YQuarticCurve final : public YKernelCurve<6, FillQuarticSegmentF, MapQuarticSegmentF,
                                                FillQuarticSegmentD, MapQuarticSegmentD> {
public:
    YQuarticCurve(const YEnvelopePoint& s, const YEnvelopePoint& e, double c);
    double Value(double x) const override { return QuarticValue(m_p, x); }
    double SlopeBefore(double x) const override { return Slope(x); }
    double SlopeAfter(double x) const override { return Slope(x); }

private:
    double Slope(double x) const;
};

class YPowerCurve final
    : public YKernelCurve<6, FillPowerSegmentF, MapPowerSegmentF, FillPowerSegmentD, MapPowerSegmentD> {
public:
    YPowerCurve(const YEnvelopePoint& s, const YEnvelopePoint& e, double c);
    double Value(double x) const override { return PowerValue(m_p, x); }
};

class YBezierCurve final : public YEnvelopeCurve {
public:
    YBezierCurve(const YEnvelopePoint& s, const YEnvelopePoint& e, double cx, double c);
    // A smoothing piece from (x0, y0) to (x2, y2) with its control point.
    YBezierCurve(double x0, double y0, double xc, double yc, double x2, double y2);
    double Value(double x) const override;
    void RenderFloat(float* out, double x0, double dx, int32_t count) const override;
    void RenderDouble(double* out, double x0, double dx, int32_t count) const override;
    void MapFloat(float* out, const float* xs, int32_t count) const override;
    void MapDouble(double* out, const double* xs, int32_t count) const override;

private:
    void Build(double x0, double y0, double xc, double yc, double x2, double y2);
    // e, f, y0, linear flag, (not read), t0, q, g, 1 / g
    double m_p[9];
    bool m_linear = false;
};

class YDoubleQuarticCurve final : public YEnvelopeCurve {
public:
    YDoubleQuarticCurve(const YEnvelopePoint& s, const YEnvelopePoint& e, double c);
    double Value(double x) const override { return QuarticValue(x < m_p[12] ? m_p : m_p + 6, x); }
    void RenderFloat(float* out, double x0, double dx, int32_t count) const override;
    void RenderDouble(double* out, double x0, double dx, int32_t count) const override;
    void MapFloat(float* out, const float* xs, int32_t count) const override;
    void MapDouble(double* out, const double* xs, int32_t count) const override;

private:
    double m_p[13]; // first quartic, second quartic, split x
};

class YDoublePowerCurve final : public YEnvelopeCurve {
public:
    YDoublePowerCurve(const YEnvelopePoint& s, const YEnvelopePoint& e, double c);
    double Value(double x) const override { return PowerValue(x < m_p[12] ? m_p : m_p + 6, x); }
    void RenderFloat(float* out, double x0, double dx, int32_t count) const override;
    void RenderDouble(double* out, double x0, double dx, int32_t count) const override;
    void MapFloat(float* out, const float* xs, int32_t count) const override;
    void MapDouble(double* out, const double* xs, int32_t count) const override;

private:
    double m_p[13];
};

class YCubicCurve final
    : public YKernelCurve<4, FillCubicSegmentF, MapCubicSegmentF, FillCubicSegmentD, MapCubicSegmentD> {
public:
    YCubicCurve(double x0, double y0, double m0, double x1, double y1, double m1);
    double Value(double x) const override { return ((m_p[0] * x + m_p[1]) * x + m_p[2]) * x + m_p[3]; }
    double SlopeBefore(double x) const override { return Slope(x); }
    double SlopeAfter(double x) const override { return Slope(x); }

private:
    double Slope(double x) const { return (3.0 * m_p[0] * x + 2.0 * m_p[1]) * x + m_p[2]; }
};

// The repeating shapes; their blocks begin with the end x, which the kernels do not read.
class YStairsCurve final
    : public YKernelCurve<6, FillStairsSegmentF, MapStairsSegmentF, FillStairsSegmentD, MapStairsSegmentD> {
public:
    YStairsCurve(const YEnvelopePoint& s, const YEnvelopePoint& e, double c, bool integral);
    double Value(double x) const override;
    double SlopeBefore(double) const override { return 0.0; }
    double SlopeAfter(double) const override { return 0.0; }
    // Block: -, x0, y0, width, 1 / width, height
};

class YPulsesCurve final
    : public YKernelCurve<6, FillPulsesSegmentF, MapPulsesSegmentF, FillPulsesSegmentD, MapPulsesSegmentD> {
public:
    YPulsesCurve(const YEnvelopePoint& s, const YEnvelopePoint& e, double c, bool integral);
    double Value(double x) const override;
    double SlopeBefore(double) const override { return 0.0; }
    double SlopeAfter(double) const override { return 0.0; }
    // Block: -, x0, A, B, half period, 1 / half period
};

class YSawCurve final
    : public YKernelCurve<5, FillSawSegmentF, MapSawSegmentF, FillSawSegmentD, MapSawSegmentD> {
public:
    YSawCurve(const YEnvelopePoint& s, const YEnvelopePoint& e, double c, bool integral);
    double Value(double x) const override;
    // Block: -, x0, A, D, frequency
};

class YTrianglesCurve final : public YKernelCurve<6, FillTrianglesSegmentF, MapTrianglesSegmentF,
                                                  FillTrianglesSegmentD, MapTrianglesSegmentD> {
public:
    YTrianglesCurve(const YEnvelopePoint& s, const YEnvelopePoint& e, double c, bool integral);
    double Value(double x) const override;
    // Block: -, x0, A, D, -, frequency
};

class YSinesCurve final
    : public YKernelCurve<6, FillSinesSegmentF, MapSinesSegmentF, FillSinesSegmentD, MapSinesSegmentD> {
public:
    YSinesCurve(const YEnvelopePoint& s, const YEnvelopePoint& e, double c, bool integral);
    double Value(double x) const override;
    // Block: -, x0, Z, H, -, angular rate
};

// One bell of a "Bells" envelope; its renders add to the block instead of overwriting it.
class YBellCurve final : public YKernelCurve<4, FillAddBellSegmentF, MapAddBellSegmentF, FillAddBellSegmentD,
                                             MapAddBellSegmentD> {
public:
    YBellCurve(double centre, double widthFactor, double amplitude);
    double Value(double x) const override;
    // Block: -, -centre, width factor, amplitude
};
