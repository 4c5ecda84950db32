#pragma once

#include "kernels/YKernelList.h"

#include <cstdint>

// Kernels over a shape table: one period of a wave as 8192 floats, entry n at phase n / 8192, with three
// guard entries around it (one before entry 0 repeating entry 8191, two after entry 8191 repeating
// entries 0 and 1: 8195 floats in all). The kernels take the table holder, the address of the variable
// that holds the address of entry 0, and read the table address through it once per call; the table,
// its guards and that address must not change during a call.
//
// Lookups read a position y (in periods) at s = 8192 y: linearly between entries n = trunc(s) and n + 1,
// or by the Catmull-Rom cubic through n - 1 to n + 2, every index wrapped into the period, so any
// position is read from inside the table and its guards, whatever its value (also NaN and infinities).
//
// Renderers (holder, output, phase, param, shift, count, flag): sample i uses p = phase[i] and
// c = param[i >> (shift & 31)]; they bend p by c, read the table at the bent position (cubic when the
// low byte of flag is set, linear otherwise) and some then shape or window the value. Counts of 0 or
// less touch no memory. The output may be the phase array itself for every renderer that reads each
// phase only before writing that sample (all but the windows, the ring and ShapeInvertAbovePhase); the
// parameter array must not overlap the output.
//
// The builds compute the same function; the AVX2 and AVX-512 builds may differ from the SSE2 build in
// the last bits where they fuse a multiply-add or evaluate an exponential, logarithm, sine or cosine in
// their lanes instead of calling the C library once per element.

using ShapeTableHolder = const float* const*;

using ShapeLookupRoutine = void(ShapeTableHolder holder, float* output, const float* phase, int32_t count);
// Fills output with a phase ramp in [0, 1] from a 32-bit fixed-point accumulator; returns the phase after
// the last sample, in single precision.
using PhaseRampRoutine = double(float* output, double start, double step, int32_t count);
// Plays the table from a 32-bit fixed-point accumulator; returns the phase after the last sample.
using ShapeOscillatorRoutine = double(ShapeTableHolder holder, float* output, double start, double step,
                                      int32_t count);
using ShapeRendererRoutine = void(ShapeTableHolder holder, float* output, const float* phase,
                                  const float* param, int32_t shift, int32_t count, int32_t flag);

using ShapeLookupFn = ShapeLookupRoutine*;
using PhaseRampFn = PhaseRampRoutine*;
using ShapeOscillatorFn = ShapeOscillatorRoutine*;
using ShapeRendererFn = ShapeRendererRoutine*;

// The kernel pointers.
#define KW_SHAPE_KERNEL(name, Routine, builds) extern YKernelPointer<Routine*> name;
#include "kernels/shapes/ShapeKernelList.h"
#undef KW_SHAPE_KERNEL

// The shape modes: 0 is the plain lookup (cubic when the low byte of flag is set), 1 to 29 the renderers
// in the order of their kernel pointers. Any other mode renders nothing and touches no memory.
constexpr int32_t kLastShapeMode = 29;
void RenderShapeMode(int32_t mode, ShapeTableHolder holder, float* output, const float* phase,
                     const float* param, int32_t shift, int32_t count, int32_t flag);

// The builds, one per instruction set; callers go through the pointers above.
#define KW_SHAPE_KERNEL(name, Routine, builds) Routine name;
namespace kernels_sse2 {
#include "kernels/shapes/ShapeKernelList.h"
} // namespace kernels_sse2
namespace kernels_avx2 {
#include "kernels/shapes/ShapeKernelList.h"
} // namespace kernels_avx2
namespace kernels_avx512 {
#include "kernels/shapes/ShapeKernelList.h"
} // namespace kernels_avx512
#undef KW_SHAPE_KERNEL
