/*
 * Evaluates the chosen shape's formula afresh for each sample, while the render loop wraps the
 * phase, a fraction of one cycle, into the 0 to 1 range the formulas expect.
 */
#include "ShapeFormulaLoop.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

// Raises the magnitude and restores the sign, since pow of a negative base gives NaN for exponents
// like 0.5 and loses the sign for even ones.
double SignedPower(double s, double p) { return std::copysign(std::pow(std::abs(s), p), s); }

double Triangle(double phase) {
    const double x = phase * 4.0;
    return x < 1.0 ? x : (x < 3.0 ? 2.0 - x : x - 4.0);
}

double Formula(int32_t shape, double phase) {
    const double t = 2.0 * kPi * phase;
    const double s = std::sin(t);
    switch (shape) {
    case 0: return SignedPower(Triangle(phase), 4.0);
    case 1: return Triangle(phase);
    case 2: return SignedPower(s, 8.0);
    case 3: return SignedPower(s, 4.0);
    case 4: return s * std::abs(s);
    case 5: return s;
    case 6: return 0.5 * s + 0.3 * std::sin(2 * t) + 0.1 * std::sin(4 * t);
    case 7: return 0.5 * s + 0.3 * std::sin(2 * t) + 0.1 * std::sin(4 * t) + 0.05 * std::sin(8 * t) + 0.02 * std::sin(16 * t);
    case 8: {
        // Ramps over the first and last eighth of the cycle (phase 0.0625 gives 0.5), because the
        // non-integer partials would otherwise jump at the wrap.
        const double fade = std::min(1.0, std::min(phase, 1.0 - phase) * 8.0);
        return fade * (0.3 * s + 0.2 * std::sin(1.1 * t) + 0.2 * std::sin(1.2 * t) + 0.2 * std::sin(1.3 * t) +
                       0.1 * std::sin(1.4 * t));
    }
    case 9: return SignedPower(s, 0.5);
    case 10: return SignedPower(s, 0.2);
    case 11: return phase < 0.5 ? 1.0 : -1.0;
    case 12: return std::clamp(2.0 - phase * 4.0, -1.0, 1.0);
    default: return 1.0 - phase * 2.0;
    }
}

} // namespace

void RenderShapeByFormula(int32_t shape, float* out, double step, int32_t count) {
    double phase = 0.0;
    for (int32_t i = 0; i < count; ++i) {
        out[i] = static_cast<float>(Formula(shape, phase));
        phase += step;
        // One subtraction suffices only while step is at most 1.
        if (phase >= 1.0) phase -= 1.0;
    }
}
