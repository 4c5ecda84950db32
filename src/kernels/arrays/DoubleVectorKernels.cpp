// The SSE2 build of the double-precision ramp, scale and 2D vector kernels, and their pointers.
#include "kernels/arrays/DoubleVectorKernelsBody.h"

namespace {
#define KW_KERNEL KW_KERNEL_VARIANTS
#include "kernels/arrays/DoubleVectorKernelList.h"
#undef KW_KERNEL
} // namespace

#define KW_KERNEL KW_KERNEL_POINTER_DEFINITION
#include "kernels/arrays/DoubleVectorKernelList.h"
#undef KW_KERNEL
