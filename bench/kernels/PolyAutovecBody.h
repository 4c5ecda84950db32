/*
 * Evaluates polynomials over given or ramped positions, resamples with a four-point cubic and XORs
 * bytes with a running key, one element per iteration. The including unit must make autovec_isa an
 * alias of a namespace in which PolyAutovec.h declares these functions. Maps read each position
 * from input, while fills carry a running sum from element to element. Keep the parentheses:
 * regrouping can change the last bits, and the baseline's segment loops are the reference for the
 * error counters.
 */
#pragma once

// Plain loops of the polynomial segment, resampler and scrambler kernels, written once: each unit that
// compiles them names its namespace `autovec_isa`, then includes this body.

#include "PolyAutovec.h"

#include "kernels/signal/ScramblerKernel.h"

void autovec_isa::MapQuadraticF(const double* block, float* output, const float* input, int32_t count) {
    // Narrowed once here, so the loop works purely in float.
    const float a = static_cast<float>(block[0]), b = static_cast<float>(block[1]),
                c = static_cast<float>(block[2]);
    for (int32_t i = 0; i < count; ++i) {
        const float x = input[i];
        output[i] = ((x * x) * a + b * x) + c;
    }
}

void autovec_isa::MapCubicD(const double* block, double* output, const double* input, int32_t count) {
    // Highest power first: {0.5, -0.75, 1.25, 0.1} at x = 1 gives 1.1.
    const double a3 = block[0], a2 = block[1], a1 = block[2], a0 = block[3];
    for (int32_t i = 0; i < count; ++i) {
        const double x = input[i];
        output[i] = (a1 * x + (((a3 * x) * x) * x + (a2 * x) * x)) + a0;
    }
}

void autovec_isa::MapTwoPieceQuarticF(const double* block, float* output, const float* input, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const double x = input[i];
        // Two six-value pieces, then the boundary in block[12]. An x equal to the boundary, or
        // NaN, takes the second piece.
        const double* piece = block[12] > x ? block : block + 6;
        const double t = x + piece[0];
        const double t2 = t * t;
        output[i] = static_cast<float>(
            ((t2 * piece[3] + ((piece[1] * t2) * t2 + (t * piece[2]) * t2)) + piece[4] * t) + piece[5]);
    }
}

void autovec_isa::FillLinearF(const double* block, float* output, double start, double step, int32_t count) {
    // Slope in block[2], intercept in block[1]: {1.0, 0.25, -1.5} from -1 starts at 1.75. Rounding
    // accumulates in double and narrows only on storing.
    double y = start * block[2] + block[1];
    const double increment = step * block[2];
    for (int32_t i = 0; i < count; ++i, y += increment) output[i] = static_cast<float>(y);
}

void autovec_isa::FillQuarticD(const double* block, double* output, double start, double step,
                               int32_t count) {
    double u = start + block[0];
    for (int32_t i = 0; i < count; ++i, u += step) {
        output[i] = ((block[4] * u +
                      ((block[3] * u) * u + ((((block[1] * u) * u) * u) * u + ((block[2] * u) * u) * u))) +
                     block[5]);
    }
}

void autovec_isa::CubicResample(float* output, int32_t count, const float* source, int32_t limitIndex,
                                double start, double step) {
    // Positions are 32.32 fixed point, so 0.25 becomes 1073741824 and stepping adds no rounding
    // beyond the truncated increment.
    int64_t position = static_cast<int64_t>(start * 4294967296.0);
    const int64_t increment = static_cast<int64_t>(step * 4294967296.0);
    const int64_t limit = static_cast<int64_t>(limitIndex) << 32;
    int32_t i = 0;
    // Stops once the next position would pass the limit: with limit 10 and step 1, 8.25 is written
    // but 9.25 is not.
    for (; i < count && position + increment <= limit; ++i, position += increment) {
        const float* row = source + static_cast<int32_t>(position >> 32);
        const float f = static_cast<float>(static_cast<uint32_t>(position)) * 0x1p-32f;
        // Reads one element before the position and two after, so source[-1] must exist when the
        // index is 0.
        const float s0 = row[-1], s1 = row[0], s2 = row[1], s3 = row[2];
        const float c1 = (s2 - s0) * 0.5f;
        const float c2 = ((s2 + s2) + s0) - (s1 * 5.0f + s3) * 0.5f;
        const float c3 = (((s1 - s2) * 3.0f - s0) + s3) * 0.5f;
        // Gives s1 at f = 0 and s2 at f = 1, so neighbouring segments join.
        output[i] = ((((f * f) * c3) * f + (f * f) * c2) + c1 * f) + s1;
    }
    for (; i < count; ++i) output[i] = 0.0f;
}

// The key advances once per byte and is written back, so a buffer can be split over successive
// calls.
void autovec_isa::ScrambleBytes(uint8_t* buffer, int32_t length, uint8_t* key) {
    uint8_t k = *key;
    for (int32_t i = 0; i < length; ++i) {
        buffer[i] ^= k;
        k = static_cast<uint8_t>(static_cast<uint8_t>(k + YScrambleKeySchedule::kAddend) ^
                                 YScrambleKeySchedule::kMask);
    }
    *key = k;
}
