/*
 * Computes reference output for the array, stereo and 2D-vector kernels element by element. The
 * including unit must point the alias autovec_isa at a namespace first, and each definition must
 * match a declaration that ArrayKernelsAutovec.h puts there, or it will not compile. The functions
 * share no state and do not call one another: they work on the caller's buffers alone, and a count
 * of zero or less touches none of them.
 */
#pragma once

// Plain loops of the array, stereo and double-vector kernels for the compiler to vectorise, written
// once: each unit that compiles them names its namespace `autovec_isa`, then includes this body. The C
// library is called by its C names; the inline overloads of <cmath> compiled for a wide build could
// otherwise be shared with the baseline's callers through the linker.

#include "ArrayKernelsAutovec.h"

#include <math.h>

void autovec_isa::NegateF(float* array, int32_t count) {
    for (int32_t i = 0; i < count; ++i) array[i] = -array[i];
}

// Sums in double and rounds only the stored value, so float rounding does not build up. Returns
// the value after the last one written, from which a next block can continue: start 0.25, step
// 0.5, count 3 writes 0.25, 0.75, 1.25 and returns 1.75.
double autovec_isa::LinearRampF(float* output, int32_t count, double start, double step) {
    double a = start;
    for (int32_t i = 0; i < count; ++i) {
        output[i] = static_cast<float>(a);
        a += step;
    }
    return a;
}

// The upper bound is applied first, so low wins if the bounds cross. Both comparisons are false
// for a NaN, which therefore passes through unchanged.
void autovec_isa::ClampF(float* output, const float* input, int32_t count, float low, float high) {
    for (int32_t i = 0; i < count; ++i) {
        const float upper = input[i] > high ? high : input[i];
        output[i] = upper < low ? low : upper;
    }
}

// The count is of input floats, not pairs, and an odd last one is dropped: 7 gives 3 pairs and
// leaves input[6] unread.
void autovec_isa::DeinterleavePairsF(float* even, float* odd, const float* input, int32_t count) {
    for (int32_t j = 0; j < count / 2; ++j) {
        even[j] = input[2 * j];
        odd[j] = input[2 * j + 1];
    }
}

void autovec_isa::AddScaledF(float* accumulator, const float* input, int32_t count, float gain) {
    for (int32_t i = 0; i < count; ++i) accumulator[i] += input[i] * gain;
}

void autovec_isa::OffsetScaleF(float* output, const float* input, int32_t count, float offset, float scale) {
    for (int32_t i = 0; i < count; ++i) output[i] = (input[i] + offset) * scale;
}

void autovec_isa::ScaleOffsetF(float* output, const float* input, int32_t count, float scale, float offset) {
    for (int32_t i = 0; i < count; ++i) output[i] = input[i] * scale + offset;
}

void autovec_isa::ScaledCopyToTwoF(float* a, float* b, const float* input, int32_t count, float gain) {
    for (int32_t i = 0; i < count; ++i) a[i] = b[i] = input[i] * gain;
}

void autovec_isa::AddScaledToTwoF(float* a, float* b, const float* input, int32_t count, float gain) {
    for (int32_t i = 0; i < count; ++i) {
        // Taken before either store, so both sums get the same product even where a or b is the
        // input itself.
        const float p = input[i] * gain;
        a[i] += p;
        b[i] += p;
    }
}

void autovec_isa::ProductToTwoF(float* a, float* b, const float* x, const float* y, int32_t count) {
    for (int32_t i = 0; i < count; ++i) a[i] = b[i] = x[i] * y[i];
}

void autovec_isa::AddProductToTwoF(float* a, float* b, const float* x, const float* y, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const float p = x[i] * y[i];
        a[i] += p;
        b[i] += p;
    }
}

void autovec_isa::WeightedSumF(float* output, const float* x, const float* y, int32_t count, float weightX,
                               float weightY) {
    for (int32_t i = 0; i < count; ++i) output[i] = x[i] * weightX + y[i] * weightY;
}

