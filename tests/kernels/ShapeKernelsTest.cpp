/*
 * Checks wavetable kernels that read an 8192-entry periodic table at bent phases or shape the
 * value read, together with the plain lookups, a phase ramp and two oscillators. ShapeTable
 * supplies the table with its guards, and Phases and Params the inputs. RefRender computes each
 * renderer's expected sample through RefContext, which picks linear or cubic lookup. The SSE2
 * build must match this reference bit for bit, while wider builds get a tolerance where they fuse
 * or approximate. Tables of known values, extreme inputs and the dispatch checks complete the
 * tests.
 */
#include "kernels/shapes/ShapeKernels.h"

#include "CurveKernelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace curve_test;

constexpr int32_t kEntries = 8192;
// kAllRenderers starts at this position, so renderer number p is found at index p -
// kFirstRenderer.
constexpr int32_t kFirstRenderer = 5;
constexpr int32_t kRenderers = 29;

// A shape table with its three guards, in a heap block of exactly 8195 floats so that the address
// sanitizer catches any read outside the table and its guards.
class ShapeTable {
public:
    // Entry n is stored at element n + 1. The guard before the table repeats entry 8191 and the
    // two after it repeat entries 0 and 1, so a cubic read around entry 0 or 8191 continues across
    // the period. The entries must be filled before the guards are copied from them.
    template <class Fn> explicit ShapeTable(Fn entry) : m_memory(kEntries + 3) {
        for (int32_t n = 0; n < kEntries; ++n) m_memory[n + 1] = entry(n);
        m_memory[0] = m_memory[kEntries];
        m_memory[kEntries + 1] = m_memory[1];
        m_memory[kEntries + 2] = m_memory[2];
        m_table = m_memory.data() + 1;
    }
    // Returns the address of the m_table member and not the table itself, so the ShapeTable object
    // must outlive the calls that use the holder.
    ShapeTableHolder Holder() const { return &m_table; }
    // Wraps any index by the remainder, negative ones included: -1 becomes 8191 and 8193 becomes
    // 1. The references therefore do not depend on the guards that the kernels read.
    float operator[](int32_t n) const { return m_table[((n % kEntries) + kEntries) % kEntries]; }

private:
    std::vector<float> m_memory;
    // Points at entry 0, one element into m_memory, which leaves the leading guard at index -1.
    const float* m_table;
};

// A smooth wave within [-1, 1]; and the ramp n / 8192, whose linear lookup returns every position in
// [0, 1) exactly (8192 y, its fraction and the interpolation are all exact), so it shows bent phases.
// An output array with guards behind it: after a kernel call, every one of the count values must be
// written and nothing behind them.
class GuardedOutput {
public:
    // Both the values and the guards start at the marker, so one buffer shows missing writes as
    // well as writes past the count.
    explicit GuardedOutput(int32_t count) : m_count(count), m_data(count + kGuards, kUnwritten) {}
    float* Data() { return m_data.data(); }
    void ExpectWrittenExactly() const {
        for (int32_t i = 0; i < m_count; ++i)
            EXPECT_FALSE(IsUnwritten(m_data[i])) << "value " << i << " unwritten";
        for (int32_t i = m_count; i < m_count + kGuards; ++i)
            EXPECT_TRUE(IsUnwritten(m_data[i])) << "written past the end at " << i;
    }

private:
    static constexpr int32_t kGuards = 16;
    static constexpr float kUnwritten = -1234.5f;
    // Compares bits, not values, so a NaN or an infinity that a kernel stores counts as written.
    static bool IsUnwritten(float value) { return std::memcmp(&value, &kUnwritten, sizeof(float)) == 0; }
    int32_t m_count;
    std::vector<float> m_data;
};

// Whole multiples of the period make the wave continuous from entry 8191 to entry 0, and the
// amplitudes 0.6 and 0.35 keep it within 0.95.
ShapeTable Wave() {
    return ShapeTable([](int32_t n) {
        const double x = 2 * M_PI * n / kEntries;
        return static_cast<float>(0.6 * std::sin(x) + 0.35 * std::cos(3 * x));
    });
}
ShapeTable RampTable() {
    return ShapeTable([](int32_t n) { return static_cast<float>(n) / kEntries; });
}

// ------------------------------------------------------------------------ the reference, per sample

// The lookups with every index wrapped by the remainder, each operation rounded on its own: what the
// SSE2 build computes.
float RefLinear(const ShapeTable& t, float y) {
    const float s = y * 8192.0f;
    const int32_t n = static_cast<int32_t>(std::trunc(s));
    const float f = s - static_cast<float>(n);
    const float a = t[n], b = t[n + 1];
    return a + f * (b - a);
}
// Declared ahead because RefCubic uses it; the oscillator test also calls it directly with an
// entry and fraction taken from a fixed-point phase.
float RefCubicAt(const ShapeTable& t, int32_t n, float f);
float RefCubic(const ShapeTable& t, float y) {
    const float s = y * 8192.0f;
    const int32_t n = static_cast<int32_t>(std::trunc(s));
    return RefCubicAt(t, n, s - static_cast<float>(n));
}
// Catmull-Rom cubic from y1 at f = 0 to y2 at f = 1. The SSE2 comparison is bit for bit, so the
// grouping of the sums and products is part of the reference and must stay as it is.
float RefCubicAt(const ShapeTable& t, int32_t n, float f) {
    const float y0 = t[n - 1], y1 = t[n], y2 = t[n + 1], y3 = t[n + 2];
    const float a3 = ((((y1 - y2) * 3.0f) - y0) + y3) * 0.5f;
    const float h = ((y1 * 5.0f) + y3) * 0.5f;
    const float a2 = (y0 + (y2 + y2)) - h;
    const float a1 = (y2 - y0) * 0.5f;
    const float t2 = f * f;
    return y1 + ((f * a1) + ((t2 * a2) + (f * (t2 * a3))));
}

// Carries the table and the lookup kind through RefRender. It holds the table by reference, so it
// must not outlive it.
struct RefContext {
    const ShapeTable& table;
    bool cubic;
    float T(float y) const { return cubic ? RefCubic(table, y) : RefLinear(table, y); }
};

