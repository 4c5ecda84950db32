// The SSE2 build of the double-precision ramp, scale and 2D vector kernels, and their pointers.
#include "kernels/arrays/DoubleVectorKernelsBody.h"

// The variants tables and the kernel pointers.
#define KW_KERNEL_LIST "kernels/arrays/DoubleVectorKernelList.h"
#include "kernels/YKernelListDefinitions.h"
