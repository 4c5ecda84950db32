#pragma once

// The single-precision array kernels, written once and compiled by each build's unit with its own
// lanes (ArrayKernelLanes.h). Every step loads all it reads before it stores, so an output may be the
// very same array as an input.

#include "kernels/lanes/ArrayKernelLanes.h"
#include "kernels/arrays/ArrayKernels.h"

namespace {

constexpr bool kFuseF = ThisIsa::kFuse;

template <class Body> inline void SweepF(int32_t count, Body&& body) {
    Sweep<1, ThisIsa::F, ThisIsa::kUnroll, ThisIsa::FNarrow, F32x1>(count, body);
}

} // namespace

void this_isa::NegateF(float* array, int32_t count) {
    SweepF(count, [=](auto lane, int32_t i) {
        using V = decltype(lane);
        FlipSign(V::Load(array + i)).Store(array + i);
    });
}

// The accumulator carries from element to element, so the ramp stays sequential in every build. It
// adds step once per element in double and returns the next value, which continues the ramp exactly
// in the caller's next block.
double this_isa::LinearRampF(float* output, int32_t count, double start, double step) {
    double a = start;
    for (int32_t i = 0; i < count; ++i) {
        output[i] = static_cast<float>(a);
        a += step;
    }
    return a;
}

void this_isa::ClampF(float* output, const float* input, int32_t count, float low, float high) {
    SweepF(count, [=](auto lane, int32_t i) {
        using V = decltype(lane);
        // The upper bound first, with the input second: a NaN input passes both bounds unchanged.
        Max(V::Splat(low), Min(V::Splat(high), V::Load(input + i))).Store(output + i);
    });
}

void this_isa::DeinterleavePairsF(float* even, float* odd, const float* input, int32_t count) {
    SweepF(count / 2, [=](auto lane, int32_t j) {
        using V = decltype(lane);
        V e, o;
        V::LoadPairs(input + 2 * j, e, o);
        e.Store(even + j);
        o.Store(odd + j);
    });
}

void this_isa::AddScaledF(float* accumulator, const float* input, int32_t count, float gain) {
    SweepF(count, [=](auto lane, int32_t i) {
        using V = decltype(lane);
        MulAdd<kFuseF>(V::Load(input + i), V::Splat(gain), V::Load(accumulator + i)).Store(accumulator + i);
    });
}

void this_isa::OffsetScaleF(float* output, const float* input, int32_t count, float offset, float scale) {
    SweepF(count, [=](auto lane, int32_t i) {
        using V = decltype(lane);
        ((V::Load(input + i) + V::Splat(offset)) * V::Splat(scale)).Store(output + i);
    });
}

void this_isa::ScaleOffsetF(float* output, const float* input, int32_t count, float scale, float offset) {
    SweepF(count, [=](auto lane, int32_t i) {
        using V = decltype(lane);
        MulAdd<kFuseF>(V::Load(input + i), V::Splat(scale), V::Splat(offset)).Store(output + i);
    });
}

void this_isa::ScaledCopyToTwoF(float* a, float* b, const float* input, int32_t count, float gain) {
    SweepF(count, [=](auto lane, int32_t i) {
        using V = decltype(lane);
        const V p = V::Load(input + i) * V::Splat(gain);
        p.Store(a + i);
        p.Store(b + i);
    });
}

// The product is rounded once and added to both accumulators, so both receive the same increment.
void this_isa::AddScaledToTwoF(float* a, float* b, const float* input, int32_t count, float gain) {
    SweepF(count, [=](auto lane, int32_t i) {
        using V = decltype(lane);
        const V p = V::Load(input + i) * V::Splat(gain);
        const V sumA = V::Load(a + i) + p;
        const V sumB = V::Load(b + i) + p;
        sumA.Store(a + i);
        sumB.Store(b + i);
    });
}

void this_isa::ProductToTwoF(float* a, float* b, const float* x, const float* y, int32_t count) {
    SweepF(count, [=](auto lane, int32_t i) {
        using V = decltype(lane);
        const V p = V::Load(x + i) * V::Load(y + i);
        p.Store(a + i);
        p.Store(b + i);
    });
}

void this_isa::AddProductToTwoF(float* a, float* b, const float* x, const float* y, int32_t count) {
    SweepF(count, [=](auto lane, int32_t i) {
        using V = decltype(lane);
        const V p = V::Load(x + i) * V::Load(y + i);
        const V sumA = V::Load(a + i) + p;
        const V sumB = V::Load(b + i) + p;
        sumA.Store(a + i);
        sumB.Store(b + i);
    });
}

void this_isa::WeightedSumF(float* output, const float* x, const float* y, int32_t count, float weightX,
                            float weightY) {
    SweepF(count, [=](auto lane, int32_t i) {
        using V = decltype(lane);
        const V partY = V::Load(y + i) * V::Splat(weightY);
        MulAdd<kFuseF>(V::Load(x + i), V::Splat(weightX), partY).Store(output + i);
    });
}

void this_isa::ConjugateProductF(float* output, const float* a, const float* b, int32_t count) {
    SweepF(count, [=](auto lane, int32_t j) {
        using V = decltype(lane);
        if constexpr (kFuseF && V::kWidth > 1) {
            // The fused builds work on the pairs as they lie: a step of kWidth pairs is two vectors, each
            // (ai bi, ai br) rounded, then (ar br + that, ar (-bi) + that) in one fused step. Splitting
            // and re-interleaving the pairs would cost twice the shuffles for the same result.
            for (int32_t half = 0; half < 2; ++half) {
                const int64_t k = 2 * int64_t{j} + half * V::kWidth;
                const V x = V::Load(a + k), y = V::Load(b + k);
                Fma(DupEven(x), FlipOddSigns(y), DupOdd(x) * SwapPairs(y)).Store(output + k);
            }
        } else {
            V ar, ai, br, bi;
            V::LoadPairs(a + 2 * int64_t{j}, ar, ai);
            V::LoadPairs(b + 2 * int64_t{j}, br, bi);
            const V re = MulAdd<kFuseF>(ar, br, ai * bi);
            V im;
            if constexpr (kFuseF) {
                im = Fma(FlipSign(ar), bi, ai * br);
            } else {
                im = ai * br - ar * bi;
            }
            V::StorePairs(output + 2 * int64_t{j}, re, im);
        }
    });
}

void this_isa::FourthPowerF(float* output, const float* input, int32_t count) {
    SweepF(count, [=](auto lane, int32_t i) {
        using V = decltype(lane);
        const V x = V::Load(input + i);
        (((x * x) * x) * x).Store(output + i);
    });
}
