#pragma once

#include "kernels/YKernelList.h"

#include <cstdint>

// Positions in 32.32 fixed point: a signed 64-bit number equal to the position × 2^32, whose high
// 32 bits (signed) are the sample index and whose low 32 bits (unsigned) are the fraction.

// FixedPointRampToLimit(positions, count, start, step, limit, usedCount) writes start, start + step,
// ... into positions and stops after the first position whose successor passes limit (a signed
// comparison of the exact sum, so a sum beyond the 64-bit range passes any limit); that position is
// written but not counted. Stores the number of counted positions
// (count itself for a count of 0 or less) and returns the position after the last one written.
using FixedPointRampToLimitRoutine = int64_t(int64_t* positions, int32_t count, int64_t start, int64_t step,
                                             int64_t limit, int32_t* usedCount);

// CubicResample(output, count, source, limitIndex, start, step) reads the source channel at start,
// start + step, ... (in samples) with Catmull–Rom interpolation of source[k − 1] to source[k + 2],
// up to the limit index (the caller passes the channel length − 2), and zeroes the rest of the
// block. The channel must keep one readable element before its first sample and three after its
// last. The AVX2 and AVX-512 variants fuse some multiply-adds and may round a fraction one unit
// differently in their lanes, so they can differ from the SSE2 variant in the last bits.
using CubicResampleRoutine = void(float* output, int32_t count, const float* source, int32_t limitIndex,
                                  double start, double step);

// The pointers and each build's routines.
#define KW_KERNEL_LIST "kernels/signal/ResamplerKernelList.h"
#include "kernels/YKernelListDeclarations.h"
