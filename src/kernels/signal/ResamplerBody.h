#pragma once

// The cubic resampler, written once over the float lane types of PolyLanes.h and compiled per
// instruction set. Internal linkage throughout (see PolyLanes.h).

#include "kernels/lanes/PolyLanes.h"
#include "kernels/signal/ResamplerKernels.h"

#include <cstdint>

namespace {

// The Catmull–Rom cubic through s1 and s2 at fraction f; f = 0 gives s1 exactly. The plain form
// rounds every operation on its own; the fused form folds products into the following additions.
template <bool kFused, typename V> V CatmullRom(V s0, V s1, V s2, V s3, V f) {
    const V half = V::Broadcast(0.5f);
    const V ff = f * f;
    if constexpr (kFused) {
        const V c3 = (Fma(s1 - s2, V::Broadcast(3.0f), -s0) + s3) * half;
        const V c2 = Fma(-Fma(s1, V::Broadcast(5.0f), s3), half, Fma(s2, V::Broadcast(2.0f), s0));
        const V c1 = (s2 - s0) * half;
        return s1 + Fma(f, c1, Fma(f, ff * c3, ff * c2));
    } else {
        const V c1 = (s2 - s0) * half;
        const V c2 = ((s2 + s2) + s0) - (s1 * V::Broadcast(5.0f) + s3) * half;
        const V c3 = (((s1 - s2) * V::Broadcast(3.0f) - s0) + s3) * half;
        return (((ff * c3) * f + ff * c2) + c1 * f) + s1;
    }
}

// Groups of V::kWidth positions while that many remain. When the integer parts of a group run
// consecutively (last = first + width − 1) the four source rows are contiguous loads; with a
// constant step that test is exact, since the indexes then advance by equal steps of one.
template <typename V, bool kFused>
int32_t InterpolateGroups(float* output, const int64_t* positions, int32_t i, int32_t used,
                          const float* source) {
    constexpr int kWidth = V::kWidth;
    for (; used - i >= kWidth; i += kWidth) {
        alignas(64) int32_t index[kWidth];
        const V f = V::SplitPositions(positions + i, index);
        V s0, s1, s2, s3;
        if (static_cast<int64_t>(index[kWidth - 1]) - index[0] == kWidth - 1) {
            const float* row = source + index[0];
            s0 = V::Load(row - 1);
            s1 = V::Load(row);
            s2 = V::Load(row + 1);
            s3 = V::Load(row + 2);
        } else {
            alignas(64) float r0[kWidth], r1[kWidth], r2[kWidth], r3[kWidth];
            for (int j = 0; j < kWidth; ++j) {
                const float* row = source + index[j];
                r0[j] = row[-1];
                r1[j] = row[0];
                r2[j] = row[1];
                r3[j] = row[2];
            }
            s0 = V::Load(r0);
            s1 = V::Load(r1);
            s2 = V::Load(r2);
            s3 = V::Load(r3);
        }
        CatmullRom<kFused>(s0, s1, s2, s3, f).Store(output + i);
    }
    return i;
}

// One position at a time; the unsigned fraction converts with a single rounding.
template <bool kFused>
void InterpolateSingles(float* output, const int64_t* positions, int32_t i, int32_t used,
                        const float* source) {
    for (; i < used; ++i) {
        const int64_t position = positions[i];
        const float* row = source + static_cast<int32_t>(position >> 32);
        const ScalarF f{static_cast<float>(static_cast<uint32_t>(position)) * 0x1p-32f};
        output[i] =
            CatmullRom<kFused>(ScalarF{row[-1]}, ScalarF{row[0]}, ScalarF{row[1]}, ScalarF{row[2]}, f).v;
    }
}

// The lane steps of one variant, widest first, all with kGroupFused, then the single positions.
template <bool kGroupFused, bool kSingleFused, typename... Lanes> struct ResamplerPlan {
    static void Interpolate(float* output, const int64_t* positions, int32_t used, const float* source) {
        int32_t i = 0;
        ((i = InterpolateGroups<Lanes, kGroupFused>(output, positions, i, used, source)), ...);
        InterpolateSingles<kSingleFused>(output, positions, i, used, source);
    }
};

} // namespace

namespace kernels_sse2 {

// Interpolates the first used positions of the array into output.
using InterpolatePositionsFn = void (*)(float* output, const int64_t* positions, int32_t used,
                                        const float* source);

// The part of CubicResample that every variant shares: the position array, the ramp through its
// kernel pointer, the guard on the positions and the zeros after them. It lives in the baseline unit
// only, so that none of it (nor any library template it uses) is ever compiled with wide options;
// the variants hand it their interpolation.
void ResampleWithInterpolator(float* output, int32_t count, const float* source, int32_t limitIndex,
                              double start, double step, InterpolatePositionsFn interpolate);

} // namespace kernels_sse2
