#pragma once

#include "kernels/YKernelList.h"

#include <cstdint>

// Mixes a two-channel input into a two-channel output through one 2 x 2 matrix made once per call from
// a gain, a pan (-1 left .. 0 centre .. 1 right) and a width (-1 swapped .. 0 mono .. 1 unchanged).
// With a per-sample gain array both input samples are multiplied by it first. A non-zero add flag adds
// the result to the outputs instead of storing it. The two inputs may be one array (a mono source); an
// output may be the very same array as an input. A count of 0 or less writes nothing.
using StereoGainPanWidthFRoutine = void(float* outLeft, float* outRight, const float* inLeft,
                                        const float* inRight, int32_t count, float gain, float pan,
                                        float width, uint8_t add, const float* gains);

// The pointer and each build's routine.
#define KW_KERNEL_LIST "kernels/signal/StereoKernelList.h"
#include "kernels/YKernelListDeclarations.h"
