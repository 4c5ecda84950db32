#pragma once

// The curves of the power, periodic and bell envelope segments at one position, and the coefficient
// blocks they read. The SSE2 builds evaluate every element with these (unfused); the wide builds use
// them, fused, for the elements left over after their vector groups and for their fills that carry the
// position from element to element.
//
// Included by sources of every instruction set, hence everything in an anonymous namespace: each build
// keeps its own copy, compiled with its own instructions. The C library is called by its C names (powf,
// sin, ...); the C++ overloads of <cmath> are inline functions that a wide build must not instantiate.

#include <emmintrin.h>
#include <math.h>

#include <cstdint>

namespace {

inline float LibPow(float base, float exponent) { return powf(base, exponent); }
inline double LibPow(double base, double exponent) { return pow(base, exponent); }
inline float LibSin(float x) { return sinf(x); }
inline double LibSin(double x) { return sin(x); }
inline float LibFloor(float x) { return floorf(x); }
inline double LibFloor(double x) { return floor(x); }
inline float LibAbs(float x) { return fabsf(x); }
inline double LibAbs(double x) { return fabs(x); }
inline float LibFma(float a, float b, float c) { return fmaf(a, b, c); }
inline double LibFma(double a, double b, double c) { return fma(a, b, c); }

// Truncation toward zero to a 32-bit signed integer as the processor converts: a value outside the
// range, and a NaN, give -2147483648 in every build, scalar and vector alike, and never undefined
// behaviour.
inline int32_t TruncToInt32(float x) { return _mm_cvttss_si32(_mm_set_ss(x)); }
inline int32_t TruncToInt32(double x) { return _mm_cvttsd_si32(_mm_set_sd(x)); }

// a * b + c, in one rounding where the build fuses, in two where it does not.
template <bool Fused, class T> T MulAdd(T a, T b, T c) {
    if constexpr (Fused) {
        return LibFma(a, b, c);
    } else {
        return a * b + c;
    }
}

template <class T> constexpr T kMinusHalfPi = static_cast<T>(-1.5707963267948966);

// Fills that carry the position: x_0 = start and x_{i+1} = x_i + step, added up in double precision,
// never start + i * step. value(x) gets the double position.
template <class T, class Value>
void FillAccumulated(T* output, double start, double step, int32_t count, Value&& value) {
    double x = start;
    for (int32_t i = 0; i < count; ++i) {
        output[i] = value(x);
        x += step;
    }
}

// ---------------------------------------------------------------------------------------------------
// Power segment: y = y0 + h * (1 - (1 - t^e)^(1/e)), t = (x - x0) / (x1 - x0). The block is passed at its
// first coefficient: [0] -x0, [1] 1 / (x1 - x0), [2] y0, [3] h, [4] e, [5] 1 / e. Single-precision
// kernels round the six values once per call.

template <class T> struct PowerCoefficients { T negStart, invWidth, start, rise, exponent, invExponent; };

template <class T> PowerCoefficients<T> PowerBlock(const double* block) {
    return {static_cast<T>(block[0]), static_cast<T>(block[1]), static_cast<T>(block[2]),
            static_cast<T>(block[3]), static_cast<T>(block[4]), static_cast<T>(block[5])};
}

template <bool Fused, class T> T PowerValue(const PowerCoefficients<T>& c, T x) {
    const T t = (x + c.negStart) * c.invWidth;
    T v = T(1) - LibPow(t, c.exponent);
    // Past the end t^e exceeds 1; the clamp keeps the second power's base at 0 or above. A NaN (a
    // position before the start with a non-integral exponent) is clamped as well.
    if (!(v > T(0))) v = T(0);
    return MulAdd<Fused>(T(1) - LibPow(v, c.invExponent), c.rise, c.start);
}

// ---------------------------------------------------------------------------------------------------
// Periodic segments. Their blocks are passed at the segment's end x, [0], which they do not read.

// Stairs: [1] x0, [2] y0, [3] stair width (not read), [4] 1 / width, [5] stair height.
template <class T> struct StairsCoefficients { T start, startValue, rate, height; };

template <class T> StairsCoefficients<T> StairsBlock(const double* block) {
    return {static_cast<T>(block[1]), static_cast<T>(block[2]), static_cast<T>(block[4]),
            static_cast<T>(block[5])};
}

// Truncation toward zero: positions less than one stair before x0 still belong to the first stair.
template <bool Fused, class T> T StairsValue(const StairsCoefficients<T>& c, T x) {
    const int32_t n = TruncToInt32((x - c.start) * c.rate);
    return MulAdd<Fused>(static_cast<T>(n), c.height, c.startValue);
}

// Pulses: [1] x0, [2] first level, [3] second level, [4] pulse width (not read), [5] 1 / width.
template <class T> struct PulsesCoefficients { T start, first, second, rate; };

template <class T> PulsesCoefficients<T> PulsesBlock(const double* block) {
    return {static_cast<T>(block[1]), static_cast<T>(block[2]), static_cast<T>(block[3]),
            static_cast<T>(block[5])};
}

// The lowest bit of the two's-complement count picks the level, so -1 gives the second level.
template <class T> T PulsesValue(const PulsesCoefficients<T>& c, T x) {
    const int32_t n = TruncToInt32((x - c.start) * c.rate);
    return (n & 1) == 0 ? c.first : c.second;
}

// Saw, triangles and sines: y = offset + scale * shape((x - x0) * rate).
// Saw: [1] x0, [2] base, [3] amplitude, [4] teeth per unit of x.
// Triangles: [1] x0, [2] base, [3] amplitude, [4] not read, [5] triangles per unit of x.
// Sines: [1] x0, [2] centre, [3] half swing, [4] not read, [5] radians per unit of x.
template <class T> struct WaveCoefficients { T start, offset, scale, rate; };

template <class T> WaveCoefficients<T> SawBlock(const double* block) {
    return {static_cast<T>(block[1]), static_cast<T>(block[2]), static_cast<T>(block[3]),
            static_cast<T>(block[4])};
}

template <class T> WaveCoefficients<T> TrianglesOrSinesBlock(const double* block) {
    return {static_cast<T>(block[1]), static_cast<T>(block[2]), static_cast<T>(block[3]),
            static_cast<T>(block[5])};
}

// The fraction uses floor, so positions before x0 continue the figure backwards.
template <bool Fused, class T> T SawValue(const WaveCoefficients<T>& c, T x) {
    const T f = (x - c.start) * c.rate;
    return MulAdd<Fused>(f - LibFloor(f), c.scale, c.offset);
}

template <bool Fused, class T> T TrianglesValue(const WaveCoefficients<T>& c, T x) {
    const T f = (x - c.start) * c.rate;
    const T slope = MulAdd<Fused>(f - LibFloor(f), T(2), T(-1));
    return MulAdd<Fused>(T(1) - LibAbs(slope), c.scale, c.offset);
}

// Starts a quarter period early so that the segment begins at centre - half swing.
template <bool Fused, class T> T SinesValue(const WaveCoefficients<T>& c, T x) {
    const T s = (x - c.start) * c.rate + kMinusHalfPi<T>;
    return MulAdd<Fused>(LibSin(s), c.scale, c.offset);
}

// ---------------------------------------------------------------------------------------------------
// Bell of a "Bells" envelope: [1] the centre x negated, [2] width factor, [3] height. The bell is
// computed in double precision in both families; the single-precision kernels round it to float and
// add it in float.

struct BellCoefficients {
    double negCentre, width, height;
};

inline BellCoefficients BellBlock(const double* block) { return {block[1], block[2], block[3]}; }

template <bool Fused, class T> T AddBell(const BellCoefficients& c, double x, T value) {
    const double u = (x + c.negCentre) * c.width;
    const double bell = exp(-(u * u));
    if constexpr (sizeof(T) == sizeof(float)) {
        return value + static_cast<float>(c.height * bell);
    } else {
        return MulAdd<Fused>(c.height, bell, value);
    }
}

// ---------------------------------------------------------------------------------------------------
// The fills that carry the position, and the bell kernels: one element at a time in every build. The
// single-precision pulses, saw and triangles round each position to float; the bells use it as it is.

template <class T> void FillPulses(const double* block, T* output, double start, double step, int32_t count) {
    const PulsesCoefficients<T> c = PulsesBlock<T>(block);
    FillAccumulated(output, start, step, count, [&](double x) { return PulsesValue(c, static_cast<T>(x)); });
}

template <bool Fused, class T>
void FillSaw(const double* block, T* output, double start, double step, int32_t count) {
    const WaveCoefficients<T> c = SawBlock<T>(block);
    FillAccumulated(output, start, step, count,
                    [&](double x) { return SawValue<Fused>(c, static_cast<T>(x)); });
}

template <bool Fused, class T>
void FillTriangles(const double* block, T* output, double start, double step, int32_t count) {
    const WaveCoefficients<T> c = TrianglesOrSinesBlock<T>(block);
    FillAccumulated(output, start, step, count,
                    [&](double x) { return TrianglesValue<Fused>(c, static_cast<T>(x)); });
}

template <bool Fused, class T>
void FillAddBell(const double* block, T* output, double start, double step, int32_t count) {
    const BellCoefficients c = BellBlock(block);
    double x = start;
    for (int32_t i = 0; i < count; ++i) {
        output[i] = AddBell<Fused>(c, x, output[i]);
        x += step;
    }
}

template <bool Fused, class T>
void MapAddBell(const double* block, T* output, const T* input, int32_t count) {
    const BellCoefficients c = BellBlock(block);
    for (int32_t i = 0; i < count; ++i)
        output[i] = AddBell<Fused>(c, static_cast<double>(input[i]), output[i]);
}

} // namespace
