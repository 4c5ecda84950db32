#pragma once

// The power segment kernels of the wide builds, written once over the lane lists that each build
// passes in. Included only by PowerSegmentKernels_avx2.cpp and PowerSegmentKernels_avx512.cpp.

#include "kernels/segments/SegmentFormulas.h"
#include "kernels/segments/SegmentPositions.h"
#include "kernels/math/WideVectorMath.h"

namespace {

// The body that the fill and map kernels share: whole vectors with the vector power, then the last
// elements one at a time with the C library's power and a fused final multiply-add.
template <class Lanes, class T>
void EvalPowerCurve(Lanes lanes, const double* block, T* output, const T* input, int32_t count) {
    const PowerCoefficients<T> c = PowerBlock<T>(block);
    RunInGroups(
        lanes, count,
        [&](auto group, int32_t i) {
            using L = decltype(group);
            const L one = L::Splat(T(1));
            const L t = (L::Load(input + i) + L::Splat(c.negStart)) * L::Splat(c.invWidth);
            const L u = VectorPow(t, L::Splat(c.exponent));
            // The instruction's maximum lets a NaN through where the scalar clamp would hide it.
            const L v = Max(L::Splat(T(0)), one - u);
            const L w = VectorPow(v, L::Splat(c.invExponent));
            ((one - w) * L::Splat(c.rise) + L::Splat(c.start)).Store(output + i);
        },
        [&](int32_t i) { output[i] = PowerValue<true>(c, input[i]); });
}

template <class Lanes>
void FillPowerF(Lanes lanes, const double* block, float* output, double start, double step, int32_t count) {
    WriteSegmentPositionsF(output, start, step, count);
    EvalPowerCurve(lanes, block, output, output, count);
}

template <class Lanes>
void FillPowerD(Lanes lanes, const double* block, double* output, double start, double step, int32_t count) {
    WriteSegmentPositionsD(output, start, step, count);
    EvalPowerCurve(lanes, block, output, output, count);
}

} // namespace
