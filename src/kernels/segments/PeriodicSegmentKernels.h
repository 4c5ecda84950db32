#pragma once

#include "kernels/YKernelList.h"

#include <cstdint>

// Periodic segments of an envelope ("Stairs", "Pulses", "Saw", "Triangles", "Sines"), which repeat a
// figure between the segment's two points, and the bells that a "Bells" envelope adds on top of its
// straight line.
//
// Every block is passed at the segment's end x, [0], which no kernel reads; all values are 64-bit.
//   Stairs     [1] x0, [2] y0, [3] stair width (not read), [4] 1 / stair width, [5] stair height
//              y = y0 + height * n, n = (x - x0) / width truncated toward zero to a 32-bit integer
//   Pulses     [1] x0, [2] first level, [3] second level, [4] pulse width (not read), [5] 1 / pulse width
//              the first level where the truncated count is even, the second where it is odd
//   Saw        [1] x0, [2] base, [3] amplitude, [4] teeth per unit of x
//              y = base + amplitude * (u - floor(u)), u = (x - x0) * teeth per unit
//   Triangles  [1] x0, [2] base, [3] amplitude, [4] not read, [5] triangles per unit of x
//              y = base + amplitude * (1 - |2f - 1|), f the fraction of (x - x0) * rate
//   Sines      [1] x0, [2] centre, [3] half swing, [4] not read, [5] radians per unit of x
//              y = centre + half swing * sin((x - x0) * rate - pi/2)
//   Bell       [1] the bell's centre x negated, [2] width factor, [3] height
//              output[i] += height * exp(-u^2), u = (x - centre) * width factor
//
// Fill form (block, output, start, step, count): positions start, start + step, ... added up in double
// precision. The stairs and sines fills write the positions into the output first (start everywhere
// when |step| < 1e-10) and evaluate in place; the others carry the position from element to element.
// Map form (block, output, input, count): the curve at input[i]; input may be output itself. The bell
// kernels add to the output instead of overwriting it. Counts of 0 or less read and write nothing.
//
// Arithmetic: the F kernels round the block to float and work in float (floorf, sinf), rounding each
// fill position to float first, except the bells, which compute the bell in double (exp) at the double
// position and add it, rounded, in float. The D kernels use double throughout. The AVX2 and AVX-512
// builds fuse the final multiply-adds, round down whole vectors, and evaluate the sines of whole vectors
// with VectorSin / VectorSinF64 (VectorMath.h), calling sinf (sin) for the last elements; they agree
// with the SSE2 build within the last bits. A truncated count outside the 32-bit range becomes
// -2147483648 in every build.

// The pointer types, the kernel pointers and each build's routines.
#define KW_KERNEL_LIST "kernels/segments/PeriodicSegmentKernelList.h"
#include "kernels/YKernelListDeclarations.h"
