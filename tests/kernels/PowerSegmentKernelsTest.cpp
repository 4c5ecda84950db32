#include "kernels/segments/PowerSegmentKernels.h"

#include "CurveKernelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace {

using namespace curve_test;

// The wide builds take their powers as exp(e * ln b) in the lanes. Against powf (pow) that power is
// within (2 + 3 * |e ln b|) units in the last place: a few units, plus the rounding of the exponent
// e * ln b itself, which only matters where the power is tiny (VectorMathTest holds these bounds). Past
// the exponential's range the lanes give 0.
constexpr double kPowerUlps = 2;
constexpr double kPowerUlpsPerLog = 3;

template <class T> double PowerError(T base, T exponent, T power) {
    if (base == 0 || base == 1) return 0; // ln 0 = -inf and ln 1 = 0 are exact in both
    const double y = std::fabs(static_cast<double>(exponent) * std::log(static_cast<double>(base)));
    const double limit = sizeof(T) == sizeof(float) ? 87.3 : 708.39;
    if (y >= limit) return std::fabs(static_cast<double>(power)) + UlpOf(power);
    return (kPowerUlps + kPowerUlpsPerLog * y) * UlpOf(power);
}

float PowT(float b, float e) { return powf(b, e); }
double PowT(double b, double e) { return std::pow(b, e); }

// The power curve as its definition reads, each operation rounded on its own: t = (x + [0]) * [1],
// v = max(1 - t^[4], 0) (a NaN counting as 0), y = [2] + [3] * (1 - v^[5]). The tolerance carries
// the vector power's error through the clamp and the second power, whose slope can be steep near t = 1.
template <class T> Expected<T> PowerReference(const double* b, double position, T) {
    const T x = static_cast<T>(position);
    const T c0 = static_cast<T>(b[0]), c1 = static_cast<T>(b[1]), y0 = static_cast<T>(b[2]);
    const T h = static_cast<T>(b[3]), e = static_cast<T>(b[4]), ie = static_cast<T>(b[5]);
    const T t = (x + c0) * c1;
    const T u = PowT(t, e);
    T v = T(1) - u;
    if (!(v > 0)) v = 0;
    const T w = PowT(v, ie);
    const T rest = T(1) - w;
    const T product = rest * h;

    const double du = PowerError(t, e, u);
    const double dv = UlpOf(v);
    const double vLow = std::fmax(0.0, 1.0 - (u + du) - dv);
    const double vHigh = std::fmax(0.0, 1.0 - (u - du) + dv);
    const double spread =
        std::fmax(std::fabs(std::pow(vLow, double(ie)) - w), std::fabs(std::pow(vHigh, double(ie)) - w));
    const double dw = spread + PowerError(v, ie, w) + UlpOf(w);
    const double dy = std::fabs(double(h)) * (dw + UlpOf(rest)) + FusedTolerance(product, y0);
    return {static_cast<T>(product + y0), dy};
}

// Two pieces, always in double precision with pow; the single-precision kernel rounds at the store.
template <class T> Expected<T> TwoPieceReference(const double* b, double x, T) {
    const double* half = b[12] > x ? b : b + 6;
    const double t = (x + half[0]) * half[1];
    double v = 1 - std::pow(t, half[4]);
    if (!(v > 0)) v = 0;
    const double rest = 1 - std::pow(v, half[5]);
    const double product = rest * half[3];
    const T y = static_cast<T>(product + half[2]);
    return {y, FusedTolerance(product, half[2]) + UlpOf(y)};
}

// A segment from (0.25, -1) to (2.25, 3) with exponent e.
std::vector<double> PowerSegment(double e) { return {-0.25, 1 / 2.0, -1, 4, e, 1 / e}; }
std::vector<double> PowerSegment(double x0, double y0, double x1, double y1, double e) {
    return {-x0, 1 / (x1 - x0), y0, y1 - y0, e, 1 / e};
}

