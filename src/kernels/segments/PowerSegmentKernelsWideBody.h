#pragma once

// The power segment kernels that the AVX2 and AVX-512 builds both define, written once: each of those
// units names its namespace `this_isa` and its lanes `kFloatLanes` and `kDoubleLanes`, then includes
// this body.

#include "kernels/segments/PowerSegmentKernels.h"
#include "kernels/segments/PowerSegmentWide.h"

void this_isa::FillPowerSegmentF(const double* block, float* output, double start, double step,
                                 int32_t count) {
    FillPowerF(kFloatLanes, block, output, start, step, count);
}

void this_isa::MapPowerSegmentF(const double* block, float* output, const float* input, int32_t count) {
    EvalPowerCurve(kFloatLanes, block, output, input, count);
}

void this_isa::FillPowerSegmentD(const double* block, double* output, double start, double step,
                                 int32_t count) {
    FillPowerD(kDoubleLanes, block, output, start, step, count);
}

void this_isa::MapPowerSegmentD(const double* block, double* output, const double* input, int32_t count) {
    EvalPowerCurve(kDoubleLanes, block, output, input, count);
}
