#pragma once

// The shape table kernels, written once and compiled by each build's unit. Before including this body a
// unit includes its lanes (ShapeLanesSse2.h or ShapeLanesWide.h), names its namespace `this_isa` and
// describes itself in `ShapeIsa`:
//   Lanes     the lane widths of every pass, widest first (the rest goes one element at a time);
//   OscLanes  the lane width of the oscillators;
//   kWide     the wide builds: the element-by-element code fuses its final multiply-adds and the lanes
//             evaluate exponentials, logarithms, sines and cosines inline (WideVectorMath.h) where the
//             SSE2 build calls the C library for every lane.
//
// Every step of a renderer is a pass of its own over its samples: lanes while a whole group remains, then
// one element at a time. The lanes form positions in single precision, the element-by-element code in
// double precision; both mask the table index into the period and read an entry's neighbours from one
// place in the table, those beyond either end from the guard entries. They read the same entries for
// every position, and neither can leave the table and its guards, whatever the position (negative, huge,
// infinite or NaN).

#include "kernels/shapes/ShapeKernels.h"

#include <cstdint>

namespace {

constexpr int32_t kTableMask = 8191;
constexpr int32_t kShapeBlock = 256;
constexpr bool kWide = ShapeIsa::kWide;
alignas(64) constexpr int32_t kIota[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

// Truncation toward zero as the processor does it: anything outside the 32-bit range, and NaN, gives
// INT32_MIN instead of undefined behaviour.
inline int32_t TruncToInt32(double x) { return _mm_cvttsd_si32(_mm_set_sd(x)); }

inline float MulAddOne(float a, float b, float c) {
    if constexpr (kWide) {
        return __builtin_fmaf(a, b, c);
    } else {
        return a * b + c;
    }
}
template <class L> L MulAddLanes(L a, L b, L c) {
    if constexpr (kWide) {
        return Fma(a, b, c);
    } else {
        return a * b + c;
    }
}
// As the instructions do it: the second operand when the comparison fails (a NaN on either side).
inline float MinOne(float a, float b) { return a < b ? a : b; }
inline float MaxOne(float a, float b) { return a > b ? a : b; }
inline float FlipSignOne(float a) {
    return __builtin_bit_cast(float, __builtin_bit_cast(uint32_t, a) ^ 0x80000000u);
}

// ------------------------------------------------------------------------------------------- lookups

template <class L> L LinearAt(const float* t, L y) {
    using I = typename L::Int;
    const L s = y * L::Splat(8192.0f);
    const I n = TruncToInt(s);
    const L f = s - ToFloat(n);
    L a, b;
    GatherPairs(t, n & I::Splat(kTableMask), a, b); // entry 8191 pairs with the guard copy of entry 0
    return a + f * (b - a);
}

inline float LinearAtOne(const float* t, float y) {
    const double s = static_cast<double>(y) * 8192.0;
    const int32_t n = TruncToInt32(s);
    const float f = static_cast<float>(s - static_cast<double>(n));
    const int32_t j = n & kTableMask; // entry 8191 reads its neighbour from the guard
    const float a = t[j];
    const float b = t[j + 1];
    return MulAddOne(f, b - a, a);
}

template <class L> L CubicPolynomial(L y0, L y1, L y2, L y3, L t) {
    const L half = L::Splat(0.5f);
    const L a3 = ((((y1 - y2) * L::Splat(3.0f)) - y0) + y3) * half;
    const L h = ((y1 * L::Splat(5.0f)) + y3) * half;
    const L a2 = (y0 + (y2 + y2)) - h;
    const L a1 = (y2 - y0) * half;
    const L t2 = t * t;
    return y1 + ((t * a1) + ((t2 * a2) + (t * (t2 * a3))));
}

inline float CubicPolynomialOne(float y0, float y1, float y2, float y3, float t) {
    if constexpr (kWide) {
        const float a3 = (__builtin_fmaf(y1 - y2, 3.0f, -y0) + y3) * 0.5f;
        const float a2 = __builtin_fmaf(-0.5f, __builtin_fmaf(y1, 5.0f, y3), __builtin_fmaf(y2, 2.0f, y0));
        const float a1 = (y2 - y0) * 0.5f;
        const float t2 = t * t;
        return y1 + __builtin_fmaf(t, a1, __builtin_fmaf(t, t2 * a3, t2 * a2));
    } else {
        const float a3 = ((((y1 - y2) * 3.0f) - y0) + y3) * 0.5f;
        const float h = ((y1 * 5.0f) + y3) * 0.5f;
        const float a2 = (y0 + (y2 + y2)) - h;
        const float a1 = (y2 - y0) * 0.5f;
        const float t2 = t * t;
        return y1 + ((t * a1) + ((t2 * a2) + (t * (t2 * a3))));
    }
}

template <class L> L CubicAt(const float* t, L y) {
    using I = typename L::Int;
    const L s = y * L::Splat(8192.0f);
    const I n = TruncToInt(s);
    const L f = s - ToFloat(n);
    L y0, y1, y2, y3;
    // Entries 0, 8190 and 8191 take their outer neighbours from the guards, which repeat the other end.
    GatherQuads(t - 1, n & I::Splat(kTableMask), y0, y1, y2, y3);
    return CubicPolynomial(y0, y1, y2, y3, f);
}

inline float CubicAtOne(const float* t, float y) {
    const double s = static_cast<double>(y) * 8192.0;
    const int32_t n = TruncToInt32(s);
    const float f = static_cast<float>(s - static_cast<double>(n));
    const int32_t j = n & kTableMask; // entries 0, 8190 and 8191 read their outer neighbours from the guards
    return CubicPolynomialOne(t[j - 1], t[j], t[j + 1], t[j + 2], f);
}

// The passes capture their pointers by value: through references the compiler reloads them after every
// store, since it cannot rule out that the store hit them.
[[gnu::flatten]] void LinearLookup(const float* t, float* out, const float* pos, int32_t count) {
    RunInGroups(
        typename ShapeIsa::Lanes{}, count,
        [=](auto group, int32_t i) {
            using L = decltype(group);
            LinearAt(t, L::Load(pos + i)).Store(out + i);
        },
        [=](int32_t i) { out[i] = LinearAtOne(t, pos[i]); });
}

[[gnu::flatten]] void CubicLookup(const float* t, float* out, const float* pos, int32_t count) {
    RunInGroups(
        typename ShapeIsa::Lanes{}, count,
        [=](auto group, int32_t i) {
            using L = decltype(group);
            CubicAt(t, L::Load(pos + i)).Store(out + i);
        },
        [=](int32_t i) { out[i] = CubicAtOne(t, pos[i]); });
}

// The lookup the flag selects; the cubic one is this build's own cubic lookup kernel.
void Lookup(ShapeTableHolder holder, float* out, const float* pos, int32_t count, int32_t flag) {
    if ((flag & 0xFF) != 0) {
        this_isa::ShapeTableCubicLookup(holder, out, pos, count);
    } else {
        LinearLookup(*holder, out, pos, count);
    }
}

// ------------------------------------------------------------------------------------ sample passes

// What a pass reads besides the parameter: the output's current value, and the second input array
// (the phases, or a block's scratch values).
template <bool kOutput, bool kInput, bool kParam> struct Reads {
    static constexpr bool kReadsOutput = kOutput;
    static constexpr bool kReadsInput = kInput;
    static constexpr bool kReadsParam = kParam;
};

template <class L, bool kShifted> L ParamsAt(const float* param, int32_t i, int32_t shift) {
    if constexpr (kShifted) {
        using I = typename L::Int;
        return Gather(param, ShiftRightLogical(LoadInt(I{}, kIota) + I::Splat(i), shift));
    } else {
        return L::Load(param + i);
    }
}

// Flattened: the vector functions and the lane operations inline into the loop, so nothing is spilled
// across a call per group.
template <bool kShifted, class Op>
[[gnu::flatten]] void SamplePassWith(float* out, const float* in, const float* param, int32_t first, int32_t shift,
                    int32_t count, const Op& op) {
    RunInGroups(
        typename ShapeIsa::Lanes{}, count,
        [=](auto group, int32_t i) {
            using L = decltype(group);
            L v = L::Splat(0.0f), p = L::Splat(0.0f), c = L::Splat(0.0f);
            if constexpr (Op::kReadsOutput) v = L::Load(out + i);
            if constexpr (Op::kReadsInput) p = L::Load(in + i);
            if constexpr (Op::kReadsParam) c = ParamsAt<L, kShifted>(param, first + i, shift);
            op.Lanes(v, p, c).Store(out + i);
        },
        [=](int32_t i) {
            float v = 0.0f, p = 0.0f, c = 0.0f;
            if constexpr (Op::kReadsOutput) v = out[i];
            if constexpr (Op::kReadsInput) p = in[i];
            if constexpr (Op::kReadsParam) c = kShifted ? param[(first + i) >> shift] : param[first + i];
            out[i] = op.One(v, p, c);
        });
}

// out[k] = op(out[k], in[k], param[(first + k) >> shift]) for k in [0, count). With a shift of 0 the
// parameters are read in step; otherwise each lane's parameter is gathered by its shifted index.
template <class Op>
void SamplePass(float* out, const float* in, const float* param, int32_t first, int32_t shift, int32_t count,
                const Op& op) {
    shift &= 31;
    if (shift == 0) {
        SamplePassWith<false>(out, in, param, first, 0, count, op);
    } else {
        SamplePassWith<true>(out, in, param, first, shift, count, op);
    }
}

// -------------------------------------------------------------------- functions in lanes and alone

// The lanes' standard functions: the C library per lane in the SSE2 build, the inline approximations in
// the wide builds.
template <class L> L CosLanes(L x) {
    if constexpr (kWide) {
        return VectorCos(x);
    } else {
        return PerLane(x, [](float e) { return __builtin_cosf(e); });
    }
}
template <class L> L SinLanes(L x) {
    if constexpr (kWide) {
        return VectorSin(x);
    } else {
        return PerLane(x, [](float e) { return __builtin_sinf(e); });
    }
}
template <class L> L FloorLanes(L x) {
    if constexpr (kWide) {
        return Floor(x);
    } else {
        return PerLane(x, [](float e) { return __builtin_floorf(e); });
    }
}
// b^e as exp(e ln b); a base of 0 gives 0.
template <class L> L PowLanes(L b, L e) { return VectorExp(e * VectorLog(b)); }

constexpr float kLn8 = __builtin_bit_cast(float, 0x40051592u);
constexpr float kLn20 = __builtin_bit_cast(float, 0x403FBA14u);
constexpr float kTwoPi = 6.2831855f;
constexpr float kFourPi = 12.566371f;

// The knee 0.01 + factor * c of the skews and the squeeze, fused in the wide builds.
template <class L> L KneeLanes(L c, float factor) {
    return MulAddLanes(c, L::Splat(factor), L::Splat(0.01f));
}
inline float KneeOne(float c, float factor) { return MulAddOne(c, factor, 0.01f); }

// --------------------------------------------------------------------------------------------- bends

using Bend = Reads<false, true, true>;

struct SkewBend : Bend {
    template <class L> L Lanes(L, L p, L c) const {
        const L half = L::Splat(0.5f);
        const L k = KneeLanes(c, 0.98f);
        const L low = (p * half) / k;
        const L high = ((p - k) * half) / (L::Splat(1.0f) - k) + half;
        return Select(p <= k, low, high);
    }
    float One(float, float p, float c) const {
        const float k = KneeOne(c, 0.98f);
        return p <= k ? (p * 0.5f) / k : ((p - k) * 0.5f) / (1.0f - k) + 0.5f;
    }
};

// The exponent 2^(3 |2c - 1|) (8^|2c - 1|); c >= 0.5 raises p to it, below the mirrored 1 - (1 - p)^E,
// at least 0. `mirrored` folds p into |2p - 1| first; the upper branch is then limited to 1.
template <bool kMirrored> struct PowerBend : Bend {
    static float BendOne(float p, float c) {
        const float t = kMirrored ? __builtin_fabsf(p * 2.0f - 1.0f) : p;
        if (c >= 0.5f) {
            const float e = __builtin_exp2f(3.0f * (c * 2.0f - 1.0f));
            const float q = __builtin_powf(t, e);
            return kMirrored ? (q < 1.0f ? q : 1.0f) : q;
        }
        const float e = __builtin_exp2f(3.0f * (1.0f - c * 2.0f));
        const float q = 1.0f - __builtin_powf(1.0f - t, e);
        return q > 0.0f ? q : 0.0f;
    }
    template <class L> L Lanes(L, L p, L c) const {
        if constexpr (kWide) {
            const L one = L::Splat(1.0f);
            const L zero = L::Splat(0.0f);
            const auto upper = L::Splat(0.5f) <= c;
            const L twice = c + c;
            const L e = VectorExp(Select(upper, twice - one, one - twice) * L::Splat(kLn8));
            const L t = kMirrored ? Abs(Fma(p, L::Splat(2.0f), -one)) : p;
            const L r = PowLanes(Select(upper, t, one - t), e);
            const L high = kMirrored ? Min(r, one) : r;
            return Select(upper, high, Max(one - r, zero));
        } else {
            return PerLane(p, c, BendOne);
        }
    }
    float One(float, float p, float c) const { return BendOne(p, c); }
};

struct SqueezeBend : Bend {
    template <class L> L Lanes(L, L p, L c) const {
        const L k = KneeLanes(c, 0.99f);
        return Select(p > k, L::Splat(0.0f), p / k);
    }
    float One(float, float p, float c) const {
        const float k = KneeOne(c, 0.99f);
        return p > k ? 0.0f : p / k;
    }
};

// (1 + 15c) p: the table runs 1 to 16 times per period.
struct SyncBend : Bend {
    template <class L> L Lanes(L, L p, L c) const { return ((c * L::Splat(15.0f)) + L::Splat(1.0f)) * p; }
    float One(float, float p, float c) const { return MulAddOne(c, 15.0f, 1.0f) * p; }
};

// p + 15c p^2: the rate grows through the period.
struct ChirpBend : Bend {
    template <class L> L Lanes(L, L p, L c) const { return MulAddLanes((p * L::Splat(15.0f)) * c, p, p); }
    float One(float, float p, float c) const { return MulAddOne((p * p) * 15.0f, c, p); }
};

// 0.5 (2p)^E below the middle, 1 - 0.5 (2 - 2p)^E above it (at most 1), E = e^(8c - 4).
struct SCurveBend : Bend {
    static float BendOne(float p, float c) {
        const float e = __builtin_expf(MulAddOne(c, 8.0f, -4.0f));
        if (p <= 0.5f) return 0.5f * __builtin_powf(p + p, e);
        const float t = MulAddOne(__builtin_powf((1.0f - p) * 2.0f, e), -0.5f, 1.0f);
        return t < 1.0f ? t : 1.0f;
    }
    template <class L> L Lanes(L, L p, L c) const {
        if constexpr (kWide) {
            const L one = L::Splat(1.0f);
            const L e = VectorExp(Fma(c, L::Splat(8.0f), L::Splat(-4.0f)));
            const auto lower = p <= L::Splat(0.5f);
            const L twice = p + p;
            const L h = PowLanes(Select(lower, twice, L::Splat(2.0f) - twice), e) * L::Splat(0.5f);
            return Select(lower, h, Min(one, one - h));
        } else {
            return PerLane(p, c, BendOne);
        }
    }
    float One(float, float p, float c) const { return BendOne(p, c); }
};

// p + c, unwrapped: the lookup wraps.
struct OffsetBend : Bend {
    template <class L> L Lanes(L, L p, L c) const { return p + c; }
    float One(float, float p, float c) const { return p + c; }
};

struct TwoCycleBend : Bend {
    template <class L> L Lanes(L, L p, L c) const {
        const L one = L::Splat(1.0f);
        const L k = KneeLanes(c, 0.98f);
        return Select(p < k, p / k, one - (one - p) / (one - k));
    }
    float One(float, float p, float c) const {
        const float k = KneeOne(c, 0.98f);
        return p < k ? p / k : 1.0f - (1.0f - p) / (1.0f - k);
    }
};

struct SkewMirroredBend : Bend {
    template <class L> L Lanes(L, L p, L c) const {
        const L half = L::Splat(0.5f);
        const L one = L::Splat(1.0f);
        const L k = KneeLanes(c, 0.98f);
        const L t = Abs(p * L::Splat(2.0f) - one);
        return Select(t <= k, (t * half) / k, ((t - k) * half) / (one - k) + half);
    }
    float One(float, float p, float c) const {
        const float k = KneeOne(c, 0.98f);
        const float t = __builtin_fabsf(p * 2.0f - 1.0f);
        return t <= k ? (t * 0.5f) / k : ((t - k) * 0.5f) / (1.0f - k) + 0.5f;
    }
};

struct ReverseBend : Bend {
    template <class L> L Lanes(L, L p, L c) const {
        return Select(p >= c, Max(L::Splat(1.0f) - p, L::Splat(0.0f)), p);
    }
    float One(float, float p, float c) const { return p >= c ? MaxOne(1.0f - p, 0.0f) : p; }
};

// floor(p N) / N with N = 100 c^2 + 2 stairs.
struct StairsBend : Bend {
    template <class L> L Lanes(L, L p, L c) const {
        const L n = ((c * c) * L::Splat(100.0f)) + L::Splat(2.0f);
        return FloorLanes(p * n) / n;
    }
    float One(float, float p, float c) const {
        const float n = MulAddOne(c * c, 100.0f, 2.0f);
        return __builtin_floorf(p * n) / n;
    }
};

// Second read positions of the block renderers: the mirrored phase, and a looked-up value mapped from
// [-1, 1] onto [0, 1] (the upper bound first, so a NaN reads position 1).
struct MirrorPosition : Reads<false, true, false> {
    template <class L> L Lanes(L, L p, L) const { return Max(L::Splat(1.0f) - p, L::Splat(0.0f)); }
    float One(float, float p, float) const { return MaxOne(1.0f - p, 0.0f); }
};
struct SelfPosition : Reads<false, true, false> {
    template <class L> L Lanes(L, L y, L) const {
        return Max(Min((y + L::Splat(1.0f)) * L::Splat(0.5f), L::Splat(1.0f)), L::Splat(0.0f));
    }
    float One(float, float y, float) const { return MaxOne(MinOne((y + 1.0f) * 0.5f, 1.0f), 0.0f); }
};

// ------------------------------------------------------------------------------ shapes of the value

// The edge fade: a raised cosine over the first and the last quarter of the unbent period.
struct FadeEdges : Reads<true, true, false> {
    template <class L> L Lanes(L v, L p, L) const {
        const L half = L::Splat(0.5f);
        const auto edge = Abs(p - half) > L::Splat(0.25f);
        const L q = Select(p < half, p, p - half);
        const L g = (L::Splat(1.0f) - CosLanes(q * L::Splat(kFourPi))) * half;
        return Select(edge, v * g, v);
    }
    float One(float v, float p, float) const {
        if (!(p < 0.25f || p > 0.75f)) return v;
        const double q = p > 0.75f ? static_cast<double>(p) - 0.5 : static_cast<double>(p);
        const double c = __builtin_cos(q * 12.566370614359172);
        return v * static_cast<float>(0.5 * (1.0 - c));
    }
};

struct HannWindow : Reads<true, true, false> {
    template <class L> L Lanes(L v, L p, L) const {
        const L g = (L::Splat(1.0f) - CosLanes(p * L::Splat(kTwoPi))) * L::Splat(0.5f);
        return g * v;
    }
    float One(float v, float p, float) const {
        const double c = __builtin_cos(static_cast<double>(p) * 6.283185307179586);
        return v * static_cast<float>((1.0 - c) * 0.5);
    }
};

// The value times sin(2 pi (1 + 15c) p).
struct SineRing : Reads<true, true, true> {
    template <class L> L Lanes(L v, L p, L c) const {
        const L x = (((c * L::Splat(15.0f)) + L::Splat(1.0f)) * p) * L::Splat(kTwoPi);
        return SinLanes(x) * v;
    }
    float One(float v, float p, float c) const {
        const float x = MulAddOne(c, 15.0f, 1.0f) * (kTwoPi * p);
        return v * __builtin_sinf(x);
    }
};

struct InvertAbovePhase : Reads<true, true, true> {
    template <class L> L Lanes(L v, L p, L c) const { return Select(p > c, -v, v); }
    float One(float v, float p, float c) const { return p > c ? FlipSignOne(v) : v; }
};

// The level 2c - 1 (2c is exact, so fusing changes nothing).
struct FoldAboveLevel : Reads<true, false, true> {
    template <class L> L Lanes(L v, L, L c) const {
        const L d = c * L::Splat(2.0f) - L::Splat(1.0f);
        return Select(v >= d, (L::Splat(1.0f) - v) + d, v);
    }
    float One(float v, float, float c) const {
        const float d = c * 2.0f - 1.0f;
        return v >= d ? (1.0f - v) + d : v;
    }
};

struct FloorAtLevel : Reads<true, false, true> {
    template <class L> L Lanes(L v, L, L c) const { return Max(v, c * L::Splat(2.0f) - L::Splat(1.0f)); }
    float One(float v, float, float c) const { return MaxOne(v, c * 2.0f - 1.0f); }
};

struct GateBelowLevel : Reads<true, false, true> {
    template <class L> L Lanes(L v, L, L c) const { return Select(c > Abs(v), L::Splat(0.0f), v); }
    float One(float v, float, float c) const { return c > __builtin_fabsf(v) ? 0.0f : v; }
};

// |v|^E with the sign of v, E = 20^(2c - 1).
struct SignedPower : Reads<true, false, true> {
    static float PowerOne(float v, float c) {
        const float e = __builtin_powf(20.0f, MulAddOne(c, 2.0f, -1.0f));
        return v >= 0.0f ? __builtin_powf(v, e) : -__builtin_powf(-v, e);
    }
    template <class L> L Lanes(L v, L, L c) const {
        if constexpr (kWide) {
            const L e = VectorExp(Fma(c, L::Splat(2.0f), L::Splat(-1.0f)) * L::Splat(kLn20));
            const auto positive = v >= L::Splat(0.0f);
            const L r = PowLanes(Select(positive, v, -v), e);
            return Select(positive, r, -r);
        } else {
            return PerLane(v, c, PowerOne);
        }
    }
    float One(float v, float, float c) const { return PowerOne(v, c); }
};

// (clamp(v, -1, 1) + 1) g with the gain g = factor c^2 + 0.5 (the upper bound first).
template <int kFactor> struct ScaleByGain : Reads<true, false, true> {
    template <class L> L Lanes(L v, L, L c) const {
        const L g = MulAddLanes(c * c, L::Splat(float(kFactor)), L::Splat(0.5f));
        const L one = L::Splat(1.0f);
        return (Max(Min(v, one), -one) + one) * g;
    }
    float One(float v, float, float c) const {
        const float g = MulAddOne(c * c, float(kFactor), 0.5f);
        return (MaxOne(MinOne(v, 1.0f), -1.0f) + 1.0f) * g;
    }
};

// Block combinations: the output v with the block's second reading u (passed as the input array).
// v + (u - v) c; the wide builds fuse it in the lanes too where kFuseLanes is set.
template <bool kFuseLanes> struct BlendToward : Reads<true, true, true> {
    template <class L> L Lanes(L v, L u, L c) const {
        if constexpr (kFuseLanes && kWide) {
            return Fma(u - v, c, v);
        } else {
            return v + (u - v) * c;
        }
    }
    float One(float v, float u, float c) const { return MulAddOne(u - v, c, v); }
};
// v + c (v u - v)
struct BlendTowardProduct : Reads<true, true, true> {
    template <class L> L Lanes(L v, L u, L c) const { return v + c * ((v * u) - v); }
    float One(float v, float u, float c) const { return MulAddOne((v * u) - v, c, v); }
};
struct Product : Reads<true, true, false> {
    template <class L> L Lanes(L v, L u, L) const { return v * u; }
    float One(float v, float u, float) const { return v * u; }
};

// ------------------------------------------------------------------------------------ the renderers

struct RendererCall {
    ShapeTableHolder holder;
    float* out;
    const float* phase;
    const float* param;
    int32_t shift;
    int32_t count;
    int32_t flag;
};

// Bend, then look up the bent positions in place.
template <class BendOp> void BendThenLookup(const RendererCall& r, const BendOp& bend) {
    if (r.count <= 0) return;
    SamplePass(r.out, r.phase, r.param, 0, r.shift, r.count, bend);
    Lookup(r.holder, r.out, r.out, r.count, r.flag);
}

// Bend, look up, then shape the value by the unbent phase.
template <class BendOp, class Post>
void BendLookupShape(const RendererCall& r, const BendOp& bend, const Post& post) {
    if (r.count <= 0) return;
    BendThenLookup(r, bend);
    SamplePass(r.out, r.phase, r.param, 0, r.shift, r.count, post);
}

// Look up the unbent phases, then shape the values.
template <class Post> void LookupThenShape(const RendererCall& r, const Post& post) {
    if (r.count <= 0) return;
    Lookup(r.holder, r.out, r.phase, r.count, r.flag);
    SamplePass(r.out, r.phase, r.param, 0, r.shift, r.count, post);
}

// Two readings per sample, in blocks of 256 on two scratch arrays: `position` derives the second read
// position from the block's phases, `combine` merges the second reading into the first.
template <class PositionOp, class Combine>
void TwoReadingBlocks(const RendererCall& r, const PositionOp& position, const Combine& combine) {
    alignas(64) float second[kShapeBlock];
    alignas(64) float reading[kShapeBlock];
    for (int32_t s = 0; s < r.count; s += kShapeBlock) {
        const int32_t n = r.count - s < kShapeBlock ? r.count - s : kShapeBlock;
        SamplePass(second, r.phase + s, r.param, s, r.shift, n, position);
        Lookup(r.holder, r.out + s, r.phase + s, n, r.flag);
        Lookup(r.holder, reading, second, n, r.flag);
        SamplePass(r.out + s, reading, r.param, s, r.shift, n, combine);
    }
}

// The plain shape, then in blocks of 256 the shape read at its own values mapped onto [0, 1], once or
// `times` over, blended in by the parameter.
void SelfLookupBlocks(const RendererCall& r, int times) {
    if (r.count <= 0) return;
    Lookup(r.holder, r.out, r.phase, r.count, r.flag);
    alignas(64) float position[kShapeBlock];
    alignas(64) float reading[kShapeBlock];
    for (int32_t s = 0; s < r.count; s += kShapeBlock) {
        const int32_t n = r.count - s < kShapeBlock ? r.count - s : kShapeBlock;
        const float* source = r.out + s;
        for (int k = 0; k < times; ++k) {
            SamplePass(position, source, nullptr, 0, 0, n, SelfPosition{});
            Lookup(r.holder, reading, position, n, r.flag);
            source = reading;
        }
        SamplePass(r.out + s, reading, r.param, s, r.shift, n, BlendToward<true>{});
    }
}

// The plain shape, then `times` over: scale the value into a position by the gain and look it up.
template <int kFactor> void ScaledSelfLookup(const RendererCall& r, int times) {
    if (r.count <= 0) return;
    Lookup(r.holder, r.out, r.phase, r.count, r.flag);
    for (int k = 0; k < times; ++k) {
        SamplePass(r.out, r.phase, r.param, 0, r.shift, r.count, ScaleByGain<kFactor>{});
        Lookup(r.holder, r.out, r.out, r.count, r.flag);
    }
}

// ----------------------------------------------------------------------------------- phase words

// The 32-bit fixed-point phase of a phase or phase step: the fraction after truncation toward zero,
// times 2^32 - 1, truncated, low 32 bits (a negative fraction wraps). Values beyond the 32-bit range,
// infinities and NaN give a defined word instead of undefined behaviour.
inline uint32_t PhaseWord(double x) {
    const double fraction = x - static_cast<double>(TruncToInt32(x));
    return static_cast<uint32_t>(_mm_cvttsd_si64(_mm_set_sd(fraction * 4294967295.0)));
}
constexpr double kPhaseOfWord = 2.3283064370807974e-10; // the double nearest to 1 / (2^32 - 1)
constexpr float kFractionScale = 0x1p-19f;
constexpr int32_t kFractionMask = 0x7FFFF;

template <bool kCubic>
double Oscillate(ShapeTableHolder holder, float* out, double start, double step, int32_t count) {
    uint32_t c = PhaseWord(start);
    const uint32_t d = PhaseWord(step);
    if (count <= 0) return c * kPhaseOfWord;
    const float* t = *holder;
    RunInGroups(
        typename ShapeIsa::OscLanes{}, count,
        [&](auto group, int32_t i) {
            using L = decltype(group);
            using I = typename L::Int;
            alignas(64) int32_t words[16];
            for (int k = 0; k < L::kLanes; ++k)
                words[k] = static_cast<int32_t>(c + static_cast<uint32_t>(k) * d);
            const I w = LoadInt(I{}, words);
            const I n = ShiftRightLogical<19>(w);
            const L f = ToFloat(w & I::Splat(kFractionMask)) * L::Splat(kFractionScale);
            const I mask = I::Splat(kTableMask);
            if constexpr (kCubic) {
                CubicPolynomial(Gather(t, (n + I::Splat(-1)) & mask), Gather(t, n),
                                Gather(t, (n + I::Splat(1)) & mask), Gather(t, (n + I::Splat(2)) & mask), f)
                    .Store(out + i);
            } else {
                const L a = Gather(t, n);
                const L b = Gather(t, (n + I::Splat(1)) & mask);
                (a + f * (b - a)).Store(out + i);
            }
            c += static_cast<uint32_t>(L::kLanes) * d;
        },
        [&](int32_t i) {
            const int32_t n = static_cast<int32_t>(c >> 19); // 0 to 8191; the guards serve the neighbours
            const float f = static_cast<float>(static_cast<int32_t>(c & kFractionMask)) * kFractionScale;
            if constexpr (kCubic) {
                out[i] = CubicPolynomialOne(t[n - 1], t[n], t[n + 1], t[n + 2], f);
            } else {
                out[i] = MulAddOne(f, t[n + 1] - t[n], t[n]);
            }
            c += d;
        });
    return c * kPhaseOfWord;
}

} // namespace

// ------------------------------------------------------------------------------------------ kernels

void this_isa::ShapeTableLinearLookup(ShapeTableHolder holder, float* output, const float* phase,
                                      int32_t count) {
    if (count > 0) LinearLookup(*holder, output, phase, count);
}

void this_isa::ShapeTableCubicLookup(ShapeTableHolder holder, float* output, const float* phase,
                                     int32_t count) {
    if (count > 0) CubicLookup(*holder, output, phase, count);
}

// The accumulator is an integer, so the ramp is the same in every build; the result goes through
// single precision.
double this_isa::PhaseRamp(float* output, double start, double step, int32_t count) {
    uint32_t c = PhaseWord(start);
    const uint32_t d = PhaseWord(step);
    for (int32_t i = 0; i < count; ++i) {
        output[i] = static_cast<float>(static_cast<double>(c) * kPhaseOfWord);
        c += d;
    }
    return static_cast<double>(static_cast<float>(c) * 0x1p-32f);
}

double this_isa::ShapeTableOscillatorLinear(ShapeTableHolder holder, float* output, double start, double step,
                                            int32_t count) {
    return Oscillate<false>(holder, output, start, step, count);
}

double this_isa::ShapeTableOscillatorCubic(ShapeTableHolder holder, float* output, double start, double step,
                                           int32_t count) {
    return Oscillate<true>(holder, output, start, step, count);
}

#define KW_SHAPE_RENDERER(name)                                                                              \
    void this_isa::name(ShapeTableHolder holder, float* output, const float* phase, const float* param,      \
                        int32_t shift, int32_t count, int32_t flag)
#define KW_SHAPE_CALL                                                                                        \
    RendererCall { holder, output, phase, param, shift, count, flag }

KW_SHAPE_RENDERER(ShapeSkewPhase) { BendThenLookup(KW_SHAPE_CALL, SkewBend{}); }
KW_SHAPE_RENDERER(ShapePowerPhase) { BendThenLookup(KW_SHAPE_CALL, PowerBend<false>{}); }
KW_SHAPE_RENDERER(ShapeSqueezePhase) { BendThenLookup(KW_SHAPE_CALL, SqueezeBend{}); }
KW_SHAPE_RENDERER(ShapeSyncPhase) { BendThenLookup(KW_SHAPE_CALL, SyncBend{}); }
KW_SHAPE_RENDERER(ShapeSyncFadeEdges) { BendLookupShape(KW_SHAPE_CALL, SyncBend{}, FadeEdges{}); }
KW_SHAPE_RENDERER(ShapeSyncHann) { BendLookupShape(KW_SHAPE_CALL, SyncBend{}, HannWindow{}); }
KW_SHAPE_RENDERER(ShapeSineRing) { LookupThenShape(KW_SHAPE_CALL, SineRing{}); }
KW_SHAPE_RENDERER(ShapeChirpPhase) { BendThenLookup(KW_SHAPE_CALL, ChirpBend{}); }
KW_SHAPE_RENDERER(ShapeChirpFadeEdges) { BendLookupShape(KW_SHAPE_CALL, ChirpBend{}, FadeEdges{}); }
KW_SHAPE_RENDERER(ShapeChirpHann) { BendLookupShape(KW_SHAPE_CALL, ChirpBend{}, HannWindow{}); }
KW_SHAPE_RENDERER(ShapeSCurvePhase) { BendThenLookup(KW_SHAPE_CALL, SCurveBend{}); }
KW_SHAPE_RENDERER(ShapeOffsetPhase) { BendThenLookup(KW_SHAPE_CALL, OffsetBend{}); }
KW_SHAPE_RENDERER(ShapeTwoCyclePhase) { BendThenLookup(KW_SHAPE_CALL, TwoCycleBend{}); }
KW_SHAPE_RENDERER(ShapeSkewMirroredPhase) { BendThenLookup(KW_SHAPE_CALL, SkewMirroredBend{}); }
KW_SHAPE_RENDERER(ShapePowerMirroredPhase) { BendThenLookup(KW_SHAPE_CALL, PowerBend<true>{}); }
KW_SHAPE_RENDERER(ShapeReversePhaseAbove) { BendThenLookup(KW_SHAPE_CALL, ReverseBend{}); }
KW_SHAPE_RENDERER(ShapeMirrorBlend) {
    TwoReadingBlocks(KW_SHAPE_CALL, MirrorPosition{}, BlendToward<false>{});
}
KW_SHAPE_RENDERER(ShapeInvertAbovePhase) { LookupThenShape(KW_SHAPE_CALL, InvertAbovePhase{}); }
KW_SHAPE_RENDERER(ShapeFoldAboveLevel) { LookupThenShape(KW_SHAPE_CALL, FoldAboveLevel{}); }
KW_SHAPE_RENDERER(ShapeFloorAtLevel) { LookupThenShape(KW_SHAPE_CALL, FloorAtLevel{}); }
KW_SHAPE_RENDERER(ShapeGateBelowLevel) { LookupThenShape(KW_SHAPE_CALL, GateBelowLevel{}); }
KW_SHAPE_RENDERER(ShapeSignedPower) { LookupThenShape(KW_SHAPE_CALL, SignedPower{}); }
KW_SHAPE_RENDERER(ShapeStairsPhase) { BendThenLookup(KW_SHAPE_CALL, StairsBend{}); }
KW_SHAPE_RENDERER(ShapeShiftedProduct) { TwoReadingBlocks(KW_SHAPE_CALL, OffsetBend{}, Product{}); }
KW_SHAPE_RENDERER(ShapeMirrorProductBlend) {
    TwoReadingBlocks(KW_SHAPE_CALL, MirrorPosition{}, BlendTowardProduct{});
}
KW_SHAPE_RENDERER(ShapeSelfLookupBlend) { SelfLookupBlocks(KW_SHAPE_CALL, 1); }
KW_SHAPE_RENDERER(ShapeSelfLookupBlendTwice) { SelfLookupBlocks(KW_SHAPE_CALL, 2); }
KW_SHAPE_RENDERER(ShapeScaledSelfLookup) { ScaledSelfLookup<8>(KW_SHAPE_CALL, 1); }
KW_SHAPE_RENDERER(ShapeScaledSelfLookupTwice) { ScaledSelfLookup<2>(KW_SHAPE_CALL, 2); }

#undef KW_SHAPE_CALL
#undef KW_SHAPE_RENDERER
