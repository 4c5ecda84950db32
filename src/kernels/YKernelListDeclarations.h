// Declares the kernels of one list: the pointer types, the program-wide pointers and each build's
// routines. A family's header defines KW_KERNEL_LIST as the path of its list and includes this file,
// which has no include guard and undefines KW_KERNEL_LIST again (see YKernelList.h).

#define KW_KERNEL KW_KERNEL_POINTER_DECLARATION
#include KW_KERNEL_LIST
#undef KW_KERNEL

// The builds, one per instruction set; callers go through the pointers.
#define KW_KERNEL KW_KERNEL_BUILD_DECLARATION
namespace kernels_sse2 {
#include KW_KERNEL_LIST
} // namespace kernels_sse2
namespace kernels_avx2 {
#include KW_KERNEL_LIST
} // namespace kernels_avx2
namespace kernels_avx512 {
#include KW_KERNEL_LIST
} // namespace kernels_avx512
#undef KW_KERNEL

#undef KW_KERNEL_LIST
