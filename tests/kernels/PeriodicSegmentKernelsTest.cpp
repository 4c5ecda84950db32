#include "kernels/segments/PeriodicSegmentKernels.h"

#include "CurveKernelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace {

using namespace curve_test;

// The wide builds' sines of whole vectors stay within this distance of sinf (sin) for the arguments that
// segments produce (VectorMathTest holds the bound).
template <class T> constexpr double kSineError = sizeof(T) == sizeof(float) ? 0x1p-23 : 0x1p-52;

float SinT(float x) { return sinf(x); }
double SinT(double x) { return std::sin(x); }

// The references follow the definitions, in the kernel's precision with the block rounded to it, each
// operation rounded on its own. Where the wide builds fuse the final multiply-add, the tolerance allows
// for it.
template <class T> Expected<T> StairsReference(const double* b, double position, T) {
    const T x = static_cast<T>(position), x0 = static_cast<T>(b[1]), y0 = static_cast<T>(b[2]);
    const T rate = static_cast<T>(b[4]), height = static_cast<T>(b[5]);
    const T product = static_cast<T>(Truncate((x - x0) * rate)) * height;
    return {product + y0, FusedTolerance(product, y0)};
}

template <class T> Expected<T> PulsesReference(const double* b, double position, T) {
    const T x = static_cast<T>(position), x0 = static_cast<T>(b[1]), rate = static_cast<T>(b[5]);
    const int32_t n = Truncate((x - x0) * rate);
    return {static_cast<T>(n % 2 == 0 ? b[2] : b[3]), 0};
}

template <class T> Expected<T> SawReference(const double* b, double position, T) {
    const T x = static_cast<T>(position), x0 = static_cast<T>(b[1]), base = static_cast<T>(b[2]);
    const T height = static_cast<T>(b[3]), rate = static_cast<T>(b[4]);
    const T f = (x - x0) * rate;
    const T product = (f - std::floor(f)) * height;
    return {product + base, FusedTolerance(product, base)};
}

template <class T> Expected<T> TrianglesReference(const double* b, double position, T) {
    const T x = static_cast<T>(position), x0 = static_cast<T>(b[1]), base = static_cast<T>(b[2]);
    const T height = static_cast<T>(b[3]), rate = static_cast<T>(b[5]);
    const T f = (x - x0) * rate;
    const T product = (T(1) - std::fabs((f - std::floor(f)) * T(2) - T(1))) * height;
    return {product + base, FusedTolerance(product, base)};
}

template <class T> Expected<T> SinesReference(const double* b, double position, T) {
    const T x = static_cast<T>(position), x0 = static_cast<T>(b[1]), centre = static_cast<T>(b[2]);
    const T swing = static_cast<T>(b[3]), rate = static_cast<T>(b[5]);
    const T s = (x - x0) * rate - static_cast<T>(1.5707963267948966);
    const T product = SinT(s) * swing;
    return {product + centre, std::fabs(double(swing)) * kSineError<T> + FusedTolerance(product, centre)};
}

// The bell in double precision at the double position; single precision adds it rounded, in float.
template <class T> Expected<T> BellReference(const double* b, double x, T before) {
    const double u = (x + b[1]) * b[2];
    const double bell = b[3] * std::exp(-(u * u));
    if constexpr (sizeof(T) == sizeof(float)) {
        return {before + static_cast<float>(bell), 0};
    } else {
        return {before + bell, FusedTolerance(bell, before)};
    }
}

// Segments from (0.25, -1) to (2.25, 3) with a few repetitions, and a bell at 1.1.
const std::vector<double> kStairs = {2.25, 0.25, -1, 0.4, 2.5, 0.8};
const std::vector<double> kPulses = {2.25, 0.25, -1, 3, 0.25, 4};
const std::vector<double> kSaw = {2.25, 0.25, -1, 4, 1.5};
const std::vector<double> kTriangles = {2.25, 0.25, -1, 4, 0, 1.25};
const std::vector<double> kSines = {2.25, 0.25, 1, 2, 0, (2 * std::numbers::pi * 4 - std::numbers::pi) / 2};
const std::vector<double> kBell = {0, -1.1, 3, 0.7};
// Counts so large that they leave the 32-bit range for positions a few units away.
const std::vector<double> kHugeStairs = {2.25, 0.25, -1, 1e-9, 1e9, 0.5};
const std::vector<double> kHugePulses = {2.25, 0.25, -1, 3, 1e-9, 1e9};

