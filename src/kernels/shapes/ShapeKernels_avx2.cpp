// AVX2 build of the shape table kernels: eight lanes, then four, then one element at a time; gathers
// of table entries and shifted parameters, fused multiply-adds where the kernels name them, and the inline
// exponential, logarithm, sine and cosine in the lanes.

#include "kernels/shapes/ShapeKernels.h"

#include "kernels/shapes/ShapeLanesWide.h"

namespace this_isa = kernels_avx2;

namespace {

struct ShapeIsa {
    using Lanes = LaneList<F32x8, F32x4>;
    using OscLanes = LaneList<F32x8>;
    static constexpr bool kWide = true;
};

} // namespace

#include "kernels/shapes/ShapeKernelsBody.h"
