// AVX2 build of the periodic and bell segment kernels: eight floats (four doubles) per vector, then
// four (two), the last elements one at a time; fused multiply-adds. The bells go one element at a time
// with exp, and this build serves them at the AVX-512 level as well.

#include "kernels/segments/PeriodicSegmentKernels.h"

#include "kernels/segments/PeriodicSegmentWide.h"

namespace this_isa = kernels_avx2;

namespace {

constexpr LaneList<F32x8, F32x4> kFloatLanes;
constexpr LaneList<F64x4, F64x2> kDoubleLanes;
// The stairs fuse their final multiply-add in the groups as in the last elements.
constexpr bool kFusedStairsGroups = true;

} // namespace

#include "kernels/segments/PeriodicSegmentKernelsWideBody.h"

// The bells' AVX2 build, which also serves the AVX-512 level.
namespace kernels_avx2 {

void FillAddBellSegmentF(const double* block, float* output, double start, double step, int32_t count) {
    FillAddBell<true>(block, output, start, step, count);
}
void MapAddBellSegmentF(const double* block, float* output, const float* input, int32_t count) {
    MapAddBell<true>(block, output, input, count);
}
void FillAddBellSegmentD(const double* block, double* output, double start, double step, int32_t count) {
    FillAddBell<true>(block, output, start, step, count);
}
void MapAddBellSegmentD(const double* block, double* output, const double* input, int32_t count) {
    MapAddBell<true>(block, output, input, count);
}

} // namespace kernels_avx2