template <class T> struct Routines {
    FillFn<T> fill[3];
    MapFn<T> map[3];
};

// The routines each kernel's pointer must hold, by the rule of its row.
#define KW_KERNEL KW_KERNEL_EXPECTED_BUILDS
#include "kernels/segments/PeriodicSegmentKernelList.h"
#undef KW_KERNEL

template <class T>
Routines<T> Pair(const YKernelVariants<FillFn<T>>& fill, const YKernelVariants<MapFn<T>>& map) {
    return {{fill.sse2, fill.avx2, fill.avx512}, {map.sse2, map.avx2, map.avx512}};
}

const Routines<float> kStairsF = Pair(kFillStairsSegmentF, kMapStairsSegmentF);
const Routines<float> kPulsesF = Pair(kFillPulsesSegmentF, kMapPulsesSegmentF);
const Routines<float> kSawF = Pair(kFillSawSegmentF, kMapSawSegmentF);
const Routines<float> kTrianglesF = Pair(kFillTrianglesSegmentF, kMapTrianglesSegmentF);
const Routines<float> kSinesF = Pair(kFillSinesSegmentF, kMapSinesSegmentF);
const Routines<float> kBellF = Pair(kFillAddBellSegmentF, kMapAddBellSegmentF);

const Routines<double> kStairsD = Pair(kFillStairsSegmentD, kMapStairsSegmentD);
const Routines<double> kPulsesD = Pair(kFillPulsesSegmentD, kMapPulsesSegmentD);
const Routines<double> kSawD = Pair(kFillSawSegmentD, kMapSawSegmentD);
const Routines<double> kTrianglesD = Pair(kFillTrianglesSegmentD, kMapTrianglesSegmentD);
const Routines<double> kSinesD = Pair(kFillSinesSegmentD, kMapSinesSegmentD);
const Routines<double> kBellD = Pair(kFillAddBellSegmentD, kMapAddBellSegmentD);

template <class T>
MapCase<T> Map(const char* name, const Routines<T>& r, const std::vector<double>& block,
               Reference<T> reference, double low = -0.5, double high = 3.0) {
    return {name, {r.map[0], r.map[1], r.map[2]}, block, reference, low, high};
}

// Forward from before the start, standing (0 and just below 1e-10), just at 1e-10, and backward.
template <class T>
FillCase<T> Fill(const char* name, const Routines<T>& r, const std::vector<double>& block,
                 Reference<T> reference, Positions positions) {
    return {name, {r.fill[0], r.fill[1], r.fill[2]}, block, reference, positions,
            -0.5, {0.0035, 0, 5e-11, 1e-10, -0.0025}};
}

class PeriodicSegmentKernels : public CurveKernelBuild {};

TEST_P(PeriodicSegmentKernels, MapsLikeTheReference) {
    const MapCase<float> floatCases[] = {
        Map("MapStairsSegmentF", kStairsF, kStairs, StairsReference<float>),
        Map("MapStairsSegmentF beyond 32 bits", kStairsF, kHugeStairs, StairsReference<float>, -10, 10),
        Map("MapPulsesSegmentF", kPulsesF, kPulses, PulsesReference<float>),
        Map("MapPulsesSegmentF beyond 32 bits", kPulsesF, kHugePulses, PulsesReference<float>, -10, 10),
        Map("MapSawSegmentF", kSawF, kSaw, SawReference<float>),
        Map("MapTrianglesSegmentF", kTrianglesF, kTriangles, TrianglesReference<float>),
        Map("MapSinesSegmentF", kSinesF, kSines, SinesReference<float>),
        Map("MapAddBellSegmentF", kBellF, kBell, BellReference<float>, -1, 3),
    };
    for (const auto& c : floatCases) CheckMapCase(c, GetParam());

    const MapCase<double> doubleCases[] = {
        Map("MapStairsSegmentD", kStairsD, kStairs, StairsReference<double>),
        Map("MapStairsSegmentD beyond 32 bits", kStairsD, kHugeStairs, StairsReference<double>, -10, 10),
        Map("MapPulsesSegmentD", kPulsesD, kPulses, PulsesReference<double>),
        Map("MapPulsesSegmentD beyond 32 bits", kPulsesD, kHugePulses, PulsesReference<double>, -10, 10),
        Map("MapSawSegmentD", kSawD, kSaw, SawReference<double>),
        Map("MapTrianglesSegmentD", kTrianglesD, kTriangles, TrianglesReference<double>),
        Map("MapSinesSegmentD", kSinesD, kSines, SinesReference<double>),
        Map("MapAddBellSegmentD", kBellD, kBell, BellReference<double>, -1, 3),
    };
    for (const auto& c : doubleCases) CheckMapCase(c, GetParam());
}

