// AVX-512 build of the periodic segment kernels: sixteen floats (eight doubles) per vector, then at most
// one vector of each narrower width, the last elements one at a time; fused multiply-adds.

#include "kernels/segments/PeriodicSegmentKernels.h"

#include "kernels/segments/PeriodicSegmentWide.h"

namespace this_isa = kernels_avx512;

namespace {

constexpr LaneList<F32x16, F32x8, F32x4> kFloatLanes;
constexpr LaneList<F64x8, F64x4, F64x2> kDoubleLanes;
// The stairs groups round the product and the sum on their own; only the last elements fuse.
constexpr bool kFusedStairsGroups = false;

} // namespace

#include "kernels/segments/PeriodicSegmentKernelsWideBody.h"
