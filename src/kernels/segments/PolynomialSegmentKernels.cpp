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

namespace {

constexpr YKernelVariants<SegmentFillFFn> kFillLinearSegmentF{&kernels_sse2::FillLinearSegmentF,
                                                              &kernels_avx2::FillLinearSegmentF,
                                                              &kernels_avx512::FillLinearSegmentF};
constexpr YKernelVariants<SegmentMapFFn> kMapLinearSegmentF{
    &kernels_sse2::MapLinearSegmentF, &kernels_avx2::MapLinearSegmentF, &kernels_avx2::MapLinearSegmentF};
constexpr YKernelVariants<SegmentFillFFn> kFillQuadraticSegmentF{&kernels_sse2::FillQuadraticSegmentF,
                                                                 &kernels_avx2::FillQuadraticSegmentF,
                                                                 &kernels_avx512::FillQuadraticSegmentF};
constexpr YKernelVariants<SegmentMapFFn> kMapQuadraticSegmentF{&kernels_sse2::MapQuadraticSegmentF,
                                                               &kernels_avx2::MapQuadraticSegmentF,
                                                               &kernels_avx512::MapQuadraticSegmentF};
constexpr YKernelVariants<SegmentFillFFn> kFillBezierSegmentF{&kernels_sse2::FillBezierSegmentF,
                                                              &kernels_avx2::FillBezierSegmentF,
                                                              &kernels_avx512::FillBezierSegmentF};
constexpr YKernelVariants<SegmentMapFFn> kMapBezierSegmentF{
    &kernels_sse2::MapBezierSegmentF, &kernels_avx2::MapBezierSegmentF, &kernels_avx512::MapBezierSegmentF};
constexpr YKernelVariants<SegmentFillFFn> kFillCubicSegmentF{
    &kernels_sse2::FillCubicSegmentF, &kernels_avx2::FillCubicSegmentF, &kernels_avx512::FillCubicSegmentF};
constexpr YKernelVariants<SegmentMapFFn> kMapCubicSegmentF{
    &kernels_sse2::MapCubicSegmentF, &kernels_avx2::MapCubicSegmentF, &kernels_avx512::MapCubicSegmentF};
constexpr YKernelVariants<SegmentFillFFn> kFillQuarticSegmentF{&kernels_sse2::FillQuarticSegmentF,
                                                               &kernels_avx2::FillQuarticSegmentF,
                                                               &kernels_avx512::FillQuarticSegmentF};
constexpr YKernelVariants<SegmentMapFFn> kMapQuarticSegmentF{&kernels_sse2::MapQuarticSegmentF,
                                                             &kernels_avx2::MapQuarticSegmentF,
                                                             &kernels_avx512::MapQuarticSegmentF};
constexpr YKernelVariants<SegmentMapFFn> kMapTwoPieceQuarticSegmentF{
    &kernels_sse2::MapTwoPieceQuarticSegmentF, &kernels_avx2::MapTwoPieceQuarticSegmentF,
    &kernels_avx512::MapTwoPieceQuarticSegmentF};
constexpr YKernelVariants<SegmentFillDFn> kFillLinearSegmentD{&kernels_sse2::FillLinearSegmentD,
                                                              &kernels_avx2::FillLinearSegmentD,
                                                              &kernels_avx512::FillLinearSegmentD};
constexpr YKernelVariants<SegmentMapDFn> kMapLinearSegmentD{
    &kernels_sse2::MapLinearSegmentD, &kernels_avx2::MapLinearSegmentD, &kernels_avx2::MapLinearSegmentD};
constexpr YKernelVariants<SegmentFillDFn> kFillQuadraticSegmentD{&kernels_sse2::FillQuadraticSegmentD,
                                                                 &kernels_avx2::FillQuadraticSegmentD,
                                                                 &kernels_avx512::FillQuadraticSegmentD};
constexpr YKernelVariants<SegmentMapDFn> kMapQuadraticSegmentD{&kernels_sse2::MapQuadraticSegmentD,
                                                               &kernels_avx2::MapQuadraticSegmentD,
                                                               &kernels_avx512::MapQuadraticSegmentD};
constexpr YKernelVariants<SegmentFillDFn> kFillBezierSegmentD{&kernels_sse2::FillBezierSegmentD,
                                                              &kernels_avx2::FillBezierSegmentD,
                                                              &kernels_avx512::FillBezierSegmentD};
constexpr YKernelVariants<SegmentMapDFn> kMapBezierSegmentD{
    &kernels_sse2::MapBezierSegmentD, &kernels_avx2::MapBezierSegmentD, &kernels_avx512::MapBezierSegmentD};
constexpr YKernelVariants<SegmentFillDFn> kFillCubicSegmentD{
    &kernels_sse2::FillCubicSegmentD, &kernels_avx2::FillCubicSegmentD, &kernels_avx512::FillCubicSegmentD};
constexpr YKernelVariants<SegmentMapDFn> kMapCubicSegmentD{
    &kernels_sse2::MapCubicSegmentD, &kernels_avx2::MapCubicSegmentD, &kernels_avx512::MapCubicSegmentD};
constexpr YKernelVariants<SegmentFillDFn> kFillQuarticSegmentD{&kernels_sse2::FillQuarticSegmentD,
                                                               &kernels_avx2::FillQuarticSegmentD,
                                                               &kernels_avx512::FillQuarticSegmentD};
constexpr YKernelVariants<SegmentMapDFn> kMapQuarticSegmentD{&kernels_sse2::MapQuarticSegmentD,
                                                             &kernels_avx2::MapQuarticSegmentD,
                                                             &kernels_avx512::MapQuarticSegmentD};
constexpr YKernelVariants<SegmentMapDFn> kMapTwoPieceQuarticSegmentD{
    &kernels_sse2::MapTwoPieceQuarticSegmentD, &kernels_avx2::MapTwoPieceQuarticSegmentD,
    &kernels_avx512::MapTwoPieceQuarticSegmentD};

} // namespace

