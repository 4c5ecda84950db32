/*
 * Checks the SSE2, AVX2 and AVX-512 builds of the polynomial segment kernels against scalar
 * reference formulas, and checks the pointers that choose among those builds. The kernel list is
 * expanded once into four case tables, where a kernel's name decides its coefficient block and its
 * reference. The parameterised tests take a build's routine from these tables by index, after
 * SetUp has skipped hosts below its level, and compare with the plain or the fused formula
 * according to the build. The dispatch cases go through the kernel pointers instead. Other tests
 * pin single properties such as the split, the clamp and the accumulated fill.
 */
#include "kernels/segments/PolynomialSegmentKernels.h"

#include "PolyKernelTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------------
// Reference formulas, one position at a time. The plain form rounds every operation on its own in
// the order written; the fused form is what the AVX2 and AVX-512 builds evaluate.

double StraightValue(const double* b, double x, bool fused) {
    // b[0] takes no part in the value. The test block holds 99.0 there, so a kernel that used it
    // would give visibly wrong results.
    return fused ? std::fma(x, b[2], b[1]) : x * b[2] + b[1];
}

// The coefficients are rounded to E before any arithmetic, so the float version works in single
// precision throughout. In the fused form x * x and bb * x are still rounded on their own, and c
// is added by a separate operation; fusing that last addition as well would change the last bits.
template <typename E> E QuadraticValue(const double* b, E x, bool fused) {
    const E a = static_cast<E>(b[0]), bb = static_cast<E>(b[1]), c = static_cast<E>(b[2]);
    return fused ? std::fma(a, x * x, bb * x) + c : ((x * x) * a + bb * x) + c;
}

double BezierValue(const double* b, double x, bool fused) {
    const double a = b[0], bb = b[1], c = b[2], t0 = b[5], q = b[6], g = b[7], k = b[8];
    const double u = fused ? std::fma(x, g, q) : x * g + q;
    // The comparison is false for a NaN as well as for negative u, so both give s = 0 and the
    // curve is evaluated at t = t0. Writing it as u < 0.0 ? 0.0 : u would let the NaN through.
    const double s = u > 0.0 ? u : 0.0;
    const double t = fused ? std::fma(std::sqrt(s), k, t0) : std::sqrt(s) * k + t0;
    return fused ? std::fma(a, t * t, bb * t) + c : ((t * t) * a + bb * t) + c;
}

// The coefficients stand from the highest power down. The cubic and square terms are added first,
// then the linear term, then the constant; regrouping them would be equal in algebra but not in
// the last bits, which the tests compare.
double CubicValue(const double* b, double x, bool fused) {
    const double a3 = b[0], a2 = b[1], a1 = b[2], a0 = b[3];
    return fused ? std::fma(a1, x, std::fma(x, (a3 * x) * x, (a2 * x) * x)) + a0
                 : (a1 * x + (((a3 * x) * x) * x + (a2 * x) * x)) + a0;
}

// The quartic at u = x + offset, given u.
double QuarticAtShifted(const double* b, double u, bool fused) {
    const double a4 = b[1], a3 = b[2], a2 = b[3], a1 = b[4], a0 = b[5];
    return fused ? std::fma(a1, u, std::fma(a2 * u, u, std::fma(u, ((a4 * u) * u) * u, ((a3 * u) * u) * u))) +
                       a0
                 : (a1 * u + ((a2 * u) * u + ((((a4 * u) * u) * u) * u + ((a3 * u) * u) * u))) + a0;
}

double QuarticValue(const double* b, double x, bool fused) { return QuarticAtShifted(b, x + b[0], fused); }

// The same kind of shifted quartic as QuarticAtShifted, but built from t * t instead of repeated
// factors of t. The roundings differ, so the two functions can't stand in for each other in an
// exact comparison.
double SplitPieceValue(const double* b, double x, bool fused) {
    const double a4 = b[1], a3 = b[2], a2 = b[3], a1 = b[4], a0 = b[5];
    const double t = x + b[0];
    const double t2 = t * t;
    return fused ? std::fma(a1, t, std::fma(a2, t2, std::fma(t2, a4 * t2, t2 * (t * a3)))) + a0
                 : ((t2 * a2 + ((a4 * t2) * t2 + (t * a3) * t2)) + a1 * t) + a0;
}

