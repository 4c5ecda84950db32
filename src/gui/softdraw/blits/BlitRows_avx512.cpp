#include "gui/softdraw/blits/BlitRows.h"

#include "gui/softdraw/blits/BlitRowsBody.h"

// The AVX2 rows, with the Add rule over whole rectangles in sixteen-pixel vectors. The Add row
// routine stays with eight pixels a step: a blit within one bitmap reads, at each step, pixels that
// the steps before may have written, so its vectors keep the AVX2 rows' widths.
namespace softdraw {
namespace avx512 {
namespace {

int32_t BlendSourceRow(YColor* out, const YColor* in, int32_t count, uint32_t alpha) {
    const int32_t done = BlendSourceRowOf<Vec256>(out, in, count, alpha);
    return done + BlendSourceRowOf<Vec128>(out + done, in + done, count - done, alpha);
}
int32_t AddSourceRow(YColor* out, const YColor* in, int32_t count, uint32_t alpha) {
    const int32_t done = AddSourceRowOf<Vec256>(out, in, count, alpha);
    return done + AddSourceRowOf<Vec128>(out + done, in + done, count - done, alpha);
}
int32_t AddSourceRect(YColor* out, int64_t outStride, const YColor* in, int64_t inStride, int32_t count, int32_t rows,
                      uint32_t alpha) {
    return AddSourceWideRect(out, outStride, in, inStride, count, rows, alpha);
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

} // namespace

const YBlitRowSet kBlitRows{BlendSourceRow, AddSourceRow,  AddSourceRect, BlendCoverageRow,
                            AddCoverageRow, BlendColorRow, FillColorRow};

} // namespace avx512
} // namespace softdraw