constinit YKernelPointer<SegmentFillFFn> FillLinearSegmentF{
    KernelWrapper<FillLinearSegmentF, kFillLinearSegmentF>()};
constinit YKernelPointer<SegmentMapFFn> MapLinearSegmentF{
    KernelWrapper<MapLinearSegmentF, kMapLinearSegmentF>()};
constinit YKernelPointer<SegmentFillFFn> FillQuadraticSegmentF{
    KernelWrapper<FillQuadraticSegmentF, kFillQuadraticSegmentF>()};
constinit YKernelPointer<SegmentMapFFn> MapQuadraticSegmentF{
    KernelWrapper<MapQuadraticSegmentF, kMapQuadraticSegmentF>()};
constinit YKernelPointer<SegmentFillFFn> FillBezierSegmentF{
    KernelWrapper<FillBezierSegmentF, kFillBezierSegmentF>()};
constinit YKernelPointer<SegmentMapFFn> MapBezierSegmentF{
    KernelWrapper<MapBezierSegmentF, kMapBezierSegmentF>()};
constinit YKernelPointer<SegmentFillFFn> FillCubicSegmentF{
    KernelWrapper<FillCubicSegmentF, kFillCubicSegmentF>()};
constinit YKernelPointer<SegmentMapFFn> MapCubicSegmentF{
    KernelWrapper<MapCubicSegmentF, kMapCubicSegmentF>()};
constinit YKernelPointer<SegmentFillFFn> FillQuarticSegmentF{
    KernelWrapper<FillQuarticSegmentF, kFillQuarticSegmentF>()};
constinit YKernelPointer<SegmentMapFFn> MapQuarticSegmentF{
    KernelWrapper<MapQuarticSegmentF, kMapQuarticSegmentF>()};
constinit YKernelPointer<SegmentMapFFn> MapTwoPieceQuarticSegmentF{
    KernelWrapper<MapTwoPieceQuarticSegmentF, kMapTwoPieceQuarticSegmentF>()};
constinit YKernelPointer<SegmentFillDFn> FillLinearSegmentD{
    KernelWrapper<FillLinearSegmentD, kFillLinearSegmentD>()};
constinit YKernelPointer<SegmentMapDFn> MapLinearSegmentD{
    KernelWrapper<MapLinearSegmentD, kMapLinearSegmentD>()};
constinit YKernelPointer<SegmentFillDFn> FillQuadraticSegmentD{
    KernelWrapper<FillQuadraticSegmentD, kFillQuadraticSegmentD>()};
constinit YKernelPointer<SegmentMapDFn> MapQuadraticSegmentD{
    KernelWrapper<MapQuadraticSegmentD, kMapQuadraticSegmentD>()};
constinit YKernelPointer<SegmentFillDFn> FillBezierSegmentD{
    KernelWrapper<FillBezierSegmentD, kFillBezierSegmentD>()};
constinit YKernelPointer<SegmentMapDFn> MapBezierSegmentD{
    KernelWrapper<MapBezierSegmentD, kMapBezierSegmentD>()};
constinit YKernelPointer<SegmentFillDFn> FillCubicSegmentD{
    KernelWrapper<FillCubicSegmentD, kFillCubicSegmentD>()};
constinit YKernelPointer<SegmentMapDFn> MapCubicSegmentD{
    KernelWrapper<MapCubicSegmentD, kMapCubicSegmentD>()};
constinit YKernelPointer<SegmentFillDFn> FillQuarticSegmentD{
    KernelWrapper<FillQuarticSegmentD, kFillQuarticSegmentD>()};
constinit YKernelPointer<SegmentMapDFn> MapQuarticSegmentD{
    KernelWrapper<MapQuarticSegmentD, kMapQuarticSegmentD>()};
constinit YKernelPointer<SegmentMapDFn> MapTwoPieceQuarticSegmentD{
    KernelWrapper<MapTwoPieceQuarticSegmentD, kMapTwoPieceQuarticSegmentD>()};
