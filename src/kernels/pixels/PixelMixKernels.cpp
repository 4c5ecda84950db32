/*
 * Runs the shared SSE2 loops from index 0 for both mixes, four pixels a step and the remainder
 * singly.
 */
#include "kernels/pixels/PixelMixKernels.h"

#include "kernels/pixels/PixelMixKernelsBody.h"

namespace kernels_sse2 {

// The width stays unnamed because each load covers just one pair.
void MixColumnPairs(const uint32_t* row, int32_t, const int32_t* cells, const uint32_t* weights, uint32_t* out,
                    int32_t count) {
    MixColumnPairsFrom(row, cells, weights, out, 0, count);
}

void MixRows(const uint32_t* upper, const uint32_t* lower, uint32_t weight, uint32_t* out, int32_t count) {
    MixRowsFrom(upper, lower, weight, out, 0, count);
}

} // namespace kernels_sse2

#define KW_KERNEL_LIST "kernels/pixels/PixelMixKernelList.h"
#include "kernels/YKernelListDefinitions.h"
