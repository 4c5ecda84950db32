#include "kernels/segments/PolynomialSegmentKernels.h"

#include "kernels/segments/PolynomialSegmentBodies.h"

namespace this_isa = kernels_avx2;

namespace {

// Eight floats or four doubles per vector, up to four vectors per round; the two-piece quartic picks
// its piece lane by lane. Products that feed an addition are fused into it.
struct Plan {
    static constexpr bool kFused = true;
    static constexpr int kLinearUnroll = 4;
    static constexpr int kQuadraticUnroll = 4;
    static constexpr int kBezierUnroll = 4;
    static constexpr int kCubicUnroll = 4;
    static constexpr int kQuarticUnroll = 4;
    using QuadraticF = LanePlan<LaneStep<VecF8, 4>, LaneStep<VecF8>, LaneStep<ScalarF>>;
    using QuadraticD = LanePlan<LaneStep<VecD4, 4>, LaneStep<VecD4>, LaneStep<ScalarD>>;
    using Bezier = LanePlan<LaneStep<VecD4, 4>, LaneStep<VecD4>, LaneStep<ScalarD>>;
    using Polynomial = LanePlan<LaneStep<VecD4, 4>, LaneStep<VecD4>, LaneStep<ScalarD>>;
    using TwoPiece = LanePlan<LaneStep<VecD4>, LaneStep<ScalarD>>;
};

} // namespace

#include "kernels/segments/PolynomialSegmentKernelsBody.h"
