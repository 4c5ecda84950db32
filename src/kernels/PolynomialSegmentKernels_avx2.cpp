/*
 * Evaluates linear, quadratic, Bezier, cubic, quartic and two-piece quartic segments into float or
 * double arrays with AVX2 lanes. Each routine passes its arguments unchanged to a body template
 * instantiated with Plan, which sets lane widths, unrolling and fusing. Fill routines get their
 * positions as a start and a step, Map routines as an input array. Plan sits in an unnamed
 * namespace, so the bodies instantiated with it belong to this unit alone; under a shared name the
 * linker could merge them with a build compiled for other instructions.
 */
#include "kernels/PolynomialSegmentKernels.h"

#include "kernels/PolynomialSegmentBodies.h"

namespace {

// Eight floats or four doubles per vector, up to four vectors per round; the two-piece quartic picks
// its piece lane by lane. Products that feed an addition are fused into it.
struct Plan {
    // A fused multiply-add rounds once instead of twice, so results can differ in the last bits
    // from a build that rounds the product separately.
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

namespace kernels_avx2 {

// start and step stay double although the output is float, so they are not rounded to float on
// their way to the body.
void FillLinearSegmentF(const double* block, float* output, double start, double step, int32_t count) {
    FillLinearSegmentBody<Plan>(block, output, start, step, count);
}

void FillQuadraticSegmentF(const double* block, float* output, double start, double step, int32_t count) {
    FillQuadraticSegmentBody<Plan>(block, output, start, step, count);
}

// Only quadratics have a float lane plan beside the double one: 32 floats a round, then 8, then
// single ones, so 45 elements split as 32 + 8 + 5.
void MapQuadraticSegmentF(const double* block, float* output, const float* input, int32_t count) {
    MapQuadraticSegmentBody<Plan>(block, output, input, count);
}

// Plan names only double lanes for Bezier segments, even for float output: 16 a round, then 4,
// then 1, so 23 elements split as 16 + 4 + 3.
void FillBezierSegmentF(const double* block, float* output, double start, double step, int32_t count) {
    FillBezierSegmentBody<Plan>(block, output, start, step, count);
}

void MapBezierSegmentF(const double* block, float* output, const float* input, int32_t count) {
    MapBezierSegmentBody<Plan>(block, output, input, count);
}

void FillCubicSegmentF(const double* block, float* output, double start, double step, int32_t count) {
    FillCubicSegmentBody<Plan>(block, output, start, step, count);
}

void MapCubicSegmentF(const double* block, float* output, const float* input, int32_t count) {
    MapCubicSegmentBody<Plan>(block, output, input, count);
}

void FillQuarticSegmentF(const double* block, float* output, double start, double step, int32_t count) {
    FillQuarticSegmentBody<Plan>(block, output, start, step, count);
}

void MapQuarticSegmentF(const double* block, float* output, const float* input, int32_t count) {
    MapQuarticSegmentBody<Plan>(block, output, input, count);
}

// The two-piece plan has no four-vector step, so 11 elements go as 4 + 4 and three single ones.
void MapTwoPieceQuarticSegmentF(const double* block, float* output, const float* input, int32_t count) {
    MapTwoPieceQuarticSegmentBody<Plan>(block, output, input, count);
}

// The call reads the same as in the float form; the type of output alone makes the compiler pick
// the double version.
void FillLinearSegmentD(const double* block, double* output, double start, double step, int32_t count) {
    FillLinearSegmentBody<Plan>(block, output, start, step, count);
}

void FillQuadraticSegmentD(const double* block, double* output, double start, double step, int32_t count) {
    FillQuadraticSegmentBody<Plan>(block, output, start, step, count);
}

void MapQuadraticSegmentD(const double* block, double* output, const double* input, int32_t count) {
    MapQuadraticSegmentBody<Plan>(block, output, input, count);
}

void FillBezierSegmentD(const double* block, double* output, double start, double step, int32_t count) {
    FillBezierSegmentBody<Plan>(block, output, start, step, count);
}

void MapBezierSegmentD(const double* block, double* output, const double* input, int32_t count) {
    MapBezierSegmentBody<Plan>(block, output, input, count);
}

void FillCubicSegmentD(const double* block, double* output, double start, double step, int32_t count) {
    FillCubicSegmentBody<Plan>(block, output, start, step, count);
}

void MapCubicSegmentD(const double* block, double* output, const double* input, int32_t count) {
    MapCubicSegmentBody<Plan>(block, output, input, count);
}

void FillQuarticSegmentD(const double* block, double* output, double start, double step, int32_t count) {
    FillQuarticSegmentBody<Plan>(block, output, start, step, count);
}

void MapQuarticSegmentD(const double* block, double* output, const double* input, int32_t count) {
    MapQuarticSegmentBody<Plan>(block, output, input, count);
}

void MapTwoPieceQuarticSegmentD(const double* block, double* output, const double* input, int32_t count) {
    MapTwoPieceQuarticSegmentBody<Plan>(block, output, input, count);
}

} // namespace kernels_avx2
