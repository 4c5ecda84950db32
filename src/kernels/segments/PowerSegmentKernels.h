#pragma once

#include "kernels/YKernelList.h"

#include <cstdint>

// Power segments of an envelope ("Mode 3", and each half of "Double 2"): the value runs from y0 to y1
// along y = y0 + h * (1 - (1 - t^e)^(1/e)), t being the position scaled so that the segment runs from
// 0 to 1 and e the exponent that the segment's curvature sets.
//
// Power block, passed at its first coefficient, 64-bit values: [0] -x0, [1] 1 / (x1 - x0), [2] y0,
// [3] y1 - y0, [4] e, [5] 1 / e. Two-piece block: [0] to [5] the first half, [6] to [11] the second half,
// [12] the split x; the first half serves positions strictly below the split, the second half the rest
// (a NaN position included).
//
// Fill form (block, output, start, step, count): the positions start, start + step, ... (added up in
// double precision; start everywhere when |step| < 1e-10) are written into the output by the ramp
// kernels and evaluated in place. Map form (block, output, input, count): the curve at input[i] into
// output[i]; input may be output itself. Counts of 0 or less write nothing.
//
// Arithmetic: the F fill and map kernels round the block to float and work in float with powf; the
// two-piece F kernel works in double with pow and rounds at the store; the D kernels use double and pow.
// The AVX2 and AVX-512 builds evaluate whole vectors with VectorExp(e * VectorLog(b)) (VectorMath.h)
// and fuse the last multiply-add; they agree with the SSE2 build within the approximation's few units
// in the last place. Positions before the segment's start (t < 0) give no defined value.

// The pointer types, the kernel pointers and each build's routines.
#define KW_KERNEL_LIST "kernels/segments/PowerSegmentKernelList.h"
#include "kernels/YKernelListDeclarations.h"
