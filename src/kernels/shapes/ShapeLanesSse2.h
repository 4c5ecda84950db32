#pragma once

// The four-float lanes of the SSE2 build of the shape kernels, with the same operations under the same
// names as the wide builds' lanes (WideLanes.h and ShapeLanesWide.h), so that one body serves all
// builds. SSE2 has no gather: table entries and shifted parameters are fetched element by element.
// Min and Max answer their second operand when either is a NaN, as the instructions do.

#include "kernels/lanes/LaneGroups.h"

#include <emmintrin.h>

#include <cstdint>

namespace {

struct M32x4 {
    __m128 m;
};
inline M32x4 operator&(M32x4 a, M32x4 b) { return {_mm_and_ps(a.m, b.m)}; }
inline M32x4 operator|(M32x4 a, M32x4 b) { return {_mm_or_ps(a.m, b.m)}; }
inline M32x4 operator!(M32x4 a) { return {_mm_xor_ps(a.m, _mm_castsi128_ps(_mm_set1_epi32(-1)))}; }

struct I32x4 {
    __m128i v;
    static I32x4 Splat(int32_t x) { return {_mm_set1_epi32(x)}; }
};
inline I32x4 LoadInt(I32x4, const int32_t* p) {
    return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))};
}
inline I32x4 operator+(I32x4 a, I32x4 b) { return {_mm_add_epi32(a.v, b.v)}; }
inline I32x4 operator&(I32x4 a, I32x4 b) { return {_mm_and_si128(a.v, b.v)}; }
template <int N> I32x4 ShiftRightLogical(I32x4 a) { return {_mm_srli_epi32(a.v, N)}; }
inline I32x4 ShiftRightLogical(I32x4 a, int32_t n) { return {_mm_srl_epi32(a.v, _mm_cvtsi32_si128(n))}; }

struct F32x4 {
    using Scalar = float;
    using Int = I32x4;
    using Mask = M32x4;
    static constexpr int kLanes = 4;
    __m128 v;
    static F32x4 Load(const float* p) { return {_mm_loadu_ps(p)}; }
    static F32x4 Splat(float x) { return {_mm_set1_ps(x)}; }
    void Store(float* p) const { _mm_storeu_ps(p, v); }
};
inline F32x4 operator+(F32x4 a, F32x4 b) { return {_mm_add_ps(a.v, b.v)}; }
inline F32x4 operator-(F32x4 a, F32x4 b) { return {_mm_sub_ps(a.v, b.v)}; }
inline F32x4 operator*(F32x4 a, F32x4 b) { return {_mm_mul_ps(a.v, b.v)}; }
inline F32x4 operator/(F32x4 a, F32x4 b) { return {_mm_div_ps(a.v, b.v)}; }
inline F32x4 operator-(F32x4 a) { return {_mm_xor_ps(a.v, _mm_set1_ps(-0.0f))}; }
inline F32x4 Min(F32x4 a, F32x4 b) { return {_mm_min_ps(a.v, b.v)}; }
inline F32x4 Max(F32x4 a, F32x4 b) { return {_mm_max_ps(a.v, b.v)}; }
inline F32x4 Abs(F32x4 a) { return {_mm_andnot_ps(_mm_set1_ps(-0.0f), a.v)}; }
inline M32x4 operator<(F32x4 a, F32x4 b) { return {_mm_cmplt_ps(a.v, b.v)}; }
inline M32x4 operator>(F32x4 a, F32x4 b) { return {_mm_cmpgt_ps(a.v, b.v)}; }
inline M32x4 operator<=(F32x4 a, F32x4 b) { return {_mm_cmple_ps(a.v, b.v)}; }
inline M32x4 operator>=(F32x4 a, F32x4 b) { return {_mm_cmpge_ps(a.v, b.v)}; }
inline F32x4 Select(M32x4 m, F32x4 yes, F32x4 no) {
    return {_mm_or_ps(_mm_and_ps(m.m, yes.v), _mm_andnot_ps(m.m, no.v))};
}
inline I32x4 TruncToInt(F32x4 a) { return {_mm_cvttps_epi32(a.v)}; }
inline F32x4 ToFloat(I32x4 a) { return {_mm_cvtepi32_ps(a.v)}; }

inline F32x4 Gather(const float* base, I32x4 index) {
    alignas(16) int32_t k[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(k), index.v);
    return {_mm_setr_ps(base[k[0]], base[k[1]], base[k[2]], base[k[3]])};
}

// f applied to every lane: the SSE2 build calls the C library once per element.
template <class Fn> F32x4 PerLane(F32x4 x, Fn f) {
    alignas(16) float a[4];
    _mm_store_ps(a, x.v);
    for (float& e : a) e = f(e);
    return {_mm_load_ps(a)};
}
template <class Fn> F32x4 PerLane(F32x4 x, F32x4 y, Fn f) {
    alignas(16) float a[4];
    alignas(16) float b[4];
    _mm_store_ps(a, x.v);
    _mm_store_ps(b, y.v);
    for (int k = 0; k < 4; ++k) a[k] = f(a[k], b[k]);
    return {_mm_load_ps(a)};
}

} // namespace

#include "kernels/shapes/ShapeGathers4.h"
