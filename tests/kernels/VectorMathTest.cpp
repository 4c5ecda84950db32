#include "kernels/math/VectorMath.h"

#include "KernelTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// The approximations against the C library, which the SSE2 builds and the last elements of every wide
// call use instead. The bounds, measured here over wide samples:
//   VectorExp, VectorExpF64   within 1 unit in the last place of expf / exp for |a| < 87.3 (708.39)
//   VectorLog, VectorLogF64   within 1 unit in the last place of logf / log for positive normal numbers
//   VectorSin                 within 2^-23 of sinf for |s| <= 8192 (two units of values near 1)
//   VectorSinF64              within 2^-52 of sin for |s| <= 1e5
//   power exp(e * ln b)       within (2 + 3 |e ln b|) units in the last place of powf / pow, for bases
//                             in [0, 1] and exponents e^(3c), |c| <= 1, where the power is normal: a few
//                             units, plus the rounding of e * ln b, which shows only in tiny powers.

struct MathBuild {
    const char* name;
    int level;
    void (*exp)(float*, const float*, int32_t);
    void (*log)(float*, const float*, int32_t);
    void (*sin)(float*, const float*, int32_t);
    void (*expD)(double*, const double*, int32_t);
    void (*logD)(double*, const double*, int32_t);
    void (*sinD)(double*, const double*, int32_t);
};

const MathBuild kMathBuilds[] = {
    {"Avx2", 8, kernels_avx2::ApplyVectorExp, kernels_avx2::ApplyVectorLog, kernels_avx2::ApplyVectorSin,
     kernels_avx2::ApplyVectorExpF64, kernels_avx2::ApplyVectorLogF64, kernels_avx2::ApplyVectorSinF64},
    {"Avx512", 9, kernels_avx512::ApplyVectorExp, kernels_avx512::ApplyVectorLog,
     kernels_avx512::ApplyVectorSin, kernels_avx512::ApplyVectorExpF64, kernels_avx512::ApplyVectorLogF64,
     kernels_avx512::ApplyVectorSinF64},
};

class VectorMath : public ::testing::TestWithParam<MathBuild> {
protected:
    void SetUp() override {
        if (HostInstructionLevel() < GetParam().level)
            GTEST_SKIP() << "the processor lacks " << GetParam().name;
    }
};

void PrintTo(const MathBuild& build, std::ostream* os) { *os << build.name; }

INSTANTIATE_TEST_SUITE_P(Builds, VectorMath, ::testing::ValuesIn(kMathBuilds),
                         [](const auto& info) { return std::string(info.param.name); });

template <class T, class Fn> T One(Fn fn, T x) {
    T y;
    fn(&y, &x, 1);
    return y;
}

template <class T, class Fn> std::vector<T> Apply(Fn fn, const std::vector<T>& x) {
    std::vector<T> y(x.size());
    fn(y.data(), x.data(), static_cast<int32_t>(x.size()));
    return y;
}

template <class T> double Ulp(T x) {
    x = std::fabs(x);
    return static_cast<double>(std::nextafter(x, std::numeric_limits<T>::infinity()) - x);
}

constexpr float kInfF = std::numeric_limits<float>::infinity();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST_P(VectorMath, SingleKnownValues) {
    const MathBuild& b = GetParam();
    EXPECT_EQ(One(b.exp, 0.0f), 1.0f);
    EXPECT_EQ(One(b.log, 1.0f), 0.0f);
    EXPECT_EQ(BitsOf(One(b.log, 2.0f)), 0x3F317218u); // the float nearest ln 2
    EXPECT_EQ(BitsOf(One(b.exp, 1.0f)), 0x402DF854u); // the float nearest e
    EXPECT_EQ(BitsOf(One(b.log, 20.0f)), 0x403FBA14u);
    // e^-ln 20 lands one unit below the float nearest 1/20.
    EXPECT_EQ(BitsOf(One(b.exp, -std::bit_cast<float>(0x403FBA14u))), 0x3D4CCCCDu - 1);

    // The exponential's range ends at 87.3, though e^87.5 and e^-87.5 are finite and non-zero.
    EXPECT_EQ(One(b.exp, 87.5f), kInfF);
    EXPECT_EQ(BitsOf(One(b.exp, -87.5f)), 0u);
    EXPECT_EQ(BitsOf(One(b.exp, -kInfF)), 0u);
    EXPECT_EQ(One(b.exp, kInfF), kInfF);
    const float nan = std::bit_cast<float>(0x7FC12345u);
    EXPECT_EQ(BitsOf(One(b.exp, nan)), 0x7FC12345u);

    EXPECT_EQ(One(b.log, 0.0f), -kInfF);
    EXPECT_EQ(One(b.log, -0.0f), -kInfF);
    EXPECT_EQ(One(b.log, std::numeric_limits<float>::denorm_min()), -kInfF);
    EXPECT_EQ(One(b.log, 1e-39f), -kInfF);
    EXPECT_EQ(BitsOf(One(b.log, -1.0f)), 0x7FC00101u);
    EXPECT_EQ(BitsOf(One(b.log, -kInfF)), 0x7FC00101u);
    EXPECT_EQ(One(b.log, kInfF), kInfF);
    EXPECT_EQ(BitsOf(One(b.log, nan)), 0x7FC12345u);

    EXPECT_EQ(One(b.sin, 0.0f), 0.0f);
    EXPECT_EQ(One(b.sin, -1.5707964f), -1.0f);
    // A finite argument beyond the octant's 32-bit range gives 0.
    EXPECT_EQ(One(b.sin, 3e9f), 0.0f);
}

