/*
 * Computes table-lookup waveforms one sample at a time with ordinary scalar maths.
 * AutovecShapeRender turns a position into an index and calls one of 29 loops. Each loop is
 * instantiated with its position as a constant, so the switch in Render can fold to a single
 * formula per loop instead of running per sample. Every formula reads the table through T, whose
 * mask lets phases run past one period. Nothing is kept between calls.
 */
#include "ShapeAutovec.h"

#include <cmath>
#include <utility>

namespace {

// The linear lookup with the index wrapped by a mask.
inline float T(const float* t, float y) {
    // The conversion truncates toward zero and the mask wraps the index: y = 1.25 gives s = 10240,
    // n = 10240 and entry 2048. Entry 8191 blends with entry 0, so no guard samples are read.
    const float s = y * 8192.0f;
    const int32_t n = static_cast<int32_t>(s);
    const float f = s - static_cast<float>(n);
    const float a = t[n & 8191];
    const float b = t[(n + 1) & 8191];
    return a + f * (b - a);
}
inline float Clamp(float x, float lo, float hi) { return std::fmax(lo, std::fmin(hi, x)); }
// 1 at c = 0.5, growing to 8 at c = 0 and c = 1; the callers test c >= 0.5 to choose which way the
// curve bends.
inline float PowerExponent(float c) { return std::exp2(3.0f * std::fabs(2.0f * c - 1.0f)); }
// The cosine runs at 4 pi, so the gain rises from 0 to 1 over the first quarter, stays 1, and
// falls back to 0 over the last quarter.
inline float Fade(float p) {
    return (p < 0.25f || p > 0.75f) ? (1.0f - std::cos(12.566371f * (p < 0.5f ? p : p - 0.5f))) * 0.5f : 1.0f;
}
inline float Hann(float p) { return (1.0f - std::cos(6.2831855f * p)) * 0.5f; }

template <class Sample>
void Loop(const float* t, float* out, const float* phase, const float* param, int32_t count, Sample sample) {
    for (int32_t i = 0; i < count; ++i) out[i] = sample(t, phase[i], param[i]);
}

float Render(int position, const float* t, float p, float c) {
    // For c in [0, 1] both callers pass a k within 0.01 to 0.99, which keeps the two divisors
    // above zero. x = k lands on 0.5, the middle of the table.
    const auto skew = [](float x, float k) {
        return x <= k ? 0.5f * x / k : 0.5f * (x - k) / (1.0f - k) + 0.5f;
    };
    switch (position) {
    case 5: return T(t, skew(p, 0.98f * c + 0.01f));
    case 6: {
        const float e = PowerExponent(c);
        return T(t, c >= 0.5f ? std::pow(p, e) : std::fmax(0.0f, 1.0f - std::pow(1.0f - p, e)));
    }
    case 7: {
        const float k = 0.99f * c + 0.01f;
        return T(t, p <= k ? p / k : 0.0f);
    }
    case 8: return T(t, (15.0f * c + 1.0f) * p);
    case 9: return T(t, (15.0f * c + 1.0f) * p) * Fade(p);
    case 10: return T(t, (15.0f * c + 1.0f) * p) * Hann(p);
    case 11: return T(t, p) * std::sin(6.2831855f * (15.0f * c + 1.0f) * p);
    case 12: return T(t, p + 15.0f * c * p * p);
    case 13: return T(t, p + 15.0f * c * p * p) * Fade(p);
    case 14: return T(t, p + 15.0f * c * p * p) * Hann(p);
    case 15: {
        const float e = std::exp(8.0f * c - 4.0f);
        return T(t, p <= 0.5f ? 0.5f * std::pow(2.0f * p, e)
                              : std::fmin(1.0f, 1.0f - 0.5f * std::pow(2.0f - 2.0f * p, e)));
    }
    case 16: return T(t, p + c);
    case 17: {
        const float k = 0.98f * c + 0.01f;
        return T(t, p < k ? p / k : 1.0f - (1.0f - p) / (1.0f - k));
    }
    case 18: return T(t, skew(std::fabs(2.0f * p - 1.0f), 0.98f * c + 0.01f));
    case 19: {
        const float x = std::fabs(2.0f * p - 1.0f);
        const float e = PowerExponent(c);
        return T(t,
                 c >= 0.5f ? std::fmin(1.0f, std::pow(x, e)) : std::fmax(0.0f, 1.0f - std::pow(1.0f - x, e)));
    }
    case 20: return T(t, c <= p ? std::fmax(0.0f, 1.0f - p) : p);
    case 21: {
        const float v = T(t, p);
        return v + (T(t, std::fmax(0.0f, 1.0f - p)) - v) * c;
    }
    case 22: return p > c ? -T(t, p) : T(t, p);
    case 23: {
        const float v = T(t, p), d = 2.0f * c - 1.0f;
        return v >= d ? d + (1.0f - v) : v;
    }
    case 24: return std::fmax(T(t, p), 2.0f * c - 1.0f);
    case 25: {
        const float v = T(t, p);
        return c > std::fabs(v) ? 0.0f : v;
    }
    case 26: {
        // The exponent runs from 1/20 to 20. The sign is taken off before std::pow and put back
        // afterwards, because a negative base with a fractional exponent gives NaN.
        const float v = T(t, p), e = std::pow(20.0f, 2.0f * c - 1.0f);
        return v >= 0.0f ? std::pow(v, e) : -std::pow(-v, e);
    }
    case 27: {
        // c = 0 gives 2 steps: p = 0.7 becomes floor(1.4) / 2 = 0.5.
        const float n = 100.0f * c * c + 2.0f;
        return T(t, std::floor(p * n) / n);
    }
    case 28: return T(t, p) * T(t, p + c);
    case 29: {
        const float v = T(t, p);
        return v + (v * T(t, std::fmax(0.0f, 1.0f - p)) - v) * c;
    }
    case 30: {
        const float v = T(t, p);
        return v + (T(t, Clamp((v + 1.0f) * 0.5f, 0.0f, 1.0f)) - v) * c;
    }
    case 31: {
        const float v = T(t, p), w = T(t, Clamp((v + 1.0f) * 0.5f, 0.0f, 1.0f));
        return v + (T(t, Clamp((w + 1.0f) * 0.5f, 0.0f, 1.0f)) - v) * c;
    }
    case 32: return T(t, (Clamp(T(t, p), -1.0f, 1.0f) + 1.0f) * (8.0f * c * c + 0.5f));
    case 33: {
        const float g = 2.0f * c * c + 0.5f;
        return T(t, (Clamp(T(t, (Clamp(T(t, p), -1.0f, 1.0f) + 1.0f) * g), -1.0f, 1.0f) + 1.0f) * g);
    }
    }
    return 0.0f;
}

template <int P>
void LoopOf(const float* t, float* out, const float* phase, const float* param, int32_t count) {
    Loop(t, out, phase, param, count,
         [](const float* table, float p, float c) { return Render(P, table, p, c); });
}

using LoopFn = void (*)(const float*, float*, const float*, const float*, int32_t);
template <int... P> constexpr LoopFn kLoops[] = {&LoopOf<P>...};

// One loop per renderer, the switch outside it.
template <int... P> constexpr const LoopFn* MakeLoops(std::integer_sequence<int, P...>) {
    return kLoops<(P + 5)...>;
}

} // namespace

void AutovecShapeRender(int position, const float* table, float* output, const float* phase,
                        const float* param, int32_t count) {
    constexpr const LoopFn* loops = MakeLoops(std::make_integer_sequence<int, 29>{});
    // The position is not checked: it must be 5 to 33, for indices 0 to 28.
    loops[position - 5](table, output, phase, param, count);
}
