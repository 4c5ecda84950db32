#pragma once

#include <emmintrin.h>

#include <cstdint>
#include <vector>

// The filtered scan lines of an eight-bit RGBA PNG image, made from blue, green, red and alpha
// pixels. Every row gets the filter (none, sub, up, average or Paeth) whose bytes, read as signed
// values, have the smallest sum of magnitudes; a tie goes to the filter first in that order. This
// is libpng's own choice for such images, so the rows are byte for byte those that libpng would
// deflate.
namespace pngfilters {

// (width * 4 + 1) * height bytes: each row's filter type, then its filtered bytes.
std::vector<uint8_t> FilterImage(const uint8_t* pixels, int32_t width, int32_t height);

// The Paeth predictor of sixteen-bit lanes: left (a), up (b) or up-left (c), whichever is nearest
// to a + b - c, in that order of preference.
inline __m128i PaethLanes(__m128i a, __m128i b, __m128i c) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i toB = _mm_sub_epi16(b, c), toA = _mm_sub_epi16(a, c);
    const auto magnitude = [&](__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(zero, v)); };
    const __m128i pa = magnitude(toB), pb = magnitude(toA), pc = magnitude(_mm_add_epi16(toA, toB));
    const __m128i notA = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
    const __m128i notB = _mm_cmpgt_epi16(pb, pc);
    const __m128i bOrC = _mm_or_si128(_mm_and_si128(notB, c), _mm_andnot_si128(notB, b));
    return _mm_or_si128(_mm_and_si128(notA, bOrC), _mm_andnot_si128(notA, a));
}

} // namespace pngfilters
