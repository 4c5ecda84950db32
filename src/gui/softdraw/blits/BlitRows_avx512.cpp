// GCC 12's AVX-512 intrinsics start from a self-initialised "undefined" register and then warn, once
// inlined, that it may be used uninitialised; the warning lies in the compiler's own header.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"

#include "gui/softdraw/blits/BlitRows.h"

#include "gui/softdraw/blits/BlitRowsBody.h"

// Sixteen pixels a step, then eight and four, so that only the last three are left to the caller.
// The Add row routine stays with eight pixels a step: a blit within one bitmap reads, at each step,
// pixels that the steps before may have written, so its vectors keep the AVX2 rows' widths. The Add
// rule over whole rectangles takes sixteen-pixel vectors.
namespace softdraw {
namespace avx512 {
namespace {

template <int32_t (*Wide)(YColor*, const YColor*, int32_t, uint32_t),
          int32_t (*Middle)(YColor*, const YColor*, int32_t, uint32_t),
          int32_t (*Narrow)(YColor*, const YColor*, int32_t, uint32_t)>
int32_t SourceRow(YColor* out, const YColor* in, int32_t count, uint32_t alpha) {
    int32_t done = Wide(out, in, count, alpha);
    done += Middle(out + done, in + done, count - done, alpha);
    return done + Narrow(out + done, in + done, count - done, alpha);
}

int32_t BlendSourceRow(YColor* out, const YColor* in, int32_t count, uint32_t alpha) {
    return SourceRow<BlendSourceRowOf<Vec512>, BlendSourceRowOf<Vec256>, BlendSourceRowOf<Vec128>>(out, in, count,
                                                                                                    alpha);
}
int32_t AddSourceRow(YColor* out, const YColor* in, int32_t count, uint32_t alpha) {
    const int32_t done = AddSourceRowOf<Vec256>(out, in, count, alpha);
    return done + AddSourceRowOf<Vec128>(out + done, in + done, count - done, alpha);
}
int32_t AddSourceRect(YColor* out, int64_t outStride, const YColor* in, int64_t inStride, int32_t count, int32_t rows,
                      uint32_t alpha) {
    return AddSourceWideRect(out, outStride, in, inStride, count, rows, alpha);
}
int32_t BlendSourceRect(YColor* out, int64_t outStride, const YColor* in, int64_t inStride, int32_t count,
                        int32_t rows, uint32_t alpha) {
    return BlendSourceWideRect(out, outStride, in, inStride, count, rows, alpha);
}
int32_t BlendCoverageRow(YColor* out, const uint8_t* coverage, int32_t count, const YColor& color) {
    int32_t done = BlendCoverageRowOf<Vec512>(out, coverage, count, color);
    done += BlendCoverageRowOf<Vec256>(out + done, coverage + done, count - done, color);
    return done + BlendCoverageRowOf<Vec128>(out + done, coverage + done, count - done, color);
}
int32_t AddCoverageRow(YColor* out, const uint8_t* coverage, int32_t count, const YColor& color) {
    int32_t done = AddCoverageRowOf<Vec512>(out, coverage, count, color);
    done += AddCoverageRowOf<Vec256>(out + done, coverage + done, count - done, color);
    return done + AddCoverageRowOf<Vec128>(out + done, coverage + done, count - done, color);
}
int32_t BlendColorRow(YColor* out, int32_t count, const YColor& color, uint32_t weight) {
    int32_t done = BlendColorRowOf<Vec512>(out, count, color, weight);
    done += BlendColorRowOf<Vec256>(out + done, count - done, color, weight);
    return done + BlendColorRowOf<Vec128>(out + done, count - done, color, weight);
}
int32_t FillColorRow(YColor* out, int32_t count, const YColor& color) {
    int32_t done = FillColorRowOf<Vec512>(out, count, color);
    done += FillColorRowOf<Vec256>(out + done, count - done, color);
    return done + FillColorRowOf<Vec128>(out + done, count - done, color);
}

int32_t ReplaceColourRow(YColor* out, int32_t count, uint32_t rgb) {
    return ReplaceColourRowOf<Vec512>(out, count, rgb);
}
void FillColorRect(YColor* out, int64_t outStride, int32_t count, int32_t rows, const YColor& color) {
    FillColorWideRect(out, outStride, count, rows, color);
}

void CopyRect(YColor* out, int64_t outStride, const YColor* in, int64_t inStride, int32_t count,
              int32_t rows) {
    CopyWideRect(out, outStride, in, inStride, count, rows);
}
int32_t BlendFormRect(YColor* out, int64_t outStride, const uint32_t* products, const uint32_t* rest, int64_t inStride,
                      int32_t count, int32_t rows) {
    return BlendFormRectOf<Vec512, Vec256, Vec128>(out, outStride, products, rest, inStride, count, rows);
}

int32_t CopyColourBytesRow(YColor* out, const YColor* in, int32_t count) {
    const int32_t done = CopyColourBytesRowOf<Vec512>(out, in, count);
    return done + CopyColourBytesRowOf<Vec256>(out + done, in + done, count - done);
}

} // namespace

const YBlitRowSet kBlitRows{BlendSourceRow,   AddSourceRow,   AddSourceRect, BlendSourceRect,
                            BlendCoverageRow, AddCoverageRow, BlendColorRow, FillColorRow,
                            ReplaceColourRow, FillColorRect,  CopyRect,      BlendFormRect,
                            CopyColourBytesRow};

} // namespace avx512
} // namespace softdraw
