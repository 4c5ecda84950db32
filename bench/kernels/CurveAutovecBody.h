/*
 * Evaluates the segment curves from a block of precomputed constants, one element at a time. The
 * float versions first narrow the block into a local array with Round, while the double versions
 * read it directly; the power functions then share PowerCurve. Map functions take their positions
 * from an input array, and fill functions step a position kept in double. The block is only read,
 * and its layout differs from figure to figure.
 */
#pragma once

// Plain loops of the power, periodic and bell segment kernels, written once: each unit that compiles
// them names its namespace `autovec_isa`, then includes this body. One call of the C library's power,
// sine, exponential or floor per element, by their C names (the inline overloads of <cmath> compiled
// for a wide build could otherwise be shared with the baseline's callers through the linker).

#include "CurveAutovec.h"

#include <math.h>

namespace {

// These overloads let PowerCurve call the C function of its own precision. The unnamed namespace
// gives each build its own copy of the helpers, so the linker cannot merge a wide one into the
// baseline.
inline float Pow(float base, float exponent) { return powf(base, exponent); }
inline double Pow(double base, double exponent) { return pow(base, exponent); }

template <typename T> T PowerCurve(const T* c, T x) {
    const T t = (x + c[0]) * c[1];
    T v = T(1) - Pow(t, c[4]);
    // Past the end t exceeds 1 and v is negative; before the start t is negative and a fractional
    // power gives NaN. The negated test turns both into 0, where v < 0 would let the NaN through
    // to the second power.
    if (!(v > T(0))) v = T(0);
    return (T(1) - Pow(v, c[5])) * c[3] + c[2];
}

// Rounds to the nearest T, not to whole numbers.
template <typename T> void Round(const double* block, T* c, int n) {
    for (int i = 0; i < n; ++i) c[i] = static_cast<T>(block[i]);
}

} // namespace

void autovec_isa::MapPowerF(const double* block, float* output, const float* input, int32_t count) {
    float c[6];
    Round(block, c, 6);
    for (int32_t i = 0; i < count; ++i) output[i] = PowerCurve(c, input[i]);
}

void autovec_isa::MapPowerD(const double* block, double* output, const double* input, int32_t count) {
    for (int32_t i = 0; i < count; ++i) output[i] = PowerCurve(block, input[i]);
}

void autovec_isa::FillPowerF(const double* block, float* output, double start, double step, int32_t count) {
    float c[6];
    Round(block, c, 6);
    double x = start;
    // The position is summed in double and narrowed only for the call, so a small step is not lost
    // to float rounding.
    for (int32_t i = 0; i < count; ++i, x += step) output[i] = PowerCurve(c, static_cast<float>(x));
}

// The block holds two sets of six constants and then the joint at index 12. A position equal to
// the joint takes the second set.
void autovec_isa::MapTwoPiecePowerD(const double* block, double* output, const double* input, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        output[i] = PowerCurve(block[12] > input[i] ? block : block + 6, input[i]);
}

// The cast drops the fraction to get the stair's index, which must fit in int32_t. With start 0, 8
// stairs, rise 0.5 and base -1, position 0.3 gives 2.4, index 2 and height 0.
void autovec_isa::MapStairsF(const double* block, float* output, const float* input, int32_t count) {
    float c[6];
    Round(block, c, 6);
    for (int32_t i = 0; i < count; ++i)
        output[i] = static_cast<float>(static_cast<int32_t>((input[i] - c[1]) * c[4])) * c[5] + c[2];
}

// The lowest bit of the cell index picks the level: even cells give c[2], odd ones c[3].
void autovec_isa::MapPulsesF(const double* block, float* output, const float* input, int32_t count) {
    float c[6];
    Round(block, c, 6);
    for (int32_t i = 0; i < count; ++i)
        output[i] = (static_cast<int32_t>((input[i] - c[1]) * c[5]) & 1) ? c[3] : c[2];
}

void autovec_isa::MapSawF(const double* block, float* output, const float* input, int32_t count) {
    float c[5];
    Round(block, c, 5);
    for (int32_t i = 0; i < count; ++i) {
        // Subtracting the floor leaves the fraction within the tooth, also before the start: -0.25
        // gives 0.75, where a cast to integer would give -0.25.
        const float f = (input[i] - c[1]) * c[4];
        output[i] = (f - floorf(f)) * c[3] + c[2];
    }
}

void autovec_isa::FillSawF(const double* block, float* output, double start, double step, int32_t count) {
    float c[5];
    Round(block, c, 5);
    double x = start;
    for (int32_t i = 0; i < count; ++i, x += step) {
        const float f = (static_cast<float>(x) - c[1]) * c[4];
        output[i] = (f - floorf(f)) * c[3] + c[2];
    }
}

void autovec_isa::MapTrianglesD(const double* block, double* output, const double* input, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const double f = (input[i] - block[1]) * block[5];
        // The fraction is folded into a peak: 0 at a cell's edges, 1 at its middle. A fraction of
        // 0.75 gives 1 - |0.5| = 0.5.
        output[i] = (1 - fabs((f - floor(f)) * 2 - 1)) * block[3] + block[2];
    }
}

void autovec_isa::MapSinesF(const double* block, float* output, const float* input, int32_t count) {
    float c[6];
    Round(block, c, 6);
    // The quarter turn taken off starts the wave at its trough, c[2] - c[3]; c[2] is the middle
    // and c[3] the amplitude.
    for (int32_t i = 0; i < count; ++i) output[i] = sinf((input[i] - c[1]) * c[5] - 1.5707964f) * c[3] + c[2];
}

void autovec_isa::MapSinesD(const double* block, double* output, const double* input, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        output[i] = sin((input[i] - block[1]) * block[5] - 1.5707963267948966) * block[3] + block[2];
}

// Adds to what output already holds, so the caller must have filled it. block[1] is the negated
// centre, where u is 0 and the full height block[3] is added.
void autovec_isa::FillAddBellD(const double* block, double* output, double start, double step,
                               int32_t count) {
    double x = start;
    for (int32_t i = 0; i < count; ++i, x += step) {
        const double u = (x + block[1]) * block[2];
        output[i] += block[3] * exp(-(u * u));
    }
}
