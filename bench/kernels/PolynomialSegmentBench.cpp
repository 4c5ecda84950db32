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

// Each kernel's builds, by the rule of its row.
#define KW_KERNEL KW_KERNEL_BENCH_BUILDS
#include "kernels/segments/PolynomialSegmentKernelList.h"
#undef KW_KERNEL

const bool kRegistered = [] {
    RegisterMap<float>(KW_BENCH_NAME_AND_BUILDS(MapQuadraticSegmentF), kQuadratic,
                       KW_PLAIN_BUILDS(MapQuadraticF));
    RegisterMap<double>(KW_BENCH_NAME_AND_BUILDS(MapCubicSegmentD), kCubic, KW_PLAIN_BUILDS(MapCubicD));
    RegisterMap<float>(KW_BENCH_NAME_AND_BUILDS(MapTwoPieceQuarticSegmentF), kTwoPieceQuartic,
                       KW_PLAIN_BUILDS(MapTwoPieceQuarticF));
    RegisterFill<float>(KW_BENCH_NAME_AND_BUILDS(FillLinearSegmentF), kStraight,
                        KW_PLAIN_BUILDS(FillLinearF));
    RegisterFill<double>(KW_BENCH_NAME_AND_BUILDS(FillQuarticSegmentD), kQuartic,
                         KW_PLAIN_BUILDS(FillQuarticD));
    return true;
}();

} // namespace
