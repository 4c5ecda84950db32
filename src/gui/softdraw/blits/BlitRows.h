#pragma once

// Whole rows of the byte-arithmetic modes, several pixels per instruction, bit-exact with the
// per-pixel operators of PixelOperators.h. Each row function does a leading part of the row (all
// but fewer pixels than a vector holds) and returns how many pixels it did; the caller finishes the
// rest with the operator itself. The set is chosen once per run by the processor's instruction level:
// AVX-512 or AVX2 where the processor has it, SSE2 (part of every x86-64 processor) otherwise.

#include "core/values/YColor.h"

#include <cstdint>

namespace softdraw {

struct YBlitRowSet {
    // AlphaBlend of source pixels, each with weight ((its alpha + 1) x alpha) >> 8.
    int32_t (*blendSource)(YColor* out, const YColor* in, int32_t count, uint32_t alpha);
    // Add of source pixels with the same weight.
    int32_t (*addSource)(YColor* out, const YColor* in, int32_t count, uint32_t alpha);
    // The same over `rows` rows of `count` pixels, each row `outStride` and `inStride` pixels after
    // the one before; answers the pixels done in each row.
    int32_t (*addSourceRect)(YColor* out, int64_t outStride, const YColor* in, int64_t inStride, int32_t count,
                             int32_t rows, uint32_t alpha);
    // AlphaBlend over rows likewise. Rows of up to kRowsAheadMaxPixels ask for the target's row
    // kRowsAhead rows on before they blend.
    int32_t (*blendSourceRect)(YColor* out, int64_t outStride, const YColor* in, int64_t inStride, int32_t count,
                               int32_t rows, uint32_t alpha);
    // AlphaBlend and Add of one colour through coverage bytes: weight ((colour alpha + 1) x byte) >> 8.
    int32_t (*blendCoverage)(YColor* out, const uint8_t* coverage, int32_t count, const YColor& color);
    int32_t (*addCoverage)(YColor* out, const uint8_t* coverage, int32_t count, const YColor& color);
    // AlphaBlend of one colour with one weight.
    int32_t (*blendColor)(YColor* out, int32_t count, const YColor& color, uint32_t weight);
    // The colour stored into every pixel.
    int32_t (*fillColor)(YColor* out, int32_t count, const YColor& color);
    // Every pixel's blue, green and red bytes replaced by those of `rgb` (alpha byte 0), its alpha
    // byte kept: the AlphaBlend rule at weight 255.
    int32_t (*replaceColour)(YColor* out, int32_t count, uint32_t rgb);
    // The colour stored into every pixel of `rows` rows of `count` pixels, each row `outStride`
    // pixels after the one before: all of them.
    void (*fillColorRect)(YColor* out, int64_t outStride, int32_t count, int32_t rows, const YColor& color);
    // The source's pixels as they stand, over `rows` rows of `count` pixels, each row `outStride`
    // and `inStride` pixels after the one before: all of them. The two blocks do not overlap.
    void (*copyRect)(YColor* out, int64_t outStride, const YColor* in, int64_t inStride, int32_t count,
                     int32_t rows);
    // AlphaBlend over rows from a picture's blend form (YBlendForm): `products` and `rest` are the
    // form's two planes at the rows' first pixel, `inStride` words apart. Narrow rows ask for their
    // target ahead as blendSourceRect does. Rows of four pixels or more are done whole.
    int32_t (*blendFormRect)(YColor* out, int64_t outStride, const uint32_t* products, const uint32_t* rest,
                             int64_t inStride, int32_t count, int32_t rows);
    // Every pixel's blue, green and red bytes replaced by those of the source pixel, its alpha byte
    // kept: the AlphaBlend rule at full alpha over opaque source pixels.
    int32_t (*copyColourBytes)(YColor* out, const YColor* in, int32_t count);
};

// How far ahead a narrow blend asks for its target's rows, and up to which width: a wider row is
// a run long enough for the processor to stream by itself. Eight rows ahead made the styled
// window's frame 5-10 % faster; two were too few to cover the wait.
constexpr int32_t kRowsAhead = 8;
constexpr int32_t kRowsAheadMaxPixels = 512;

// Asks for every cache line of a row of `count` pixels, to be written.
inline void PrefetchRow(const YColor* row, int32_t count) {
    const auto* first = reinterpret_cast<const char*>(row);
    const auto* last = reinterpret_cast<const char*>(row + count) - 1;
    for (const char* line = first; line <= last; line += 64) __builtin_prefetch(line, 1, 3);
    __builtin_prefetch(last, 1, 3);
}

namespace sse2 {
extern const YBlitRowSet kBlitRows;
}
namespace avx2 {
// Only for a processor at instruction level 8 or above.
extern const YBlitRowSet kBlitRows;
} // namespace avx2
namespace avx512 {
// Only for a processor at instruction level 9 or above (AVX-512 F, DQ, BW and VL).
extern const YBlitRowSet kBlitRows;
} // namespace avx512

// The set for this processor.
const YBlitRowSet& BlitRows();

} // namespace softdraw
