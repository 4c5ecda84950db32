// GCC 12 takes the undefined start value of some AVX-512 intrinsics for an uninitialised one.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include "kernels/pixels/PixelMixKernels.h"

#include <immintrin.h>

#include "kernels/pixels/PixelMixKernelsBody.h"

namespace {

// MixPixels4 over sixteen pixels.
__m512i MixPixels16(__m512i first, __m512i second, __m512i weights) {
    const __m512i even = _mm512_set1_epi32(0x00FF00FF);
    const __m512i w = _mm512_or_si512(weights, _mm512_slli_epi32(weights, 16));
    const __m512i rest = _mm512_sub_epi16(even, w);
    const __m512i low = _mm512_srli_epi16(
        _mm512_add_epi16(_mm512_mullo_epi16(_mm512_and_si512(first, even), rest),
                         _mm512_mullo_epi16(_mm512_and_si512(second, even), w)),
        8);
    const __m512i high = _mm512_andnot_si512(
        even, _mm512_add_epi16(_mm512_mullo_epi16(_mm512_srli_epi16(first, 8), rest),
                               _mm512_mullo_epi16(_mm512_srli_epi16(second, 8), w)));
    return _mm512_or_si512(low, high);
}

// The 32 pixels from `from`, of which `left` may be read (the rest masked off, never read), in two
// halves.
void LoadWindow(const uint32_t* from, int32_t left, __m512i& low, __m512i& high) {
    if (left >= 32) {
        low = _mm512_loadu_si512(from);
        high = _mm512_loadu_si512(from + 16);
        return;
    }
    const auto lanes = [](int32_t n) {
        return static_cast<__mmask16>(n >= 16 ? 0xFFFFu : n <= 0 ? 0u : (1u << n) - 1u);
    };
    low = _mm512_maskz_loadu_epi32(lanes(left), from);
    high = _mm512_maskz_loadu_epi32(lanes(left - 16), from + 16);
}

// Columns [i, i + 16) when their cells lie in the 32 pixels from the first one's: the first pixels
// of the pairs are picked out of that window, the second ones out of the window one pixel on.
// False, with nothing written, when they do not.
bool MixColumnPairs16(const uint32_t* row, int32_t width, const int32_t* cells, const uint32_t* weights,
                      uint32_t* out, int32_t i) {
    const int32_t base = cells[i];
    const __m512i offsets = _mm512_sub_epi32(_mm512_loadu_si512(cells + i), _mm512_set1_epi32(base));
    // Unsigned: a cell before the first is an offset beyond any window.
    if (_mm512_cmpgt_epu32_mask(offsets, _mm512_set1_epi32(31)) != 0) return false;
    __m512i low, high, nextLow, nextHigh;
    LoadWindow(row + base, width - base, low, high);
    LoadWindow(row + base + 1, width - base - 1, nextLow, nextHigh);
    const __m512i first = _mm512_permutex2var_epi32(low, offsets, high);
    const __m512i second = _mm512_permutex2var_epi32(nextLow, offsets, nextHigh);
    const __m512i w = _mm512_loadu_si512(weights + i);
    __m512i mixed = MixPixels16(first, second, w);
    mixed = _mm512_mask_mov_epi32(mixed, _mm512_cmpeq_epi32_mask(w, _mm512_setzero_si512()), first);
    mixed = _mm512_mask_mov_epi32(mixed, _mm512_cmpeq_epi32_mask(w, _mm512_set1_epi32(255)), second);
    _mm512_storeu_si512(out + i, mixed);
    return true;
}

} // namespace

namespace kernels_avx512 {

void MixColumnPairs(const uint32_t* row, int32_t width, const int32_t* cells, const uint32_t* weights, uint32_t* out,
                    int32_t count) {
    int32_t i = 0;
    for (; i + 16 <= count; i += 16) {
        if (MixColumnPairs16(row, width, cells, weights, out, i)) continue;
        for (int32_t k = 0; k < 16; k += 4) MixColumnPairs4(row, cells, weights, out, i + k);
    }
    MixColumnPairsFrom(row, cells, weights, out, i, count);
}

void MixRows(const uint32_t* upper, const uint32_t* lower, uint32_t weight, uint32_t* out, int32_t count) {
    const __m512i weights = _mm512_set1_epi32(static_cast<int32_t>(weight));
    int32_t i = 0;
    for (; i + 16 <= count; i += 16)
        _mm512_storeu_si512(out + i, MixPixels16(_mm512_loadu_si512(upper + i), _mm512_loadu_si512(lower + i), weights));
    MixRowsFrom(upper, lower, weight, out, i, count);
}

} // namespace kernels_avx512
