/*
 * Holds the SSE2, AVX2 and AVX-512 builds of the float array kernels to plain scalar loops and
 * checks that each kernel pointer picks the build its rule names. ArrayCases describes the
 * kernels, and ExpectAgreement runs each description over many counts, aliasings and guard sizes.
 * The linear ramp has a test of its own, since it works in double and returns a value.
 * ArrayKernelList.h is included twice under different meanings of KW_KERNEL: first for the
 * expected routines, k followed by the kernel's name, and at the end for one dispatch check per
 * kernel.
 */
#include "kernels/arrays/ArrayKernels.h"
#include "ArrayKernelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace kernel_test;

// One routine per build, told apart by what they return, for the rule test below.
namespace kernels_sse2 {
// The probes sit in the builds' own namespaces because the rule macros take a bare routine name
// and look it up there. The rule test compares addresses and calls none of them; the differing
// return values keep the bodies distinct, so a linker that merges identical functions cannot give
// two builds one address.
int RuleProbe() { return 2; }
} // namespace kernels_sse2
namespace kernels_avx2 {
int RuleProbe() { return 8; }
} // namespace kernels_avx2
namespace kernels_avx512 {
int RuleProbe() { return 9; }
} // namespace kernels_avx512

namespace {

// The routines each kernel's pointer must hold, by the rule of its row.
#define KW_KERNEL KW_KERNEL_EXPECTED_BUILDS
#include "kernels/arrays/ArrayKernelList.h"
#undef KW_KERNEL

// ------------------------------------------------------------------------------- scalar references

float FlippedSign(float x) {
    // Flipping the top bit also turns 0 into -0 and changes the sign of a NaN while keeping its
    // other bits. Subtracting from 0 would give +0 for 0.
    uint32_t bits = BitsOf(x) ^ 0x80000000u;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

// The upper bound first; a NaN fails both comparisons and stays.
float Clamped(float x, float low, float high) {
    // With low 1 and high -1, an x of 0 is first lowered to -1 and then raised to 1, so any number
    // ends at low when the bounds are reversed.
    const float upper = x > high ? high : x;
    return upper < low ? low : upper;
}

// None of these factors has an exact binary form, so products round, and a kernel that fuses where
// its reference does not can show up in the last bits.
constexpr float kGain = 0.3f;
constexpr float kWeightX = 0.7f;
constexpr float kWeightY = -1.9f;

// Outputs come first in the numbering and inputs after them, so an alias such as {0, 1} means that
// the kernel works in place. A reference that ignores its bool demands the same bits from all
// three builds. The ones that use it round once in the AVX2 and AVX-512 builds, and these also set
// termScale, which must cover the largest sum of the term magnitudes for inputs up to 4.
std::vector<KernelCase<float>> ArrayCases() {
    const auto two = [](int32_t n) { return SameSizes(2, n); };
    const auto three = [](int32_t n) { return SameSizes(3, n); };
    const auto four = [](int32_t n) { return SameSizes(4, n); };
    return {
        {.name = "NegateF",
         .sizes = [](int32_t n) { return SameSizes(1, n); },
         .aliases = {},
         .run = [](Build b, float* const* a, int32_t n) { Pick(b, kNegateF)(a[0], n); },
         .reference =
             [](bool, float* const* a, int32_t n) {
                 for (int32_t i = 0; i < n; ++i) a[0][i] = FlippedSign(a[0][i]);
             }},
        {.name = "ClampF",
         .sizes = two,
         .aliases = {{0, 1}},
         .run = [](Build b, float* const* a, int32_t n) { Pick(b, kClampF)(a[0], a[1], n, -1.5f, 2.25f); },
         .reference =
             [](bool, float* const* a, int32_t n) {
                 // Both bounds lie inside the random range of -4 to 4, so values below, between
                 // and above them occur.
                 for (int32_t i = 0; i < n; ++i) a[0][i] = Clamped(a[1][i], -1.5f, 2.25f);
             }},
        {.name = "ClampF low above high",
         .sizes = two,
         .aliases = {{0, 1}},
         .run = [](Build b, float* const* a, int32_t n) { Pick(b, kClampF)(a[0], a[1], n, 1.0f, -1.0f); },
         .reference =
             [](bool, float* const* a, int32_t n) {
                 for (int32_t i = 0; i < n; ++i) a[0][i] = Clamped(a[1][i], 1.0f, -1.0f);
             }},
        {.name = "DeinterleavePairsF",
         .sizes =
             [](int32_t n) {
                 // The count is in input floats and each output gets half, rounded down: for 5 the
                 // sizes are 2, 2 and 5. A count of -1 has to become 0 because the sizes turn into
                 // vector lengths.
                 return std::vector<int32_t>{n > 0 ? n / 2 : 0, n > 0 ? n / 2 : 0, n > 0 ? n : 0};
             },
         .aliases = {{0, 2}, {1, 2}},
         .run = [](Build b, float* const* a,
                   int32_t n) { Pick(b, kDeinterleavePairsF)(a[0], a[1], a[2], n); },
         .reference =
             [](bool, float* const* a, int32_t n) {
                 // In place, the write at j lands no further than the pair at 2j and 2j + 1 that
                 // was just read, so no later pair is lost. The last value of an odd count is
                 // ignored.
                 for (int32_t j = 0; j < n / 2; ++j) {
                     const float even = a[2][2 * j];
                     const float odd = a[2][2 * j + 1];
                     a[0][j] = even;
                     a[1][j] = odd;
                 }
             }},
        {.name = "AddScaledF",
         .sizes = two,
         .aliases = {{0, 1}},
         .run = [](Build b, float* const* a, int32_t n) { Pick(b, kAddScaledF)(a[0], a[1], n, kGain); },
         .reference =
             [](bool fused, float* const* a, int32_t n) {
                 // The magnitudes reach at most 4 * 0.3 + 4 = 5.2, which the termScale of 8
                 // covers.
                 for (int32_t i = 0; i < n; ++i) a[0][i] = MulAdd(fused, a[1][i], kGain, a[0][i]);
             },
         .termScale = 8},
        {.name = "OffsetScaleF",
         .sizes = two,
         .aliases = {{0, 1}},
         .run = [](Build b, float* const* a,
                   int32_t n) { Pick(b, kOffsetScaleF)(a[0], a[1], n, kOffset<float>, kScale<float>); },
         .reference =
             [](bool, float* const* a, int32_t n) {
                 // The sum comes before the product, which a fused multiply-add cannot express, so
                 // there is a single reference for all builds.
                 for (int32_t i = 0; i < n; ++i) a[0][i] = (kOffset<float> + a[1][i]) * kScale<float>;
             }},
        {.name = "ScaleOffsetF",
         .sizes = two,
         .aliases = {{0, 1}},
         .run = [](Build b, float* const* a,
                   int32_t n) { Pick(b, kScaleOffsetF)(a[0], a[1], n, kScale<float>, kOffset<float>); },
         .reference =
             [](bool fused, float* const* a, int32_t n) {
                 // Here the product comes first and can be fused with the offset. The terms reach
                 // 4 * 1.3 + 0.75 = 5.95, again below 8.
                 for (int32_t i = 0; i < n; ++i)
                     a[0][i] = MulAdd(fused, a[1][i], kScale<float>, kOffset<float>);
             },
         .termScale = 8},
        {.name = "ScaledCopyToTwoF",
         .sizes = three,
         .aliases = {{0, 2}, {1, 2}},
         .run = [](Build b, float* const* a,
                   int32_t n) { Pick(b, kScaledCopyToTwoF)(a[0], a[1], a[2], n, kGain); },
         .reference =
             [](bool, float* const* a, int32_t n) {
                 for (int32_t i = 0; i < n; ++i) {
                     // The product is taken once, before either write. With array 0 aliased to the
                     // input, computing it again for the second output would scale the value
                     // twice.
                     const float p = a[2][i] * kGain;
                     a[0][i] = p;
                     a[1][i] = p;
                 }
             }},
        {.name = "AddScaledToTwoF",
         .sizes = three,
         .aliases = {{0, 2}, {1, 2}},
         .run = [](Build b, float* const* a,
                   int32_t n) { Pick(b, kAddScaledToTwoF)(a[0], a[1], a[2], n, kGain); },
         .reference =
             [](bool, float* const* a, int32_t n) {
                 for (int32_t i = 0; i < n; ++i) {
                     // The rounded product is shared by both sums, so the wide builds must not
                     // fuse it into either of them.
                     const float p = a[2][i] * kGain;
                     a[0][i] = a[0][i] + p;
                     a[1][i] = a[1][i] + p;
                 }
             }},
        {.name = "ProductToTwoF",
         .sizes = four,
         .aliases = {{0, 2}, {1, 3}},
         .run = [](Build b, float* const* a,
                   int32_t n) { Pick(b, kProductToTwoF)(a[0], a[1], a[2], a[3], n); },
         .reference =
             [](bool, float* const* a, int32_t n) {
                 for (int32_t i = 0; i < n; ++i) {
                     // Each output may be one of the factors, so the product must be complete
                     // before the first write.
                     const float p = a[2][i] * a[3][i];
                     a[0][i] = p;
                     a[1][i] = p;
                 }
             }},
        {.name = "AddProductToTwoF",
         .sizes = four,
         .aliases = {{0, 2}, {1, 3}},
         .run = [](Build b, float* const* a,
                   int32_t n) { Pick(b, kAddProductToTwoF)(a[0], a[1], a[2], a[3], n); },
         .reference =
             [](bool, float* const* a, int32_t n) {
                 for (int32_t i = 0; i < n; ++i) {
                     // As above, both factors are read before a write can replace them, and the
                     // product is rounded before it is added.
                     const float p = a[2][i] * a[3][i];
                     a[0][i] = a[0][i] + p;
                     a[1][i] = a[1][i] + p;
                 }
             }},
        {.name = "WeightedSumF",
         .sizes = three,
         .aliases = {{0, 1}, {0, 2}},
         .run = [](Build b, float* const* a,
                   int32_t n) { Pick(b, kWeightedSumF)(a[0], a[1], a[2], n, kWeightX, kWeightY); },
         .reference =
             [](bool fused, float* const* a, int32_t n) {
                 // The second product is rounded by itself and the first is fused onto it;
                 // swapping the roles could change the last bit. The terms reach 4 * 0.7 + 4 * 1.9
                 // = 10.4, within the termScale of 16.
                 for (int32_t i = 0; i < n; ++i)
                     a[0][i] = MulAdd(fused, a[1][i], kWeightX, a[2][i] * kWeightY);
             },
         .termScale = 16},
        {.name = "ConjugateProductF",
         .sizes = [](int32_t n) { return SameSizes(3, 2 * n); },
         .aliases = {{0, 1}, {0, 2}},
         .run = [](Build b, float* const* a, int32_t n) { Pick(b, kConjugateProductF)(a[0], a[1], a[2], n); },
         .reference =
             [](bool fused, float* const* a, int32_t n) {
                 // The count is in complex values, stored as real and imaginary parts in turn,
                 // which is why the arrays hold 2 * n floats.
                 for (int32_t j = 0; j < n; ++j) {
                     // All four parts are read first, because the output may be either input and
                     // writing the real part would destroy a value the imaginary part needs.
                     const float ar = a[1][2 * j], ai = a[1][2 * j + 1];
                     const float br = a[2][2 * j], bi = a[2][2 * j + 1];
                     // Each part rounds one product and, in the wide builds, fuses the other.
                     a[0][2 * j] = MulAdd(fused, ar, br, ai * bi);
                     // The rounded product is ai * br, and ar * bi is fused with its sign turned.
                     // Each part sums two products of at most 4 * 4, which gives the termScale of
                     // 32.
                     a[0][2 * j + 1] = fused ? std::fma(-ar, bi, ai * br) : ai * br - ar * bi;
                 }
             },
         .termScale = 32},
        {.name = "FourthPowerF",
         .sizes = two,
         .aliases = {{0, 1}},
         .run = [](Build b, float* const* a, int32_t n) { Pick(b, kFourthPowerF)(a[0], a[1], n); },
         .reference =
             [](bool, float* const* a, int32_t n) {
                 for (int32_t i = 0; i < n; ++i) {
                     const float x = a[1][i];
                     // The order of the products is part of the expected result: squaring the
                     // square would round twice instead of three times and could differ in the
                     // last bit.
                     a[0][i] = ((x * x) * x) * x;
                 }
             }},
    };
}

// Runs each test once per build. A build the processor cannot execute is skipped in SetUp, before
// the test body could reach an illegal instruction.
class ArrayKernelBuild : public testing::TestWithParam<Build> {
protected:
    void SetUp() override {
        if (!HostRuns(GetParam())) GTEST_SKIP() << "the processor lacks this build's instruction set";
    }
};

TEST_P(ArrayKernelBuild, EveryKernelAgreesWithItsReference) {
    for (const KernelCase<float>& c : ArrayCases()) ExpectAgreement(c, GetParam());
}

TEST_P(ArrayKernelBuild, LinearRampAccumulatesInDoubleAndReturnsTheNextValue) {
    const LinearRampFFn ramp = Pick(GetParam(), kLinearRampF);
    struct Ramp {
        double start, step;
    };
    // The steps are not exact in binary, so adding step by step can differ from start + i * step,
    // and the kernel must match the repeated addition. Near 1e6 neighbouring floats are 0.0625
    // apart, so a float accumulator would never move by 1e-3.
    for (const Ramp r : {Ramp{0.0, 0.1}, Ramp{-3.25, 1.0 / 3.0}, Ramp{1e6, 1e-3}}) {
        for (int32_t count : Counts()) {
            const int32_t n = count > 0 ? count : 0;
            // One extra element at each end holds -7, which shows a write outside the range. For
            // counts of 0 and -1 these two are all there is.
            std::vector<float> got(static_cast<size_t>(n) + 2, -7.0f);
            const double next = ramp(got.data() + 1, count, r.start, r.step);
            double a = r.start;
            for (int32_t i = 0; i < n; ++i) {
                ASSERT_EQ(static_cast<float>(a), got[static_cast<size_t>(i) + 1]) << "element " << i;
                a += r.step;
            }
            // The returned value is the one after the last element, so a caller can continue the
            // ramp from it. For an empty count it is the start itself.
            EXPECT_EQ(a, next);
            EXPECT_EQ(-7.0f, got.front());
            EXPECT_EQ(-7.0f, got.back());
        }
    }
}

TEST_P(ArrayKernelBuild, KnownValues) {
    const Build b = GetParam();
    const float nan = std::numeric_limits<float>::quiet_NaN();

    float ramp[4] = {9, 9, 9, 9};
    // Adding 0.1 three times in double gives this value and not 0.3.
    EXPECT_EQ(0.30000000000000004, Pick(b, kLinearRampF)(ramp, 3, 0.0, 0.1));
    EXPECT_EQ((std::vector<float>{0.0f, 0.1f, 0.2f, 9.0f}), std::vector<float>(ramp, ramp + 4));
    // A count of 0 returns the start and writes nothing, so the first element keeps its 0 from the
    // call before.
    EXPECT_EQ(2.5, Pick(b, kLinearRampF)(ramp, 0, 2.5, 1.0));
    EXPECT_EQ(0.0f, ramp[0]);

    float clamp[4] = {-0.5f, 0.5f, 2.0f, nan};
    Pick(b, kClampF)(clamp, clamp, 4, 0.0f, 1.0f);
    EXPECT_EQ(0.0f, clamp[0]);
    EXPECT_EQ(0.5f, clamp[1]);
    EXPECT_EQ(1.0f, clamp[2]);
    EXPECT_TRUE(std::isnan(clamp[3]));
    // With low above high even 0.5 and 7 end at low, which is 1.
    float inverted[3] = {-5.0f, 0.5f, 7.0f};
    Pick(b, kClampF)(inverted, inverted, 3, 1.0f, 0.0f);
    EXPECT_EQ((std::vector<float>{1, 1, 1}), std::vector<float>(inverted, inverted + 3));

    float negate[3] = {0.0f, -2.0f, nan};
    const uint32_t nanBits = BitsOf(nan);
    Pick(b, kNegateF)(negate, 3);
    EXPECT_EQ(0x80000000u, BitsOf(negate[0]));
    EXPECT_EQ(2.0f, negate[1]);
    EXPECT_EQ(nanBits ^ 0x80000000u, BitsOf(negate[2]));
    // A second negation has to restore the exact bits, for the zero and the NaN too.
    Pick(b, kNegateF)(negate, 3);
    EXPECT_EQ(0u, BitsOf(negate[0]));
    EXPECT_EQ(nanBits, BitsOf(negate[2]));

    const float pairs[5] = {1, 2, 3, 4, 5};
    float even[3] = {0, 0, 0}, odd[3] = {0, 0, 0};
    // The fifth value has no partner and is dropped, so the third slot of both outputs keeps its
    // 0.
    Pick(b, kDeinterleavePairsF)(even, odd, pairs, 5);
    EXPECT_EQ((std::vector<float>{1, 3, 0}), std::vector<float>(even, even + 3));
    EXPECT_EQ((std::vector<float>{2, 4, 0}), std::vector<float>(odd, odd + 3));
    // A single value makes no pair; the 1 is left from the call before.
    Pick(b, kDeinterleavePairsF)(even, odd, pairs, 1);
    EXPECT_EQ(1.0f, even[0]);

    const float x[2] = {1, 2}, y[2] = {3, 4};
    float product[2];
    // (1 + 2i) times the conjugate of (3 + 4i) is (3 + 8) + (6 - 4)i = 11 + 2i. Such small
    // integers are exact, so fusing makes no difference.
    Pick(b, kConjugateProductF)(product, x, y, 1);
    EXPECT_EQ(11.0f, product[0]);
    EXPECT_EQ(2.0f, product[1]);
}

// With all three arrays the same each value times its own conjugate is its power; the imaginary part
// is 0, or in a fusing build the rounding error of one product.
TEST_P(ArrayKernelBuild, ConjugateProductOfAnArrayWithItselfGivesThePower) {
    // 37 complex values are no multiple of a vector width, so the leftover elements are covered
    // too.
    std::vector<float> data(2 * 37);
    // No special values here: a NaN or an infinity would fail the comparisons below.
    FillRandom(data.data(), static_cast<int32_t>(data.size()), 5u, false);
    const std::vector<float> original = data;
    Pick(GetParam(), kConjugateProductF)(data.data(), data.data(), data.data(), 37);
    for (size_t j = 0; j < 37; ++j) {
        const float re = original[2 * j], im = original[2 * j + 1];
        EXPECT_NEAR(re * re + im * im, data[2 * j], 1e-5f * (re * re + im * im));
        // A fusing build subtracts the exact product from the rounded one, which leaves at most
        // the rounding error of that product.
        EXPECT_LE(std::abs(data[2 * j + 1]), std::numeric_limits<float>::epsilon() * std::abs(re * im));
        // SSE2 rounds both products alike, so they cancel completely.
        if (GetParam() == kSse2) {
            EXPECT_EQ(0.0f, data[2 * j + 1]);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Builds, ArrayKernelBuild, testing::ValuesIn(kBuilds), BuildParamName);

// ------------------------------------------------------------------------------------------ dispatch

// The build rules of the kernel lists, level by level: which build's routine each level must run.
TEST(KernelBuildRules, EachLevelRunsTheBuildItsRuleNames) {
    using Fn = int (*)();
    const Fn sse2 = &kernels_sse2::RuleProbe;
    const Fn avx2 = &kernels_avx2::RuleProbe;
    const Fn avx512 = &kernels_avx512::RuleProbe;
    // The index into byLevel is the instruction level. Levels 0 to 7 expect SSE2 under all four
    // rules, and levels 8 and 9 tell the rules apart.
    struct Row {
        const char* rule;
        YKernelVariants<Fn> variants;
        Fn byLevel[10];
    };
    const Row rows[] = {
        {"EachOwnBuild",
         KW_RULE_EachOwnBuild(RuleProbe),
         {sse2, sse2, sse2, sse2, sse2, sse2, sse2, sse2, avx2, avx512}},
        {"Avx2AtLevelNine",
         KW_RULE_Avx2AtLevelNine(RuleProbe),
         {sse2, sse2, sse2, sse2, sse2, sse2, sse2, sse2, avx2, avx2}},
        {"Avx2AtLevelEightOnly",
         KW_RULE_Avx2AtLevelEightOnly(RuleProbe),
         {sse2, sse2, sse2, sse2, sse2, sse2, sse2, sse2, avx2, sse2}},
        {"Sse2Everywhere",
         KW_RULE_Sse2Everywhere(RuleProbe),
         {sse2, sse2, sse2, sse2, sse2, sse2, sse2, sse2, sse2, sse2}},
    };
    for (const Row& row : rows) {
        // The level is passed as an argument, so all ten can be checked whatever the processor
        // supports, without running a probe.
        for (int level = 0; level < 10; ++level) {
            EXPECT_EQ(ChooseKernelVariant(level, row.variants), row.byLevel[level])
                << row.rule << " at level " << level;
        }
    }
}

// Turns one of the calls below into the form ExpectDispatch needs: a function of the pointer that
// returns all it wrote. The buffers are made anew in each call, so the eight racing threads share
// nothing but the pointer and the results of separate calls can be compared.
template <typename Fn, typename Run> auto UnaryCall(Run run) {
    return [run](YKernelPointer<Fn>& pointer) {
        std::vector<float> in(37), out(37 * 2, 0.0f), second(37, 0.0f);
        // The inputs run from -5 to 8.32 and are all finite, since a NaN in the result would make
        // equal outputs compare unequal.
        for (size_t i = 0; i < in.size(); ++i) in[i] = 0.37f * static_cast<float>(i) - 5.0f;
        run(pointer, out.data(), second.data(), in.data(), 37);
        // Both outputs are joined, so a difference in either one is noticed.
        out.insert(out.end(), second.begin(), second.end());
        return out;
    };
}

// Each kernel run through its pointer on the fixed inputs of UnaryCall.
namespace dispatch_call {
// The kernel works in place, so the input is copied to the output first.
constexpr auto NegateF = [](auto& p, float* o, float*, const float* in, int32_t n) {
    std::copy(in, in + n, o);
    p(o, n);
};
// The returned next value goes right after the n ramp elements, where the comparison includes it;
// the output has room for 2 * n floats.
constexpr auto LinearRampF = [](auto& p, float* o, float*, const float*, int32_t n) {
    o[n] = static_cast<float>(p(o, n, 0.25, 1.0 / 3.0));
};
constexpr auto ClampF = [](auto& p, float* o, float*, const float* in, int32_t n) {
    p(o, in, n, -1.0f, 2.0f);
};
constexpr auto DeinterleavePairsF = [](auto& p, float* o, float* s, const float* in, int32_t n) {
    p(o, s, in, n);
};
// The kernel adds to what the output holds, so that is filled first instead of being left at 0.
constexpr auto AddScaledF = [](auto& p, float* o, float*, const float* in, int32_t n) {
    std::copy(in, in + n, o);
    p(o, in, n, kGain);
};
constexpr auto OffsetScaleF = [](auto& p, float* o, float*, const float* in, int32_t n) {
    p(o, in, n, kOffset<float>, kScale<float>);
};
constexpr auto ScaleOffsetF = [](auto& p, float* o, float*, const float* in, int32_t n) {
    p(o, in, n, kScale<float>, kOffset<float>);
};
constexpr auto ScaledCopyToTwoF = [](auto& p, float* o, float* s, const float* in, int32_t n) {
    p(o, s, in, n, kGain);
};
// The first output starts at 0 and the second at 1.5, so the two results differ and mixing them up
// would show.
constexpr auto AddScaledToTwoF = [](auto& p, float* o, float* s, const float* in, int32_t n) {
    std::fill(s, s + n, 1.5f);
    p(o, s, in, n, kGain);
};
// The same input shifted by one serves as the second factor. The count drops to n - 1 so that the
// shifted array is not read past its end.
constexpr auto ProductToTwoF = [](auto& p, float* o, float* s, const float* in, int32_t n) {
    p(o, s, in, in + 1, n - 1);
};
constexpr auto AddProductToTwoF = [](auto& p, float* o, float* s, const float* in, int32_t n) {
    std::fill(s, s + n, 1.5f);
    p(o, s, in, in + 1, n - 1);
};
constexpr auto WeightedSumF = [](auto& p, float* o, float*, const float* in, int32_t n) {
    p(o, in, in + 1, n - 1, kWeightX, kWeightY);
};
// (37 - 1) / 2 = 18 complex values take 36 floats, which is just what the shifted input still
// holds.
constexpr auto ConjugateProductF = [](auto& p, float* o, float*, const float* in, int32_t n) {
    p(o, in, in + 1, (n - 1) / 2);
};
constexpr auto FourthPowerF = [](auto& p, float* o, float*, const float* in, int32_t n) { p(o, in, n); };
} // namespace dispatch_call

// Relies on one name per kernel for the pointer, the function type, the expected routines and the
// call above. A kernel added to the list therefore needs a lambda of the same name in
// dispatch_call, or this test does not compile.
TEST(ArrayKernelDispatch, EachPointerResolvesToTheRoutineOfItsLevel) {
// The rule in the third parameter is not used here, because the expected routines built from the
// first inclusion already reflect it.
#define KW_KERNEL(name, Routine, builds)                                                                     \
    ExpectDispatch(#name, name, k##name, UnaryCall<name##Fn>(dispatch_call::name));
#include "kernels/arrays/ArrayKernelList.h"
#undef KW_KERNEL
}

} // namespace
