#pragma once

// The periodic segment kernels of the wide builds, written once over the lane lists that each build
// passes in. Included only by PeriodicSegmentKernels_avx2.cpp and PeriodicSegmentKernels_avx512.cpp.
// The fills that carry their position, and the bells, are the fused element-by-element code of
// SegmentFormulas.h.

#include "kernels/segments/SegmentFormulas.h"
#include "kernels/segments/SegmentPositions.h"
#include "kernels/math/WideVectorMath.h"

namespace {

inline void WritePositions(float* output, double start, double step, int32_t count) {
    WriteSegmentPositionsF(output, start, step, count);
}
inline void WritePositions(double* output, double start, double step, int32_t count) {
    WriteSegmentPositionsD(output, start, step, count);
}

// Whole vectors through vector(x), the elements left over through scalar(x).
template <class Lanes, class T, class Vector, class Scalar>
void MapInGroups(Lanes lanes, T* output, const T* input, int32_t count, Vector&& vector, Scalar&& scalar) {
    RunInGroups(
        lanes, count,
        [&](auto group, int32_t i) { vector(decltype(group)::Load(input + i)).Store(output + i); },
        [&](int32_t i) { output[i] = scalar(input[i]); });
}

// The AVX2 groups fuse the final multiply-add as the last elements do; the AVX-512 groups round the
// product and the sum on their own (FusedGroups false).
template <bool FusedGroups, class Lanes, class T>
void MapStairs(Lanes lanes, const double* block, T* output, const T* input, int32_t count) {
    const StairsCoefficients<T> c = StairsBlock<T>(block);
    MapInGroups(
        lanes, output, input, count,
        [&](auto x) {
            using L = decltype(x);
            const L n = ToFloat(TruncToInt((x - L::Splat(c.start)) * L::Splat(c.rate)));
            if constexpr (FusedGroups) {
                return Fma(n, L::Splat(c.height), L::Splat(c.startValue));
            } else {
                return n * L::Splat(c.height) + L::Splat(c.startValue);
            }
        },
        [&](T x) { return StairsValue<true>(c, x); });
}

template <bool FusedGroups, class Lanes, class T>
void FillStairs(Lanes lanes, const double* block, T* output, double start, double step, int32_t count) {
    WritePositions(output, start, step, count);
    MapStairs<FusedGroups>(lanes, block, output, output, count);
}

// The level is chosen by the lowest bit of the count, so no lane can reach past the two levels.
template <class Lanes, class T>
void MapPulses(Lanes lanes, const double* block, T* output, const T* input, int32_t count) {
    const PulsesCoefficients<T> c = PulsesBlock<T>(block);
    MapInGroups(
        lanes, output, input, count,
        [&](auto x) {
            using L = decltype(x);
            const auto n = TruncToInt((x - L::Splat(c.start)) * L::Splat(c.rate));
            return Select(TestBit<0>(n), L::Splat(c.second), L::Splat(c.first));
        },
        [&](T x) { return PulsesValue(c, x); });
}

template <class Lanes, class T>
void MapSaw(Lanes lanes, const double* block, T* output, const T* input, int32_t count) {
    const WaveCoefficients<T> c = SawBlock<T>(block);
    MapInGroups(
        lanes, output, input, count,
        [&](auto x) {
            using L = decltype(x);
            const L f = (x - L::Splat(c.start)) * L::Splat(c.rate);
            return Fma(f - Floor(f), L::Splat(c.scale), L::Splat(c.offset));
        },
        [&](T x) { return SawValue<true>(c, x); });
}

template <class Lanes, class T>
void MapTriangles(Lanes lanes, const double* block, T* output, const T* input, int32_t count) {
    const WaveCoefficients<T> c = TrianglesOrSinesBlock<T>(block);
    MapInGroups(
        lanes, output, input, count,
        [&](auto x) {
            using L = decltype(x);
            const L f = (x - L::Splat(c.start)) * L::Splat(c.rate);
            const L slope = Fma(f - Floor(f), L::Splat(T(2)), L::Splat(T(-1)));
            return Fma(L::Splat(T(1)) - Abs(slope), L::Splat(c.scale), L::Splat(c.offset));
        },
        [&](T x) { return TrianglesValue<true>(c, x); });
}

// Whole vectors with the vector sine and separate rounding; the last elements with sinf (sin), fused.
template <class Lanes, class T>
void MapSines(Lanes lanes, const double* block, T* output, const T* input, int32_t count) {
    const WaveCoefficients<T> c = TrianglesOrSinesBlock<T>(block);
    MapInGroups(
        lanes, output, input, count,
        [&](auto x) {
            using L = decltype(x);
            const L s = (x - L::Splat(c.start)) * L::Splat(c.rate) + L::Splat(kMinusHalfPi<T>);
            return VectorSine(s) * L::Splat(c.scale) + L::Splat(c.offset);
        },
        [&](T x) { return SinesValue<true>(c, x); });
}

template <class Lanes, class T>
void FillSines(Lanes lanes, const double* block, T* output, double start, double step, int32_t count) {
    WritePositions(output, start, step, count);
    MapSines(lanes, block, output, output, count);
}

} // namespace
