#pragma once

// The double-precision ramp, scale and 2D vector kernels, written once and compiled by each build's
// unit with its own lanes (ArrayKernelLanes.h). Every step loads all it reads before it stores, so the
// output may be the very same array as the input.

#include "kernels/lanes/ArrayKernelLanes.h"
#include "kernels/arrays/DoubleVectorKernels.h"

namespace {

constexpr bool kFuseD = ThisIsa::kFuse;

template <class Body> inline void SweepD(int32_t count, Body&& body) {
    Sweep<1, ThisIsa::D, ThisIsa::kUnroll, ThisIsa::DNarrow, D64x1>(count, body);
}

// Over 2D vectors: the last ones go one at a time in a 128-bit lane.
template <class Body> inline void SweepVectors(int32_t count, Body&& body) {
    Sweep<2, ThisIsa::D, ThisIsa::kUnroll, ThisIsa::DNarrow, D64x2>(count, body);
}

} // namespace

double this_isa::LinearRampD(double* output, int32_t count, double start, double step) {
    double a = start;
    for (int32_t i = 0; i < count; ++i) {
        output[i] = a;
        a += step;
    }
    return a;
}

void this_isa::ScaleOffsetD(double* output, const double* input, int32_t count, double scale, double offset) {
    SweepD(count, [=](auto lane, int32_t i) {
        using V = decltype(lane);
        MulAdd<kFuseD>(V::Load(input + i), V::Splat(scale), V::Splat(offset)).Store(output + i);
    });
}

// The squared length is floored at 1e-10 (a NaN counts as the floor) so that a zero vector stays zero
// instead of dividing by zero; the reciprocal is a true division, not an estimate. The lanes hold the
// x and the y of as many vectors, so that each vector costs one square root and one division.
void this_isa::NormalizeVectors2D(double* output, const double* input, int32_t count) {
    SweepD(count, [=](auto lane, int32_t i) {
        using V = decltype(lane);
        V x, y;
        V::LoadPairs(input + 2 * int64_t{i}, x, y);
        const V squared = MulAdd<kFuseD>(x, x, y * y);
        const V h = V::Splat(1.0) / Sqrt(Max(squared, V::Splat(1e-10)));
        V::StorePairs(output + 2 * int64_t{i}, x * h, y * h);
    });
}

void this_isa::PerpendicularVectors2D(double* output, const double* input, int32_t count) {
    SweepVectors(count, [=](auto lane, int32_t i) {
        using V = decltype(lane);
        QuarterTurn(V::Load(input + 2 * int64_t{i})).Store(output + 2 * int64_t{i});
    });
}

void this_isa::FourthPowerD(double* output, const double* input, int32_t count) {
    SweepD(count, [=](auto lane, int32_t i) {
        using V = decltype(lane);
        const V x = V::Load(input + i);
        (((x * x) * x) * x).Store(output + i);
    });
}