// A position equal to b[12] belongs to the second piece, and so does a NaN, because the comparison
// is then false. The pieces share one layout of six values, so b + 6 lets the same function
// evaluate the second.
double TwoPieceQuarticValue(const double* b, double x, bool fused) {
    return b[12] > x ? SplitPieceValue(b, x, fused) : SplitPieceValue(b + 6, x, fused);
}

// The F kernels: single-precision quadratics compute in single precision, the rest in double.
float QuadraticF(const double* b, float x, bool fused) { return QuadraticValue<float>(b, x, fused); }
double QuadraticD(const double* b, double x, bool fused) { return QuadraticValue<double>(b, x, fused); }
// Widens the position, computes in double and rounds once at the end, so the float result carries
// a single rounding to single precision.
template <double (*kValue)(const double*, double, bool)>
float InDoubleF(const double* b, float x, bool fused) {
    return static_cast<float>(kValue(b, static_cast<double>(x), fused));
}
// Unlike InDoubleF, this rounds slope and offset to float before using them.
// StraightMapUsesTheSlopeRoundedToSinglePrecision shows a case where that changes the result.
float StraightF(const double* b, float x, bool fused) {
    const float c1 = static_cast<float>(b[2]), c0 = static_cast<float>(b[1]);
    return fused ? std::fma(x, c1, c0) : x * c1 + c0;
}

// Fill references: positions added up one by one in double precision.
template <typename T, T (*kValue)(const double*, T, bool)>
std::vector<T> FillAtPositions(const double* b, double start, double step, int32_t count, bool fused) {
    std::vector<T> out;
    // The running position stays in double even when T is float; a rounded copy goes to kValue, so
    // the rounding to float never builds up from one element to the next.
    double x = start;
    for (int32_t i = 0; i < count; ++i, x += step) out.push_back(kValue(b, static_cast<T>(x), fused));
    return out;
}

// Differs from FillAtPositions for float: the position reaches the formula unrounded in double,
// and just the value is rounded to T.
template <typename T, double (*kValue)(const double*, double, bool)>
std::vector<T> FillInDouble(const double* b, double start, double step, int32_t count, bool fused) {
    std::vector<T> out;
    double x = start;
    for (int32_t i = 0; i < count; ++i, x += step) out.push_back(static_cast<T>(kValue(b, x, fused)));
    return out;
}

template <typename T>
std::vector<T> FillStraight(const double* b, double start, double step, int32_t count, bool fused) {
    // The value is accumulated: y(0) = start·c1 + c0, then y += step·c1.
    std::vector<T> out;
    double y = StraightValue(b, start, fused);
    // The increment is a product rounded once and then added plainly, in double for float fills
    // too. The fused flag therefore affects the first value alone, and the later ones through that
    // start.
    const double increment = step * b[2];
    for (int32_t i = 0; i < count; ++i, y += increment) out.push_back(static_cast<T>(y));
    return out;
}

template <typename T>
std::vector<T> FillQuartic(const double* b, double start, double step, int32_t count, bool fused) {
    // The offset is added at the start; the shifted position then advances by step.
    std::vector<T> out;
    // Adding the offset once and then stepping can differ in the last bit from adding it to every
    // position, as QuarticValue does, so this fill needs its own reference.
    double u = start + b[0];
    for (int32_t i = 0; i < count; ++i, u += step)
        out.push_back(static_cast<T>(QuarticAtShifted(b, u, fused)));
    return out;
}

// ---------------------------------------------------------------------------------------------
// Blocks and positions

const double kStraight[] = {99.0, 0.25, -1.5};
const double kQuadratic[] = {0.75, -1.25, 0.5};
// [3] and [4] are never read; NaNs there would show if they were.
const double kBezier[] = {0.3,
                          1.1,
                          -0.2,
                          std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::quiet_NaN(),
                          0.1,
                          0.4,
                          1.7,
                          1.0 / 1.7};