TEST_P(PeriodicSegmentKernels, FillsLikeTheReference) {
    const FillCase<float> floatCases[] = {
        Fill("FillStairsSegmentF", kStairsF, kStairs, StairsReference<float>, Positions::kRampFirst),
        Fill("FillPulsesSegmentF", kPulsesF, kPulses, PulsesReference<float>, Positions::kCarried),
        Fill("FillSawSegmentF", kSawF, kSaw, SawReference<float>, Positions::kCarried),
        Fill("FillTrianglesSegmentF", kTrianglesF, kTriangles, TrianglesReference<float>,
             Positions::kCarried),
        Fill("FillSinesSegmentF", kSinesF, kSines, SinesReference<float>, Positions::kRampFirst),
        Fill("FillAddBellSegmentF", kBellF, kBell, BellReference<float>, Positions::kCarriedDouble),
    };
    for (const auto& c : floatCases) CheckFillCase(c, GetParam());

    const FillCase<double> doubleCases[] = {
        Fill("FillStairsSegmentD", kStairsD, kStairs, StairsReference<double>, Positions::kRampFirst),
        Fill("FillPulsesSegmentD", kPulsesD, kPulses, PulsesReference<double>, Positions::kCarried),
        Fill("FillSawSegmentD", kSawD, kSaw, SawReference<double>, Positions::kCarried),
        Fill("FillTrianglesSegmentD", kTrianglesD, kTriangles, TrianglesReference<double>,
             Positions::kCarried),
        Fill("FillSinesSegmentD", kSinesD, kSines, SinesReference<double>, Positions::kRampFirst),
        Fill("FillAddBellSegmentD", kBellD, kBell, BellReference<double>, Positions::kCarriedDouble),
    };
    for (const auto& c : doubleCases) CheckFillCase(c, GetParam());
}

// Known values of each figure, in both precisions and every build; `tolerance` is 0 where every build
// must give the value exactly.
struct KnownValues {
    const char* name;
    const Routines<float>* f;
    const Routines<double>* d;
    std::vector<double> block;
    std::vector<double> x;
    std::vector<double> y;
    double tolerance;
};

TEST_P(PeriodicSegmentKernels, KnownValuesOfEachFigure) {
    const Build build = GetParam();
    const KnownValues cases[] = {
        // From (0, 0) to (1, 1) in four stairs; truncation toward zero keeps -0.1 on the first stair.
        {"stairs",
         &kStairsF,
         &kStairsD,
         {1, 0, 0, 0.25, 4, 0.25},
         {0, 0.24, 0.25, 0.99, -0.1, -0.3},
         {0, 0, 0.25, 0.75, 0, -0.25},
         0},
        // Pulses a quarter wide with levels 2 and 5: the count of -1.2 truncates to -1, which is odd.
        {"pulses",
         &kPulsesF,
         &kPulsesD,
         {1, 0, 2, 5, 0.25, 4},
         {0.1, 0.3, 0.6, -0.1, -0.3},
         {2, 5, 2, 2, 5},
         0},
        // Two teeth per unit; floor continues the teeth before the start.
        {"saw", &kSawF, &kSawD, {1, 0, 0, 1, 2}, {0.25, 0.5, -0.25}, {0.5, 0, 0.5}, 0},
        // One and a half triangles over a width of 1 end on a peak.
        {"triangles", &kTrianglesF, &kTrianglesD, {1, 0, 0, 1, 0, 1.5}, {1.0 / 3, 1}, {1, 1}, 1e-6},
        // A sine segment starts at centre - half swing.
        {"sines", &kSinesF, &kSinesD, {1, 0.25, 0, 1, 0, 3}, {0.25}, {-1}, 1e-6},
    };
    for (const KnownValues& c : cases) {
        SCOPED_TRACE(c.name);
        // Repeated to fill whole vectors as well as the element-by-element rest.
        std::vector<double> xd;
        for (int k = 0; k < 7; ++k) xd.insert(xd.end(), c.x.begin(), c.x.end());
        const std::vector<float> xf(xd.begin(), xd.end());
        std::vector<double> yd(xd.size());
        std::vector<float> yf(xf.size());
        const int32_t count = static_cast<int32_t>(xd.size());
        c.d->map[build](c.block.data(), yd.data(), xd.data(), count);
        c.f->map[build](c.block.data(), yf.data(), xf.data(), count);
        for (size_t i = 0; i < xd.size(); ++i) {
            const double want = c.y[i % c.y.size()];
            EXPECT_NEAR(yd[i], want, c.tolerance) << "at " << xd[i];
            EXPECT_NEAR(yf[i], want, c.tolerance) << "at " << xf[i];
        }
    }
}

