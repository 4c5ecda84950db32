// Defines the kernels of one list: the variants tables that the rules give and the pointers, each
// starting at its first-call wrapper. A family's SSE2 source defines KW_KERNEL_LIST as the path of its
// list and includes this file once, after the builds' declarations; it has no include guard and
// undefines KW_KERNEL_LIST again (see YKernelList.h).

namespace {
#define KW_KERNEL KW_KERNEL_VARIANTS
#include KW_KERNEL_LIST
#undef KW_KERNEL
} // namespace

#define KW_KERNEL KW_KERNEL_POINTER_DEFINITION
#include KW_KERNEL_LIST
#undef KW_KERNEL

#undef KW_KERNEL_LIST
