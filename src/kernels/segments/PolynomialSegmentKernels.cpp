#include "kernels/segments/PolynomialSegmentKernels.h"

#include "kernels/arrays/ArrayKernels.h"
#include "kernels/arrays/DoubleVectorKernels.h"
#include "kernels/segments/PolynomialSegmentBodies.h"

namespace this_isa = kernels_sse2;

namespace {

// Four floats or two doubles per vector; the single-precision quadratic map takes two vectors per
// round, the double-precision maps two pairs. The two-piece quartic goes one element at a time.
struct Plan {
    static constexpr bool kFused = false;
    static constexpr int kLinearUnroll = 4;
    static constexpr int kQuadraticUnroll = 4;
    static constexpr int kBezierUnroll = 4;
    static constexpr int kCubicUnroll = 4;
    static constexpr int kQuarticUnroll = 4;
    using QuadraticF = LanePlan<LaneStep<VecF4, 2>, LaneStep<ScalarF>>;
    using QuadraticD = LanePlan<LaneStep<VecD2, 2>, LaneStep<ScalarD>>;
    using Bezier = LanePlan<LaneStep<VecD2, 2>, LaneStep<ScalarD>>;
    using Polynomial = LanePlan<LaneStep<VecD2, 2>, LaneStep<ScalarD>>;
    using TwoPiece = LanePlan<LaneStep<ScalarD>>;
};

} // namespace

#include "kernels/segments/PolynomialSegmentKernelsBody.h"

// The straight maps hand their work to the scale-and-offset kernels, whose own pointers choose their
// build. Their AVX2 variants (also taken at the AVX-512 level) need no wide code of their own and
// live here, so that no call through a kernel pointer is ever compiled with wide options.
namespace {

void MapLinearSegmentBody(const double* block, float* output, const float* input, int32_t count) {
    ScaleOffsetF(output, input, count, static_cast<float>(block[2]), static_cast<float>(block[1]));
}

void MapLinearSegmentBody(const double* block, double* output, const double* input, int32_t count) {
    ScaleOffsetD(output, input, count, block[2], block[1]);
}

} // namespace

namespace kernels_sse2 {

void MapLinearSegmentF(const double* block, float* output, const float* input, int32_t count) {
    MapLinearSegmentBody(block, output, input, count);
}

void MapLinearSegmentD(const double* block, double* output, const double* input, int32_t count) {
    MapLinearSegmentBody(block, output, input, count);
}

} // namespace kernels_sse2

namespace kernels_avx2 {

void MapLinearSegmentF(const double* block, float* output, const float* input, int32_t count) {
    MapLinearSegmentBody(block, output, input, count);
}

void MapLinearSegmentD(const double* block, double* output, const double* input, int32_t count) {
    MapLinearSegmentBody(block, output, input, count);
}

} // namespace kernels_avx2

// The variants tables and the kernel pointers.
#define KW_KERNEL_LIST "kernels/segments/PolynomialSegmentKernelList.h"
#include "kernels/YKernelListDefinitions.h"