// A "Double 2" segment split at its middle, each half bent the other way.
std::vector<double> TwoPieceSegment() {
    std::vector<double> block = PowerSegment(0.25, -1, 1.25, 1, std::exp(1.5));
    const std::vector<double> second = PowerSegment(1.25, 1, 2.25, 3, std::exp(-1.5));
    block.insert(block.end(), second.begin(), second.end());
    block.push_back(1.25);
    return block;
}

const double kSteep = std::exp(3 * 0.6);
const double kFlat = std::exp(-3 * 0.7);

class PowerSegmentKernels : public CurveKernelBuild {};

TEST_P(PowerSegmentKernels, MapsLikeTheReference) {
    const MapCase<float> floatCases[] = {
        {"MapPowerSegmentF steep",
         {kernels_sse2::MapPowerSegmentF, kernels_avx2::MapPowerSegmentF, kernels_avx512::MapPowerSegmentF},
         PowerSegment(kSteep),
         PowerReference<float>,
         0.25,
         2.75},
        {"MapPowerSegmentF flat",
         {kernels_sse2::MapPowerSegmentF, kernels_avx2::MapPowerSegmentF, kernels_avx512::MapPowerSegmentF},
         PowerSegment(kFlat),
         PowerReference<float>,
         0.25,
         2.75},
        {"MapPowerSegmentF straight",
         {kernels_sse2::MapPowerSegmentF, kernels_avx2::MapPowerSegmentF, kernels_avx512::MapPowerSegmentF},
         PowerSegment(1.0),
         PowerReference<float>,
         0.25,
         2.75},
        {"MapTwoPiecePowerSegmentF",
         {kernels_sse2::MapTwoPiecePowerSegmentF, kernels_avx2::MapTwoPiecePowerSegmentF, nullptr},
         TwoPieceSegment(),
         TwoPieceReference<float>,
         0.25,
         2.25},
    };
    for (const auto& c : floatCases) CheckMapCase(c, GetParam());

    const MapCase<double> doubleCases[] = {
        {"MapPowerSegmentD steep",
         {kernels_sse2::MapPowerSegmentD, kernels_avx2::MapPowerSegmentD, kernels_avx512::MapPowerSegmentD},
         PowerSegment(kSteep),
         PowerReference<double>,
         0.25,
         2.75},
        {"MapPowerSegmentD flat",
         {kernels_sse2::MapPowerSegmentD, kernels_avx2::MapPowerSegmentD, kernels_avx512::MapPowerSegmentD},
         PowerSegment(kFlat),
         PowerReference<double>,
         0.25,
         2.75},
        {"MapTwoPiecePowerSegmentD",
         {kernels_sse2::MapTwoPiecePowerSegmentD, kernels_avx2::MapTwoPiecePowerSegmentD, nullptr},
         TwoPieceSegment(),
         TwoPieceReference<double>,
         0.25,
         2.25},
    };
    for (const auto& c : doubleCases) CheckMapCase(c, GetParam());
}

TEST_P(PowerSegmentKernels, FillsLikeTheReference) {
    // Forward from the start, standing (0 and just below 1e-10), just at 1e-10, and backward from past
    // the end; never before the start, where the curve has no defined value.
    const std::vector<double> forward = {0.0025, 0, 5e-11, 1e-10};
    const FillCase<float> floatCases[] = {
        {"FillPowerSegmentF steep",
         {kernels_sse2::FillPowerSegmentF, kernels_avx2::FillPowerSegmentF,
          kernels_avx512::FillPowerSegmentF},
         PowerSegment(kSteep),
         PowerReference<float>,
         Positions::kRampFirst,
         0.25,
         forward},
        {"FillPowerSegmentF flat backward",
         {kernels_sse2::FillPowerSegmentF, kernels_avx2::FillPowerSegmentF,
          kernels_avx512::FillPowerSegmentF},
         PowerSegment(kFlat),
         PowerReference<float>,
         Positions::kRampFirst,
         2.75,
         {-0.0025}},
    };
    for (const auto& c : floatCases) CheckFillCase(c, GetParam());

    const FillCase<double> doubleCases[] = {
        {"FillPowerSegmentD steep",
         {kernels_sse2::FillPowerSegmentD, kernels_avx2::FillPowerSegmentD,
          kernels_avx512::FillPowerSegmentD},
         PowerSegment(kSteep),
         PowerReference<double>,
         Positions::kRampFirst,
         0.25,
         forward},
        {"FillPowerSegmentD flat backward",
         {kernels_sse2::FillPowerSegmentD, kernels_avx2::FillPowerSegmentD,
          kernels_avx512::FillPowerSegmentD},
         PowerSegment(kFlat),
         PowerReference<double>,
         Positions::kRampFirst,
         2.75,
         {-0.0025}},
    };
    for (const auto& c : doubleCases) CheckFillCase(c, GetParam());
}