const double kCubic[] = {0.5, -0.75, 1.25, 0.1};
const double kQuartic[] = {-0.3, 0.2, -0.4, 0.6, -0.8, 1.0};
// Two pieces of six values, each an offset followed by the coefficients from the fourth power down
// to the constant, and then the split 0.1 at [12]. The first piece equals kQuartic.
const double kTwoPieceQuartic[] = {-0.3, 0.2, -0.4, 0.6, -0.8, 1.0, 0.7, -0.1, 0.3, 0.9, 0.2, -0.5, 0.1};

// Many of the counts lie just beside multiples of 4, 8, 16 and 32, so that vector groups leave
// rests of different lengths. None may exceed 1000, the number of positions CheckMaps prepares.
const int32_t kSegmentCounts[] = {0, 1, 3, 5, 7, 9, 11, 15, 17, 19, 31, 33, 35, 63, 65, 67, 131, 1000};

// Positions in [-2, 2] with the split x, zero and a NaN among them.
template <typename T> std::vector<T> MixedPositions(size_t n) {
    // The fixed seed makes repeated calls with the same n give the same positions. n must be at
    // least 7, since elements up to index 6 are overwritten below.
    std::mt19937 random(42);
    std::uniform_real_distribution<double> value(-2.0, 2.0);
    std::vector<T> xs(n);
    for (T& x : xs) x = static_cast<T>(value(random));
    // In float the split rounds to about 0.1000000015, slightly above the 0.1 in the block, so
    // after widening it still falls to the second piece.
    xs[2] = static_cast<T>(kTwoPieceQuartic[12]);
    xs[4] = 0;
    xs[6] = std::numeric_limits<T>::quiet_NaN();
    return xs;
}