TEST_P(VectorMath, DoubleKnownValues) {
    const MathBuild& b = GetParam();
    EXPECT_EQ(One(b.expD, 0.0), 1.0);
    EXPECT_EQ(One(b.logD, 1.0), 0.0);
    EXPECT_NEAR(One(b.logD, 2.0), 0.6931471805599453, Ulp(0.6931471805599453));
    EXPECT_NEAR(One(b.expD, 1.0), 2.718281828459045, Ulp(2.718281828459045));

    EXPECT_EQ(One(b.expD, 708.5), kInf);
    EXPECT_EQ(BitsOf(One(b.expD, -708.5)), 0u);
    EXPECT_EQ(BitsOf(One(b.expD, -kInf)), 0u);
    EXPECT_EQ(One(b.expD, kInf), kInf);
    const double nan = std::bit_cast<double>(0x7FF8000000012345ull);
    EXPECT_EQ(BitsOf(One(b.expD, nan)), 0x7FF8000000012345ull);

    EXPECT_EQ(One(b.logD, 0.0), -kInf);
    EXPECT_EQ(One(b.logD, std::numeric_limits<double>::denorm_min()), -kInf);
    EXPECT_EQ(BitsOf(One(b.logD, -1.0)), 0x7FF8000000000101ull);
    EXPECT_EQ(BitsOf(One(b.logD, -kInf)), 0x7FF8000000000101ull);
    EXPECT_EQ(One(b.logD, kInf), kInf);
    EXPECT_EQ(BitsOf(One(b.logD, nan)), 0x7FF8000000012345ull);

    EXPECT_EQ(One(b.sinD, 0.0), 0.0);
    EXPECT_EQ(One(b.sinD, -1.5707963267948966), -1.0);
    EXPECT_EQ(One(b.sinD, 3e9), 0.0);
}

// A vector mixing special and ordinary lanes settles each lane on its own.
TEST_P(VectorMath, SpecialLanesLeaveTheirNeighboursAlone) {
    const MathBuild& b = GetParam();
    const std::vector<float> x = {1, 100, 2, -1, 0.5f, kInfF, 3, 0, 1, 2, -100, 4, 0.25f, -kInfF, 5, 6};
    const std::vector<float> e = Apply(b.exp, x);
    const std::vector<float> l = Apply(b.log, x);
    for (size_t i = 0; i < x.size(); ++i) {
        if (std::fabs(x[i]) < 87.3f) {
            EXPECT_NEAR(e[i], expf(x[i]), Ulp(expf(x[i]))) << x[i];
        }
        if (x[i] > 0 && x[i] < kInfF) {
            EXPECT_NEAR(l[i], logf(x[i]), Ulp(logf(x[i]))) << x[i];
        }
    }
}

// The 16-, 8- and 4-lane forms (8, 4 and 2 for doubles) give every element the same result.
TEST_P(VectorMath, EveryWidthGivesTheSameResults) {
    const MathBuild& b = GetParam();
    std::vector<float> xf(31);
    std::vector<double> xd(31);
    for (size_t i = 0; i < xf.size(); ++i) xf[i] = static_cast<float>(xd[i] = 0.37 * (i + 1) - 3.1);
    std::vector<float> positive(xf);
    for (float& v : positive) v = std::fabs(v) + 0.01f;
    const auto same = [](auto fn, const auto& x) {
        const auto all = Apply(fn, x);
        for (size_t i = 0; i < x.size(); ++i) EXPECT_EQ(BitsOf(all[i]), BitsOf(One(fn, x[i]))) << i;
    };
    same(b.exp, xf);
    same(b.log, positive);
    same(b.sin, xf);
    same(b.expD, xd);
    same(b.sinD, xd);
    std::vector<double> positiveD(positive.begin(), positive.end());
    same(b.logD, positiveD);
}

