/*
 * Sets up the AVX-512 build of the polynomial segment kernels: Plan lists the lane widths from
 * wide to scalar, and the body included last is compiled against it, so Plan and this_isa must be
 * declared first.
 */
#include "kernels/segments/PolynomialSegmentKernels.h"

#include "kernels/segments/PolynomialSegmentBodies.h"

namespace this_isa = kernels_avx512;

namespace {

// Sixteen floats or eight doubles per vector. Products that feed an addition are fused into it.
struct Plan {
    static constexpr bool kFused = true;
    static constexpr int kLinearUnroll = 4;
    static constexpr int kQuadraticUnroll = 2;
    // Bezier takes single vectors, matching its lane plan below, which has no four-vector step.
    static constexpr int kBezierUnroll = 1;
    static constexpr int kCubicUnroll = 2;
    static constexpr int kQuarticUnroll = 1;
    using QuadraticF = LanePlan<LaneStep<VecF16, 4>, LaneStep<VecF8>, LaneStep<ScalarF>>;
    using QuadraticD = LanePlan<LaneStep<VecD8, 4>, LaneStep<ScalarD>>;
    using Bezier = LanePlan<LaneStep<VecD8>, LaneStep<ScalarD>>;
    using Polynomial = LanePlan<LaneStep<VecD8, 4>, LaneStep<ScalarD>>;
    using TwoPiece = LanePlan<LaneStep<VecD8>, LaneStep<ScalarD>>;
};

} // namespace

#include "kernels/segments/PolynomialSegmentKernelsBody.h"