// Exact equality without a tolerance, except that two NaNs match; the NaN among the mixed
// positions would otherwise fail wherever it reaches the result. Zeros of opposite sign also count
// as equal.
template <typename T> bool Same(T a, T b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// ---------------------------------------------------------------------------------------------
// Builds

struct SegmentBuild {
    const char* name;
    int level;
    int index; // into a kernel's variants
    bool fused;
};

// The level is compared with the host's level, while the index picks from the variants, which are
// stored in the order SSE2, AVX2, AVX-512. The flag selects the reference form that the build has
// to match.
const SegmentBuild kSegmentBuilds[] = {{"SSE2", 2, 0, false}, {"AVX2", 8, 1, true}, {"AVX512", 9, 2, true}};

// Keeps the address of the kernel pointer rather than its value, so a dispatch case calls whatever
// the pointer holds at that moment. The variants are called directly and bypass the pointer.
template <typename T> struct ListedMapCase {
    const char* name;
    YKernelPointer<MapFn<T>>* pointer;
    MapFn<T> variants[3];
    const double* block;
    T (*reference)(const double*, T, bool);
    // The straight maps go through the scale-and-offset kernel, whose build the host picks.
    bool eitherForm;
};

template <typename T> struct ListedFillCase {
    const char* name;
    YKernelPointer<FillFn<T>>* pointer;
    FillFn<T> variants[3];
    const double* block;
    std::vector<T> (*reference)(const double*, double, double, int32_t, bool);
};

// The figure a kernel computes, told by its name, and the block and references the tests use for it.
enum class Figure { Straight, Quadratic, Bezier, Cubic, Quartic, TwoPieceQuartic };

Figure FigureOf(std::string_view name) {
    // The two-piece quartic's name holds the quartic's, so it is looked for first.
    const std::pair<std::string_view, Figure> words[] = {{"TwoPiece", Figure::TwoPieceQuartic},
                                                         {"Quartic", Figure::Quartic},
                                                         {"Cubic", Figure::Cubic},
                                                         {"Bezier", Figure::Bezier},
                                                         {"Quadratic", Figure::Quadratic},
                                                         {"Linear", Figure::Straight}};
    // The first word found in the name wins, so the order of the table decides. An unknown name
    // records a failure and falls back to Straight, which gives the caller a valid index.
    for (const auto& [word, figure] : words)
        if (name.find(word) != std::string_view::npos) return figure;
    ADD_FAILURE() << "no figure for the listed kernel " << name;
    return Figure::Straight;
}

// Indexed by the numeric value of Figure, as are the reference tables below. A new or moved
// enumerator needs the same change in all of them.
const double* const kBlocks[] = {kStraight, kQuadratic, kBezier, kCubic, kQuartic, kTwoPieceQuartic};

// Each figure's references, in the order of Figure; the fills have no two-piece quartic.
template <typename T> struct References;
template <> struct References<float> {
    static constexpr float (*kMaps[])(const double*, float, bool) = {&StraightF,
                                                                     &QuadraticF,
                                                                     &InDoubleF<BezierValue>,
                                                                     &InDoubleF<CubicValue>,
                                                                     &InDoubleF<QuarticValue>,
                                                                     &InDoubleF<TwoPieceQuarticValue>};
    // Five entries, while TwoPieceQuartic has the value 5. A two-piece fill in the kernel list
    // would index past the end unless a reference is added here first.
    static constexpr std::vector<float> (*kFills[])(const double*, double, double, int32_t, bool) = {
        &FillStraight<float>, &FillAtPositions<float, QuadraticF>, &FillInDouble<float, BezierValue>,
        &FillInDouble<float, CubicValue>, &FillQuartic<float>};
};
template <> struct References<double> {
    static constexpr double (*kMaps[])(const double*, double, bool) = {
        &StraightValue, &QuadraticD, &BezierValue, &CubicValue, &QuarticValue, &TwoPieceQuarticValue};
    static constexpr std::vector<double> (*kFills[])(const double*, double, double, int32_t, bool) = {
        &FillStraight<double>, &FillAtPositions<double, QuadraticD>, &FillInDouble<double, BezierValue>,
        &FillInDouble<double, CubicValue>, &FillQuartic<double>};
};

// The cases of every listed kernel, in the order of the list.
struct CaseTables {
    // The dispatch cases keep references to elements of these vectors, so the vectors must not
    // grow once the tables are in use. ListedCases ensures this by filling them once and handing
    // them out as const.
    std::vector<ListedMapCase<float>> mapsF;
    std::vector<ListedMapCase<double>> mapsD;
    std::vector<ListedFillCase<float>> fillsF;
    std::vector<ListedFillCase<double>> fillsD;

    // The type of the kernel pointer chooses between this overload and the one for fills and also
    // deduces T, so a row of the kernel list doesn't have to say which kind of kernel it is.
    template <typename T>
    void Add(const char* name, YKernelPointer<MapFn<T>>& pointer, YKernelVariants<MapFn<T>> builds) {
        const auto figure = static_cast<size_t>(FigureOf(name));
        ListedMapCase<T> c{name,
                           &pointer,
                           {builds.sse2, builds.avx2, builds.avx512},
                           kBlocks[figure],
                           References<T>::kMaps[figure],
                           figure == static_cast<size_t>(Figure::Straight)};
        // The choice must be made at compile time: a case for one precision can't be pushed into
        // the vector for the other, so an ordinary if would not compile.
        if constexpr (std::is_same_v<T, float>)
            mapsF.push_back(c);
        else
            mapsD.push_back(c);
    }
    template <typename T>
    void Add(const char* name, YKernelPointer<FillFn<T>>& pointer, YKernelVariants<FillFn<T>> builds) {
        const auto figure = static_cast<size_t>(FigureOf(name));
        ListedFillCase<T> c{name,
                            &pointer,
                            {builds.sse2, builds.avx2, builds.avx512},
                            kBlocks[figure],
                            References<T>::kFills[figure]};
        if constexpr (std::is_same_v<T, float>)
            fillsF.push_back(c);
        else
            fillsD.push_back(c);
    }
};

const CaseTables& ListedCases() {
    // Built on the first call, which comes from the initialisers of the references below, so these
    // already bind to filled tables.
    static const CaseTables tables = [] {
        CaseTables t;
// Turns each row of the list into one Add call: the name as text, the global pointer of that name,
// and the builds supplied by the rule macro whose name is pasted together from the row's last
// field.
#define KW_KERNEL(name, Routine, builds)                                                                     \
    t.Add(#name, ::name, YKernelVariants<name##Fn> KW_RULE_##builds(name));
#include "kernels/segments/PolynomialSegmentKernelList.h"
#undef KW_KERNEL
        return t;
    }();
    return tables;
}

// Several tests pick cases by position: [0] as the straight kernel, [1] as the quadratic, [2] as
// the Bezier map and [5] as the two-piece map. Reordering the kernel list means adjusting those
// indexes.
const std::vector<ListedMapCase<float>>& kMapCasesF = ListedCases().mapsF;
const std::vector<ListedMapCase<double>>& kMapCasesD = ListedCases().mapsD;
const std::vector<ListedFillCase<float>>& kFillCasesF = ListedCases().fillsF;
const std::vector<ListedFillCase<double>>& kFillCasesD = ListedCases().fillsD;

class PolynomialSegmentTest : public ::testing::TestWithParam<SegmentBuild> {
protected:
    void SetUp() override {
        // Skipping in SetUp keeps the test body from running, so a build's instructions are not
        // executed on a host that lacks them.
        if (HostInstructionLevel() < GetParam().level) GTEST_SKIP() << "the host lacks " << GetParam().name;
    }

    // Every element of every count, into a separate array and in place, is the reference value at
    // its position, whether it falls into a vector group or into the one-by-one rest.
    template <typename T> void CheckMaps(const ListedMapCase<T>* cases, size_t caseCount) const {
        const SegmentBuild& build = GetParam();
        const std::vector<T> xs = MixedPositions<T>(1000);
        for (size_t k = 0; k < caseCount; ++k) {
            const ListedMapCase<T>& c = cases[k];
            for (const int32_t count : kSegmentCounts) {
                SCOPED_TRACE(::testing::Message() << c.name << ", count " << count);
                // The extra element holds 77 and must survive the call, which reveals a write past
                // the end. It also keeps the array non-empty when count is 0.
                std::vector<T> separate(static_cast<size_t>(count) + 1, T(77));
                c.variants[build.index](c.block, separate.data(), xs.data(), count);
                std::vector<T> inPlace(xs.begin(), xs.begin() + count);
                c.variants[build.index](c.block, inPlace.data(), inPlace.data(), count);
                for (int32_t i = 0; i < count; ++i) {
                    const T expected = c.reference(c.block, xs[i], build.fused);
                    // For the straight maps each element may match the plain or the fused form,
                    // whatever the build under test. For the others both values are the same, so
                    // the comparison stays strict.
                    const T other = c.eitherForm ? c.reference(c.block, xs[i], !build.fused) : expected;
                    EXPECT_TRUE(Same(separate[i], expected) || Same(separate[i], other))
                        << "element " << i << " at " << xs[i] << ": " << separate[i] << " != " << expected;
                    // Compared with the separate result rather than with the reference, so even
                    // where either form is accepted the two calls have to agree with each other.
                    EXPECT_TRUE(Same(inPlace[i], separate[i])) << "in place, element " << i;
                }
                EXPECT_EQ(separate[static_cast<size_t>(count)], T(77)) << "wrote past the end";
            }
        }
    }

    template <typename T> void CheckFills(const ListedFillCase<T>* cases, size_t caseCount) const {
        const SegmentBuild& build = GetParam();
        struct Ramp {
            double start, step;
        };
        for (size_t k = 0; k < caseCount; ++k) {
            const ListedFillCase<T>& c = cases[k];
            // The first ramp moves slowly from -1.3 to about 1.8 over 1000 elements, the second
            // stands still at 0.7, and the third runs from -3 to about 96.9. The first and third
            // cross the split of the piecewise block and the point where the Bezier's clamp ends,
            // near -0.235.
            for (const Ramp ramp : {Ramp{-1.3, 0.0031}, Ramp{0.7, 0.0}, Ramp{-3.0, 0.1}}) {
                for (const int32_t count : kSegmentCounts) {
                    SCOPED_TRACE(::testing::Message() << c.name << ", start " << ramp.start << ", step "
                                                      << ramp.step << ", count " << count);
                    std::vector<T> output(static_cast<size_t>(count) + 1, T(77));
                    c.variants[build.index](c.block, output.data(), ramp.start, ramp.step, count);
                    // Both sides add up the step one element at a time, so they must match exactly
                    // even after 1000 additions. There is no eitherForm here: the straight fills
                    // have to follow their own build's form.
                    const std::vector<T> expected =
                        c.reference(c.block, ramp.start, ramp.step, count, build.fused);
                    for (int32_t i = 0; i < count; ++i) {
                        EXPECT_TRUE(Same(output[i], expected[i]))
                            << "element " << i << ": " << output[i] << " != " << expected[i];
                    }
                    EXPECT_EQ(output[static_cast<size_t>(count)], T(77)) << "wrote past the end";
                }
            }
        }
    }
};

TEST_P(PolynomialSegmentTest, SinglePrecisionMapsMatchTheReference) {
    CheckMaps(kMapCasesF.data(), kMapCasesF.size());
}
TEST_P(PolynomialSegmentTest, DoublePrecisionMapsMatchTheReference) {
    CheckMaps(kMapCasesD.data(), kMapCasesD.size());
}
TEST_P(PolynomialSegmentTest, SinglePrecisionFillsMatchTheReference) {
    CheckFills(kFillCasesF.data(), kFillCasesF.size());
}
TEST_P(PolynomialSegmentTest, DoublePrecisionFillsMatchTheReference) {
    CheckFills(kFillCasesD.data(), kFillCasesD.size());
}

TEST_P(PolynomialSegmentTest, NoCountLeavesTheOutputUntouched) {
    const int index = GetParam().index;
    // A negative count has to behave like zero; taken as an unsigned length, -1 would become a
    // huge one. All kernels of one precision share an array, so a write by any of them shows in
    // the comparison at the end.
    for (const int32_t count : {0, -1}) {
        std::vector<float> f(4, 5.0f);
        std::vector<double> d(4, 5.0);
        for (const ListedMapCase<float>& c : kMapCasesF)
            c.variants[index](c.block, f.data(), f.data(), count);
        for (const ListedMapCase<double>& c : kMapCasesD)
            c.variants[index](c.block, d.data(), d.data(), count);
        for (const ListedFillCase<float>& c : kFillCasesF)
            c.variants[index](c.block, f.data(), 1.0, 1.0, count);
        for (const ListedFillCase<double>& c : kFillCasesD)
            c.variants[index](c.block, d.data(), 1.0, 1.0, count);
        EXPECT_EQ(f, std::vector<float>(4, 5.0f));
        EXPECT_EQ(d, std::vector<double>(4, 5.0));
    }
}

TEST_P(PolynomialSegmentTest, StraightFillAddsUpTheValue) {
    const int index = GetParam().index;
    const double block[] = {1.0, 0.0, 1.0};
    std::vector<double> d(11);
    kFillCasesD[0].variants[index](block, d.data(), 0.0, 0.1, 11);
    EXPECT_EQ(d[3], 0.30000000000000004);
    // Ten additions of 0.1 end just below 1, whereas 10 * 0.1 rounds to exactly 1. This element
    // therefore tells accumulation apart from multiplying the index by the step.
    EXPECT_EQ(d[10], 0.9999999999999999);
    std::vector<float> f(11);
    kFillCasesF[0].variants[index](block, f.data(), 0.0, 0.1, 11);
    // The sum is kept in double and rounds to 1.0f when stored. Adding 0.1f ten times in single
    // precision would give about 1.0000001.
    EXPECT_EQ(f[10], 1.0f);
}

TEST_P(PolynomialSegmentTest, StraightMapUsesTheSlopeRoundedToSinglePrecision) {
    const double block[] = {1.0, 0.0, 0.1};
    const float x = 9.0f;
    float y = 0.0f;
    kMapCasesF[0].variants[GetParam().index](block, &y, &x, 1);
    // 0.1f is slightly above 0.1, so the single-precision product is about 0.90000004, while the
    // double product rounds to about 0.89999998. The offset is zero, so the plain and fused forms
    // agree and one expected value serves every build.
    EXPECT_EQ(y, 9.0f * 0.1f);
    EXPECT_NE(y, static_cast<float>(9.0 * 0.1));
}

TEST_P(PolynomialSegmentTest, QuadraticFillAndMapAgreeOnExactPositions) {
    const int index = GetParam().index;
    std::vector<float> filled(40), xs(40), mapped(40);
    kFillCasesF[1].variants[index](kQuadratic, filled.data(), -2.5, 0.125, 40);
    // Multiples of 0.125 between -2.5 and 2.375 are exact in float and double, so adding up the
    // step and computing from the index give identical positions and the two results can be
    // compared for equality.
    for (int i = 0; i < 40; ++i) xs[i] = -2.5f + 0.125f * static_cast<float>(i);
    kMapCasesF[1].variants[index](kQuadratic, mapped.data(), xs.data(), 40);
    EXPECT_EQ(filled, mapped);
}

TEST_P(PolynomialSegmentTest, TwoPieceQuarticTakesTheSecondPieceFromTheSplitOn) {
    const bool fused = GetParam().fused;
    const double split = kTwoPieceQuartic[12];
    const double xs[] = {std::nextafter(split, -1.0), split};
    double ys[2];
    kMapCasesD[5].variants[GetParam().index](kTwoPieceQuartic, ys, xs, 2);
    EXPECT_EQ(ys[0], SplitPieceValue(kTwoPieceQuartic, xs[0], fused));
    EXPECT_EQ(ys[1], SplitPieceValue(kTwoPieceQuartic + 6, split, fused));
    // Shows that the split really separates two values: at 0.1 the first piece gives about 1.1875
    // (t = -0.2) and the second about 0.3486 (t = 0.8). Were they equal, the checks above could
    // not tell which piece was used.
    EXPECT_NE(ys[1], SplitPieceValue(kTwoPieceQuartic, split, fused));
}

TEST_P(PolynomialSegmentTest, BezierOutsideTheCurvesReachEvaluatesAtTheTurningParameter) {
    const double t0 = kBezier[5];
    // With t0 = 0.1 this is 0.003 + 0.11 - 0.2 = -0.087. It uses the plain form for all builds, so
    // the comparison below allows a small tolerance for the fused rounding.
    const double expected = (t0 * t0) * kBezier[0] + kBezier[1] * t0 + kBezier[2];
    // g·x + q < 0 below x = −q / g; a NaN position counts the same.
    const double xs[] = {-1.0, -30.0, std::numeric_limits<double>::quiet_NaN()};
    double ys[3];
    kMapCasesD[2].variants[GetParam().index](kBezier, ys, xs, 3);
    for (const double y : ys) EXPECT_NEAR(y, expected, 1e-15);
}

// A float array need only be 4-byte aligned: arrays one float into a 16-byte aligned buffer give the
// same values as vectors' own arrays, with no wider access that assumes more alignment.
TEST_P(PolynomialSegmentTest, SinglePrecisionKernelsTakeArraysAlignedToOneFloat) {
    const int index = GetParam().index;
    // 21 elements fill whole groups of 4, 8 or 16 and leave a rest of 1 or 5, so both parts of a
    // kernel meet the shifted arrays.
    constexpr int32_t kCount = 21;
    const std::vector<float> xs = MixedPositions<float>(kCount);
    alignas(16) float inputBuffer[kCount + 1];
    alignas(16) float outputBuffer[kCount + 1];
    float* const input = inputBuffer + 1;
    float* const output = outputBuffer + 1;
    std::copy(xs.begin(), xs.end(), input);
    // Captures the pointer, not the contents, so each call compares whatever the latest kernel has
    // written to the shifted output.
    const auto sameAsAligned = [output](const std::vector<float>& aligned) {
        for (int32_t i = 0; i < kCount; ++i) EXPECT_TRUE(Same(output[i], aligned[i])) << "element " << i;
    };
    for (const ListedMapCase<float>& c : kMapCasesF) {
        SCOPED_TRACE(c.name);
        std::vector<float> aligned(kCount);
        c.variants[index](c.block, aligned.data(), xs.data(), kCount);
        c.variants[index](c.block, output, input, kCount);
        sameAsAligned(aligned);
    }
    for (const ListedFillCase<float>& c : kFillCasesF) {
        SCOPED_TRACE(c.name);
        std::vector<float> aligned(kCount);
        c.variants[index](c.block, aligned.data(), -1.3, 0.0031, kCount);
        c.variants[index](c.block, output, -1.3, 0.0031, kCount);
        sameAsAligned(aligned);
    }
}

INSTANTIATE_TEST_SUITE_P(Builds, PolynomialSegmentTest, ::testing::ValuesIn(kSegmentBuilds),
                         [](const auto& info) { return std::string(info.param.name); });

// The fused forms, which the wide builds must match bit for bit, are the same polynomials as the
// plain ones: they agree within a few units in the last place.
TEST(PolynomialSegmentReference, FusedAndPlainFormsAgree) {
    using ValueFn = double (*)(const double*, double, bool);
    const struct {
        ValueFn value;
        const double* block;
    } forms[] = {{&StraightValue, kStraight}, {&QuadraticD, kQuadratic},
                 {&BezierValue, kBezier},     {&CubicValue, kCubic},
                 {&QuarticValue, kQuartic},   {&TwoPieceQuarticValue, kTwoPieceQuartic}};
    for (const double x : MixedPositions<double>(200)) {
        // A NaN never compares as near to anything, so EXPECT_NEAR would fail on it even if both
        // forms agreed.
        if (std::isnan(x)) continue;
        for (const auto& form : forms) {
            const double plain = form.value(form.block, x, false);
            EXPECT_NEAR(form.value(form.block, x, true), plain, 1e-14 * (1.0 + std::abs(plain))) << x;
        }
    }
}

template <typename T>
void AddDispatchCases(std::vector<DispatchCase>& cases, const ListedMapCase<T>* maps, size_t mapCount,
                      const ListedFillCase<T>* fills, size_t fillCount) {
    // Static, because the stored lambdas use these positions after this function has returned. The
    // cases they refer to live in the static tables and outlast them as well.
    static const std::vector<T> xs = MixedPositions<T>(23);
    for (size_t k = 0; k < mapCount; ++k) {
        const ListedMapCase<T>& c = maps[k];
        cases.push_back(MakeDispatchCase<MapFn<T>>(c.name, *c.pointer,
                                                   {c.variants[0], c.variants[1], c.variants[2]}, [&c] {
                                                       std::vector<T> out(xs.size());
                                                       (*c.pointer)(c.block, out.data(), xs.data(), 23);
                                                       // Widening float to double is exact, so cases of
                                                       // both precisions can share one result type without
                                                       // losing a difference.
                                                       return std::vector<double>(out.begin(), out.end());
                                                   }));
    }
    for (size_t k = 0; k < fillCount; ++k) {
        const ListedFillCase<T>& c = fills[k];
        cases.push_back(MakeDispatchCase<FillFn<T>>(c.name, *c.pointer,
                                                    {c.variants[0], c.variants[1], c.variants[2]}, [&c] {
                                                        std::vector<T> out(19);
                                                        (*c.pointer)(c.block, out.data(), -0.4, 0.07, 19);
                                                        return std::vector<double>(out.begin(), out.end());
                                                    }));
    }
}

TEST(PolynomialSegmentDispatch, PointersHoldTheRoutineOfEachLevel) {
    std::vector<DispatchCase> cases;
    AddDispatchCases(cases, kMapCasesF.data(), kMapCasesF.size(), kFillCasesF.data(), kFillCasesF.size());
    AddDispatchCases(cases, kMapCasesD.data(), kMapCasesD.size(), kFillCasesD.data(), kFillCasesD.size());
    // Six maps and five fills in each of two precisions make 22. An empty or shortened table would
    // let the loops of the other tests pass with fewer comparisons, or none; this assertion
    // catches that.
    ASSERT_EQ(cases.size(), 22u);
    CheckDispatchAtEachLevel(cases);
    CheckConcurrentFirstCalls(cases);
}

} // namespace
