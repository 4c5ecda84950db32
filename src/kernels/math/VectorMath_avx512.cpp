// AVX-512 build of the array forms of the vector approximations.

#include "kernels/math/VectorMath.h"

#include "kernels/math/VectorMathArrays.h"

namespace this_isa = kernels_avx512;

namespace {

constexpr LaneList<F32x16, F32x8, F32x4> kFloatLanes;
constexpr LaneList<F64x8, F64x4, F64x2> kDoubleLanes;

} // namespace

#include "kernels/math/VectorMathBody.h"
