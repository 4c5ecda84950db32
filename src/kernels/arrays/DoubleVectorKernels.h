#pragma once

#include "kernels/YKernelList.h"

#include <cstdint>

// Double-precision ramp and scale, and the 2D vector operations of polyline normals. Counts of 0 or
// less write nothing; an output may be the very same array as its input, never a partly overlapping
// one; nothing needs to be aligned. A 2D vector is two consecutive doubles, x first.

// The pointer types and the kernel pointers.
#define KW_KERNEL KW_KERNEL_POINTER_DECLARATION
#include "kernels/arrays/DoubleVectorKernelList.h"
#undef KW_KERNEL

// The builds, one per instruction set; callers go through the pointers above.
#define KW_KERNEL KW_KERNEL_BUILD_DECLARATION
namespace kernels_sse2 {
#include "kernels/arrays/DoubleVectorKernelList.h"
} // namespace kernels_sse2
namespace kernels_avx2 {
#include "kernels/arrays/DoubleVectorKernelList.h"
} // namespace kernels_avx2
namespace kernels_avx512 {
#include "kernels/arrays/DoubleVectorKernelList.h"
} // namespace kernels_avx512
#undef KW_KERNEL
