#pragma once

// Neighbouring table entries of four lanes: entries k and k + 1 (pairs) or k to k + 3 (quads) from one
// load per lane, where a gather would fetch each entry on its own. SSE2 instructions only, so the SSE2
// build and the wide builds share them; include it after the lanes that define I32x4 and F32x4
// (ShapeLanesSse2.h, or WideLanes.h in the wide builds). Anonymous namespace, as the lanes.

#include <emmintrin.h>

#include <cstdint>

namespace {

inline __m128 LoadPair2(const float* p0, const float* p1) {
    const __m128 low = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p0)));
    return _mm_loadh_pi(low, reinterpret_cast<const __m64*>(p1));
}
inline void GatherPairs(const float* base, I32x4 index, F32x4& first, F32x4& second) {
    alignas(16) int32_t k[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(k), index.v);
    const __m128 p01 = LoadPair2(base + k[0], base + k[1]);
    const __m128 p23 = LoadPair2(base + k[2], base + k[3]);
    first.v = _mm_shuffle_ps(p01, p23, _MM_SHUFFLE(2, 0, 2, 0));
    second.v = _mm_shuffle_ps(p01, p23, _MM_SHUFFLE(3, 1, 3, 1));
}
inline void GatherQuads(const float* base, I32x4 index, F32x4& y0, F32x4& y1, F32x4& y2, F32x4& y3) {
    alignas(16) int32_t k[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(k), index.v);
    __m128 r0 = _mm_loadu_ps(base + k[0]), r1 = _mm_loadu_ps(base + k[1]);
    __m128 r2 = _mm_loadu_ps(base + k[2]), r3 = _mm_loadu_ps(base + k[3]);
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    y0.v = r0;
    y1.v = r1;
    y2.v = r2;
    y3.v = r3;
}

} // namespace
