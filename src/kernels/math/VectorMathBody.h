#pragma once

// The array forms of the vector approximations, written once: each wide build's unit names its
// namespace `this_isa` and its lanes `kFloatLanes` and `kDoubleLanes`, then includes this body.

#include "kernels/math/VectorMath.h"
#include "kernels/math/VectorMathArrays.h"

void this_isa::ApplyVectorExp(float* output, const float* input, int32_t count) {
    ApplyInLanes<F32x4>(kFloatLanes, output, input, count, [](auto x) { return VectorExp(x); });
}

void this_isa::ApplyVectorLog(float* output, const float* input, int32_t count) {
    ApplyInLanes<F32x4>(kFloatLanes, output, input, count, [](auto x) { return VectorLog(x); });
}

void this_isa::ApplyVectorSin(float* output, const float* input, int32_t count) {
    ApplyInLanes<F32x4>(kFloatLanes, output, input, count, [](auto x) { return VectorSin(x); });
}

void this_isa::ApplyVectorExpF64(double* output, const double* input, int32_t count) {
    ApplyInLanes<F64x2>(kDoubleLanes, output, input, count, [](auto x) { return VectorExpF64(x); });
}

void this_isa::ApplyVectorLogF64(double* output, const double* input, int32_t count) {
    ApplyInLanes<F64x2>(kDoubleLanes, output, input, count, [](auto x) { return VectorLogF64(x); });
}

void this_isa::ApplyVectorSinF64(double* output, const double* input, int32_t count) {
    ApplyInLanes<F64x2>(kDoubleLanes, output, input, count, [](auto x) { return VectorSinF64(x); });
}
