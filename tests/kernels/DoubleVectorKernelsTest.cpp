/*
 * Checks the double-precision array kernels of each build against scalar references, then their
 * dispatch pointers. Kernels that map one array to another are rows of a table, run by a shared
 * comparison. The linear ramp has no input array and returns a value, so it gets a test of its
 * own, and a further test pins results worked out by hand. The dispatch test is generated from the
 * kernel list, which pairs each pointer with a call of the same name.
 */
#include "kernels/arrays/DoubleVectorKernels.h"
#include "ArrayKernelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace kernel_test;

namespace {

// The routines each kernel's pointer must hold, by the rule of its row.
#define KW_KERNEL KW_KERNEL_EXPECTED_BUILDS
#include "kernels/arrays/DoubleVectorKernelList.h"
#undef KW_KERNEL

// In every row a[0] is the output and a[1] the input. A reference takes the fused flag because a
// fused multiply-add rounds once where a product and a sum round twice; rows whose reference
// ignores the flag leave termScale out.
std::vector<KernelCase<double>> DoubleCases() {
    const auto two = [](int32_t n) { return SameSizes(2, n); };
    // For the 2D kernels n counts vectors, so each array holds 2n doubles, x and y alternating.
    const auto twoVectors = [](int32_t n) { return SameSizes(2, 2 * n); };
    return {
        {.name = "ScaleOffsetD",
         .sizes = two,
         .aliases = {{0, 1}},
         .run = [](Build b, double* const* a,
                   int32_t n) { Pick(b, kScaleOffsetD)(a[0], a[1], n, kScale<double>, kOffset<double>); },
         .reference =
             [](bool fused, double* const* a, int32_t n) {
                 for (int32_t i = 0; i < n; ++i) {
                     a[0][i] = fused ? std::fma(a[1][i], kScale<double>, kOffset<double>)
                                     : a[1][i] * kScale<double> + kOffset<double>;
                 }
             },
         .termScale = 8},
        {.name = "NormalizeVectors2D",
         .sizes = twoVectors,
         .aliases = {{0, 1}},
         .run = [](Build b, double* const* a, int32_t n) { Pick(b, kNormalizeVectors2D)(a[0], a[1], n); },
         .reference =
             [](bool fused, double* const* a, int32_t n) {
                 for (int32_t i = 0; i < n; ++i) {
                     const double x = a[1][2 * i], y = a[1][2 * i + 1];
                     // When fused, y * y is rounded first and only x * x enters the sum unrounded.
                     // Swapping the two squares could change the last bit.
                     const double s = fused ? std::fma(x, x, y * y) : x * x + y * y;
                     // Floored at 1e-10, a NaN included.
                     const double h = 1.0 / std::sqrt(s > 1e-10 ? s : 1e-10);
                     a[0][2 * i] = x * h;
                     a[0][2 * i + 1] = y * h;
                 }
             },
         .termScale = 1},
        {.name = "PerpendicularVectors2D",
         .sizes = twoVectors,
         .aliases = {{0, 1}},
         .run = [](Build b, double* const* a, int32_t n) { Pick(b, kPerpendicularVectors2D)(a[0], a[1], n); },
         .reference =
             [](bool, double* const* a, int32_t n) {
                 for (int32_t i = 0; i < n; ++i) {
                     // Both components are read before either is written, since output and input
                     // may be the same array. Otherwise (3, 4) would turn into (-4, -4) instead of
                     // (-4, 3).
                     const double x = a[1][2 * i], y = a[1][2 * i + 1];
                     a[0][2 * i] = -y;
                     a[0][2 * i + 1] = x;
                 }
             }},
        {.name = "FourthPowerD",
         .sizes = two,
         .aliases = {{0, 1}},
         .run = [](Build b, double* const* a, int32_t n) { Pick(b, kFourthPowerD)(a[0], a[1], n); },
         .reference =
             [](bool, double* const* a, int32_t n) {
                 for (int32_t i = 0; i < n; ++i) {
                     const double x = a[1][i];
                     // The grouping is part of the result: three products round three times, while
                     // squaring the square would round twice and could differ in the last bit.
                     a[0][i] = ((x * x) * x) * x;
                 }
             }},
    };
}

class DoubleVectorKernelBuild : public testing::TestWithParam<Build> {
protected:
    void SetUp() override {
        if (!HostRuns(GetParam())) GTEST_SKIP() << "the processor lacks this build's instruction set";
    }
};

TEST_P(DoubleVectorKernelBuild, EveryKernelAgreesWithItsReference) {
    for (const KernelCase<double>& c : DoubleCases()) ExpectAgreement(c, GetParam());
}

// The comparison is exact, so a build must reproduce the rounding of repeated addition. Computing
// start + i * step would drift from it for steps such as 0.1 that binary cannot hold exactly.
TEST_P(DoubleVectorKernelBuild, LinearRampAddsTheStepOncePerElement) {
    const LinearRampDFn ramp = Pick(GetParam(), kLinearRampD);
    for (const double step : {0.1, 1.0 / 3.0, -2.5e-3}) {
        for (int32_t count : Counts()) {
            const int32_t n = count > 0 ? count : 0;
            // One guard element on each side catches writes before or after the range. With a
            // count of zero or less, both guards must survive and the return value must be the
            // start, 1.25.
            std::vector<double> got(static_cast<size_t>(n) + 2, -7.0);
            const double next = ramp(got.data() + 1, count, 1.25, step);
            double a = 1.25;
            for (int32_t i = 0; i < n; ++i) {
                ASSERT_EQ(a, got[static_cast<size_t>(i) + 1]) << "element " << i;
                a += step;
            }
            EXPECT_EQ(a, next);
            EXPECT_EQ(-7.0, got.front());
            EXPECT_EQ(-7.0, got.back());
        }
    }
}

TEST_P(DoubleVectorKernelBuild, KnownValues) {
    const Build b = GetParam();
    double ramp[3];
    // The return value is the element that would come next, 1.0 + 3 * 0.5, so a caller can
    // continue the ramp from it. With no elements it is the start itself.
    EXPECT_EQ(2.5, Pick(b, kLinearRampD)(ramp, 3, 1.0, 0.5));
    EXPECT_EQ((std::vector<double>{1.0, 1.5, 2.0}), std::vector<double>(ramp, ramp + 3));
    EXPECT_EQ(1.0, Pick(b, kLinearRampD)(ramp, 0, 1.0, 0.5));

    // (3, 4) has squared length 25 and is scaled by 0.2. The last vector's 1e-12 lies below the
    // floor of 1e-10, so it is scaled by 1e5 to 0.1 rather than to unit length; the same floor
    // keeps the zero vector from dividing by zero.
    double vectors[6] = {3, 4, 0, 0, 0.000001, 0};
    Pick(b, kNormalizeVectors2D)(vectors, vectors, 3);
    EXPECT_DOUBLE_EQ(0.6, vectors[0]);
    EXPECT_DOUBLE_EQ(0.8, vectors[1]);
    EXPECT_EQ(0.0, vectors[2]);
    EXPECT_EQ(0.0, vectors[3]);
    EXPECT_DOUBLE_EQ(0.1, vectors[4]);
    EXPECT_EQ(0.0, vectors[5]);

    double turn[4] = {1, 0, 0, 1};
    Pick(b, kPerpendicularVectors2D)(turn, turn, 2);
    // Negating y = 0 gives -0.0, which compares equal to 0.0, so only the bit pattern can show
    // that the sign was flipped.
    EXPECT_EQ(0x8000000000000000u, BitsOf(turn[0]));
    EXPECT_EQ(1.0, turn[1]);
    EXPECT_EQ(-1.0, turn[2]);
    EXPECT_EQ(0.0, turn[3]);

    // Two quarter turns negate a vector, four restore it bit for bit.
    std::vector<double> data(2 * 21), turned(2 * 21);
    // 21 vectors are 42 doubles, which leaves two over after whole groups of four or eight.
    FillRandom(data.data(), 2 * 21, 9u, true);
    Pick(b, kPerpendicularVectors2D)(turned.data(), data.data(), 21);
    Pick(b, kPerpendicularVectors2D)(turned.data(), turned.data(), 21);
    for (size_t i = 0; i < data.size(); ++i) EXPECT_EQ(BitsOf(-data[i]), BitsOf(turned[i]));
    Pick(b, kPerpendicularVectors2D)(turned.data(), turned.data(), 21);
    Pick(b, kPerpendicularVectors2D)(turned.data(), turned.data(), 21);
    for (size_t i = 0; i < data.size(); ++i) EXPECT_EQ(BitsOf(data[i]), BitsOf(turned[i]));

    const double minusTwo = -2.0;
    double power = 0;
    // A count of one, on single variables, leaves no room for reading or writing a whole vector.
    Pick(b, kFourthPowerD)(&power, &minusTwo, 1);
    EXPECT_EQ(16.0, power);
}

INSTANTIATE_TEST_SUITE_P(Builds, DoubleVectorKernelBuild, testing::ValuesIn(kBuilds), BuildParamName);

template <typename Fn, typename Run> auto DoubleCall(Run run) {
    return [run](YKernelPointer<Fn>& pointer) {
        // 37 vectors use all 74 inputs, while kernels counting single elements use the first 37.
        // Outputs that are not written stay 0.0, so results of separate calls can be compared
        // whole.
        std::vector<double> in(2 * 37), out(2 * 37 + 1, 0.0);
        for (size_t i = 0; i < in.size(); ++i) in[i] = 0.37 * static_cast<double>(i) - 5.0;
        run(pointer, out.data(), in.data(), 37);
        return out;
    };
}

// Each kernel run through its pointer on the fixed inputs of DoubleCall.
namespace dispatch_call {
constexpr auto LinearRampD = [](auto& p, double* o, const double*, int32_t n) {
    // The ramp fills elements 0 to 36, so its return value can go into element 37 and be compared
    // with the rest.
    o[n] = p(o, n, 0.25, 1.0 / 3.0);
};
constexpr auto ScaleOffsetD = [](auto& p, double* o, const double* in, int32_t n) {
    p(o, in, n, kScale<double>, kOffset<double>);
};
constexpr auto NormalizeVectors2D = [](auto& p, double* o, const double* in, int32_t n) { p(o, in, n); };
constexpr auto PerpendicularVectors2D = [](auto& p, double* o, const double* in, int32_t n) { p(o, in, n); };
constexpr auto FourthPowerD = [](auto& p, double* o, const double* in, int32_t n) { p(o, in, n); };
} // namespace dispatch_call

TEST(DoubleVectorKernelDispatch, EachPointerResolvesToTheRoutineOfItsLevel) {
// Each row of the list finds its call, function type and expected variants by name. A kernel added
// to the list therefore needs a lambda of the same name in dispatch_call, or this test does not
// compile.
#define KW_KERNEL(name, Routine, builds)                                                                     \
    ExpectDispatch(#name, name, k##name, DoubleCall<name##Fn>(dispatch_call::name));
#include "kernels/arrays/DoubleVectorKernelList.h"
#undef KW_KERNEL
}

} // namespace