// Keeps the knee away from 0 for c in [0, 1]: it starts at 0.01, which makes p / k valid. With the
// factor 0.98 it ends at 0.99, so the division by 1 - k is valid too; with 0.99 it reaches about
// 1, which suits the one renderer that never divides by 1 - k.
float Knee(float c, float factor) { return c * factor + 0.01f; }
// The order of the comparisons decides what a NaN gives: x < hi is false, so the result is hi.
// Swapping the operands would change that.
float Clamp(float x, float lo, float hi) {
    const float upper = x < hi ? x : hi;
    return upper > lo ? upper : lo;
}
// Gives 2 to the power 3 |2c - 1|: 1 at c = 0.5 and 8 at both ends. The callers tell the two
// halves apart by bending the phase upward below 0.5 and downward from 0.5 on.
float PowerExponent(float c) { return exp2f(3.0f * (c >= 0.5f ? c * 2.0f - 1.0f : 1.0f - c * 2.0f)); }
// Fades the first and last quarter of the period and leaves the middle at 1. For p = 0.125 the
// cosine argument is a quarter turn and the factor 0.5; p = 0.875 is moved to 0.375 and also gives
// 0.5. The negated tests return 1 for a NaN phase.
float EdgeFade(float p, bool alone) {
    if (alone) {
        if (!(p < 0.25f || p > 0.75f)) return 1.0f;
        const double q = p > 0.75f ? double(p) - 0.5 : double(p);
        return static_cast<float>(0.5 * (1.0 - std::cos(q * 12.566370614359172)));
    }
    if (!(std::fabs(p - 0.5f) > 0.25f)) return 1.0f;
    return (1.0f - cosf((p < 0.5f ? p : p - 0.5f) * 12.566371f)) * 0.5f;
}
// Raised cosine over the whole period: 0 at p = 0, 0.5 at 0.25 and 1 at 0.5. The lone samples
// compute it in double and round once at the end, which can differ in the last bit from the float
// form.
float Hann(float p, bool alone) {
    if (alone) return static_cast<float>((1.0 - std::cos(double(p) * 6.283185307179586)) * 0.5);
    return (1.0f - cosf(p * 6.2831855f)) * 0.5f;
}
// Multiplies the phase by 1 to 16 as c goes from 0 to 1. With c = 0.2 the factor is 4, so p =
// 0.375 becomes 1.5, which the periodic table reads as 0.5.
float Sync(float p, float c) { return (c * 15.0f + 1.0f) * p; }
// Computes p + 15 c p^2, a phase that runs faster toward the end of the period. Both branches have
// the same value on paper but multiply in a different order, which matters for the bit comparison.
float Chirp(float p, float c, bool alone) {
    return alone ? ((p * p) * 15.0f) * c + p : ((p * 15.0f) * c) * p + p;
}

// Sample i of renderer `position` as the renderer's definition reads; `alone` says that the sample
// falls into the element-by-element rest of its pass, where the windows and the ring take their
// double-precision or differently grouped forms.
float RefRender(int position, const RefContext& r, float p, float c, bool alone) {
    // The unbent lookup. The later cases shape or blend this value, while those that bend the
    // phase read the table again at the new position.
    const float v = r.T(p);
    switch (position) {
    // Two straight pieces meet at (k, 0.5). With c = 0 the knee is 0.01, so p = 0.005 maps to 0.25
    // and p = 0.505 to 0.75.
    case 5: {
        const float k = Knee(c, 0.98f);
        return r.T(p <= k ? (p * 0.5f) / k : ((p - k) * 0.5f) / (1.0f - k) + 0.5f);
    }
    // From c = 0.5 on the phase is raised to the exponent; below, the curve is mirrored through 1
    // - p. For p = 0.5 the ends give 0.5^8 = 0.00390625 at c = 1 and 0.99609375 at c = 0. A
    // negative or NaN q becomes 0.
    case 6: {
        const float e = PowerExponent(c);
        if (c >= 0.5f) return r.T(powf(p, e));
        const float q = 1.0f - powf(1.0f - p, e);
        return r.T(q > 0 ? q : 0);
    }
    // The whole period is squeezed into [0, k], and behind the knee the phase is held at 0, so the
    // rest of the period repeats entry 0.
    case 7: {
        const float k = Knee(c, 0.99f);
        return r.T(p > k ? 0.0f : p / k);
    }
    case 8: return r.T(Sync(p, c));
    case 9: return r.T(Sync(p, c)) * EdgeFade(p, alone);
    case 10: return r.T(Sync(p, c)) * (alone ? Hann(p, true) : Hann(p, false));
    case 11:
        return alone ? v * sinf((c * 15.0f + 1.0f) * (6.2831855f * p))
                     : sinf(((c * 15.0f + 1.0f) * p) * 6.2831855f) * v;
    case 12: return r.T(Chirp(p, c, alone));
    case 13: return r.T(Chirp(p, c, alone)) * EdgeFade(p, alone);
    case 14: return r.T(Chirp(p, c, alone)) * Hann(p, alone);
    // Two mirrored power curves meet at 0.5. The exponent is exp(8c - 4), which is 1 at c = 0.5
    // and leaves the phase straight there. The comparison at the end keeps the position from
    // exceeding 1 and turns a NaN into 1.
    case 15: {
        const float e = expf(c * 8.0f - 4.0f);
        if (p <= 0.5f) return r.T(0.5f * powf(p + p, e));
        const float t = powf((1.0f - p) * 2.0f, e) * -0.5f + 1.0f;
        return r.T(t < 1.0f ? t : 1.0f);
    }
    case 16: return r.T(p + c);
    // One full period lies before the knee and another behind it. At p = k the second branch
    // applies and starts again from 0, so the strict comparison matters.
    case 17: {
        const float k = Knee(c, 0.98f);
        return r.T(p < k ? p / k : 1.0f - (1.0f - p) / (1.0f - k));
    }
    // Uses t = |2p - 1|, which falls from 1 to 0 in the first half and rises again in the second.
    // For p = 0.125 and c = 0.5, t is 0.75 and the knee 0.5, which gives position 0.75.
    case 18: {
        const float k = Knee(c, 0.98f);
        const float t = std::fabs(2.0f * p - 1.0f);
        return r.T(t <= k ? (t * 0.5f) / k : ((t - k) * 0.5f) / (1.0f - k) + 0.5f);
    }
    // Applies the power bend to the mirrored phase |2p - 1|, so both halves of the period read the
    // same positions in opposite order.
    case 19: {
        const float t = std::fabs(2.0f * p - 1.0f);
        const float e = PowerExponent(c);
        if (c >= 0.5f) return r.T(std::fmin(powf(t, e), 1.0f));
        const float q = 1.0f - powf(1.0f - t, e);
        return r.T(q > 0 ? q : 0);
    }
    // The phase turns round from p = c on, including p equal to c: with c = 0.3, p = 0.3 reads
    // position 0.7 while p = 0.2 is unchanged.
    case 20: return r.T(p >= c ? std::fmax(1.0f - p, 0.0f) : p);
    case 21: return v + (r.T(std::fmax(1.0f - p, 0.0f)) - v) * c;
    case 22: return p > c ? -v : v;
    // The value at p equal to c keeps its sign. The phase is needed after the lookup, which is why
    // this renderer cannot work in place.
    case 23: return v >= 2.0f * c - 1.0f ? (1.0f - v) + (2.0f * c - 1.0f) : v;
    // Flips the range above the level L = 2c - 1 upside down: a value of L becomes 1, and 1
    // becomes L. With c = 0.5 the level is 0 and 0.3 turns into 0.7; a value below the level
    // passes unchanged.
    case 24: return v > 2.0f * c - 1.0f ? v : 2.0f * c - 1.0f;
    case 25: return c > std::fabs(v) ? 0.0f : v;
    // Values with magnitude below c become 0; a magnitude equal to c is kept.
    case 26: {
        // The exponent 20^(2c - 1) runs from 1/20 through 1 at c = 0.5 to 20. The sign is taken
        // off before the power and put back after it, because powf gives NaN for a negative base
        // with a fractional exponent.
        const float e = powf(20.0f, 2.0f * c - 1.0f);
        return v >= 0 ? powf(v, e) : -powf(-v, e);
    }
    // The number of stairs, 100 c^2 + 2, runs from 2 to 102 and need not be whole. With c = 0.5 it
    // is 27, so p = 0.5 goes to floor(13.5) / 27 = 13 / 27.
    case 27: {
        const float n = (c * c) * 100.0f + 2.0f;
        return r.T(std::floor(p * n) / n);
    }
    case 28: return v * r.T(p + c);
    case 29: return v + c * (v * r.T(std::fmax(1.0f - p, 0.0f)) - v);
    // The value read becomes the next position: (v + 1) / 2 carries [-1, 1] to [0, 1]. The result
    // is then blended with the plain lookup by c.
    case 30: return v + (r.T(Clamp((v + 1.0f) * 0.5f, 0.0f, 1.0f)) - v) * c;
    case 31: {
        const float w1 = r.T(Clamp((v + 1.0f) * 0.5f, 0.0f, 1.0f));
        return v + (r.T(Clamp((w1 + 1.0f) * 0.5f, 0.0f, 1.0f)) - v) * c;
    }
    // The scale runs from 0.5 at c = 0, a single pass through the table, to 8.5 at c = 1, where
    // the value sweeps up to 17 periods.
    case 32: return r.T((Clamp(v, -1.0f, 1.0f) + 1.0f) * ((c * c) * 8.0f + 0.5f));
    // Feeds the value back twice with the same scale, which stays between 0.5 and 2.5. The clamp
    // before each pass bounds the position even if a table entry lies outside [-1, 1].
    case 33: {
        const float g = (c * c) * 2.0f + 0.5f;
        const float x1 = r.T((Clamp(v, -1.0f, 1.0f) + 1.0f) * g);
        return r.T((Clamp(x1, -1.0f, 1.0f) + 1.0f) * g);
    }
    }
    // A position without a case gives NaN, which fails both the bit comparison with a number and
    // the tolerance check, so a renderer added without a reference is noticed.
    return std::numeric_limits<float>::quiet_NaN();
}

