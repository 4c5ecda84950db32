#include "kernels/segments/PeriodicSegmentKernels.h"

#include "CurveKernelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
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

const Routines<float> kStairsF = {
    {kernels_sse2::FillStairsSegmentF, kernels_avx2::FillStairsSegmentF, kernels_avx512::FillStairsSegmentF},
    {kernels_sse2::MapStairsSegmentF, kernels_avx2::MapStairsSegmentF, kernels_avx512::MapStairsSegmentF}};
const Routines<float> kPulsesF = {
    {kernels_sse2::FillPulsesSegmentF, kernels_avx2::FillPulsesSegmentF, kernels_avx512::FillPulsesSegmentF},
    {kernels_sse2::MapPulsesSegmentF, kernels_avx2::MapPulsesSegmentF, kernels_avx512::MapPulsesSegmentF}};
const Routines<float> kSawF = {
    {kernels_sse2::FillSawSegmentF, kernels_avx2::FillSawSegmentF, kernels_avx512::FillSawSegmentF},
    {kernels_sse2::MapSawSegmentF, kernels_avx2::MapSawSegmentF, kernels_avx512::MapSawSegmentF}};
const Routines<float> kTrianglesF = {{kernels_sse2::FillTrianglesSegmentF,
                                      kernels_avx2::FillTrianglesSegmentF,
                                      kernels_avx512::FillTrianglesSegmentF},
                                     {kernels_sse2::MapTrianglesSegmentF, kernels_avx2::MapTrianglesSegmentF,
                                      kernels_avx512::MapTrianglesSegmentF}};
const Routines<float> kSinesF = {
    {kernels_sse2::FillSinesSegmentF, kernels_avx2::FillSinesSegmentF, kernels_avx512::FillSinesSegmentF},
    {kernels_sse2::MapSinesSegmentF, kernels_avx2::MapSinesSegmentF, kernels_avx512::MapSinesSegmentF}};
// The AVX2 bell kernels serve the AVX-512 level.
const Routines<float> kBellF = {
    {kernels_sse2::FillAddBellSegmentF, kernels_avx2::FillAddBellSegmentF, kernels_avx2::FillAddBellSegmentF},
    {kernels_sse2::MapAddBellSegmentF, kernels_avx2::MapAddBellSegmentF, kernels_avx2::MapAddBellSegmentF}};

const Routines<double> kStairsD = {
    {kernels_sse2::FillStairsSegmentD, kernels_avx2::FillStairsSegmentD, kernels_avx512::FillStairsSegmentD},
    {kernels_sse2::MapStairsSegmentD, kernels_avx2::MapStairsSegmentD, kernels_avx512::MapStairsSegmentD}};
const Routines<double> kPulsesD = {
    {kernels_sse2::FillPulsesSegmentD, kernels_avx2::FillPulsesSegmentD, kernels_avx512::FillPulsesSegmentD},
    {kernels_sse2::MapPulsesSegmentD, kernels_avx2::MapPulsesSegmentD, kernels_avx512::MapPulsesSegmentD}};
const Routines<double> kSawD = {
    {kernels_sse2::FillSawSegmentD, kernels_avx2::FillSawSegmentD, kernels_avx512::FillSawSegmentD},
    {kernels_sse2::MapSawSegmentD, kernels_avx2::MapSawSegmentD, kernels_avx512::MapSawSegmentD}};
const Routines<double> kTrianglesD = {{kernels_sse2::FillTrianglesSegmentD,
                                       kernels_avx2::FillTrianglesSegmentD,
                                       kernels_avx512::FillTrianglesSegmentD},
                                      {kernels_sse2::MapTrianglesSegmentD, kernels_avx2::MapTrianglesSegmentD,
                                       kernels_avx512::MapTrianglesSegmentD}};
