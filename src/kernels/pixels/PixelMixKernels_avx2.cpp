#include "kernels/pixels/PixelMixKernels.h"

#include <immintrin.h>

#include "kernels/pixels/PixelMixKernelsBody.h"

namespace {

// MixPixels4 over eight pixels.
__m256i MixPixels8(__m256i first, __m256i second, __m256i weights) {
    const __m256i even = _mm256_set1_epi32(0x00FF00FF);
    const __m256i w = _mm256_or_si256(weights, _mm256_slli_epi32(weights, 16));
    const __m256i rest = _mm256_sub_epi16(even, w);
    const __m256i low = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(first, even), rest),
                         _mm256_mullo_epi16(_mm256_and_si256(second, even), w)),
        8);
    const __m256i high = _mm256_andnot_si256(
        even, _mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(first, 8), rest),
                               _mm256_mullo_epi16(_mm256_srli_epi16(second, 8), w)));
    return _mm256_or_si256(low, high);
}

// The pixels at the offsets out of the sixteen from the window's start, held in two halves.
__m256i Pick(__m256i low, __m256i high, __m256i offsets) {
    const __m256i upper = _mm256_cmpgt_epi32(offsets, _mm256_set1_epi32(7));
    return _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(low, offsets), _mm256_permutevar8x32_epi32(high, offsets),
                              upper);
}

// The sixteen pixels from `from`, of which `left` may be read (the rest masked off, never read),
// in two halves.
void LoadWindow(const uint32_t* from, int32_t left, __m256i& low, __m256i& high) {
    const auto* at = reinterpret_cast<const int*>(from);
    if (left >= 16) {
        low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
        high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 8));
        return;
    }
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    low = _mm256_maskload_epi32(at, _mm256_cmpgt_epi32(_mm256_set1_epi32(left), lanes));
    high = _mm256_maskload_epi32(at + 8, _mm256_cmpgt_epi32(_mm256_set1_epi32(left - 8), lanes));
}

// Columns [i, i + 8) when their cells lie in the sixteen pixels from the first one's: the first
// pixels of the pairs are picked out of that window, the second ones out of the window one pixel
// on. False, with nothing written, when they do not.
bool MixColumnPairs8(const uint32_t* row, int32_t width, const int32_t* cells, const uint32_t* weights,
                     uint32_t* out, int32_t i) {
    const int32_t base = cells[i];
    const __m256i offsets =
        _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(cells + i)), _mm256_set1_epi32(base));
    const __m256i most = _mm256_set1_epi32(15);
    // Unsigned: a cell before the first is an offset beyond any window.
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_max_epu32(offsets, most), most)) != -1) return false;
    __m256i low, high, nextLow, nextHigh;
    LoadWindow(row + base, width - base, low, high);
    LoadWindow(row + base + 1, width - base - 1, nextLow, nextHigh);
    const __m256i first = Pick(low, high, offsets);
    const __m256i second = Pick(nextLow, nextHigh, offsets);
    const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + i));
    __m256i mixed = MixPixels8(first, second, w);
    mixed = _mm256_blendv_epi8(mixed, first, _mm256_cmpeq_epi32(w, _mm256_setzero_si256()));
    mixed = _mm256_blendv_epi8(mixed, second, _mm256_cmpeq_epi32(w, _mm256_set1_epi32(255)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), mixed);
    return true;
}

} // namespace

namespace kernels_avx2 {

void MixColumnPairs(const uint32_t* row, int32_t width, const int32_t* cells, const uint32_t* weights, uint32_t* out,
                    int32_t count) {
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        if (MixColumnPairs8(row, width, cells, weights, out, i)) continue;
        MixColumnPairs4(row, cells, weights, out, i);
        MixColumnPairs4(row, cells, weights, out, i + 4);
    }
    MixColumnPairsFrom(row, cells, weights, out, i, count);
}

void MixRows(const uint32_t* upper, const uint32_t* lower, uint32_t weight, uint32_t* out, int32_t count) {
    const __m256i weights = _mm256_set1_epi32(static_cast<int32_t>(weight));
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(upper + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lower + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), MixPixels8(a, b, weights));
    }
    MixRowsFrom(upper, lower, weight, out, i, count);
}

} // namespace kernels_avx2
