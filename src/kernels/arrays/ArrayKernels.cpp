// The SSE2 build of the single-precision array kernels, and their pointers.
#include "kernels/arrays/ArrayKernelsBody.h"

namespace {
#define KW_KERNEL KW_KERNEL_VARIANTS
#include "kernels/arrays/ArrayKernelList.h"
#undef KW_KERNEL
} // namespace

#define KW_KERNEL KW_KERNEL_POINTER_DEFINITION
#include "kernels/arrays/ArrayKernelList.h"
#undef KW_KERNEL