const Routines<double> kSinesD = {
    {kernels_sse2::FillSinesSegmentD, kernels_avx2::FillSinesSegmentD, kernels_avx512::FillSinesSegmentD},
    {kernels_sse2::MapSinesSegmentD, kernels_avx2::MapSinesSegmentD, kernels_avx512::MapSinesSegmentD}};
const Routines<double> kBellD = {
    {kernels_sse2::FillAddBellSegmentD, kernels_avx2::FillAddBellSegmentD, kernels_avx2::FillAddBellSegmentD},
    {kernels_sse2::MapAddBellSegmentD, kernels_avx2::MapAddBellSegmentD, kernels_avx2::MapAddBellSegmentD}};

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

template <class T, class Fn> std::vector<double> CallMap(Fn routine, const std::vector<double>& block) {
    std::vector<T> x(37), y(37);
    for (size_t i = 0; i < x.size(); ++i) {
        x[i] = static_cast<T>(-0.3 + 0.09 * i);
        y[i] = static_cast<T>(0.5); // what an adding kernel adds to
    }
    routine(block.data(), y.data(), x.data(), 37);
    return {y.begin(), y.end()};
}
template <class T, class Fn> std::vector<double> CallFill(Fn routine, const std::vector<double>& block) {
    std::vector<T> y(37, static_cast<T>(0.5));
    routine(block.data(), y.data(), -0.3, 0.09, 37);
    return {y.begin(), y.end()};
}

template <class T, class Fn>
DispatchRow FillRow(const char* name, YKernelPointer<Fn>& pointer, YKernelVariants<Fn> variants,
                    const std::vector<double>& block) {
    return MakeDispatchRow(name, pointer, variants,
                           [&block](auto routine) { return CallFill<T>(routine, block); });
}
template <class T, class Fn>
DispatchRow MapRow(const char* name, YKernelPointer<Fn>& pointer, YKernelVariants<Fn> variants,
                   const std::vector<double>& block) {
    return MakeDispatchRow(name, pointer, variants,
                           [&block](auto routine) { return CallMap<T>(routine, block); });
}

