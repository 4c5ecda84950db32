// AVX-512 build of the power segment kernels: sixteen floats (eight doubles) per vector, then at most
// one vector of each narrower width, with the vector power; the last elements with powf (pow).

#include "kernels/segments/PowerSegmentKernels.h"

#include "kernels/segments/PowerSegmentWide.h"

namespace this_isa = kernels_avx512;

namespace {

constexpr LaneList<F32x16, F32x8, F32x4> kFloatLanes;
constexpr LaneList<F64x8, F64x4, F64x2> kDoubleLanes;

} // namespace

#include "kernels/segments/PowerSegmentKernelsWideBody.h"
