#pragma once

#include "kernels/YKernelPointer.h"

// A family's kernels are listed once, one row each: KW_KERNEL(name, Routine, builds) with the routine's
// function type and the rule that says which build each processor level runs. The family's header and
// source include YKernelListDeclarations.h and YKernelListDefinitions.h with KW_KERNEL_LIST set to the
// list's path; these define KW_KERNEL as one of the row forms below and include the list (which has no
// include guard and includes nothing) to declare the builds, the pointers and the variants tables.
// Tests and benchmarks include the same list for their dispatch checks and registrations.

// Names a function type in a declaration: KernelRoutine<void(float*, int32_t)> NegateF; declares the
// routine NegateF.
template <typename Routine> using KernelRoutine = Routine;

// The rules, written as KW_RULE_<rule>(name): the routines that levels 0 to 7, 8 and 9 run. A build
// that a kernel does not have is never named, so its routine need not exist.
// EachOwnBuild: levels 0 to 7 run the SSE2 build, level 8 the AVX2 build, level 9 the AVX-512 build.
#define KW_RULE_EachOwnBuild(name)                                                                           \
    { &kernels_sse2::name, &kernels_avx2::name, &kernels_avx512::name }
// Avx2AtLevelNine: as EachOwnBuild, but level 9 runs the AVX2 build too (the kernel has no AVX-512 build).
#define KW_RULE_Avx2AtLevelNine(name)                                                                        \
    { &kernels_sse2::name, &kernels_avx2::name, &kernels_avx2::name }
// Avx2AtLevelEightOnly: level 8 runs the AVX2 build, every other level the SSE2 build.
#define KW_RULE_Avx2AtLevelEightOnly(name)                                                                   \
    { &kernels_sse2::name, &kernels_avx2::name, &kernels_sse2::name }
// Sse2Everywhere: every level runs the SSE2 build (the kernel has no other).
#define KW_RULE_Sse2Everywhere(name)                                                                         \
    { &kernels_sse2::name, &kernels_sse2::name, &kernels_sse2::name }

// The row forms.
// In the family's header: the pointer type name##Fn and the program-wide pointer.
#define KW_KERNEL_POINTER_DECLARATION(name, Routine, builds)                                                 \
    using name##Fn = KernelRoutine<Routine>*;                                                                \
    extern YKernelPointer<name##Fn> name;
// In the family's header, inside each build's namespace: that build's routine.
#define KW_KERNEL_BUILD_DECLARATION(name, Routine, builds) KernelRoutine<Routine> name;
// In the SSE2 source, inside an unnamed namespace: the routines that the rule gives each level.
#define KW_KERNEL_VARIANTS(name, Routine, builds)                                                            \
    constexpr YKernelVariants<name##Fn> k##name##Builds KW_RULE_##builds(name);
// In the SSE2 source: the pointer, starting at its first-call wrapper.
#define KW_KERNEL_POINTER_DEFINITION(name, Routine, builds)                                                  \
    constinit YKernelPointer<name##Fn> name{KernelWrapper<name, k##name##Builds>()};
