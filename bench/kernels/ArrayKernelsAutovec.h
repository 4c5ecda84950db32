#pragma once

// The array, stereo and double-vector kernels as plain scalar loops: the yardsticks of the kernel
// benchmarks. The loops are compiled once per build with that build's own flags (-O3, then -O3 with
// AVX2 and FMA, then -O3 with the AVX-512 set), so that each build of a kernel stands beside what the
// compiler makes of the same loop for the same instructions: `autovec` for the SSE2 baseline,
// `autovec_avx2` and `autovec_avx512` for the wide builds.

#include <cstdint>

namespace autovec {
#include "ArrayKernelsAutovecDeclarations.h"
} // namespace autovec

namespace autovec_avx2 {
#include "ArrayKernelsAutovecDeclarations.h"
// The bandwidth anchor: 32-byte loads and stores, four per round, the rest byte by byte. The C
// library's memcpy takes a string-move path on some virtual machines that runs far below the cache's
// speed for mid-sized blocks, so the kernels are also set beside this loop.
void CopyBytes(void* to, const void* from, int64_t bytes);
} // namespace autovec_avx2

namespace autovec_avx512 {
#include "ArrayKernelsAutovecDeclarations.h"
} // namespace autovec_avx512
