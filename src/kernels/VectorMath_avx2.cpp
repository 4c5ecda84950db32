// AVX2 build of the array forms of the vector approximations.

#include "kernels/VectorMath.h"

#include "kernels/VectorMathArrays.h"

namespace {

// The lanes are listed widest first, eight floats and then four; the list travels to ApplyInLanes
// in the type of this object.
constexpr LaneList<F32x8, F32x4> kFloatLanes;
constexpr LaneList<F64x4, F64x2> kDoubleLanes;

} // namespace

namespace kernels_avx2 {

// The lambda takes auto so that one body serves both widths: the compiler instantiates it per lane
// type and resolves VectorExp for that type. F32x4, named explicitly, is the narrowest lane in
// kFloatLanes.
void ApplyVectorExp(float* output, const float* input, int32_t count) {
    ApplyInLanes<F32x4>(kFloatLanes, output, input, count, [](auto x) { return VectorExp(x); });
}

void ApplyVectorLog(float* output, const float* input, int32_t count) {
    ApplyInLanes<F32x4>(kFloatLanes, output, input, count, [](auto x) { return VectorLog(x); });
}

void ApplyVectorSin(float* output, const float* input, int32_t count) {
    ApplyInLanes<F32x4>(kFloatLanes, output, input, count, [](auto x) { return VectorSin(x); });
}

// The double forms name F64x2, the narrowest lane in kDoubleLanes, so the two must be changed
// together.
void ApplyVectorExpF64(double* output, const double* input, int32_t count) {
    ApplyInLanes<F64x2>(kDoubleLanes, output, input, count, [](auto x) { return VectorExpF64(x); });
}

void ApplyVectorLogF64(double* output, const double* input, int32_t count) {
    ApplyInLanes<F64x2>(kDoubleLanes, output, input, count, [](auto x) { return VectorLogF64(x); });
}

void ApplyVectorSinF64(double* output, const double* input, int32_t count) {
    ApplyInLanes<F64x2>(kDoubleLanes, output, input, count, [](auto x) { return VectorSinF64(x); });
}

} // namespace kernels_avx2