// A standing stairs fill evaluates every element at the start.
TEST_P(PeriodicSegmentKernels, StandingStairsFillRepeatsTheStartValue) {
    std::vector<double> y(21, -5);
    kStairsD.fill[GetParam()](kStairs.data(), y.data(), 1.3, 0, 21);
    EXPECT_EQ(y, std::vector<double>(21, -1 + 0.8 * 2)); // (1.3 - 0.25) * 2.5 = 2.625 stairs
}

// The bell kernels add: onto the straight line, onto zeros (the bell alone), and twice.
TEST_P(PeriodicSegmentKernels, BellsAddToWhatIsThere) {
    const FillFn<float> fill = kBellF.fill[GetParam()];
    const int32_t n = 41;
    std::vector<float> line(n), zeros(n, 0.0f), twice(n, 0.0f);
    for (int32_t i = 0; i < n; ++i) line[i] = static_cast<float>(-1 + 0.1 * i);
    std::vector<float> onLine = line;
    fill(kBell.data(), onLine.data(), -1, 0.1, n);
    fill(kBell.data(), zeros.data(), -1, 0.1, n);
    fill(kBell.data(), twice.data(), -1, 0.1, n);
    fill(kBell.data(), twice.data(), -1, 0.1, n);
    double x = -1;
    for (int32_t i = 0; i < n; ++i, x += 0.1) {
        const float bell = static_cast<float>(0.7 * std::exp(-std::pow((x - 1.1) * 3, 2)));
        EXPECT_NEAR(zeros[i], bell, 1e-7) << i;
        EXPECT_EQ(onLine[i], line[i] + zeros[i]) << i;
        EXPECT_EQ(twice[i], zeros[i] + zeros[i]) << i;
    }
    EXPECT_GT(zeros[21], 0.69f); // the peak, at x = 1.1
}

INSTANTIATE_TEST_SUITE_P(Builds, PeriodicSegmentKernels, ::testing::ValuesIn(kBuilds), BuildParamName);

constexpr DispatchFixture kAcrossPeriodStart{-0.3, 0.09, 0.5};

// The fixture block of a kernel, by the figure in its name.
const std::vector<double>& FigureBlock(std::string_view name) {
    if (name.find("Stairs") != std::string_view::npos) return kStairs;
    if (name.find("Pulses") != std::string_view::npos) return kPulses;
    if (name.find("Saw") != std::string_view::npos) return kSaw;
    if (name.find("Triangles") != std::string_view::npos) return kTriangles;
    if (name.find("Sines") != std::string_view::npos) return kSines;
    return kBell;
}

std::vector<DispatchRow> PeriodicDispatchRows() {
    return {
#define KW_KERNEL(name, Routine, builds)                                                                     \
    ListedRow(#name, ::name, k##name, FigureBlock(#name), kAcrossPeriodStart),
#include "kernels/segments/PeriodicSegmentKernelList.h"
#undef KW_KERNEL
    };
}

TEST(PeriodicSegmentDispatch, PointersHoldTheRoutineOfTheLevel) { CheckDispatch(PeriodicDispatchRows()); }

TEST(PeriodicSegmentDispatch, ConcurrentFirstCallsAllGetTheRightValues) {
    CheckConcurrentFirstCalls(PeriodicDispatchRows());
}

} // namespace
