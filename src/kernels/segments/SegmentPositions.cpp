/*
 * Chooses between a constant fill and an accumulated ramp for the positions that a segment fill
 * then evaluates in place.
 */
#include "kernels/segments/SegmentPositions.h"

#include "kernels/arrays/ArrayKernels.h"
#include "kernels/arrays/DoubleVectorKernels.h"

#include <algorithm>
#include <cmath>

namespace {

// The bound is exclusive: a step of exactly 1e-10 still ramps, and so does a NaN step, whose
// comparison is false.
constexpr double kStandingStep = 1e-10;

} // namespace

void WriteSegmentPositionsF(float* output, double start, double step, int32_t count) {
    if (count <= 0) return;
    if (std::fabs(step) < kStandingStep) {
        std::fill_n(output, count, static_cast<float>(start));
    } else {
        LinearRampF(output, count, start, step);
    }
}

void WriteSegmentPositionsD(double* output, double start, double step, int32_t count) {
    if (count <= 0) return;
    if (std::fabs(step) < kStandingStep) {
        std::fill_n(output, count, start);
    } else {
        LinearRampD(output, count, start, step);
    }
}
