#pragma once

// AlphaBlend rows four pixels at a time with SSE2 (part of every x86-64 processor), bit-exact with
// the scalar rule: a' = ((source alpha + 1) x alpha) >> 8, each colour channel (d x (255 - a') +
// s x a') >> 8, the source stored at a' = 255, the pixel left at a' = 0, the pixel's alpha kept.
// The convex sum never exceeds 255 x 255, so 16-bit lanes hold it. Each function returns how many
// leading pixels it did; the caller finishes the rest with the scalar operator.

#include "core/values/YColor.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace softdraw {

#if defined(__SSE2__)
namespace sse2 {

// Blends four pixels towards four colours with four weights (one per 32-bit lane).
inline __m128i Blend4(__m128i d, __m128i s, __m128i weights) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i w16 = _mm_packs_epi32(weights, weights);     // a0 a1 a2 a3 a0 a1 a2 a3
    const __m128i pairs = _mm_unpacklo_epi16(w16, w16);         // a0 a0 a1 a1 a2 a2 a3 a3
    const __m128i wLow = _mm_unpacklo_epi32(pairs, pairs);      // a0 x4, a1 x4
    const __m128i wHigh = _mm_unpackhi_epi32(pairs, pairs);     // a2 x4, a3 x4
    const __m128i full = _mm_set1_epi16(255);
    const auto half = [&](__m128i dh, __m128i sh, __m128i w) {
        return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(dh, _mm_sub_epi16(full, w)), _mm_mullo_epi16(sh, w)), 8);
    };
    __m128i blended = _mm_packus_epi16(half(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(s, zero), wLow),
                                       half(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(s, zero), wHigh));
    const __m128i opaque = _mm_cmpeq_epi32(weights, _mm_set1_epi32(255));
    const __m128i clear = _mm_cmpeq_epi32(weights, zero);
    blended = _mm_or_si128(_mm_and_si128(opaque, s), _mm_andnot_si128(opaque, blended));
    blended = _mm_or_si128(_mm_and_si128(clear, d), _mm_andnot_si128(clear, blended));
    const __m128i alphaBytes = _mm_set1_epi32(static_cast<int32_t>(0xFF000000u));
    return _mm_or_si128(_mm_andnot_si128(alphaBytes, blended), _mm_and_si128(alphaBytes, d));
}

} // namespace sse2
#endif

// A row of source pixels over the destination with the global alpha.
inline int32_t BlendSourceRow(YColor* out, const YColor* in, int32_t count, uint32_t alpha) {
    int32_t done = 0;
#if defined(__SSE2__)
    const __m128i global = _mm_set1_epi32(static_cast<int32_t>(alpha & 255u));
    const __m128i one = _mm_set1_epi32(1);
    for (; done + 4 <= count; done += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + done));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + done));
        const __m128i weights =
            _mm_srli_epi32(_mm_mullo_epi16(_mm_add_epi32(_mm_srli_epi32(s, 24), one), global), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + done), sse2::Blend4(d, s, weights));
    }
#else
    (void)out, (void)in, (void)count, (void)alpha;
#endif
    return done;
}

// A row of one colour through coverage bytes.
inline int32_t BlendCoverageRow(YColor* out, const uint8_t* coverage, int32_t count, const YColor& color) {
    int32_t done = 0;
#if defined(__SSE2__)
    uint32_t packed;
    std::memcpy(&packed, &color, 4);
    const __m128i s = _mm_set1_epi32(static_cast<int32_t>(packed));
    const __m128i colorWeight = _mm_set1_epi32(static_cast<int32_t>(color.alpha) + 1);
    const __m128i zero = _mm_setzero_si128();
    for (; done + 4 <= count; done += 4) {
        int32_t bytes;
        std::memcpy(&bytes, coverage + done, 4);
        const __m128i c = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(bytes), zero), zero);
        const __m128i weights = _mm_srli_epi32(_mm_mullo_epi16(c, colorWeight), 8);
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + done));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + done), sse2::Blend4(d, s, weights));
    }
#else
    (void)out, (void)coverage, (void)count, (void)color;
#endif
    return done;
}

} // namespace softdraw
