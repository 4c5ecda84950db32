// Polynomial segment kernels: a single-precision map in float lanes, a double-precision map, the lane
// by lane choice of the two-piece quartic, and two sequential fills.

#include "PolyAutovec.h"
#include "PolyBenchSupport.h"
#include "kernels/PolynomialSegmentKernels.h"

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
void RegisterMap(const char* name, const MapFn<T> (&builds)[3], const double* block, MapFn<T> autovec) {
    poly_bench::RegisterMap(name, builds, block, autovec, kRange);
}

template <typename T>
void RegisterFill(const char* name, const FillFn<T> (&builds)[3], const double* block, FillFn<T> autovec) {
    poly_bench::RegisterFill(name, builds, block, autovec, kRange);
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

const bool kRegistered = [] {
    RegisterMap<float>("MapQuadraticSegmentF", kMapQuadraticF, kQuadratic, &AutovecMapQuadraticF);
    RegisterMap<double>("MapCubicSegmentD", kMapCubicD, kCubic, &AutovecMapCubicD);
    RegisterMap<float>("MapTwoPieceQuarticSegmentF", kMapTwoPieceQuarticF, kTwoPieceQuartic,
                       &AutovecMapTwoPieceQuarticF);
    RegisterFill<float>("FillLinearSegmentF", kFillLinearF, kStraight, &AutovecFillLinearF);
    RegisterFill<double>("FillQuarticSegmentD", kFillQuarticD, kQuartic, &AutovecFillQuarticD);
    return true;
}();

} // namespace