struct PowerRoutines {
    MapPowerSegmentFFn mapF;
    FillPowerSegmentFFn fillF;
    MapPowerSegmentDFn mapD;
    MapTwoPiecePowerSegmentFFn twoPieceF;
    MapTwoPiecePowerSegmentDFn twoPieceD;
};
// By build; the AVX2 two-piece kernels serve the AVX-512 level.
const PowerRoutines kPowerRoutines[] = {
    {kernels_sse2::MapPowerSegmentF, kernels_sse2::FillPowerSegmentF, kernels_sse2::MapPowerSegmentD,
     kernels_sse2::MapTwoPiecePowerSegmentF, kernels_sse2::MapTwoPiecePowerSegmentD},
    {kernels_avx2::MapPowerSegmentF, kernels_avx2::FillPowerSegmentF, kernels_avx2::MapPowerSegmentD,
     kernels_avx2::MapTwoPiecePowerSegmentF, kernels_avx2::MapTwoPiecePowerSegmentD},
    {kernels_avx512::MapPowerSegmentF, kernels_avx512::FillPowerSegmentF, kernels_avx512::MapPowerSegmentD,
     kernels_avx2::MapTwoPiecePowerSegmentF, kernels_avx2::MapTwoPiecePowerSegmentD},
};

// The segment from (0, 0) to (1, 1) with e = 2: 1 - (1 - 0.25)^0.5 at the middle. Each position stands
// once in a vector group (the first four elements) and once in the element-by-element rest.
TEST_P(PowerSegmentKernels, KnownValuesOfTheSquareCurve) {
    const PowerRoutines& r = kPowerRoutines[GetParam()];
    const std::vector<double> block = PowerSegment(0, 0, 1, 1, 2);
    const double x[] = {0, 0.5, 1, 2, 0, 0.5, 1, 2};
    const double want[] = {0, 0.1339745962155614, 1, 1, 0, 0.1339745962155614, 1, 1};
    // Eight doubles fill one AVX-512 vector; five leave one element to the library's pow.
    for (int32_t count : {5, 8}) {
        double y[8] = {};
        r.mapD(block.data(), y, x, count);
        for (int32_t i = 0; i < count; ++i) {
            if (GetParam() == kSse2 || (count == 5 && i == 4)) {
                EXPECT_EQ(y[i], want[i]) << "at " << x[i];
            } else {
                EXPECT_NEAR(y[i], want[i], 4 * UlpOf(want[i])) << "at " << x[i];
            }
        }
    }
}

// t = 0 gives the start value and t = 1 the end value exactly, on the vector path and on the library's.
TEST_P(PowerSegmentKernels, EndsAreExact) {
    const PowerRoutines& r = kPowerRoutines[GetParam()];
    std::vector<float> xf(19);
    std::vector<double> xd(19);
    for (size_t i = 0; i < xf.size(); ++i) xf[i] = static_cast<float>(xd[i] = i % 2 ? 2.25 : 0.25);
    for (double e : {kSteep, kFlat, 1.0}) {
        SCOPED_TRACE("e " + std::to_string(e));
        const std::vector<double> block = PowerSegment(e);
        std::vector<float> yf(xf.size());
        std::vector<double> yd(xd.size());
        r.mapF(block.data(), yf.data(), xf.data(), static_cast<int32_t>(xf.size()));
        r.mapD(block.data(), yd.data(), xd.data(), static_cast<int32_t>(xd.size()));
        for (size_t i = 0; i < xf.size(); ++i) {
            EXPECT_EQ(yf[i], i % 2 ? 3.0f : -1.0f) << i;
            EXPECT_EQ(yd[i], i % 2 ? 3.0 : -1.0) << i;
        }
    }
}

