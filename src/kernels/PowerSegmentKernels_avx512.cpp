// AVX-512 build of the power segment kernels: sixteen floats (eight doubles) per vector, then at most
// one vector of each narrower width, with the vector power; the last elements with powf (pow).

#include "kernels/PowerSegmentKernels.h"

#include "kernels/PowerSegmentWide.h"

namespace {

constexpr LaneList<F32x16, F32x8, F32x4> kFloatLanes;
constexpr LaneList<F64x8, F64x4, F64x2> kDoubleLanes;

} // namespace

namespace kernels_avx512 {

void FillPowerSegmentF(const double* block, float* output, double start, double step, int32_t count) {
    FillPowerF(kFloatLanes, block, output, start, step, count);
}

void MapPowerSegmentF(const double* block, float* output, const float* input, int32_t count) {
    EvalPowerCurve(kFloatLanes, block, output, input, count);
}

void FillPowerSegmentD(const double* block, double* output, double start, double step, int32_t count) {
    FillPowerD(kDoubleLanes, block, output, start, step, count);
}

void MapPowerSegmentD(const double* block, double* output, const double* input, int32_t count) {
    EvalPowerCurve(kDoubleLanes, block, output, input, count);
}

} // namespace kernels_avx512
