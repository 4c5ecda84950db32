#pragma once

// The computations of the power, periodic and bell segment kernels as plain loops with the C library's
// functions, compiled once per build with that build's own flags (see ArrayKernelsAutovec.h) so that
// the compiler vectorises what it can; the benchmarks set them beside the kernels, and the baseline's
// loops, one library call per element, are the reference of the kernels' errors.

#include <cstdint>

namespace autovec {
#include "CurveAutovecDeclarations.h"
} // namespace autovec

namespace autovec_avx2 {
#include "CurveAutovecDeclarations.h"
} // namespace autovec_avx2

namespace autovec_avx512 {
#include "CurveAutovecDeclarations.h"
} // namespace autovec_avx512