// An exponent of 1 draws the straight line from the start to the end value.
TEST_P(PowerSegmentKernels, ExponentOneIsTheStraightLine) {
    const std::vector<double> block = PowerSegment(1.0);
    std::vector<double> x(37), y(37);
    for (size_t i = 0; i < x.size(); ++i) x[i] = 0.25 + 2.0 * i / (x.size() - 1);
    kPowerRoutines[GetParam()].mapD(block.data(), y.data(), x.data(), static_cast<int32_t>(x.size()));
    for (size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(y[i], -1 + 4 * (x[i] - 0.25) / 2, 1e-14) << x[i];
}

// The fill hands its positions to the same evaluation as the map: the same positions at the same
// indexes give the same values.
TEST_P(PowerSegmentKernels, FillAndMapAgreeOnTheSamePositions) {
    const PowerRoutines& r = kPowerRoutines[GetParam()];
    const std::vector<double> block = PowerSegment(kSteep);
    std::vector<float> filled(43), positions(43), mapped(43);
    r.fillF(block.data(), filled.data(), 0.25, 0.05, 43);
    double x = 0.25;
    for (float& p : positions) {
        p = static_cast<float>(x);
        x += 0.05;
    }
    r.mapF(block.data(), mapped.data(), positions.data(), 43);
    EXPECT_EQ(filled, mapped);
}

// Exactly at the split the second half's block applies; just below it, the first half's.
TEST_P(PowerSegmentKernels, TwoPieceSplitBelongsToTheSecondHalf) {
    const PowerRoutines& r = kPowerRoutines[GetParam()];
    // The first half would give 101 at the split, the second half 0.5.
    const std::vector<double> block = {0, 2, 100, 1, 2, 0.5, -0.5, 2, 0.5, 0.5, 2, 0.5, 0.5};
    const double x[] = {0.5, std::nextafter(0.5, 0.0)};
    const float xf[] = {0.5f, std::nextafter(0.5f, 0.0f)};
    double y[2];
    float yf[2];
    r.twoPieceD(block.data(), y, x, 2);
    r.twoPieceF(block.data(), yf, xf, 2);
    EXPECT_EQ(y[0], 0.5);
    EXPECT_GT(y[1], 100);
    EXPECT_EQ(yf[0], 0.5f);
    EXPECT_GT(yf[1], 100);
}

INSTANTIATE_TEST_SUITE_P(Builds, PowerSegmentKernels, ::testing::ValuesIn(kBuilds), BuildParamName);

// The routines each kernel's pointer must hold, by the rule of its row.
#define KW_KERNEL KW_KERNEL_EXPECTED_BUILDS
#include "kernels/segments/PowerSegmentKernelList.h"
#undef KW_KERNEL

// The fixture block of a kernel: the two-piece segment for the two-piece kernels, else a steep one.
const std::vector<double>& TwoPieceOrSteep(std::string_view name) {
    static const std::vector<double> block = PowerSegment(kSteep);
    static const std::vector<double> twoPiece = TwoPieceSegment();
    return name.find("TwoPiece") != std::string_view::npos ? twoPiece : block;
}

constexpr DispatchFixture kInsideSegment{0.25, 0.06, 0.0};

std::vector<DispatchRow> PowerDispatchRows() {
    return {
#define KW_KERNEL(name, Routine, builds)                                                                     \
    ListedRow(#name, ::name, k##name, TwoPieceOrSteep(#name), kInsideSegment),
#include "kernels/segments/PowerSegmentKernelList.h"
#undef KW_KERNEL
    };
}

TEST(PowerSegmentDispatch, PointersHoldTheRoutineOfTheLevel) { CheckDispatch(PowerDispatchRows()); }

TEST(PowerSegmentDispatch, ConcurrentFirstCallsAllGetTheRightValues) {
    CheckConcurrentFirstCalls(PowerDispatchRows());
}

} // namespace
