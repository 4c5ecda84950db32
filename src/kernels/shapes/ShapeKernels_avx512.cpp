// AVX-512 build of the shape table kernels: sixteen lanes, then at most one group of eight and one
// of four, then one element at a time; otherwise as the AVX2 build.

#include "kernels/shapes/ShapeKernels.h"

#include "kernels/shapes/ShapeLanesWide.h"

namespace this_isa = kernels_avx512;

namespace {

struct ShapeIsa {
    using Lanes = LaneList<F32x16, F32x8, F32x4>;
    using OscLanes = LaneList<F32x16>;
    static constexpr bool kWide = true;
};

} // namespace

#include "kernels/shapes/ShapeKernelsBody.h"
