#pragma once

#include "kernels/YKernelList.h"

#include <cstdint>

// The two mixes of a bilinear stretch, over 32-bit pixels of four bytes. Two pixels are mixed byte
// by byte by a weight w of 0 to 255 as (second x w + first x (255 - w)) >> 8.

// MixColumnPairs(row, width, cells, weights, out, count): out[i] is the pair row[cells[i]] and
// row[cells[i] + 1] mixed by weights[i], where a weight of 0 takes the first pixel and 255 the
// second unmixed. Every cell lies in [0, width - 2]; the row is read nowhere else. A count of 0 or
// less writes nothing. The wide builds pick the pairs of a run of columns out of the stretch of row
// that holds all their cells, which a reduction to no less than about half the size keeps short;
// other runs go four columns at a time.
using MixColumnPairsRoutine = void(const uint32_t* row, int32_t width, const int32_t* cells, const uint32_t* weights,
                                   uint32_t* out, int32_t count);

// MixRows(upper, lower, weight, out, count): out[i] is upper[i] and lower[i] mixed by the weight,
// always by the rule (0 and 255 included). out may be either input.
using MixRowsRoutine = void(const uint32_t* upper, const uint32_t* lower, uint32_t weight, uint32_t* out,
                            int32_t count);

// The pointers and each build's routines: SSE2 mixes four pixels a step, AVX2 eight, AVX-512 sixteen.
#define KW_KERNEL_LIST "kernels/pixels/PixelMixKernelList.h"
#include "kernels/YKernelListDeclarations.h"
