#pragma once

#include "kernels/YKernelList.h"

#include <cstdint>

// Element-wise arithmetic on arrays of single-precision floats. Counts of 0 or less write nothing; an
// output may be the very same array as an input, never a partly overlapping one; nothing needs to be
// aligned. The two outputs of the *ToTwoF kernels must be different arrays.

// The pointer types, the kernel pointers and each build's routines.
#define KW_KERNEL_LIST "kernels/arrays/ArrayKernelList.h"
#include "kernels/YKernelListDeclarations.h"
