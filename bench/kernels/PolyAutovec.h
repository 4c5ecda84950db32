#pragma once

// The computations of the polynomial segment, resampler and scrambler kernels as plain loops,
// compiled once per build with that build's own flags (see ArrayKernelsAutovec.h) so that the
// compiler vectorises what it can; the benchmarks set them beside the kernels.

#include <cstdint>

namespace autovec {
#include "PolyAutovecDeclarations.h"
} // namespace autovec

namespace autovec_avx2 {
#include "PolyAutovecDeclarations.h"
} // namespace autovec_avx2

namespace autovec_avx512 {
#include "PolyAutovecDeclarations.h"
} // namespace autovec_avx512
