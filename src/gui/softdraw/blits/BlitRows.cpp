/*
 * Instantiates the shared row templates for four-pixel vectors and gathers them into the baseline
 * table, then picks one table for the processor. Callers take the table from BlitRows and call
 * through its pointers. Where an entry returns a count, the pixels from that count to the row's
 * end are still the caller's to do.
 */
#include "gui/softdraw/blits/BlitRows.h"

#include "gui/softdraw/blits/BlitRowsBody.h"
#include "platform/InstructionLevel.h"

namespace softdraw {
namespace sse2 {
namespace {

int32_t BlendSourceRow(YColor* out, const YColor* in, int32_t count, uint32_t alpha) {
    return BlendSourceRowOf<Vec128>(out, in, count, alpha);
}
int32_t AddSourceRow(YColor* out, const YColor* in, int32_t count, uint32_t alpha) {
    return AddSourceRowOf<Vec128>(out, in, count, alpha);
}
int32_t AddSourceRect(YColor* out, int64_t outStride, const YColor* in, int64_t inStride, int32_t count, int32_t rows,
                      uint32_t alpha) {
    return AddSourceRectOf<Vec128, Vec128>(out, outStride, in, inStride, count, rows, alpha);
}
int32_t BlendSourceRect(YColor* out, int64_t outStride, const YColor* in, int64_t inStride, int32_t count,
                        int32_t rows, uint32_t alpha) {
    return BlendSourceRectOf<Vec128, Vec128>(out, outStride, in, inStride, count, rows, alpha);
}
// The weights stay in 16-bit lanes: colour alpha 127 with byte 128 gives (128 x 128) >> 8 = 64,
// and the largest product, 256 x 255, still fits.
int32_t BlendCoverageRow(YColor* out, const uint8_t* coverage, int32_t count, const YColor& color) {
    return BlendCoverageRowOf<Vec128>(out, coverage, count, color);
}
int32_t AddCoverageRow(YColor* out, const uint8_t* coverage, int32_t count, const YColor& color) {
    return AddCoverageRowOf<Vec128>(out, coverage, count, color);
}
int32_t BlendColorRow(YColor* out, int32_t count, const YColor& color, uint32_t weight) {
    return BlendColorRowOf<Vec128>(out, count, color, weight);
}
// The count depends on the address: ten pixels starting 4 bytes past a 16-byte boundary give 3 + 4
// = 7, an aligned row 8.
int32_t FillColorRow(YColor* out, int32_t count, const YColor& color) {
    return FillColorRowOf<Vec128>(out, count, color);
}

int32_t ReplaceColourRow(YColor* out, int32_t count, uint32_t rgb) {
    return ReplaceColourRowOf<Vec128>(out, count, rgb);
}
void FillColorRect(YColor* out, int64_t outStride, int32_t count, int32_t rows, const YColor& color) {
    FillColorRectOf<Vec128, Vec128>(out, outStride, count, rows, color);
}

void CopyRect(YColor* out, int64_t outStride, const YColor* in, int64_t inStride, int32_t count,
              int32_t rows) {
    CopyRectOf(out, outStride, in, inStride, count, rows);
}
int32_t BlendFormRect(YColor* out, int64_t outStride, const uint32_t* products, const uint32_t* rest, int64_t inStride,
                      int32_t count, int32_t rows) {
    // Ten pixels are done whole: two vectors cover 0 to 7 and an overlapping one 6 to 9. Three
    // pixels return 0.
    return BlendFormRectOf<Vec128, Vec128, Vec128>(out, outStride, products, rest, inStride, count, rows);
}

int32_t CopyColourBytesRow(YColor* out, const YColor* in, int32_t count) {
    return CopyColourBytesRowOf<Vec128>(out, in, count);
}

} // namespace

// Filled by position, so the order must match YBlitRowSet's fields; several neighbours share a
// signature, and swapping them would still compile.
const YBlitRowSet kBlitRows{BlendSourceRow,   AddSourceRow,   AddSourceRect, BlendSourceRect,
                            BlendCoverageRow, AddCoverageRow, BlendColorRow, FillColorRow,
                            ReplaceColourRow, FillColorRect,  CopyRect,      BlendFormRect,
                            CopyColourBytesRow};

} // namespace sse2

const YBlitRowSet& BlitRows() {
    // The highest level is tested first, since level 9 also passes the test for 8.
    static const YBlitRowSet& chosen = GetCPUInstructionLevel() >= 9   ? avx512::kBlitRows
                                       : GetCPUInstructionLevel() >= 8 ? avx2::kBlitRows
                                                                       : sse2::kBlitRows;
    return chosen;
}

} // namespace softdraw
