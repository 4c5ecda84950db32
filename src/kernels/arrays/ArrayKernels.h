#pragma once

#include "kernels/YKernelList.h"

#include <cstdint>

// Element-wise arithmetic on arrays of single-precision floats. Counts of 0 or less write nothing; an
// output may be the very same array as an input, never a partly overlapping one; nothing needs to be
// aligned. The two outputs of the *ToTwoF kernels must be different arrays.

// The pointer types and the kernel pointers.
#define KW_KERNEL KW_KERNEL_POINTER_DECLARATION
#include "kernels/arrays/ArrayKernelList.h"
#undef KW_KERNEL

// The builds, one per instruction set; callers go through the pointers above.
#define KW_KERNEL KW_KERNEL_BUILD_DECLARATION
namespace kernels_sse2 {
#include "kernels/arrays/ArrayKernelList.h"
} // namespace kernels_sse2
namespace kernels_avx2 {
#include "kernels/arrays/ArrayKernelList.h"
} // namespace kernels_avx2
namespace kernels_avx512 {
#include "kernels/arrays/ArrayKernelList.h"
} // namespace kernels_avx512
#undef KW_KERNEL
