#include "kernels/signal/ResamplerKernels.h"

#include "kernels/signal/ResamplerBody.h"

namespace kernels_avx512 {

// Eight positions per group, then four, rounding every operation on its own; the last positions one
// at a time with fused multiply-adds.
void CubicResample(float* output, int32_t count, const float* source, int32_t limitIndex, double start,
                   double step) {
    kernels_sse2::ResampleWithInterpolator(output, count, source, limitIndex, start, step,
                                           &ResamplerPlan<false, true, VecF8, VecF4>::Interpolate);
}

} // namespace kernels_avx512