// ------------------------------------------------------------------------------ the renderers' table

struct Renderer {
    const char* name;
    int position;
    // Indexed by Build, so the entries must stay in the order SSE2, AVX2, AVX512.
    ShapeRendererFn builds[3];
    // False for the windows, the ring and the sign flip, which weigh the looked-up value by a
    // factor taken from the phase.
    bool inPlace;    // the output may be the phase array
    bool exactLanes; // no lane operation fuses or approximates: whole groups equal the SSE2 build's bits
};

// Expands to a braced list, so the same macro fills a struct member, an array and the arguments of
// a braced constructor.
#define KW_BUILDS(name)                                                                                      \
    { &kernels_sse2::name, &kernels_avx2::name, &kernels_avx512::name }
// Takes the routine from the three builds by the value of b. All three must have one type, because
// Fn is deduced from each of them.
template <class Fn> Fn ForBuild(Build b, Fn sse2, Fn avx2, Fn avx512) {
    const Fn all[] = {sse2, avx2, avx512};
    return all[b];
}
#define KW_BUILD(name, b) ForBuild(b, &kernels_sse2::name, &kernels_avx2::name, &kernels_avx512::name)
// The rows must follow the positions without a gap: the tests find a renderer by subtracting
// kFirstRenderer, and the mode test by subtracting 1 from the mode.
const Renderer kAllRenderers[kRenderers] = {
    {"ShapeSkewPhase", 5, KW_BUILDS(ShapeSkewPhase), true, false},
    {"ShapePowerPhase", 6, KW_BUILDS(ShapePowerPhase), true, false},
    {"ShapeSqueezePhase", 7, KW_BUILDS(ShapeSqueezePhase), true, false},
    {"ShapeSyncPhase", 8, KW_BUILDS(ShapeSyncPhase), true, true},
    {"ShapeSyncFadeEdges", 9, KW_BUILDS(ShapeSyncFadeEdges), false, false},
    {"ShapeSyncHann", 10, KW_BUILDS(ShapeSyncHann), false, false},
    {"ShapeSineRing", 11, KW_BUILDS(ShapeSineRing), false, false},
    {"ShapeChirpPhase", 12, KW_BUILDS(ShapeChirpPhase), true, false},
    {"ShapeChirpFadeEdges", 13, KW_BUILDS(ShapeChirpFadeEdges), false, false},
    {"ShapeChirpHann", 14, KW_BUILDS(ShapeChirpHann), false, false},
    {"ShapeSCurvePhase", 15, KW_BUILDS(ShapeSCurvePhase), true, false},
    {"ShapeOffsetPhase", 16, KW_BUILDS(ShapeOffsetPhase), true, true},
    {"ShapeTwoCyclePhase", 17, KW_BUILDS(ShapeTwoCyclePhase), true, false},
    {"ShapeSkewMirroredPhase", 18, KW_BUILDS(ShapeSkewMirroredPhase), true, false},
    {"ShapePowerMirroredPhase", 19, KW_BUILDS(ShapePowerMirroredPhase), true, false},
    {"ShapeReversePhaseAbove", 20, KW_BUILDS(ShapeReversePhaseAbove), true, true},
    {"ShapeMirrorBlend", 21, KW_BUILDS(ShapeMirrorBlend), true, true},
    {"ShapeInvertAbovePhase", 22, KW_BUILDS(ShapeInvertAbovePhase), false, true},
    {"ShapeFoldAboveLevel", 23, KW_BUILDS(ShapeFoldAboveLevel), true, true},
    {"ShapeFloorAtLevel", 24, KW_BUILDS(ShapeFloorAtLevel), true, true},
    {"ShapeGateBelowLevel", 25, KW_BUILDS(ShapeGateBelowLevel), true, true},
    {"ShapeSignedPower", 26, KW_BUILDS(ShapeSignedPower), true, false},
    {"ShapeStairsPhase", 27, KW_BUILDS(ShapeStairsPhase), true, true},
    {"ShapeShiftedProduct", 28, KW_BUILDS(ShapeShiftedProduct), true, true},
    {"ShapeMirrorProductBlend", 29, KW_BUILDS(ShapeMirrorProductBlend), true, true},
    {"ShapeSelfLookupBlend", 30, KW_BUILDS(ShapeSelfLookupBlend), true, false},
    {"ShapeSelfLookupBlendTwice", 31, KW_BUILDS(ShapeSelfLookupBlendTwice), true, false},
    {"ShapeScaledSelfLookup", 32, KW_BUILDS(ShapeScaledSelfLookup), true, true},
    {"ShapeScaledSelfLookupTwice", 33, KW_BUILDS(ShapeScaledSelfLookupTwice), true, true},
};

