#pragma once

// What the shape kernels need of the wide lanes beyond WideLanes.h and WideVectorMath.h: minimum,
// the two inclusive comparisons, gathers of table entries and parameters, logical shifts of the 32-bit
// phase words, and the vector cosine. Anonymous namespace, compiler built-ins only (see WideLanes.h).
// Min and Max answer their second operand when either is a NaN, as the instructions do.

#include "kernels/WideVectorMath.h"

#include <cstdint>

namespace {

inline F32x4 Min(F32x4 a, F32x4 b) { return {_mm_min_ps(a.v, b.v)}; }
inline F32x8 Min(F32x8 a, F32x8 b) { return {_mm256_min_ps(a.v, b.v)}; }
inline M32x4 operator<=(F32x4 a, F32x4 b) { return {_mm_cmp_ps(a.v, b.v, _CMP_LE_OQ)}; }
inline M32x8 operator<=(F32x8 a, F32x8 b) { return {_mm256_cmp_ps(a.v, b.v, _CMP_LE_OQ)}; }
inline M32x4 operator>=(F32x4 a, F32x4 b) { return {_mm_cmp_ps(a.v, b.v, _CMP_GE_OQ)}; }
inline M32x8 operator>=(F32x8 a, F32x8 b) { return {_mm256_cmp_ps(a.v, b.v, _CMP_GE_OQ)}; }

inline F32x4 Gather(const float* base, I32x4 index) { return {_mm_i32gather_ps(base, index.v, 4)}; }
inline F32x8 Gather(const float* base, I32x8 index) { return {_mm256_i32gather_ps(base, index.v, 4)}; }

inline I32x4 LoadInt(I32x4, const int32_t* p) { return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))}; }
inline I32x8 LoadInt(I32x8, const int32_t* p) {
    return {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p))};
}
template <int N> I32x4 ShiftRightLogical(I32x4 a) { return {_mm_srli_epi32(a.v, N)}; }
template <int N> I32x8 ShiftRightLogical(I32x8 a) { return {_mm256_srli_epi32(a.v, N)}; }
inline I32x4 ShiftRightLogical(I32x4 a, int32_t n) { return {_mm_srl_epi32(a.v, _mm_cvtsi32_si128(n))}; }
inline I32x8 ShiftRightLogical(I32x8 a, int32_t n) { return {_mm256_srl_epi32(a.v, _mm_cvtsi32_si128(n))}; }
inline I32x4 ShiftLeft29(I32x4 a) { return {_mm_slli_epi32(a.v, 29)}; }
inline I32x8 ShiftLeft29(I32x8 a) { return {_mm256_slli_epi32(a.v, 29)}; }

#if defined(__AVX512F__)
inline F32x16 Min(F32x16 a, F32x16 b) { return {_mm512_min_ps(a.v, b.v)}; }
inline M32x16 operator<=(F32x16 a, F32x16 b) { return {_mm512_cmp_ps_mask(a.v, b.v, _CMP_LE_OQ)}; }
inline M32x16 operator>=(F32x16 a, F32x16 b) { return {_mm512_cmp_ps_mask(a.v, b.v, _CMP_GE_OQ)}; }
inline F32x16 Gather(const float* base, I32x16 index) { return {_mm512_i32gather_ps(index.v, base, 4)}; }
inline I32x16 LoadInt(I32x16, const int32_t* p) { return {_mm512_loadu_si512(p)}; }
template <int N> I32x16 ShiftRightLogical(I32x16 a) { return {_mm512_srli_epi32(a.v, N)}; }
inline I32x16 ShiftRightLogical(I32x16 a, int32_t n) {
    return {_mm512_srl_epi32(a.v, _mm_cvtsi32_si128(n))};
}
inline I32x16 ShiftLeft29(I32x16 a) { return {_mm512_slli_epi32(a.v, 29)}; }
#endif

// The cosine by the method of VectorSin: the same reduction and polynomials, the other one chosen by
// bit 1 of the octant, and the sign flipped in octants 2 and 4 (bit 31 of (j << 29) + 2^30).
template <class L> L VectorCos(L x) {
    using Int = typename L::Int;
    const L a = Abs(x);
    Int j = TruncToInt(a * Splat<L>(1.2732395f));
    j = (j + Int::Splat(1)) & Int::Splat(-2);
    const L y = ToFloat(j);
    L r = Fma(y, Splat<L>(-0.78515625f), a);
    r = Fma(y, Splat<L>(-0.00024187565f), r);
    r = Fma(y, Splat<L>(-3.774895e-08f), r);
    const L z = r * r;
    const L z2 = z * z;
    L p = Fma(z, Splat<L>(0.008332161f), Splat<L>(-0.16666655f));
    p = Fma(z2, Splat<L>(-0.00019515296f), p);
    L s = r + (r * z) * p;
    const L c0 = Fma(Splat<L>(-0.5f), z, Splat<L>(1.0f));
    L q = Fma(z, Splat<L>(-0.0013887316f), Splat<L>(0.041666646f));
    q = Fma(z2, Splat<L>(2.4433157e-05f), q);
    L c = c0 + z2 * q;

    const auto overflow = IsNegative(j) & IsFinite(x);
    if (Any(overflow)) {
        s = Select(overflow, Splat<L>(0.0f), s);
        c = Select(overflow, Splat<L>(1.0f), c);
    }
    const L v = Select(TestBit<1>(j), s, c);
    return Select(IsNegative(ShiftLeft29(j) + Int::Splat(0x40000000)), -v, v);
}

} // namespace
