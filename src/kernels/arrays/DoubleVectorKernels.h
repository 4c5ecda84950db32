#pragma once

#include "kernels/YKernelList.h"

#include <cstdint>

// Double-precision ramp and scale, and the 2D vector operations of polyline normals. Counts of 0 or
// less write nothing; an output may be the very same array as its input, never a partly overlapping
// one; nothing needs to be aligned. A 2D vector is two consecutive doubles, x first.

// The pointer types, the kernel pointers and each build's routines.
#define KW_KERNEL_LIST "kernels/arrays/DoubleVectorKernelList.h"
#include "kernels/YKernelListDeclarations.h"