std::vector<DispatchRow> PeriodicDispatchRows() {
    namespace s2 = kernels_sse2;
    namespace a2 = kernels_avx2;
    namespace a5 = kernels_avx512;
    return {
        FillRow<float>("FillStairsSegmentF", ::FillStairsSegmentF,
                       {s2::FillStairsSegmentF, a2::FillStairsSegmentF, a5::FillStairsSegmentF}, kStairs),
        MapRow<float>("MapStairsSegmentF", ::MapStairsSegmentF,
                      {s2::MapStairsSegmentF, a2::MapStairsSegmentF, a5::MapStairsSegmentF}, kStairs),
        FillRow<float>("FillPulsesSegmentF", ::FillPulsesSegmentF,
                       {s2::FillPulsesSegmentF, a2::FillPulsesSegmentF, a5::FillPulsesSegmentF}, kPulses),
        MapRow<float>("MapPulsesSegmentF", ::MapPulsesSegmentF,
                      {s2::MapPulsesSegmentF, a2::MapPulsesSegmentF, a5::MapPulsesSegmentF}, kPulses),
        FillRow<float>("FillSawSegmentF", ::FillSawSegmentF,
                       {s2::FillSawSegmentF, a2::FillSawSegmentF, a5::FillSawSegmentF}, kSaw),
        MapRow<float>("MapSawSegmentF", ::MapSawSegmentF,
                      {s2::MapSawSegmentF, a2::MapSawSegmentF, a5::MapSawSegmentF}, kSaw),
        FillRow<float>("FillTrianglesSegmentF", ::FillTrianglesSegmentF,
                       {s2::FillTrianglesSegmentF, a2::FillTrianglesSegmentF, a5::FillTrianglesSegmentF},
                       kTriangles),
        MapRow<float>("MapTrianglesSegmentF", ::MapTrianglesSegmentF,
                      {s2::MapTrianglesSegmentF, a2::MapTrianglesSegmentF, a5::MapTrianglesSegmentF},
                      kTriangles),
        FillRow<float>("FillSinesSegmentF", ::FillSinesSegmentF,
                       {s2::FillSinesSegmentF, a2::FillSinesSegmentF, a5::FillSinesSegmentF}, kSines),
        MapRow<float>("MapSinesSegmentF", ::MapSinesSegmentF,
                      {s2::MapSinesSegmentF, a2::MapSinesSegmentF, a5::MapSinesSegmentF}, kSines),
        FillRow<float>("FillAddBellSegmentF", ::FillAddBellSegmentF,
                       {s2::FillAddBellSegmentF, a2::FillAddBellSegmentF, a2::FillAddBellSegmentF}, kBell),
        MapRow<float>("MapAddBellSegmentF", ::MapAddBellSegmentF,
                      {s2::MapAddBellSegmentF, a2::MapAddBellSegmentF, a2::MapAddBellSegmentF}, kBell),
        FillRow<double>("FillStairsSegmentD", ::FillStairsSegmentD,
                        {s2::FillStairsSegmentD, a2::FillStairsSegmentD, a5::FillStairsSegmentD}, kStairs),
        MapRow<double>("MapStairsSegmentD", ::MapStairsSegmentD,
                       {s2::MapStairsSegmentD, a2::MapStairsSegmentD, a5::MapStairsSegmentD}, kStairs),
        FillRow<double>("FillPulsesSegmentD", ::FillPulsesSegmentD,
                        {s2::FillPulsesSegmentD, a2::FillPulsesSegmentD, a5::FillPulsesSegmentD}, kPulses),
        MapRow<double>("MapPulsesSegmentD", ::MapPulsesSegmentD,
                       {s2::MapPulsesSegmentD, a2::MapPulsesSegmentD, a5::MapPulsesSegmentD}, kPulses),
        FillRow<double>("FillSawSegmentD", ::FillSawSegmentD,
                        {s2::FillSawSegmentD, a2::FillSawSegmentD, a5::FillSawSegmentD}, kSaw),
        MapRow<double>("MapSawSegmentD", ::MapSawSegmentD,
                       {s2::MapSawSegmentD, a2::MapSawSegmentD, a5::MapSawSegmentD}, kSaw),
        FillRow<double>("FillTrianglesSegmentD", ::FillTrianglesSegmentD,
                        {s2::FillTrianglesSegmentD, a2::FillTrianglesSegmentD, a5::FillTrianglesSegmentD},
                        kTriangles),
        MapRow<double>("MapTrianglesSegmentD", ::MapTrianglesSegmentD,
                       {s2::MapTrianglesSegmentD, a2::MapTrianglesSegmentD, a5::MapTrianglesSegmentD},
                       kTriangles),
        FillRow<double>("FillSinesSegmentD", ::FillSinesSegmentD,
                        {s2::FillSinesSegmentD, a2::FillSinesSegmentD, a5::FillSinesSegmentD}, kSines),
        MapRow<double>("MapSinesSegmentD", ::MapSinesSegmentD,
                       {s2::MapSinesSegmentD, a2::MapSinesSegmentD, a5::MapSinesSegmentD}, kSines),
        FillRow<double>("FillAddBellSegmentD", ::FillAddBellSegmentD,
                        {s2::FillAddBellSegmentD, a2::FillAddBellSegmentD, a2::FillAddBellSegmentD}, kBell),
        MapRow<double>("MapAddBellSegmentD", ::MapAddBellSegmentD,
                       {s2::MapAddBellSegmentD, a2::MapAddBellSegmentD, a2::MapAddBellSegmentD}, kBell),
    };
}

TEST(PeriodicSegmentDispatch, PointersHoldTheRoutineOfTheLevel) { CheckDispatch(PeriodicDispatchRows()); }

TEST(PeriodicSegmentDispatch, ConcurrentFirstCallsAllGetTheRightValues) {
    CheckConcurrentFirstCalls(PeriodicDispatchRows());
}

} // namespace
