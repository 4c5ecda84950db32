/*
 * Binds the shared row and rectangle templates to 256-bit and 128-bit vectors and gathers the
 * results in one table, kBlitRows. A row function runs the wide pass first, starts the narrow pass
 * where that stopped, and returns the number of pixels done, counted from the row's start.
 * Rectangle functions make a single template call for all rows.
 */
#include "gui/softdraw/blits/BlitRows.h"

#include "gui/softdraw/blits/BlitRowsBody.h"

// Eight pixels a step, then four, so that only the last three are left to the caller.
namespace softdraw {
namespace avx2 {
namespace {

// With count 23 the wide pass does 16 pixels, the narrow pass starts at pixel 16 with 7 left and
// does 4, and the function returns 20.
int32_t BlendSourceRow(YColor* out, const YColor* in, int32_t count, uint32_t alpha) {
    const int32_t done = BlendSourceRowOf<Vec256>(out, in, count, alpha);
    return done + BlendSourceRowOf<Vec128>(out + done, in + done, count - done, alpha);
}
// Where out and in overlap in one bitmap, a step may read pixels that earlier steps wrote, so the
// vector widths and their order affect the result.
int32_t AddSourceRow(YColor* out, const YColor* in, int32_t count, uint32_t alpha) {
    const int32_t done = AddSourceRowOf<Vec256>(out, in, count, alpha);
    return done + AddSourceRowOf<Vec128>(out + done, in + done, count - done, alpha);
}
int32_t AddSourceRect(YColor* out, int64_t outStride, const YColor* in, int64_t inStride, int32_t count, int32_t rows,
                      uint32_t alpha) {
    return AddSourceRectOf<Vec256, Vec128>(out, outStride, in, inStride, count, rows, alpha);
}
int32_t BlendSourceRect(YColor* out, int64_t outStride, const YColor* in, int64_t inStride, int32_t count,
                        int32_t rows, uint32_t alpha) {
    return BlendSourceRectOf<Vec256, Vec128>(out, outStride, in, inStride, count, rows, alpha);
}
int32_t BlendCoverageRow(YColor* out, const uint8_t* coverage, int32_t count, const YColor& color) {
    const int32_t done = BlendCoverageRowOf<Vec256>(out, coverage, count, color);
    return done + BlendCoverageRowOf<Vec128>(out + done, coverage + done, count - done, color);
}
int32_t AddCoverageRow(YColor* out, const uint8_t* coverage, int32_t count, const YColor& color) {
    const int32_t done = AddCoverageRowOf<Vec256>(out, coverage, count, color);
    return done + AddCoverageRowOf<Vec128>(out + done, coverage + done, count - done, color);
}
int32_t BlendColorRow(YColor* out, int32_t count, const YColor& color, uint32_t weight) {
    const int32_t done = BlendColorRowOf<Vec256>(out, count, color, weight);
    return done + BlendColorRowOf<Vec128>(out + done, count - done, color, weight);
}
int32_t FillColorRow(YColor* out, int32_t count, const YColor& color) {
    const int32_t done = FillColorRowOf<Vec256>(out, count, color);
    return done + FillColorRowOf<Vec128>(out + done, count - done, color);
}

// The AVX-512 set makes only its widest pass here, so a caller must go by the returned count, not
// by a fixed remainder.
int32_t ReplaceColourRow(YColor* out, int32_t count, uint32_t rgb) {
    const int32_t done = ReplaceColourRowOf<Vec256>(out, count, rgb);
    return done + ReplaceColourRowOf<Vec128>(out + done, count - done, rgb);
}
void FillColorRect(YColor* out, int64_t outStride, int32_t count, int32_t rows, const YColor& color) {
    FillColorRectOf<Vec256, Vec128>(out, outStride, count, rows, color);
}

void CopyRect(YColor* out, int64_t outStride, const YColor* in, int64_t inStride, int32_t count,
              int32_t rows) {
    CopyRectOf(out, outStride, in, inStride, count, rows);
}
// The template takes three widths; with two in use here, Vec128 fills both narrower places.
int32_t BlendFormRect(YColor* out, int64_t outStride, const uint32_t* products, const uint32_t* rest, int64_t inStride,
                      int32_t count, int32_t rows) {
    return BlendFormRectOf<Vec256, Vec128, Vec128>(out, outStride, products, rest, inStride, count, rows);
}

int32_t CopyColourBytesRow(YColor* out, const YColor* in, int32_t count) {
    const int32_t done = CopyColourBytesRowOf<Vec256>(out, in, count);
    return done + CopyColourBytesRowOf<Vec128>(out + done, in + done, count - done);
}

} // namespace

// Entries are matched by position. BlendSourceRow and AddSourceRow share a signature, as do other
// pairs, so a swap would compile and draw with the wrong rule.
const YBlitRowSet kBlitRows{BlendSourceRow,   AddSourceRow,   AddSourceRect, BlendSourceRect,
                            BlendCoverageRow, AddCoverageRow, BlendColorRow, FillColorRow,
                            ReplaceColourRow, FillColorRect,  CopyRect,      BlendFormRect,
                            CopyColourBytesRow};

} // namespace avx2
} // namespace softdraw
