// Polynomial segment kernels: a single-precision map in float lanes, a double-precision map, the lane
// by lane choice of the two-piece quartic, and two sequential fills.

#include "PolyAutovec.h"
#include "PolyBenchSupport.h"
#include "kernels/segments/PolynomialSegmentKernels.h"

#include <memory>
#include <vector>

namespace {

const double kQuadratic[] = {0.75, -1.25, 0.5};
const double kCubic[] = {0.5, -0.75, 1.25, 0.1};
const double kStraight[] = {1.0, 0.25, -1.5};
const double kQuartic[] = {-0.3, 0.2, -0.4, 0.6, -0.8, 1.0};
const double kTwoPieceQuartic[] = {-0.3, 0.2, -0.4, 0.6, -0.8, 1.0, 0.7, -0.1, 0.3, 0.9, 0.2, -0.5, 0.1};

using poly_bench::FillFn;
using poly_bench::MapFn;

// Positions spread over [-1, 1), so that the two-piece quartic takes both pieces.
constexpr poly_bench::PositionRange kRange{-1.0, 2.0};

template <typename T>
void RegisterMap(const char* name, const MapFn<T> (&builds)[3], const double* block,
                 const MapFn<T> (&plain)[3]) {
    poly_bench::RegisterMap(name, builds, block, plain, kRange);
}

template <typename T>
void RegisterFill(const char* name, const FillFn<T> (&builds)[3], const double* block,
                  const FillFn<T> (&plain)[3]) {
    poly_bench::RegisterFill(name, builds, block, plain, kRange);
}

const MapFn<float> kMapQuadraticF[3] = {&kernels_sse2::MapQuadraticSegmentF,
                                        &kernels_avx2::MapQuadraticSegmentF,
                                        &kernels_avx512::MapQuadraticSegmentF};
const MapFn<double> kMapCubicD[3] = {&kernels_sse2::MapCubicSegmentD, &kernels_avx2::MapCubicSegmentD,
                                     &kernels_avx512::MapCubicSegmentD};
const MapFn<float> kMapTwoPieceQuarticF[3] = {&kernels_sse2::MapTwoPieceQuarticSegmentF,
                                              &kernels_avx2::MapTwoPieceQuarticSegmentF,
                                              &kernels_avx512::MapTwoPieceQuarticSegmentF};
const FillFn<float> kFillLinearF[3] = {&kernels_sse2::FillLinearSegmentF, &kernels_avx2::FillLinearSegmentF,
                                       &kernels_avx512::FillLinearSegmentF};
const FillFn<double> kFillQuarticD[3] = {&kernels_sse2::FillQuarticSegmentD,
                                         &kernels_avx2::FillQuarticSegmentD,
                                         &kernels_avx512::FillQuarticSegmentD};

const MapFn<float> kPlainMapQuadraticF[3] = {&autovec::MapQuadraticF, &autovec_avx2::MapQuadraticF,
                                             &autovec_avx512::MapQuadraticF};
const MapFn<double> kPlainMapCubicD[3] = {&autovec::MapCubicD, &autovec_avx2::MapCubicD,
                                          &autovec_avx512::MapCubicD};
const MapFn<float> kPlainMapTwoPieceQuarticF[3] = {
    &autovec::MapTwoPieceQuarticF, &autovec_avx2::MapTwoPieceQuarticF, &autovec_avx512::MapTwoPieceQuarticF};
const FillFn<float> kPlainFillLinearF[3] = {&autovec::FillLinearF, &autovec_avx2::FillLinearF,
                                            &autovec_avx512::FillLinearF};
const FillFn<double> kPlainFillQuarticD[3] = {&autovec::FillQuarticD, &autovec_avx2::FillQuarticD,
                                              &autovec_avx512::FillQuarticD};

const bool kRegistered = [] {
    RegisterMap<float>("MapQuadraticSegmentF", kMapQuadraticF, kQuadratic, kPlainMapQuadraticF);
    RegisterMap<double>("MapCubicSegmentD", kMapCubicD, kCubic, kPlainMapCubicD);
    RegisterMap<float>("MapTwoPieceQuarticSegmentF", kMapTwoPieceQuarticF, kTwoPieceQuartic,
                       kPlainMapTwoPieceQuarticF);
    RegisterFill<float>("FillLinearSegmentF", kFillLinearF, kStraight, kPlainFillLinearF);
    RegisterFill<double>("FillQuarticSegmentD", kFillQuarticD, kQuartic, kPlainFillQuarticD);
    return true;
}();

} // namespace