// Multiplies a by the conjugate of b; count is of complex pairs, so each array holds 2 * count
// floats. (1, 2) and (3, 4) give 1*3 + 2*4 = 11 and 2*3 - 1*4 = 2.
void autovec_isa::ConjugateProductF(float* output, const float* a, const float* b, int32_t count) {
    for (int32_t j = 0; j < count; ++j) {
        const float ar = a[2 * j], ai = a[2 * j + 1], br = b[2 * j], bi = b[2 * j + 1];
        output[2 * j] = ar * br + ai * bi;
        output[2 * j + 1] = ai * br - ar * bi;
    }
}

void autovec_isa::FourthPowerF(float* output, const float* input, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const float x = input[i];
        output[i] = ((x * x) * x) * x;
    }
}

void autovec_isa::StereoGainPanWidthF(float* outLeft, float* outRight, const float* inLeft,
                                      const float* inRight, int32_t count, float gain, float pan, float width,
                                      uint8_t add, const float* gains) {
    // Width becomes a same-side weight t and a cross weight u with t*t + u*u = 1. Width 1 gives t
    // = 1, u = 0; width 0 gives 0.707 for both, which is mono; width -1 swaps the channels. q is
    // at least 0.707, so the divisions are sound.
    const float q = sqrtf(width * width * 0.5f + 0.5f);
    const float t = (width + 1.0f) * (0.5f / q), u = (1.0f - width) * (0.5f / q);
    // Panning moves part of one channel into the other: pan 0.25 at gain 1 keeps 0.75 of the left
    // and adds 0.25 of it to the right, which stays whole.
    const float a = pan < 0 ? gain : (1.0f - pan) * gain, b = pan < 0 ? -pan * gain : 0.0f;
    const float c = pan < 0 ? 0.0f : pan * gain, d = pan < 0 ? (pan + 1.0f) * gain : gain;
    // Width and then pan, folded into one 2x2 matrix, so the loop needs four products per frame.
    const float kLL = t * a + u * b, kLR = u * a + t * b, kRL = t * c + u * d, kRR = u * c + t * d;
    for (int32_t i = 0; i < count; ++i) {
        const float e = gains != nullptr ? gains[i] : 1.0f;
        // Both inputs are read before either output is written, which lets the outputs be the
        // inputs.
        const float x = inLeft[i] * e, y = inRight[i] * e;
        const float l = x * kLL + y * kLR, r = x * kRL + y * kRR;
        outLeft[i] = add != 0 ? outLeft[i] + l : l;
        outRight[i] = add != 0 ? outRight[i] + r : r;
    }
}

double autovec_isa::LinearRampD(double* output, int32_t count, double start, double step) {
    double a = start;
    for (int32_t i = 0; i < count; ++i) {
        output[i] = a;
        a += step;
    }
    return a;
}

void autovec_isa::ScaleOffsetD(double* output, const double* input, int32_t count, double scale,
                               double offset) {
    for (int32_t i = 0; i < count; ++i) output[i] = input[i] * scale + offset;
}

void autovec_isa::NormalizeVectors2D(double* output, const double* input, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const double x = input[2 * i], y = input[2 * i + 1];
        const double s = x * x + y * y;
        // The floor of 1e-10 avoids dividing by zero: (3, 4) has s = 25 and becomes (0.6, 0.8), a
        // zero vector stays zero, and one shorter than 1e-5 is multiplied by 1e5 instead of
        // reaching unit length.
        const double h = 1.0 / sqrt(s > 1e-10 ? s : 1e-10);
        output[2 * i] = x * h;
        output[2 * i + 1] = y * h;
    }
}

// Turns each vector a quarter turn, (3, 4) to (-4, 3). Both coordinates are read first, so it also
// works in place.
void autovec_isa::PerpendicularVectors2D(double* output, const double* input, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const double x = input[2 * i], y = input[2 * i + 1];
        output[2 * i] = -y;
        output[2 * i + 1] = x;
    }
}

void autovec_isa::FourthPowerD(double* output, const double* input, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const double x = input[i];
        output[i] = ((x * x) * x) * x;
    }
}