template <class T> std::vector<T> Uniform(std::mt19937& rng, double low, double high, size_t n = 100000) {
    std::uniform_real_distribution<double> d(low, high);
    std::vector<T> x(n);
    for (T& v : x) v = static_cast<T>(d(rng));
    return x;
}

template <class T> double MaxUlps(const std::vector<T>& got, const std::vector<T>& x, T (*reference)(T)) {
    double worst = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        const T want = reference(x[i]);
        worst = std::fmax(worst, std::fabs(double(got[i]) - double(want)) / Ulp(want));
    }
    return worst;
}

float ExpF(float x) { return expf(x); }
float LogF(float x) { return logf(x); }
double LogD(double x) { return std::log(x); }

TEST_P(VectorMath, ExpAndLogStayWithinOneUnitOfTheLibrary) {
    const MathBuild& b = GetParam();
    std::mt19937 rng(1);
    const std::vector<float> ef = Uniform<float>(rng, -87.29, 87.29);
    EXPECT_LE(MaxUlps(Apply(b.exp, ef), ef, ExpF), 1.0);
    std::vector<float> lf = Uniform<float>(rng, -87, 88);
    for (float& v : lf) v = expf(v);
    EXPECT_LE(MaxUlps(Apply(b.log, lf), lf, LogF), 1.0);

    const std::vector<double> ed = Uniform<double>(rng, -708.3, 708.3);
    double worst = 0;
    const std::vector<double> got = Apply(b.expD, ed);
    for (size_t i = 0; i < ed.size(); ++i) {
        const double want = std::exp(ed[i]);
        if (want >= std::numeric_limits<double>::min())
            worst = std::fmax(worst, std::fabs(got[i] - want) / Ulp(want));
    }
    EXPECT_LE(worst, 1.0);
    std::vector<double> ld = Uniform<double>(rng, -700, 700);
    for (double& v : ld) v = std::exp(v);
    EXPECT_LE(MaxUlps(Apply(b.logD, ld), ld, LogD), 1.0);
}

TEST_P(VectorMath, SinesStayWithinTheirBoundOfTheLibrary) {
    const MathBuild& b = GetParam();
    std::mt19937 rng(2);
    const std::vector<float> xf = Uniform<float>(rng, -8192, 8192);
    const std::vector<float> sf = Apply(b.sin, xf);
    double worst = 0;
    for (size_t i = 0; i < xf.size(); ++i) worst = std::fmax(worst, std::fabs(double(sf[i]) - sinf(xf[i])));
    EXPECT_LE(worst, 0x1p-23);

    const std::vector<double> xd = Uniform<double>(rng, -1e5, 1e5);
    const std::vector<double> sd = Apply(b.sinD, xd);
    worst = 0;
    for (size_t i = 0; i < xd.size(); ++i) worst = std::fmax(worst, std::fabs(sd[i] - std::sin(xd[i])));
    EXPECT_LE(worst, 0x1p-52);
}

// The power as the power kernels take it, exp(e * ln b) with the product rounded once.
template <class T, class Log, class Exp>
double WorstPowerExcess(Log log, Exp exp, T (*pow)(T, T), T smallest) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> unit(0, 1), curvature(-1, 1);
    const size_t n = 100000;
    std::vector<T> base(n), exponent(n);
    for (size_t i = 0; i < n; ++i) {
        base[i] = static_cast<T>(std::pow(unit(rng), 1 + 8 * unit(rng))); // many bases near 0 as well
        exponent[i] = static_cast<T>(std::exp(3 * curvature(rng)));
    }
    std::vector<T> product = Apply(log, base);
    for (size_t i = 0; i < n; ++i) product[i] = exponent[i] * product[i];
    const std::vector<T> power = Apply(exp, product);
    double worst = 0; // how far beyond its bound the worst element lies, in units of the bound
    for (size_t i = 0; i < n; ++i) {
        const T want = pow(base[i], exponent[i]);
        if (want < smallest) continue; // beyond the exponential's range the lanes give 0
        const double bound = (2 + 3 * std::fabs(std::log(double(want)))) * Ulp(want);
        worst = std::fmax(worst, std::fabs(double(power[i]) - double(want)) / bound);
    }
    return worst;
}

float PowF(float b, float e) { return powf(b, e); }
double PowD(double b, double e) { return std::pow(b, e); }

TEST_P(VectorMath, PowersStayWithinTheirBoundOfTheLibrary) {
    const MathBuild& b = GetParam();
    EXPECT_LE(WorstPowerExcess<float>(b.log, b.exp, PowF, 1e-37f), 1.0);
    EXPECT_LE(WorstPowerExcess<double>(b.logD, b.expD, PowD, 1e-307), 1.0);
}

} // namespace
