// The SSE2 build of the single-precision array kernels, and their pointers.
#include "kernels/arrays/ArrayKernelsBody.h"

// The variants tables and the kernel pointers.
#define KW_KERNEL_LIST "kernels/arrays/ArrayKernelList.h"
#include "kernels/YKernelListDefinitions.h"