// Positions in [0, 1): a spread, and the points where branches and the period turn.
std::vector<float> Phases(int32_t n, uint32_t seed) {
    static const float kSpecial[] = {0.0f,   0.25f, 0.5f, 0.75f, 0.125f,
                                     0.875f, 0.3f,  0.7f, 0.01f, 0.99999994f};
    std::vector<float> p(n > 0 ? n : 0);
    for (size_t i = 0; i < p.size(); ++i) {
        // The multiplication and addition wrap in 32 bits. The upper 24 bits divided by 2^24 fit a
        // float exactly, so the result cannot round up to 1.
        seed = seed * 1664525u + 1013904223u;
        // One value in seven is a branch point instead of a spread value, starting with element 3.
        // The largest is 0.99999994, the last float below 1.
        p[i] = i % 7 == 3 ? kSpecial[(i / 7) % 10] : static_cast<float>((seed >> 8) / 16777216.0);
    }
    return p;
}
// Phases stay below 1, so replacing each fifth element here is what brings the parameter 1.0 into
// the tests, first at element 10.
std::vector<float> Params(int32_t n, uint32_t seed) {
    static const float kSpecial[] = {0.0f, 0.5f, 1.0f, 0.2f, 0.25f, 0.75f};
    std::vector<float> c = Phases(n, seed);
    for (size_t i = 0; i < c.size(); i += 5) c[i] = kSpecial[(i / 5) % 6];
    return c;
}

// Every lane width and its neighbours, the block size and its neighbours, and three blocks.
constexpr int32_t kRenderCounts[] = {-1, 0, 1, 3, 4, 5, 7, 8, 12, 13, 16, 17, 21, 29, 35, 255, 256, 257, 600};

// What a wide build may differ by: a fused rounding or an approximated function in the bend moves the
// position by a few units in the last place, which the table's slope (below 10 per period) carries to
// the value.
constexpr float kWideTolerance = 1e-4f;

// Separates +0 from -0 but accepts any NaN for any other NaN, since the payload of a NaN is not
// part of the result.
bool SameFloat(float a, float b) {
    return std::isnan(a) ? std::isnan(b) : std::memcmp(&a, &b, sizeof a) == 0;
}
// The rest of a pass: the samples after the last whole group of four, per pass or per block of 256.
bool Alone(int32_t i, int32_t count) { return i >= count - count % 4; }

class ShapeRenderers : public CurveKernelBuild {};

TEST_P(ShapeRenderers, EveryBuildMatchesTheReference) {
    const ShapeTable table = Wave();
    const Build build = GetParam();
    for (const Renderer& k : kAllRenderers) {
        // The flag 0x100 has a zero low byte and must select the linear lookup, like 0, because
        // the reference tests only the low byte.
        for (int32_t flag : {0, 1, 0x100}) {
            const RefContext ref{table, (flag & 0xFF) != 0};
            for (int32_t shift : {0, 30}) {
                for (int32_t count : kRenderCounts) {
                    SCOPED_TRACE(std::string(k.name) + " count " + std::to_string(count) + " flag " +
                                 std::to_string(flag) + " shift " + std::to_string(shift));
                    const int32_t n = count > 0 ? count : 0;
                    const std::vector<float> phase = Phases(n, 7u + count);
                    // With a shift of 0 each sample has its own parameter. With 30, each index
                    // below 2^30 shifts to 0, so a vector of one element is enough.
                    const std::vector<float> param =
                        shift == 0 ? Params(n, 99u + count) : std::vector<float>{0.37f};
                    const float sentinel = -777.0f;
                    std::vector<float> out(n + kGuard, sentinel);
                    k.builds[build](table.Holder(), out.data(), phase.data(), param.data(), shift, count,
                                    flag);
                    for (int32_t i = 0; i < n; ++i) {
                        const float c = param[shift == 0 ? i : 0];
                        const float want = RefRender(k.position, ref, phase[i], c, Alone(i, count));
                        // Only the SSE2 build is held to the bits. This is why RefRender must be
                        // told which samples are alone: their other forms of the windows, the ring
                        // and the chirp round differently.
                        if (build == kSse2) {
                            ASSERT_TRUE(SameFloat(out[i], want))
                                << "sample " << i << " p " << phase[i] << " c " << c << ": " << out[i]
                                << " instead of " << want;
                        } else {
                            ASSERT_NEAR(out[i], want, kWideTolerance)
                                << "sample " << i << " p " << phase[i] << " c " << c;
                        }
                    }
                    for (int32_t i = n; i < n + kGuard; ++i) ASSERT_EQ(out[i], sentinel) << "past the count";
                }
            }
        }
    }
}

// Where no lane operation fuses or approximates, the lanes of every build give the SSE2 build's bits;
// counts that are whole groups of four leave no element-by-element rest.
TEST_P(ShapeRenderers, LanesWithoutFusingGiveTheSse2Bits) {
    const ShapeTable table = Wave();
    for (const Renderer& k : kAllRenderers) {
        // Renderers that fuse or call an approximated function in the lanes cannot give equal bits
        // and are left to the tolerance test.
        if (!k.exactLanes) continue;
        for (int32_t flag : {0, 1}) {
            for (int32_t count : {4, 12, 28, 256, 600}) {
                SCOPED_TRACE(std::string(k.name) + " count " + std::to_string(count) + " flag " +
                             std::to_string(flag));
                const std::vector<float> phase = Phases(count, 3u);
                const std::vector<float> param = Params(count, 5u);
                std::vector<float> want(count), got(count);
                k.builds[kSse2](table.Holder(), want.data(), phase.data(), param.data(), 0, count, flag);
                k.builds[GetParam()](table.Holder(), got.data(), phase.data(), param.data(), 0, count, flag);
                for (int32_t i = 0; i < count; ++i) ASSERT_TRUE(SameFloat(got[i], want[i])) << "sample " << i;
            }
        }
    }
}

// The parameter of sample i is element i >> shift, across the blocks of 256 as well (600 samples run as
// 256, 256 and 88; with a shift of 2 sample 300 uses element 75); a shift of 32 acts as 0; a phase
// array given as output gives what a separate output gets.
TEST_P(ShapeRenderers, ParameterShiftBlocksAndInPlaceOutput) {
    const ShapeTable table = Wave();
    constexpr int32_t kCount = 600;
    const std::vector<float> phase = Phases(kCount, 11u);
    // 150 parameters serve 600 samples: the last index, 599, shifts to 149. The vector has no
    // spare element, so an index that is too large leaves its allocation.
    const std::vector<float> quarter = Params(kCount / 4, 13u);
    std::vector<float> repeated(kCount);
    for (int32_t i = 0; i < kCount; ++i) repeated[i] = quarter[i >> 2];
    for (const Renderer& k : kAllRenderers) {
        SCOPED_TRACE(k.name);
        const ShapeRendererFn f = k.builds[GetParam()];
        for (int32_t flag : {0, 1}) {
            std::vector<float> perSample(kCount), shifted(kCount), asZero(kCount);
            f(table.Holder(), perSample.data(), phase.data(), repeated.data(), 0, kCount, flag);
            f(table.Holder(), shifted.data(), phase.data(), quarter.data(), 2, kCount, flag);
            // Uses the per-sample parameters again, so a kernel that shifted all indices to 0
            // would use the first element throughout and differ.
            f(table.Holder(), asZero.data(), phase.data(), repeated.data(), 32, kCount, flag);
            for (int32_t i = 0; i < kCount; ++i) {
                ASSERT_TRUE(SameFloat(shifted[i], perSample[i])) << "shift 2, sample " << i;
                ASSERT_TRUE(SameFloat(asZero[i], perSample[i])) << "shift 32, sample " << i;
            }
            if (!k.inPlace) continue;
            // A copy of the phases is both input and output. A kernel that wrote a sample before
            // it had read the phases it still needs would spoil later results.
            std::vector<float> inPlace = phase;
            f(table.Holder(), inPlace.data(), inPlace.data(), repeated.data(), 0, kCount, flag);
            for (int32_t i = 0; i < kCount; ++i)
                ASSERT_TRUE(SameFloat(inPlace[i], perSample[i])) << "in place " << i;
        }
    }
}

