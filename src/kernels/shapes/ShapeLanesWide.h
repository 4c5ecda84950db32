#pragma once

// What the shape kernels need of the wide lanes beyond WideLanes.h and WideVectorMath.h: minimum,
// the two inclusive comparisons, gathers of table entries and parameters, logical shifts of the 32-bit
// phase words, and the vector cosine. Anonymous namespace, compiler built-ins only (see WideLanes.h).
// Min and Max answer their second operand when either is a NaN, as the instructions do.

#include "kernels/math/WideVectorMath.h"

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

inline I32x4 LoadInt(I32x4, const int32_t* p) {
    return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))};
}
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
inline I32x16 ShiftRightLogical(I32x16 a, int32_t n) { return {_mm512_srl_epi32(a.v, _mm_cvtsi32_si128(n))}; }
inline I32x16 ShiftLeft29(I32x16 a) { return {_mm512_slli_epi32(a.v, 29)}; }
#endif

// The cosine from the reduction of VectorSin: the other polynomial chosen by bit 1 of the octant, and
// the sign flipped in octants 2 and 4 (bit 31 of (j << 29) + 2^30).
template <class L> L VectorCos(L x) {
    using Int = typename L::Int;
    const SinCosOfReduced<L> reduced = ReduceForSinCos(x);
    const L v = Select(TestBit<1>(reduced.j), reduced.s, reduced.c);
    return Select(IsNegative(ShiftLeft29(reduced.j) + Int::Splat(0x40000000)), -v, v);
}

} // namespace

#include "kernels/shapes/ShapeGathers4.h"

namespace {

// The same for eight and sixteen lanes: one load per lane and a few shuffles, where a hardware gather
// fetches each entry on its own and is the slower way on many processors.
//
// The indexes leave the vector as four 64-bit words of two indexes each (never negative: they are
// masked into the table), where eight 32-bit extractions would queue on the few transfers from
// vector to general registers.
struct IndexWords8 {
    uint64_t w[4];
    explicit IndexWords8(__m256i index) {
        const __m128i low = _mm256_castsi256_si128(index);
        const __m128i high = _mm256_extracti128_si256(index, 1);
        w[0] = static_cast<uint64_t>(_mm_cvtsi128_si64(low));
        w[1] = static_cast<uint64_t>(_mm_extract_epi64(low, 1));
        w[2] = static_cast<uint64_t>(_mm_cvtsi128_si64(high));
        w[3] = static_cast<uint64_t>(_mm_extract_epi64(high, 1));
    }
    // The address of the entry of lane j.
    const float* At(const float* base, int j) const {
        const uint64_t word = w[j >> 1];
        return base + ((j & 1) != 0 ? word >> 32 : word & 0xFFFFFFFFu);
    }
};

inline void PairsOf8(const float* base, const IndexWords8& k, __m256& first, __m256& second) {
    const __m256 low = _mm256_set_m128(LoadPair2(k.At(base, 4), k.At(base, 5)), LoadPair2(k.At(base, 0), k.At(base, 1)));
    const __m256 high =
        _mm256_set_m128(LoadPair2(k.At(base, 6), k.At(base, 7)), LoadPair2(k.At(base, 2), k.At(base, 3)));
    first = _mm256_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0));
    second = _mm256_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1));
}
inline void QuadsOf8(const float* base, const IndexWords8& k, __m256* y) {
    __m256 r[4];
    for (int j = 0; j < 4; ++j) {
        r[j] = _mm256_set_m128(_mm_loadu_ps(k.At(base, 4 + j)), _mm_loadu_ps(k.At(base, j)));
    }
    const __m256 t0 = _mm256_unpacklo_ps(r[0], r[1]);
    const __m256 t1 = _mm256_unpackhi_ps(r[0], r[1]);
    const __m256 t2 = _mm256_unpacklo_ps(r[2], r[3]);
    const __m256 t3 = _mm256_unpackhi_ps(r[2], r[3]);
    y[0] = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0));
    y[1] = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2));
    y[2] = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0));
    y[3] = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2));
}

inline void GatherPairs(const float* base, I32x8 index, F32x8& first, F32x8& second) {
    PairsOf8(base, IndexWords8(index.v), first.v, second.v);
}
inline void GatherQuads(const float* base, I32x8 index, F32x8& y0, F32x8& y1, F32x8& y2, F32x8& y3) {
    __m256 y[4];
    QuadsOf8(base, IndexWords8(index.v), y);
    y0.v = y[0];
    y1.v = y[1];
    y2.v = y[2];
    y3.v = y[3];
}

#if defined(__AVX512F__)
inline __m512 Join(__m256 low, __m256 high) {
    return _mm512_insertf32x8(_mm512_castps256_ps512(low), high, 1);
}
inline IndexWords8 LowIndexes(__m512i index) { return IndexWords8(_mm512_castsi512_si256(index)); }
inline IndexWords8 HighIndexes(__m512i index) { return IndexWords8(_mm512_extracti64x4_epi64(index, 1)); }
inline void GatherPairs(const float* base, I32x16 index, F32x16& first, F32x16& second) {
    __m256 a0, b0, a1, b1;
    PairsOf8(base, LowIndexes(index.v), a0, b0);
    PairsOf8(base, HighIndexes(index.v), a1, b1);
    first.v = Join(a0, a1);
    second.v = Join(b0, b1);
}
inline void GatherQuads(const float* base, I32x16 index, F32x16& y0, F32x16& y1, F32x16& y2, F32x16& y3) {
    __m256 low[4], high[4];
    QuadsOf8(base, LowIndexes(index.v), low);
    QuadsOf8(base, HighIndexes(index.v), high);
    y0.v = Join(low[0], high[0]);
    y1.v = Join(low[1], high[1]);
    y2.v = Join(low[2], high[2]);
    y3.v = Join(low[3], high[3]);
}
#endif

} // namespace
