#pragma once

#include <cstdint>

// The vector approximations of the exponential, the natural logarithm and the sine that the AVX2 and
// AVX-512 builds of the envelope segment kernels evaluate inline in their lanes, where the SSE2 builds
// call the C library once per element. A power b^e is VectorExp(e * VectorLog(b)), the product rounded
// once. Special values: VectorExp gives +inf for |a| >= 87.3 (or infinite) with the sign bit clear and
// +0 with it set, a NaN unchanged; VectorLog gives the NaN 0x7FC00101 below the smallest normal float
// and for -inf, -inf for zeros and subnormals, an infinity or a NaN unchanged. The double-precision
// forms do the same with 708.39, the smallest normal double and the NaN 0x7FF8000000000101. A finite
// sine argument too large for its 32-bit octant gives 0.
//
// These array forms apply one approximation to every element, the last few in a padded vector, so that
// each element goes through the lanes. They exist to check the approximations against the C library;
// the kernels evaluate the same templates inline and never call them.

namespace kernels_avx2 {
#include "kernels/math/VectorMathDeclarations.h"
} // namespace kernels_avx2

namespace kernels_avx512 {
#include "kernels/math/VectorMathDeclarations.h"
} // namespace kernels_avx512