// The parameter array holds one element per shifted index and no more: with a shift of 30 a block of
// 4096 samples reads one element (the sanitizer sees any other read).
TEST_P(ShapeRenderers, ConstantParameterReadsOneElement) {
    const ShapeTable table = Wave();
    const std::vector<float> phase = Phases(4096, 17u);
    const std::vector<float> constant{0.62f};
    const std::vector<float> repeated(4096, 0.62f);
    for (const Renderer& k : kAllRenderers) {
        SCOPED_TRACE(k.name);
        std::vector<float> one(4096), many(4096);
        // The constant lives in a heap block of one float, and its result is compared with that of
        // a full array of equal values, so both the reads and the rendering are covered.
        k.builds[GetParam()](table.Holder(), one.data(), phase.data(), constant.data(), 30, 4096, 0);
        k.builds[GetParam()](table.Holder(), many.data(), phase.data(), repeated.data(), 0, 4096, 0);
        for (int32_t i = 0; i < 4096; ++i) ASSERT_TRUE(SameFloat(one[i], many[i])) << "sample " << i;
    }
}

// A constant parameter far outside [0, 1] (the dispatcher passes constants unclamped), or not a number at
// all, bends phases to any position: the lookups still read only the table and its guards, in the lanes
// and in the element-by-element rest alike.
TEST_P(ShapeRenderers, ParametersOutsideTheRangeStayInsideTheTable) {
    const ShapeTable table = Wave();
    const float kInf = std::numeric_limits<float>::infinity();
    const std::vector<float> phase = Phases(37, 19u);
    for (float c : {1e30f, -1e30f, std::numeric_limits<float>::quiet_NaN(), kInf, -kInf, 3.5f, -0.75f}) {
        for (const Renderer& k : kAllRenderers) {
            for (int32_t flag : {0, 1}) {
                SCOPED_TRACE(std::string(k.name) + " c " + std::to_string(c));
                // 37 samples are nine groups of four and one lone sample. The values themselves
                // are not compared, as such parameters need not give a finite result; what counts
                // is that all are written and nothing behind them.
                GuardedOutput out(37);
                k.builds[GetParam()](table.Holder(), out.Data(), phase.data(), &c, 30, 37, flag);
                out.ExpectWrittenExactly();
            }
        }
    }
}

// The known positions of the bends, read through the ramp table, whose lookup returns the position.
struct KnownBend {
    int position;
    float p, c, y;
};
// The numbers follow from RefRender. Position 8 with c = 0.2 multiplies 0.375 by 4, giving 1.5 and
// so 0.5; position 12 with c = 1 gives 0.5 + 15 * 0.25 = 4.25 and so 0.25; position 24 with c =
// 0.75 has the level 0.5, which replaces 0.2; position 26 with c = 1 gives 0.5^20.
const KnownBend kKnownBends[] = {
    {5, 0.5f, 0.5f, 0.5f},
    {5, 0.005f, 0.0f, 0.25f},
    {5, 0.01f, 0.0f, 0.5f},
    {5, 0.505f, 0.0f, 0.75f},
    {6, 0.5f, 1.0f, 0.00390625f},
    {6, 0.5f, 0.0f, 0.99609375f},
    {6, 0.0f, 0.3f, 0.0f},
    {7, 0.005f, 0.0f, 0.5f},
    {7, 0.02f, 0.0f, 0.0f},
    {7, 0.4f, 1.0f, 0.4f},
    {8, 0.5f, 1.0f, 0.0f},
    {8, 0.375f, 0.2f, 0.5f},
    {12, 0.5f, 1.0f, 0.25f},
    {12, 0.3f, 0.0f, 0.3f},
    {16, 0.75f, 0.5f, 0.25f},
    {17, 0.005f, 0.0f, 0.5f},
    {17, 0.01f, 0.0f, 0.0f},
    {17, 0.25f, 0.5f, 0.5f},
    {18, 0.0f, 0.5f, 0.0f},
    {18, 0.5f, 0.5f, 0.0f},
    {18, 0.125f, 0.5f, 0.75f},
    {19, 0.25f, 1.0f, 0.00390625f},
    {19, 0.25f, 0.0f, 0.99609375f},
    {19, 0.5f, 0.3f, 0.0f},
    {20, 0.2f, 0.3f, 0.2f},
    {20, 0.3f, 0.3f, 0.7f},
    {20, 0.9f, 0.3f, 0.1f},
    {20, 0.4f, 0.0f, 0.6f},
    {27, 0.3f, 0.0f, 0.0f},
    {27, 0.74f, 0.0f, 0.5f},
    {27, 0.5f, 0.5f, 13.0f / 27.0f},
    {15, 0.25f, 0.5f, 0.25f},
    {15, 0.5f, 0.9f, 0.5f},
    {15, 0.0f, 0.2f, 0.0f},
    // Values shaped after the lookup of v = p.
    {22, 0.5f, 0.5f, 0.5f},
    {22, 0.6f, 0.5f, -0.6f},
    {23, 0.3f, 0.5f, 0.7f},
    {23, 0.2f, 0.8f, 0.2f},
    {24, 0.2f, 0.5f, 0.2f},
    {24, 0.2f, 0.75f, 0.5f},
    {25, 0.1f, 0.2f, 0.0f},
    {25, 0.2f, 0.2f, 0.2f},
    {26, 0.5f, 0.5f, 0.5f},
    {26, 0.5f, 1.0f, 9.5367432e-7f},
};

TEST_P(ShapeRenderers, KnownPositionsOfTheBends) {
    const ShapeTable ramp = RampTable();
    for (const KnownBend& b : kKnownBends) {
        const Renderer& k = kAllRenderers[b.position - kFirstRenderer];
        // One sample in the lanes (the first of eight) and one alone (a count of one).
        for (int32_t count : {8, 1}) {
            SCOPED_TRACE(std::string(k.name) + " p " + std::to_string(b.p) + " c " + std::to_string(b.c) +
                         " count " + std::to_string(count));
            const std::vector<float> phase(count, b.p);
            std::vector<float> out(count);
            k.builds[GetParam()](ramp.Holder(), out.data(), phase.data(), &b.c, 30, count, 0);
            // EXPECT_FLOAT_EQ allows four units in the last place, because most of the listed
            // decimals are themselves rounded. The wide builds get a slightly larger bound that
            // grows with the value.
            if (GetParam() == kSse2) {
                EXPECT_FLOAT_EQ(out[0], b.y);
            } else {
                EXPECT_NEAR(out[0], b.y, 2e-6f + 4e-7f * std::fabs(b.y));
            }
        }
    }
}

