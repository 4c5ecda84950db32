#pragma once

#include "kernels/YKernelList.h"

#include <cstdint>

// Envelope segment kernels of the polynomial curves: straight lines, quadratics, quadratic Béziers,
// cubics, quartics and split quartics, each as a fill (positions start, start + step, ... added up in
// double precision) and a map (positions read from an array, which may be the output array itself).
// The coefficient block is a run of doubles owned by the segment; a count of 0 or less writes nothing.
//
// Blocks, from the address passed:
//   straight           [0] end x (not read), [1] intercept c0, [2] slope c1
//   quadratic          [0] a, [1] b, [2] c of a·x² + b·x + c
//   Bézier             [0] a, [1] b, [2] c of a·t² + b·t + c; [3] and [4] not read;
//                      [5] t0, [6] q, [7] g, [8] k of t = t0 + k·√max(g·x + q, 0)
//   cubic              [0] a3, [1] a2, [2] a1, [3] a0
//   quartic            [0] offset s, [1] a4, [2] a3, [3] a2, [4] a1, [5] a0 in u = x + s
//   two-piece quartic  [0..5] first quartic, [6..11] second quartic, [12] split x; the first piece
//                      serves positions strictly below the split x, the second all others (NaN too)
//
// The F kernels write floats: the straight fill and the Bézier, cubic and quartic kernels compute in
// double precision and round at the store; the quadratic kernels compute in single precision with
// the coefficients (and each fill position) rounded to single precision. The AVX2 and AVX-512
// variants fuse multiply-adds, so they may differ from the SSE2 variants in the last bits.

using SegmentFillFRoutine = void(const double* block, float* output, double start, double step,
                                 int32_t count);
using SegmentMapFRoutine = void(const double* block, float* output, const float* input, int32_t count);
using SegmentFillDRoutine = void(const double* block, double* output, double start, double step,
                                 int32_t count);
using SegmentMapDRoutine = void(const double* block, double* output, const double* input, int32_t count);
using SegmentFillFFn = SegmentFillFRoutine*;
using SegmentMapFFn = SegmentMapFRoutine*;
using SegmentFillDFn = SegmentFillDRoutine*;
using SegmentMapDFn = SegmentMapDRoutine*;

// The pointer types, the kernel pointers and each build's routines.
#define KW_KERNEL_LIST "kernels/segments/PolynomialSegmentKernelList.h"
#include "kernels/YKernelListDeclarations.h"
