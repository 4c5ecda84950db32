#pragma once

#include "kernels/YKernelPointer.h"

#include <cstdint>

// Element-wise arithmetic on arrays of single-precision floats. Counts of 0 or less write nothing; an
// output may be the very same array as an input, never a partly overlapping one; nothing needs to be
// aligned. The two outputs of the *ToTwoF kernels must be different arrays.

// array[i] = -array[i] by flipping the sign bit (zeros and NaNs included).
using NegateFFn = void (*)(float* array, int32_t count);
// output[i] = start + step added i times, accumulated in double; returns the value after the last.
using LinearRampFFn = double (*)(float* output, int32_t count, double start, double step);
// output[i] = max(low, min(high, input[i])); a NaN stays NaN, low > high gives low.
using ClampFFn = void (*)(float* output, const float* input, int32_t count, float low, float high);
// even[j] = input[2j], odd[j] = input[2j + 1] for j < count / 2; count counts input floats.
using DeinterleavePairsFFn = void (*)(float* even, float* odd, const float* input, int32_t count);
// accumulator[i] += input[i] * gain
using AddScaledFFn = void (*)(float* accumulator, const float* input, int32_t count, float gain);
// output[i] = (input[i] + offset) * scale
using OffsetScaleFFn = void (*)(float* output, const float* input, int32_t count, float offset, float scale);
// output[i] = input[i] * scale + offset
using ScaleOffsetFFn = void (*)(float* output, const float* input, int32_t count, float scale, float offset);
// a[i] = b[i] = input[i] * gain
using ScaledCopyToTwoFFn = void (*)(float* a, float* b, const float* input, int32_t count, float gain);
// p = input[i] * gain; a[i] += p; b[i] += p
using AddScaledToTwoFFn = void (*)(float* a, float* b, const float* input, int32_t count, float gain);
// a[i] = b[i] = x[i] * y[i]
using ProductToTwoFFn = void (*)(float* a, float* b, const float* x, const float* y, int32_t count);
// p = x[i] * y[i]; a[i] += p; b[i] += p
using AddProductToTwoFFn = void (*)(float* a, float* b, const float* x, const float* y, int32_t count);
// output[i] = x[i] * weightX + y[i] * weightY
using WeightedSumFFn = void (*)(float* output, const float* x, const float* y, int32_t count, float weightX,
                                float weightY);
// output = a * conj(b) over interleaved (real, imaginary) pairs; count counts pairs.
using ConjugateProductFFn = void (*)(float* output, const float* a, const float* b, int32_t count);
// output[i] = ((x * x) * x) * x
using FourthPowerFFn = void (*)(float* output, const float* input, int32_t count);

extern YKernelPointer<NegateFFn> NegateF;
extern YKernelPointer<LinearRampFFn> LinearRampF;
extern YKernelPointer<ClampFFn> ClampF;
extern YKernelPointer<DeinterleavePairsFFn> DeinterleavePairsF;
extern YKernelPointer<AddScaledFFn> AddScaledF;
extern YKernelPointer<OffsetScaleFFn> OffsetScaleF;
extern YKernelPointer<ScaleOffsetFFn> ScaleOffsetF;
extern YKernelPointer<ScaledCopyToTwoFFn> ScaledCopyToTwoF;
extern YKernelPointer<AddScaledToTwoFFn> AddScaledToTwoF;
extern YKernelPointer<ProductToTwoFFn> ProductToTwoF;
extern YKernelPointer<AddProductToTwoFFn> AddProductToTwoF;
extern YKernelPointer<WeightedSumFFn> WeightedSumF;
extern YKernelPointer<ConjugateProductFFn> ConjugateProductF;
extern YKernelPointer<FourthPowerFFn> FourthPowerF;

// The builds, one per instruction set; callers go through the pointers above.
namespace kernels_sse2 {
#include "kernels/arrays/ArrayKernelsDeclarations.h"
} // namespace kernels_sse2

namespace kernels_avx2 {
#include "kernels/arrays/ArrayKernelsDeclarations.h"
} // namespace kernels_avx2

namespace kernels_avx512 {
#include "kernels/arrays/ArrayKernelsDeclarations.h"
} // namespace kernels_avx512