// The windows and the ring on a table that holds 1 everywhere give their factors.
TEST_P(ShapeRenderers, WindowsAndRingFactors) {
    // Constant entries make both lookups return 1 at any position, so the output is the window or
    // the ring alone.
    const ShapeTable ones([](int32_t) { return 1.0f; });
    struct Case {
        int position;
        float p, factor;
    };
    // The parameter is 0, so the ring runs once per period: its sine is 1 at p = 0.25 and -1 at
    // 0.75. Positions 9 and 10 separate the two windows at 0.25, where the edge fade has reached 1
    // and the Hann window 0.5.
    const Case cases[] = {{9, 0.0f, 0.0f},   {9, 0.125f, 0.5f}, {9, 0.25f, 1.0f},  {9, 0.75f, 1.0f},
                          {9, 0.875f, 0.5f}, {10, 0.0f, 0.0f},  {10, 0.25f, 0.5f}, {10, 0.5f, 1.0f},
                          {13, 0.0f, 0.0f},  {14, 0.5f, 1.0f},  {11, 0.0f, 0.0f},  {11, 0.25f, 1.0f},
                          {11, 0.75f, -1.0f}};
    const float zero = 0.0f;
    for (const Case& w : cases) {
        for (int32_t flag : {0, 1}) {
            for (int32_t count : {8, 1}) {
                const Renderer& k = kAllRenderers[w.position - kFirstRenderer];
                SCOPED_TRACE(std::string(k.name) + " p " + std::to_string(w.p) + " count " +
                             std::to_string(count));
                const std::vector<float> phase(count, w.p);
                std::vector<float> out(count);
                k.builds[GetParam()](ones.Holder(), out.data(), phase.data(), &zero, 30, count, flag);
                EXPECT_NEAR(out[0], w.factor, 1e-6f);
            }
        }
    }
}

// The knee 0.01 + 0.98 w at w = 0.2: one rounding in the wide builds (the float nearest to 0.206), two
// in the SSE2 build; ShapeTwoCyclePhase shows it as p / knee.
TEST_P(ShapeRenderers, KneeRoundsOnceWhereTheBuildFuses) {
    const ShapeTable ramp = RampTable();
    const float fused = __builtin_bit_cast(float, 0x3E52F1AAu);
    const float separate = __builtin_bit_cast(float, 0x3E52F1ABu);
    const float w = 0.2f, p = 0.1f;
    const float knee = GetParam() == kSse2 ? separate : fused;
    const std::vector<float> phase(8, p);
    std::vector<float> out(8);
    // p = 0.1 lies below the knee, so this renderer reads the ramp at p / knee and the output
    // shows the quotient directly.
    kAllRenderers[17 - kFirstRenderer].builds[GetParam()](ramp.Holder(), out.data(), phase.data(), &w, 30, 8,
                                                          0);
    EXPECT_EQ(BitsOf(out[0]), BitsOf(p / knee));
    // Guards the test itself: if the two knees gave the same quotient, the comparison above could
    // not tell one rounding from two.
    EXPECT_NE(BitsOf(p / fused), BitsOf(p / separate));
}

// ShapePowerMirroredPhase at p = 0.51, w = 0.5 (exponent 1): the wide lanes give exp(ln c), one unit
// below c = |2p - 1|; the SSE2 build and the element-by-element rest give c itself.
TEST_P(ShapeRenderers, PowerOneInTheLanesIsExpOfLog) {
    const ShapeTable ramp = RampTable();
    const float w = 0.5f;
    // 17 samples are sixteen in the lanes and one in the rest, so element 0 shows the lane
    // arithmetic and element 16 the element-by-element form.
    const std::vector<float> phase(17, 0.51f);
    std::vector<float> out(17);
    kAllRenderers[19 - kFirstRenderer].builds[GetParam()](ramp.Holder(), out.data(), phase.data(), &w, 30, 17,
                                                          0);
    const uint32_t c = BitsOf(std::fabs(2.0f * 0.51f - 1.0f));
    EXPECT_EQ(BitsOf(out[0]), GetParam() == kSse2 ? c : 0x3CA3D6FFu);
    EXPECT_EQ(BitsOf(out[16]), c);
}

