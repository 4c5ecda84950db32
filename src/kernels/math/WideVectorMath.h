#pragma once

// The exponential, logarithm and sine that the wide builds evaluate inline in their lanes instead of
// calling the C library once per lane. Each is one template over the lane types of WideLanes.h, so the
// 16-, 8-, 4- and 2-lane forms compute the same results. No table and no branch per lane: one test over
// the whole vector decides whether the special-value corrections run at all.
//
// Single precision follows the Cephes single-precision method; double precision uses a 13th-degree
// Taylor exponential and the Cephes rational logarithm and sine/cosine polynomials. Every operation
// rounds on its own except the explicit Fma() calls, which are part of the definition: the results must
// not change with the compiler's choice of contraction.

#include "kernels/lanes/WideLanes.h"

#include <cstdint>

namespace {

constexpr float FloatFromBits(uint32_t bits) { return __builtin_bit_cast(float, bits); }
constexpr double DoubleFromBits(uint64_t bits) { return __builtin_bit_cast(double, bits); }

constexpr float kInfF = __builtin_huge_valf();
constexpr double kInfD = __builtin_huge_val();

// ---------------------------------------------------------------------------------------------------
// Single precision.

constexpr float kLog2eF = FloatFromBits(0x3FB8AA3B);
// ln 2 = kLn2HighF + kLn2LowF; the high part has few enough bits that r * kLn2HighF is exact.
constexpr float kLn2HighF = FloatFromBits(0x3F318000);
constexpr float kLn2LowF = FloatFromBits(0xB95E8083);
constexpr float kExpLimitF = FloatFromBits(0x42AE999A); // 87.3: beyond it 2^r leaves the exponent range
constexpr float kSqrtHalfF = FloatFromBits(0x3F3504F3);
constexpr float kMinNormalF = FloatFromBits(0x00800000);
constexpr float kLogNanF = FloatFromBits(0x7FC00101);

template <class L> L VectorExp(L a) {
    const L r = RoundEven(a * Splat<L>(kLog2eF));
    L t = Fma(r, Splat<L>(-kLn2HighF), a);
    t = Fma(r, Splat<L>(-kLn2LowF), t);
    const L t2 = t * t;
    const L t4 = t2 * t2;
    const L pa = Fma(Splat<L>(FloatFromBits(0x3E2AAAAB)), t, Splat<L>(0.5f)); // 1/6, 1/2
    const L pb =
        Fma(Splat<L>(FloatFromBits(0x39500D01)), t, Splat<L>(FloatFromBits(0x3AB60B61))); // 1/5040, 1/720
    const L pc = Fma(pb, t4, pa);
    const L pd =
        Fma(Splat<L>(FloatFromBits(0x3C088889)), t, Splat<L>(FloatFromBits(0x3D2AAAAB))); // 1/120, 1/24
    const L pe = Fma(pd, t2, pc);
    const L z = Fma(pe, t2, t); // e^t - 1
    L result = (z + Splat<L>(1.0f)) * Pow2(r);

    const auto inRange = Abs(a) < Splat<L>(kExpLimitF);
    if (!All(inRange)) {
        const L outside = Select(SignOf(a), Splat<L>(0.0f), Splat<L>(kInfF));
        result = Select(inRange, result, Select(IsNan(a), a, outside));
    }
    return result;
}

template <class L> L VectorLog(L a) {
    const L g = Significand(a);
    const auto upper = g > Splat<L>(kSqrtHalfF);
    const L field = BiasedExponent(a);
    const L fe = Select(upper, field - Splat<L>(126.0f), field - Splat<L>(127.0f));
    const L x = Select(upper, g - Splat<L>(1.0f), (g + g) - Splat<L>(1.0f));
    const L x2 = x * x;
    const L x4 = x2 * x2;
    const L x8 = x4 * x4;
    const L p0 = Splat<L>(FloatFromBits(0x3EAAAAAA));
    const L p1 = Splat<L>(FloatFromBits(0xBE7FFFFC));
    const L p2 = Splat<L>(FloatFromBits(0x3E4CCEAC));
    const L p3 = Splat<L>(FloatFromBits(0xBE2AAE50));
    const L p4 = Splat<L>(FloatFromBits(0x3E11E9BF));
    const L p5 = Splat<L>(FloatFromBits(0xBDFE5D4F));
    const L p6 = Splat<L>(FloatFromBits(0x3DEF251A));
    const L p7 = Splat<L>(FloatFromBits(0xBDEBD1B8));
    const L p8 = Splat<L>(FloatFromBits(0x3D9021BB));
    const L s1 = Fma(p1, x, p0) + x8 * p8;
    const L s2 = Fma(Fma(p3, x, p2), x2, s1);
    const L s3 = Fma(Fma(Fma(p7, x, p6), x2, Fma(p5, x, p4)), x4, s2);
    L res = (x * x2) * s3;
    res = Fma(fe, Splat<L>(kLn2LowF), res);
    L q = Fma(x2, Splat<L>(-0.5f), x);
    q = q + res;
    L result = Fma(fe, Splat<L>(kLn2HighF), q);

    const L minNormal = Splat<L>(kMinNormalF);
    const auto belowNormal = a < minNormal;
    const auto finite = IsFinite(a);
    if (Any(belowNormal | !finite)) {
        // Later rules override earlier ones.
        result = Select(belowNormal, Splat<L>(kLogNanF), result);
        result = Select(Abs(a) < minNormal, Splat<L>(-kInfF), result); // zeros and subnormals
        result = Select(!finite, a, result);
        result = Select(a == Splat<L>(-kInfF), Splat<L>(kLogNanF), result);
    }
    return result;
}

// The octant j of |x| (rounded up to even, so that the reduced argument r lands in [-pi/4, pi/4]) with
// the sine s and cosine c of r: the sine and the cosine pick from them by the octant.
template <class L> struct SinCosOfReduced {
    typename L::Int j;
    L s;
    L c;
};

template <class L> SinCosOfReduced<L> ReduceForSinCos(L x) {
    using Int = typename L::Int;
    const L a = Abs(x);
    Int j = TruncToInt(a * Splat<L>(1.2732395f));
    j = (j + Int::Splat(1)) & Int::Splat(-2);
    const L y = ToFloat(j);
    L r = Fma(y, Splat<L>(-0.78515625f), a);
    r = Fma(y, Splat<L>(-0.00024187565f), r);
    r = Fma(y, Splat<L>(-3.774895e-08f), r);
    const L z = r * r;
    const L z2 = z * z;
    L p = Fma(z, Splat<L>(0.008332161f), Splat<L>(-0.16666655f));
    p = Fma(z2, Splat<L>(-0.00019515296f), p);
    L s = r + (r * z) * p;
    const L c0 = Fma(Splat<L>(-0.5f), z, Splat<L>(1.0f));
    L q = Fma(z, Splat<L>(-0.0013887316f), Splat<L>(0.041666646f));
    q = Fma(z2, Splat<L>(2.4433157e-05f), q);
    L c = c0 + z2 * q;

    // A finite argument too large for the octant's integer: no meaningful reduction is left.
    const auto overflow = IsNegative(j) & IsFinite(x);
    if (Any(overflow)) {
        s = Select(overflow, Splat<L>(0.0f), s);
        c = Select(overflow, Splat<L>(1.0f), c);
    }
    return {j, s, c};
}

template <class L> L VectorSin(L x) {
    const SinCosOfReduced<L> reduced = ReduceForSinCos(x);
    const L v = Select(TestBit<1>(reduced.j), reduced.c, reduced.s);
    return Select(SignOf(x) ^ TestBit<2>(reduced.j), -v, v);
}

// ---------------------------------------------------------------------------------------------------
// Double precision.

constexpr double kMinNormalD = 2.2250738585072014e-308;
constexpr double kLogNanD = DoubleFromBits(0x7FF8000000000101);
constexpr double kExpLimitD = 708.39;

template <class L> L VectorExpF64(L y) {
    const L n = RoundEven(y * Splat<L>(1.4426950408889634));
    L r = Fma(n, Splat<L>(-0.693145751953125), y);
    r = Fma(n, Splat<L>(-1.4286068203094173e-6), r);
    const L r2 = r * r;
    const L r4 = r2 * r2;
    const L r8 = r4 * r4;
    // Coefficients 1/k!, k = 2 to 13.
    const auto inv = [](double factorial) { return Splat<L>(1.0 / factorial); };
    const L a = Fma(Fma(r, inv(6.0), inv(2.0)), r2, r);
    const L b = Fma(Fma(Fma(r, inv(5040.0), inv(720.0)), r2, Fma(r, inv(120.0), inv(24.0))), r4, a);
    const L high = Fma(Fma(r, inv(6227020800.0), inv(479001600.0)), r4,
                       Fma(Fma(r, inv(39916800.0), inv(3628800.0)), r2, Fma(r, inv(362880.0), inv(40320.0))));
    const L c = Fma(high, r8, b); // e^r - 1
    L result = (c + Splat<L>(1.0)) * Pow2(n);

    const auto inRange = Abs(y) < Splat<L>(kExpLimitD);
    if (!All(inRange)) {
        const L outside = Select(SignOf(y), Splat<L>(0.0), Splat<L>(kInfD));
        result = Select(inRange, result, Select(IsNan(y), y, outside));
    }
    return result;
}

template <class L> L VectorLogF64(L b) {
    const L g = Significand(b);
    const auto upper = g > Splat<L>(0.7071067811865476);
    const L field = BiasedExponent(b);
    const L k = Select(upper, field - Splat<L>(1022.0), field - Splat<L>(1023.0));
    const L z = Select(upper, g - Splat<L>(1.0), (g + g) - Splat<L>(1.0));
    const L z2 = z * z;
    const L z4 = z2 * z2;
    const L numerator = Fma(Fma(Splat<L>(4.705791198788817), z, Splat<L>(14.498922534161093)), z2,
                            Fma(Fma(Splat<L>(1.0187566380458093e-4), z, Splat<L>(0.497494994976747)), z4,
                                Fma(Splat<L>(17.936867850781983), z, Splat<L>(7.708387337558854))));
    const L denominator = Fma(Fma(Splat<L>(45.227914583753225), z, Splat<L>(82.98752669127767)), z2,
                              Fma(z + Splat<L>(11.287358718916746), z4,
                                  Fma(Splat<L>(71.15447506185639), z, Splat<L>(23.125162012676533))));
    const L res = Fma(k, Splat<L>(-2.1219444005469057e-4), ((z * z2) * numerator) / denominator);
    const L q = Fma(z2, Splat<L>(-0.5), z) + res;
    L result = Fma(k, Splat<L>(0.693359375), q);

    const L minNormal = Splat<L>(kMinNormalD);
    const auto belowNormal = b < minNormal;
    const auto finite = IsFinite(b);
    if (Any(belowNormal | !finite)) {
        result = Select(belowNormal, Splat<L>(kLogNanD), result);
        result = Select(Abs(b) < minNormal, Splat<L>(-kInfD), result);
        result = Select(!finite, b, result);
        result = Select(b == Splat<L>(-kInfD), Splat<L>(kLogNanD), result);
    }
    return result;
}

template <class L> L VectorSinF64(L s) {
    using Int = typename L::Int;
    const L a = Abs(s);
    Int j = TruncToInt(a * Splat<L>(1.2732395447351628));
    j = (j + Int::Splat(1)) & Int::Splat(-2);
    const L n = ToFloat(j);
    L r = Fma(n, Splat<L>(-0.7853981554508209), a);
    r = Fma(n, Splat<L>(-7.946627356147928e-9), r);
    r = Fma(n, Splat<L>(-3.061616997868383e-17), r);
    const L z = r * r;
    const L z2 = z * z;
    const L z4 = z2 * z2;
    const L sinPoly = Fma(Fma(Splat<L>(2.7557313621385722e-6), z, Splat<L>(-1.984126982958954e-4)), z2,
                          Fma(Fma(Splat<L>(1.5896230157654656e-10), z, Splat<L>(-2.5050747762857807e-8)), z4,
                              Fma(Splat<L>(8.333333333322118e-3), z, Splat<L>(-0.1666666666666663))));
    const L ps = Fma(r * z, sinPoly, r);
    const L cosPoly = Fma(Fma(Splat<L>(-2.755731417929674e-7), z, Splat<L>(2.4801587288851704e-5)), z2,
                          Fma(Fma(Splat<L>(-1.1358536521387682e-11), z, Splat<L>(2.087570084197473e-9)), z4,
                              Fma(Splat<L>(-1.3888888888873056e-3), z, Splat<L>(4.1666666666666595e-2))));
    const L pc = Fma(z2, cosPoly, Fma(z, Splat<L>(-0.5), Splat<L>(1.0)));
    L v = Select(TestBit<1>(j), pc, ps);
    v = Select(SignOf(s) ^ TestBit<2>(j), -v, v);

    // A finite argument too large for the octant's integer.
    const auto overflow = IsNegative(j) & IsFinite(s);
    if (Any(overflow)) v = Select(overflow, Splat<L>(0.0), v);
    return v;
}

// ---------------------------------------------------------------------------------------------------
// Powers and sines in the precision of the lanes.

template <class L> L VectorPow(L base, L exponent) {
    if constexpr (sizeof(typename L::Scalar) == sizeof(float)) {
        return VectorExp(exponent * VectorLog(base));
    } else {
        return VectorExpF64(exponent * VectorLogF64(base));
    }
}

template <class L> L VectorSine(L x) {
    if constexpr (sizeof(typename L::Scalar) == sizeof(float)) {
        return VectorSin(x);
    } else {
        return VectorSinF64(x);
    }
}

} // namespace
