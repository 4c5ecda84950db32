#pragma once

#include "kernels/YKernelPointer.h"

#include <cstdint>

// Double-precision ramp and scale, and the 2D vector operations of polyline normals. Counts of 0 or
// less write nothing; an output may be the very same array as its input, never a partly overlapping
// one; nothing needs to be aligned. A 2D vector is two consecutive doubles, x first.

// output[i] = start + step added i times (one addition per element); returns the value after the last.
using LinearRampDFn = double (*)(double* output, int32_t count, double start, double step);
// output[i] = input[i] * scale + offset
using ScaleOffsetDFn = void (*)(double* output, const double* input, int32_t count, double scale,
                                double offset);
// Each vector times 1 / sqrt(max(x * x + y * y, 1e-10)); count counts vectors.
using NormalizeVectors2DFn = void (*)(double* output, const double* input, int32_t count);
// Each vector turned a quarter turn counter-clockwise: (-y, x); count counts vectors.
using PerpendicularVectors2DFn = void (*)(double* output, const double* input, int32_t count);
// output[i] = ((x * x) * x) * x
using FourthPowerDFn = void (*)(double* output, const double* input, int32_t count);

extern YKernelPointer<LinearRampDFn> LinearRampD;
extern YKernelPointer<ScaleOffsetDFn> ScaleOffsetD;
extern YKernelPointer<NormalizeVectors2DFn> NormalizeVectors2D;
extern YKernelPointer<PerpendicularVectors2DFn> PerpendicularVectors2D;
extern YKernelPointer<FourthPowerDFn> FourthPowerD;

// The builds, one per instruction set; callers go through the pointers above.
namespace kernels_sse2 {
#include "kernels/arrays/DoubleVectorKernelsDeclarations.h"
} // namespace kernels_sse2

namespace kernels_avx2 {
#include "kernels/arrays/DoubleVectorKernelsDeclarations.h"
} // namespace kernels_avx2

namespace kernels_avx512 {
#include "kernels/arrays/DoubleVectorKernelsDeclarations.h"
} // namespace kernels_avx512