// The two-reading renderers at their ends: c = 0 gives the plain lookup (the shifted product its
// square), c = 1 the second reading.
TEST_P(ShapeRenderers, TwoReadingRenderersAtTheirEnds) {
    const ShapeTable table = Wave();
    const RefContext ref{table, false};
    const std::vector<float> phase = Phases(300, 23u);
    for (float c : {0.0f, 1.0f}) {
        for (int position : {21, 28, 29, 30, 31}) {
            const Renderer& k = kAllRenderers[position - kFirstRenderer];
            SCOPED_TRACE(std::string(k.name) + " c " + std::to_string(c));
            std::vector<float> out(300);
            k.builds[GetParam()](table.Holder(), out.data(), phase.data(), &c, 30, 300, 0);
            for (int32_t i = 0; i < 300; ++i) {
                const float v = ref.T(phase[i]);
                const float mirror = ref.T(std::fmax(1.0f - phase[i], 0.0f));
                // The same mapping from value to position as in RefRender, written out here so
                // that the ends are checked without its blending formula.
                const float self = ref.T(Clamp((v + 1.0f) * 0.5f, 0.0f, 1.0f));
                float want = v;
                if (position == 28) want = c == 0 ? v * v : v * ref.T(phase[i] + 1.0f);
                if (c == 1 && position == 21) want = mirror;
                if (c == 1 && position == 29) want = v * mirror;
                if (c == 1 && position == 30) want = self;
                if (c == 1 && position == 31) want = ref.T(Clamp((self + 1.0f) * 0.5f, 0.0f, 1.0f));
                // A blend such as v + (mirror - v) * 1 can miss mirror by a rounding, so even the
                // ends need a small tolerance.
                ASSERT_NEAR(out[i], want, 2e-6f) << "sample " << i;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Builds, ShapeRenderers, ::testing::ValuesIn(kBuilds), BuildParamName);

// ---------------------------------------------------------------- lookups, ramp and oscillators

using ShapeLookups = ShapeRenderers;

TEST_P(ShapeLookups, LookupsMatchTheReferenceAndTheirKnownEntries) {
    const ShapeTable table = Wave();
    const Build build = GetParam();
    const ShapeLookupFn linear[] = KW_BUILDS(ShapeTableLinearLookup);
    const ShapeLookupFn cubic[] = KW_BUILDS(ShapeTableCubicLookup);
    for (int32_t count : kRenderCounts) {
        const int32_t n = count > 0 ? count : 0;
        const std::vector<float> phase = Phases(n, 29u + count);
        for (bool isCubic : {false, true}) {
            SCOPED_TRACE(std::string(isCubic ? "cubic" : "linear") + " count " + std::to_string(count));
            std::vector<float> out(n + kGuard, -777.0f);
            (isCubic ? cubic : linear)[build](table.Holder(), out.data(), phase.data(), count);
            for (int32_t i = 0; i < n; ++i) {
                const float want = isCubic ? RefCubic(table, phase[i]) : RefLinear(table, phase[i]);
                // The lanes of the plain lookups must match the reference bits in each build. Only
                // the lone samples of the wide builds may differ, by at most 2e-7.
                if (build == kSse2 || !Alone(i, count)) {
                    ASSERT_TRUE(SameFloat(out[i], want)) << "sample " << i << " at " << phase[i];
                } else {
                    ASSERT_NEAR(out[i], want, 2e-7f) << "sample " << i << " at " << phase[i];
                }
            }
            for (int32_t i = n; i < n + kGuard; ++i) ASSERT_EQ(out[i], -777.0f);
            std::vector<float> inPlace = phase;
            (isCubic ? cubic : linear)[build](table.Holder(), inPlace.data(), inPlace.data(), count);
            // Compares with the separate output of the same build and not with the reference, so
            // the bits must agree even for the samples that had a tolerance.
            for (int32_t i = 0; i < n; ++i) ASSERT_TRUE(SameFloat(inPlace[i], out[i])) << "in place " << i;
        }
    }

    // Entries exactly: y = 0.5 is entry 4096, y = 1 entry 0, the middle of the last interval the mean of
    // entries 8191 and 0; the cubic at n / 8192 is entry n, near 0 and 1 across the period boundary.
    const float at[] = {0.5f, 1.0f, 8191.5f / 8192.0f, 1.0f / 8192.0f, 0.0f, 8191.0f / 8192.0f};
    for (int32_t count : {8, 1}) {
        for (int k = 0; k < 6; ++k) {
            const std::vector<float> phase(count, at[k]);
            std::vector<float> l(count), c(count);
            linear[build](table.Holder(), l.data(), phase.data(), count);
            cubic[build](table.Holder(), c.data(), phase.data(), count);
            // For a phase of 1 the index is 8192, which the table's operator wraps to entry 0,
            // matching what the kernels must read.
            const float entry = table[static_cast<int32_t>(at[k] * 8192.0f)];
            if (k == 2) {
                EXPECT_NEAR(l[0], (table[8191] + table[0]) / 2, 1e-7f);
            } else {
                EXPECT_EQ(l[0], entry) << at[k];
                EXPECT_EQ(c[0], entry) << at[k];
            }
        }
    }
    // On a straight line the cubic gives the line.
    const ShapeTable line([](int32_t n) { return n < 4000 ? 0.0f : (n - 4000) / 1024.0f; });
    const std::vector<float> phase(8, 4100.25f / 8192.0f);
    std::vector<float> out(8);
    cubic[build](line.Holder(), out.data(), phase.data(), 8);
    EXPECT_FLOAT_EQ(out[0], 100.25f / 1024.0f);
}

TEST_P(ShapeLookups, PhaseRampKnownValues) {
    const PhaseRampFn ramp = KW_BUILD(PhaseRamp, GetParam());
    std::vector<float> out(8, -1.0f);
    // Five steps end at 1.25, and the returned phase is reduced to 0.25. The stored fifth value
    // stays 1.0, and so does the phase returned after four steps: exactly 1 is not folded to 0.
    EXPECT_EQ(ramp(out.data(), 0.0, 0.25, 5), 0.25);
    EXPECT_EQ(out, (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f, 1.0f, -1.0f, -1.0f, -1.0f}));
    EXPECT_EQ(ramp(out.data(), 0.0, 0.25, 4), 1.0);
    EXPECT_EQ(ramp(out.data(), 0.0, 0.25, 3), 0.75);
    std::vector<float> a(6), b(6), c(6);
    // Starts that differ by a whole period must give identical samples, so the start phase is
    // reduced before the ramp begins.
    ramp(a.data(), 1.25, 0.1, 6);
    ramp(b.data(), 0.25, 0.1, 6);
    EXPECT_EQ(a, b);
    // A negative start is moved up into the period: -0.25 becomes 0.75.
    ramp(c.data(), -0.25, 0.0, 1);
    EXPECT_EQ(c[0], 0.75f);
    // With no samples to write the output is not touched, so a null pointer is allowed here, yet
    // the start phase is still reduced: 3.25 returns 0.25.
    EXPECT_EQ(ramp(nullptr, 3.25, 0.1, 0), 0.25);
    EXPECT_EQ(ramp(nullptr, 0.0, 0.1, -1), 0.0);
}

// The fixed-point phase of x: its fraction times 2^32 - 1, truncated, wrapping below 0.
uint32_t Word(double x) {
    return static_cast<uint32_t>(static_cast<int64_t>((x - std::trunc(x)) * 4294967295.0));
}

TEST_P(ShapeLookups, OscillatorsMatchTheReference) {
    const ShapeTable table = Wave();
    const ShapeOscillatorFn linear = KW_BUILD(ShapeTableOscillatorLinear, GetParam());
    const ShapeOscillatorFn cubic = KW_BUILD(ShapeTableOscillatorCubic, GetParam());
    for (double step : {0.0123, 0.37, -0.05, 1.0 / 8192}) {
        for (int32_t count : kRenderCounts) {
            for (bool isCubic : {false, true}) {
                SCOPED_TRACE(std::to_string(step) + " count " + std::to_string(count) +
                             (isCubic ? " cubic" : ""));
                const int32_t n = count > 0 ? count : 0;
                std::vector<float> out(n + kGuard, -777.0f);
                const double next = (isCubic ? cubic : linear)(table.Holder(), out.data(), 0.8, step, count);
                uint32_t c = Word(0.8);
                // The unsigned addition wraps at 2^32, which is one period, so the phase needs no
                // reduction. With start 0.8 the step 0.37 crosses the period at the first
                // addition.
                for (int32_t i = 0; i < n; ++i, c += Word(step)) {
                    // The upper 13 bits select one of the 8192 entries and the lower 19 bits are
                    // the fraction, which a float holds exactly.
                    const int32_t e = static_cast<int32_t>(c >> 19);
                    const float f = static_cast<float>(c & 0x7FFFF) * 0x1p-19f;
                    const float want =
                        isCubic ? RefCubicAt(table, e, f) : table[e] + (table[e + 1] - table[e]) * f;
                    if (GetParam() == kSse2) {
                        ASSERT_TRUE(SameFloat(out[i], want)) << "sample " << i;
                    } else {
                        ASSERT_NEAR(out[i], want, 2e-7f) << "sample " << i;
                    }
                }
                for (int32_t i = n; i < n + kGuard; ++i) ASSERT_EQ(out[i], -777.0f);
                // The factor is 1 / (2^32 - 1), the inverse of the scale in Word. With no samples
                // c is still the word of the start phase, so that is what must be returned.
                EXPECT_EQ(next, c * 2.3283064370807974e-10);
            }
        }
    }
}

TEST_P(ShapeLookups, OscillatorKnownValues) {
    const ShapeOscillatorFn linear = KW_BUILD(ShapeTableOscillatorLinear, GetParam());
    const ShapeOscillatorFn cubic = KW_BUILD(ShapeTableOscillatorCubic, GetParam());
    // Phase 0.5 is the word 0x7FFFFFFF: entry 4095 with the fraction 524287 / 524288, not entry 4096.
    const ShapeTable step([](int32_t n) { return n >= 4096 ? 1.0f : 0.0f; });
    std::vector<float> out(17);
    linear(step.Holder(), out.data(), 0.5, 0.0, 17);
    EXPECT_EQ(out[0], 524287.0f / 524288.0f);
    EXPECT_EQ(out[16], 524287.0f / 524288.0f);
    // Four steps of 0.25 return 4294967292 / (2^32 - 1), not 1.
    EXPECT_EQ(linear(step.Holder(), out.data(), 0.0, 0.25, 4), 0.9999999993015081);
    EXPECT_EQ(cubic(step.Holder(), out.data(), 0.0, 0.25, 4), 0.9999999993015081);
    // Entry 8191 interpolates toward entry 0, through the guard after the table.
    const ShapeTable edge([](int32_t n) { return n == 0 ? 1.0f : 0.0f; });
    for (int32_t count : {16, 1}) {
        linear(edge.Holder(), out.data(), 8191.5 / 8192, 0.0, count);
        EXPECT_NEAR(out[0], 0.5f, 1e-5f);
        cubic(edge.Holder(), out.data(), 8191.0 / 8192 + 1e-9, 0.0, count);
        EXPECT_NEAR(out[0], 0.0f, 1e-5f);
    }
}

// Phases and phase steps far outside the supported range, infinities and NaN: the oscillators read only
// the table, and the lookups any position.
TEST_P(ShapeLookups, ExtremePhasesStayInsideTheTable) {
    const ShapeTable table = Wave();
    const double kInf = std::numeric_limits<double>::infinity();
    for (double x : {1e30, -1e30, kInf, -kInf, std::numeric_limits<double>::quiet_NaN(), 5e9, -0.7}) {
        SCOPED_TRACE(x);
        const std::vector<float> phase(37, static_cast<float>(x));
        // Five outputs of 37 samples, so each kernel meets the extreme phase in whole groups and
        // in the rest. As no value is defined for such input, only the extent of the writes is
        // checked.
        GuardedOutput linear(37), cubic(37), ramp(37), linearLookup(37), cubicLookup(37);
        KW_BUILD(ShapeTableOscillatorLinear, GetParam())(table.Holder(), linear.Data(), x, x, 37);
        KW_BUILD(ShapeTableOscillatorCubic, GetParam())(table.Holder(), cubic.Data(), 0.1, x, 37);
        KW_BUILD(PhaseRamp, GetParam())(ramp.Data(), x, 0.1, 37);
        KW_BUILD(ShapeTableLinearLookup, GetParam())(table.Holder(), linearLookup.Data(), phase.data(), 37);
        KW_BUILD(ShapeTableCubicLookup, GetParam())(table.Holder(), cubicLookup.Data(), phase.data(), 37);
        for (const GuardedOutput* out : {&linear, &cubic, &ramp, &linearLookup, &cubicLookup})
            out->ExpectWrittenExactly();
    }
}

INSTANTIATE_TEST_SUITE_P(Builds, ShapeLookups, ::testing::ValuesIn(kBuilds), BuildParamName);

// ---------------------------------------------------------------------------- modes and dispatch

TEST(ShapeModes, ModesReachTheirKernelsAndOthersRenderNothing) {
    const ShapeTable table = Wave();
    const std::vector<float> phase = Phases(40, 31u);
    const float c = 0.4f;
    for (int32_t flag : {0, 1}) {
        std::vector<float> got(40), want(40);
        // Mode 0 is the plain lookup, and the flag alone chooses between cubic and linear.
        RenderShapeMode(0, table.Holder(), got.data(), phase.data(), &c, 30, 40, flag);
        (flag ? ShapeTableCubicLookup : ShapeTableLinearLookup)(table.Holder(), want.data(), phase.data(),
                                                                40);
        EXPECT_EQ(got, want);
        for (int32_t mode = 1; mode <= kLastShapeMode; ++mode) {
            RenderShapeMode(mode, table.Holder(), got.data(), phase.data(), &c, 30, 40, flag);
            // Mode 1 is the first renderer, position 5, so the index is mode - 1. The dispatched
            // routine may belong to a wider build than the SSE2 one called here, hence the
            // tolerance.
            kAllRenderers[mode - 1].builds[kSse2](table.Holder(), want.data(), phase.data(), &c, 30, 40,
                                                  flag);
            for (int32_t i = 0; i < 40; ++i) ASSERT_NEAR(got[i], want[i], kWideTolerance) << "mode " << mode;
        }
    }
    // No array, no table: a mode beyond the last one (or below 0) must not touch any of them.
    for (int32_t mode : {kLastShapeMode + 1, 1000, -1}) {
        // Null pointers with a count of 4096 make any access fail visibly, so returning normally
        // shows that the mode was rejected before the arrays were used.
        RenderShapeMode(mode, nullptr, nullptr, nullptr, nullptr, 0, 4096, 0);
    }
}

// Renders a fixed fixture with a routine (or the kernel pointer) and returns what it wrote.
template <class Routine> struct Fixture;
template <> struct Fixture<ShapeRendererRoutine> {
    template <class F> static std::vector<double> Run(F f) {
        // Static, so the 8192 entries are computed once although Run is called for several
        // routines. The table is only read after that, and C++ makes its first initialization safe
        // for concurrent callers.
        static const ShapeTable table = Wave();
        const std::vector<float> phase = Phases(37, 41u);
        const std::vector<float> param = Params(37, 43u);
        std::vector<float> out(37);
        // 37 samples use whole groups as well as the rest, and flag 1 selects the cubic lookup.
        // Each call builds its own inputs and output, so concurrent runs share nothing they write.
        f(table.Holder(), out.data(), phase.data(), param.data(), 0, 37, 1);
        return {out.begin(), out.end()};
    }
};
template <> struct Fixture<ShapeLookupRoutine> {
    template <class F> static std::vector<double> Run(F f) {
        static const ShapeTable table = Wave();
        const std::vector<float> phase = Phases(37, 47u);
        std::vector<float> out(37);
        f(table.Holder(), out.data(), phase.data(), 37);
        return {out.begin(), out.end()};
    }
};
template <> struct Fixture<PhaseRampRoutine> {
    template <class F> static std::vector<double> Run(F f) {
        std::vector<float> out(37);
        f(out.data(), 0.3, 0.0123, 37);
        return {out.begin(), out.end()};
    }
};
template <> struct Fixture<ShapeOscillatorRoutine> {
    template <class F> static std::vector<double> Run(F f) {
        static const ShapeTable table = Wave();
        std::vector<float> out(37);
        f(table.Holder(), out.data(), 0.3, 0.0123, 37);
        return {out.begin(), out.end()};
    }
};

// Expands the kernel list into one row per kernel: its name, the dispatched object, its three
// builds, and a call that selects the Fixture by the routine type. A kernel added to the list is
// thus checked without a change here, apart from the expected number of rows.
std::vector<DispatchRow> ShapeDispatchRows() {
    return {
#define KW_SHAPE_KERNEL(name, Routine, builds)                                                               \
    MakeDispatchRow(#name, name, YKernelVariants<Routine*> KW_BUILDS(name),                                  \
                    [](auto routine) { return Fixture<Routine>::Run(routine); }),
#include "kernels/shapes/ShapeKernelList.h"
#undef KW_SHAPE_KERNEL
    };
}

TEST(ShapeDispatch, PointersHoldTheRoutineOfTheLevel) {
    const std::vector<DispatchRow> rows = ShapeDispatchRows();
    // 29 renderers, two lookups, the phase ramp and two oscillators make 34, so a kernel lost from
    // or added to the list is noticed.
    EXPECT_EQ(rows.size(), 34u);
    CheckDispatch(rows);
}

TEST(ShapeDispatch, ConcurrentFirstCallsAllGetTheRightValues) {
    CheckConcurrentFirstCalls(ShapeDispatchRows());
}

} // namespace
