#pragma once

// The parts every build of the pixel mixes shares: the rule one pixel at a time and the SSE2 step
// of four. Everything here is file-local to each unit that includes it.

#include "kernels/pixels/PixelMixKernels.h"

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

namespace {

inline uint32_t LoadPixel(const uint32_t* at) {
    uint32_t pixel;
    std::memcpy(&pixel, at, 4);
    return pixel;
}

inline void StorePixel(uint32_t* at, uint32_t pixel) { std::memcpy(at, &pixel, 4); }

// The bytes are spread to 16-bit slots of one 64-bit word, where no product or sum reaches the
// next slot.
inline uint32_t MixPixels(uint32_t first, uint32_t second, uint32_t weight) {
    const auto spread = [](uint32_t p) { return uint64_t{p & 0x00FF00FFu} | (uint64_t{p & 0xFF00FF00u} << 24); };
    const uint64_t mixed = ((spread(second) * weight + spread(first) * (255u - weight)) >> 8) & 0x00FF00FF00FF00FFull;
    return static_cast<uint32_t>((mixed & 0x00FF00FFu) | ((mixed >> 24) & 0xFF00FF00u));
}

inline uint32_t MixColumnPair(const uint32_t* row, int32_t cell, uint32_t weight) {
    const uint32_t first = LoadPixel(row + cell);
    if (weight == 0) return first;
    const uint32_t second = LoadPixel(row + cell + 1);
    return weight == 255 ? second : MixPixels(first, second, weight);
}

// Four pairs at once, one weight per 32-bit lane: the even bytes are worked on in place and the
// odd ones shifted down, in 16-bit lanes.
inline __m128i MixPixels4(__m128i first, __m128i second, __m128i weights) {
    const __m128i even = _mm_set1_epi32(0x00FF00FF);
    const __m128i w = _mm_or_si128(weights, _mm_slli_epi32(weights, 16));
    const __m128i rest = _mm_sub_epi16(even, w);
    const __m128i low = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(first, even), rest),
                                                     _mm_mullo_epi16(_mm_and_si128(second, even), w)),
                                       8);
    const __m128i high = _mm_andnot_si128(even, _mm_add_epi16(_mm_mullo_epi16(_mm_srli_epi16(first, 8), rest),
                                                              _mm_mullo_epi16(_mm_srli_epi16(second, 8), w)));
    return _mm_or_si128(low, high);
}

// Columns [i, i + 4) of MixColumnPairs: each column's pixel pair is one 64-bit load, the pairs are
// sorted into the four first and the four second pixels.
inline void MixColumnPairs4(const uint32_t* row, const int32_t* cells, const uint32_t* weights, uint32_t* out,
                            int32_t i) {
    const auto pair = [&](int32_t k) {
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + cells[i + k]));
    };
    const __m128i p01 = _mm_unpacklo_epi32(pair(0), pair(1));
    const __m128i p23 = _mm_unpacklo_epi32(pair(2), pair(3));
    const __m128i first = _mm_unpacklo_epi64(p01, p23);
    const __m128i second = _mm_unpackhi_epi64(p01, p23);
    const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + i));
    __m128i mixed = MixPixels4(first, second, w);
    const __m128i none = _mm_cmpeq_epi32(w, _mm_setzero_si128()), all = _mm_cmpeq_epi32(w, _mm_set1_epi32(255));
    mixed = _mm_or_si128(_mm_and_si128(none, first), _mm_andnot_si128(none, mixed));
    mixed = _mm_or_si128(_mm_and_si128(all, second), _mm_andnot_si128(all, mixed));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), mixed);
}

// Columns [i, count) four at a time, then one at a time.
inline void MixColumnPairsFrom(const uint32_t* row, const int32_t* cells, const uint32_t* weights, uint32_t* out,
                               int32_t i, int32_t count) {
    for (; i + 4 <= count; i += 4) MixColumnPairs4(row, cells, weights, out, i);
    for (; i < count; ++i) StorePixel(out + i, MixColumnPair(row, cells[i], weights[i]));
}

inline void MixRowsFrom(const uint32_t* upper, const uint32_t* lower, uint32_t weight, uint32_t* out, int32_t i,
                        int32_t count) {
    const __m128i weights = _mm_set1_epi32(static_cast<int32_t>(weight));
    for (; i + 4 <= count; i += 4) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(upper + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lower + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), MixPixels4(a, b, weights));
    }
    for (; i < count; ++i) StorePixel(out + i, MixPixels(LoadPixel(upper + i), LoadPixel(lower + i), weight));
}

} // namespace
