/*
 * Checks a fixed-point position ramp and a cubic interpolating resampler against scalar
 * references. The ramp runs through its dispatched kernel object, first on hand-worked cases and
 * then against ReferenceRamp. The resampler runs once per instruction-set build: the fixture skips
 * a build the host cannot execute, calls its routine on a random Channel, and the tests compare
 * the outputs with source samples or with the values AllowedValues computes for the same position.
 * Both kernels stop at a limit that the next position must not pass. The last tests exercise
 * dispatch, where the kernel objects are state shared by the process.
 */
#include "kernels/signal/ResamplerKernels.h"

#include "PolyKernelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace {

// The routines each kernel's pointer must hold, by the rule of its row.
#define KW_KERNEL KW_KERNEL_EXPECTED_BUILDS
#include "kernels/signal/ResamplerKernelList.h"
#undef KW_KERNEL

// One sample in the position format: the bits from 32 up hold the sample index and the low 32 bits
// the fraction, so one and a half samples is kOne + kOne / 2.
constexpr int64_t kOne = int64_t{1} << 32;

// ---------------------------------------------------------------------------------------------
// FixedPointRampToLimit

struct RampResult {
    std::vector<int64_t> positions;
    // Number of positions before the one whose successor passes the limit, or the given count when
    // no successor does.
    int32_t used;
    // The position after the last written one, which is where a following ramp would start.
    int64_t next;
};

// Positions past the written ones keep the sentinel.
constexpr int64_t kSentinel = 0x5A5A5A5A5A5A5A5A;

// Runs the ramp into eight slots, more than the small counts used here, so that a write past the
// expected end replaces a sentinel. The count must not exceed 8. The initial -99 shows up in a
// comparison if the kernel leaves used unset.
RampResult RampToLimit(int32_t count, int64_t start, int64_t step, int64_t limit) {
    RampResult r{std::vector<int64_t>(8, kSentinel), -99, 0};
    r.next = FixedPointRampToLimit(r.positions.data(), count, start, step, limit, &r.used);
    return r;
}

TEST(FixedPointRampToLimit, CountsOnlyPositionsWhoseSuccessorStaysWithinTheLimit) {
    // The successors are 10, 20 and 30. Position 20 is written before its successor 30 fails
    // against 25, so three positions are stored but only two count, and the failing 30 is
    // returned.
    const RampResult r = RampToLimit(5, 0, 10, 25);
    EXPECT_EQ(r.used, 2);
    EXPECT_EQ(r.next, 30);
    EXPECT_EQ(r.positions,
              (std::vector<int64_t>{0, 10, 20, kSentinel, kSentinel, kSentinel, kSentinel, kSentinel}));
}

TEST(FixedPointRampToLimit, ALimitNeverPassedCountsEveryPosition) {
    // Writes 7, 10, 13 and 16. The last successor, 19, is also below the limit, so used equals the
    // count and 19 is returned.
    const RampResult r = RampToLimit(4, 7, 3, 1000);
    EXPECT_EQ(r.used, 4);
    EXPECT_EQ(r.next, 7 + 4 * 3);
    EXPECT_EQ(r.positions[3], 16);
    EXPECT_EQ(r.positions[4], kSentinel);
}

TEST(FixedPointRampToLimit, NoCountWritesNothingAndReturnsStart) {
    // A negative count comes back in used unchanged instead of being raised to 0, so -3 reports
    // -3.
    for (const int32_t count : {0, -3}) {
        const RampResult r = RampToLimit(count, 5, 1, 100);
        EXPECT_EQ(r.used, count);
        EXPECT_EQ(r.next, 5);
        EXPECT_EQ(r.positions[0], kSentinel);
    }
}

// The limit test compares the exact sum: a step that carries a position beyond the 64-bit range
// has passed every limit, and one that carries it below the range has passed none.
TEST(FixedPointRampToLimit, ASumBeyondTheIntegerRangeComparesAsTheExactSum) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    // The first sum is kMax + 5. Wrapped to 64 bits it would be very negative and seem to lie
    // below the limit, so this case fails if the kernel compares the wrapped value.
    const RampResult up = RampToLimit(4, kMax - 5, 10, kMax);
    EXPECT_EQ(up.used, 0);
    EXPECT_EQ(up.positions[1], kSentinel);

    // The sum below the range does not pass the limit, so the first position counts; the ramp then
    // goes on from the wrapped sum, which does.
    const RampResult down = RampToLimit(3, kMin + 5, -10, kMin + 100);
    // The first sum, kMin - 5, wraps to kMax - 4, which becomes the second position. Its own
    // successor, kMax - 14, is above kMin + 100, so the ramp stops with one position counted.
    EXPECT_EQ(down.used, 1);
}

// One addition per position, the limit compared with the exact sum; the position that follows a sum
// outside the 64-bit range is the wrapped sum.
RampResult ReferenceRamp(int32_t count, int64_t start, int64_t step, int64_t limit) {
    // Starts used at count, the answer for a ramp that never passes its limit; a count of zero or
    // less skips the loop and keeps both this value and the start position.
    RampResult r{std::vector<int64_t>(static_cast<size_t>(std::max(count, 0)), kSentinel), count, start};
    for (int32_t i = 0; i < count; ++i) {
        r.positions[static_cast<size_t>(i)] = r.next;
        // 128 bits hold the sum of two 64-bit values without overflow, which gives the limit test
        // the exact sum.
        const __int128 exact = static_cast<__int128>(r.next) + step;
        // The addition is done on unsigned values because signed overflow is undefined in C++,
        // while unsigned addition wraps.
        r.next = static_cast<int64_t>(static_cast<uint64_t>(r.next) + static_cast<uint64_t>(step));
        // The position has been stored and next advanced before this test, so a stopped ramp still
        // returns the successor that passed the limit.
        if (exact > limit) {
            r.used = i;
            break;
        }
    }
    return r;
}

TEST(FixedPointRampToLimit, MatchesOneAdditionPerPositionForRisingAndFallingRamps) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    std::mt19937_64 random(7);
    std::uniform_int_distribution<int64_t> small(-1000, 1000);
    struct Case {
        int64_t start, step, limit;
    };
    // Edge cases: a zero step below and above the limit, a start equal to the limit, a successor
    // that meets the limit exactly (-10, -7, -4, -1, where -1 does not yet pass), and a sum that
    // leaves the 64-bit range at the sixth position. The falling ramp from 100 stops at once,
    // since its first successor 91 is still above 50.
    std::vector<Case> cases = {{0, 0, 5},    {9, 0, 5}, {5, 1, 5}, {-10, 3, -1}, {kMax - 40, 7, kMax},
                               {100, -9, 50}};
    // Dividing by 7 and 13 fills the low 32 bits, so these ramps have fractional starts and steps
    // of both signs.
    for (int k = 0; k < 300; ++k)
        cases.push_back({small(random) * kOne / 7, small(random) * kOne / 13, small(random) * kOne});
    for (const Case& c : cases) {
        for (const int32_t count : {1, 2, 7, 40}) {
            SCOPED_TRACE(::testing::Message() << "start " << c.start << ", step " << c.step << ", limit "
                                              << c.limit << ", count " << count);
            const RampResult expected = ReferenceRamp(count, c.start, c.step, c.limit);
            std::vector<int64_t> positions(static_cast<size_t>(count), kSentinel);
            int32_t used = -99;
            const int64_t next =
                FixedPointRampToLimit(positions.data(), count, c.start, c.step, c.limit, &used);
            EXPECT_EQ(positions, expected.positions);
            EXPECT_EQ(used, expected.used);
            EXPECT_EQ(next, expected.next);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// CubicResample

struct ResampleBuild {
    const char* name;
    int level;
    CubicResampleFn resample;
    // The arithmetic each build may use for a position: grouped positions convert the fraction with
    // two roundings, single ones with one; some builds fuse the cubic's multiply-adds.
    bool groupFused;
    // Kept apart from groupFused because the two can differ: the AVX512 row fuses single positions
    // but not grouped ones.
    bool singleFused;
};

const ResampleBuild kResampleBuilds[] = {
    {"SSE2", 2, &kernels_sse2::CubicResample, false, false},
    {"AVX2", 8, &kernels_avx2::CubicResample, true, true},
    {"AVX512", 9, &kernels_avx512::CubicResample, false, true},
};

// A channel of samples with the one leading and three trailing zero elements that sample buffers
// keep, in a block of exactly that size so that the address sanitizer sees any read beyond them.
class Channel {
public:
    // Sample 0 is stored at element 1, so index -1 and the three indices from length on are valid
    // zeros. The same length and seed give the same samples on each run.
    explicit Channel(int32_t length, uint32_t seed = 1) : m_storage(static_cast<size_t>(length) + 4, 0.0f) {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> value(-1.0f, 1.0f);
        for (int32_t i = 0; i < length; ++i) m_storage[static_cast<size_t>(i) + 1] = value(random);
    }
    const float* Samples() const { return m_storage.data() + 1; }
    float* Samples() { return m_storage.data() + 1; }
    int32_t Length() const { return static_cast<int32_t>(m_storage.size()) - 4; }
    // With a step of zero or more, a counted position is at most Length() - 2. The cubic reads two
    // samples ahead of it, so the furthest read is index Length(), the first trailing zero.
    int32_t LimitIndex() const { return Length() - 2; }

private:
    std::vector<float> m_storage;
};

// Catmull-Rom cubic through s1 at f = 0 and s2 at f = 1. The grouping of the operations decides
// the last bit, and the tests compare exactly, so the terms must not be rearranged even where the
// algebra is the same.
float CatmullRomPlain(float s0, float s1, float s2, float s3, float f) {
    const float c1 = (s2 - s0) * 0.5f;
    const float c2 = ((s2 + s2) + s0) - (s1 * 5.0f + s3) * 0.5f;
    const float c3 = (((s1 - s2) * 3.0f - s0) + s3) * 0.5f;
    return ((((f * f) * c3) * f + (f * f) * c2) + c1 * f) + s1;
}

// The same polynomial with each std::fma rounding once for a multiply and an add, so its result
// can differ from CatmullRomPlain in the last bits.
float CatmullRomFused(float s0, float s1, float s2, float s3, float f) {
    const float c3 = (std::fma(s1 - s2, 3.0f, -s0) + s3) * 0.5f;
    const float c2 = std::fma(-std::fma(s1, 5.0f, s3), 0.5f, std::fma(s2, 2.0f, s0));
    const float c1 = (s2 - s0) * 0.5f;
    return s1 + std::fma(f, c1, std::fma(f, (f * f) * c3, (f * f) * c2));
}

// Converting 32 bits to float rounds once; scaling by a power of two is then exact. The result can
// be 1.0 when low is close to 2^32.
float FractionOneRounding(uint32_t low) { return static_cast<float>(low) * 0x1p-32f; }

// Converts the low 31 bits and adds the top bit as a float, so both steps can round. For low =
// 0xC0000081 the conversion drops to 0x40000080 and the sum then ties down to 0xC0000000, while a
// single rounding gives 0xC0000100.
float FractionTwoRoundings(uint32_t low) {
    const float top = (low & 0x80000000u) != 0 ? 0x1p31f : 0.0f;
    return (static_cast<float>(low & 0x7fffffffu) + top) * 0x1p-32f;
}

// The values a build may produce at one position: a grouped position or a single one.
std::vector<float> AllowedValues(const ResampleBuild& build, const float* source, int64_t position) {
    // The shift keeps the whole-sample part of the position, so row[0] is the sample at or before
    // it and row[-1] to row[2] are the four cubic inputs.
    const float* row = source + static_cast<int32_t>(position >> 32);
    const uint32_t low = static_cast<uint32_t>(position);
    const auto cubic = [row](bool fused, float f) {
        return fused ? CatmullRomFused(row[-1], row[0], row[1], row[2], f)
                     : CatmullRomPlain(row[-1], row[0], row[1], row[2], f);
    };
    return {cubic(build.groupFused, FractionTwoRoundings(low)),
            cubic(build.singleFused, FractionOneRounding(low))};
}

class CubicResampleTest : public ::testing::TestWithParam<ResampleBuild> {
protected:
    void SetUp() override {
        // Running a build above the host's level would execute instructions the processor does not
        // have, so the test is skipped before any call.
        if (HostInstructionLevel() < GetParam().level) GTEST_SKIP() << "the host lacks " << GetParam().name;
    }
    // Allocates one element beyond the count, set to 77, so a test can see a write past the block.
    // A negative count still gives that one element.
    std::vector<float> Resample(const Channel& channel, int32_t count, double start, double step) const {
        std::vector<float> output(static_cast<size_t>(std::max(count, 0)) + 1, 77.0f);
        GetParam().resample(output.data(), count, channel.Samples(), channel.LimitIndex(), start, step);
        return output;
    }
};

struct ResampleCase {
    double start;
    double step;
    int32_t channelLength;
};

// Steps below, at and above one sample (the contiguous and the gathered paths), a constant position,
// and blocks that run into the end of the channel.
const ResampleCase kResampleCases[] = {
    {0.0, 1.0, 3000}, {0.3, 0.73, 3000}, {2.0, 0.5, 3000}, {1.7, 1.37, 3000},
    {0.9, 2.5, 3000}, {4.25, 0.0, 3000}, {0.1, 1.01, 60},  {10.5, 0.93, 40},
};

TEST_P(CubicResampleTest, InterpolatesEachCountedPositionAndZeroesTheRest) {
    for (const ResampleCase& c : kResampleCases) {
        const Channel channel(c.channelLength);
        for (const int32_t count : {0, 1, 3, 4, 5, 7, 8, 9, 11, 19, 35, 1000, 1500}) {
            SCOPED_TRACE(::testing::Message() << "start " << c.start << ", step " << c.step << ", channel "
                                              << c.channelLength << ", count " << count);
            // The long channels are not all long enough: with start 0.9 and step 2.5, 1198
            // positions count before the limit of 2998, so a count of 1500 ends in zeros there
            // too.
            const std::vector<float> output = Resample(channel, count, c.start, c.step);
            // The positions of the ramp, written out independently.
            const int64_t step = static_cast<int64_t>(c.step * 4294967296.0);
            const int64_t limit = static_cast<int64_t>(channel.LimitIndex()) * kOne;
            int64_t position = static_cast<int64_t>(c.start * 4294967296.0);
            bool counted = true;
            for (int32_t i = 0; i < count; ++i) {
                // Once a successor passes the limit, counted stays false, so the rest of the block
                // is expected to be zero.
                counted = counted && position + step <= limit;
                if (counted) {
                    const std::vector<float> allowed = AllowedValues(GetParam(), channel.Samples(), position);
                    EXPECT_TRUE(output[i] == allowed[0] || output[i] == allowed[1])
                        << "output " << i << " = " << output[i] << ", expected " << allowed[0] << " or "
                        << allowed[1];
                } else {
                    EXPECT_EQ(output[i], 0.0f) << "output " << i;
                }
                position += step;
            }
            EXPECT_EQ(output[static_cast<size_t>(std::max(count, 0))], 77.0f) << "wrote past the block";
        }
    }
}

TEST_P(CubicResampleTest, StepOneReturnsTheSourceExactly) {
    const Channel channel(100);
    for (const double start : {0.0, 1.0}) {
        // With a whole start and step the fraction is 0 in each position, and the cubic reduces to
        // s1 without rounding. This makes an exact comparison possible in all builds.
        const std::vector<float> output = Resample(channel, 40, start, 1.0);
        for (int32_t i = 0; i < 40; ++i) {
            EXPECT_EQ(output[i], channel.Samples()[i + static_cast<int32_t>(start)])
                << "start " << start << ", " << i;
        }
    }
}

TEST_P(CubicResampleTest, HalfStepsGiveSamplesAndMidpointsOfAStraightLine) {
    Channel channel(64);
    // The line also replaces the leading and trailing zeros. The first output lies at 0.5 and
    // reads sample -1, so a zero there would bend the curve away from the line.
    for (int32_t i = -1; i < 67; ++i) channel.Samples()[i] = 0.25f * static_cast<float>(i) - 3.0f;
    const std::vector<float> output = Resample(channel, 100, 0.5, 0.5);
    for (int32_t i = 0; i < 100; ++i) {
        const float expected = 0.25f * (0.5f + 0.5f * static_cast<float>(i)) - 3.0f;
        // Position 0.5 + 0.5 i is whole for odd i, for example 1 for i = 1, where the sample must
        // come back exactly. The even ones are midpoints and may carry rounding.
        if (i % 2 == 1) {
            EXPECT_EQ(output[i], channel.Samples()[(i + 1) / 2]) << i;
        } else {
            EXPECT_NEAR(output[i], expected, 4e-6f) << i;
        }
    }
}

TEST_P(CubicResampleTest, StopsBeforeTheEndOfAShortChannel) {
    const Channel channel(6);
    // The limit index is 4. Positions 0 to 3 have successors 1 to 4 and count; position 4 has the
    // successor 5 and is zeroed.
    const std::vector<float> output = Resample(channel, 8, 0.0, 1.0);
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(output[i], channel.Samples()[i]) << i;
    for (int32_t i = 4; i < 8; ++i) EXPECT_EQ(output[i], 0.0f) << i;
}

TEST_P(CubicResampleTest, OneLongBlockEqualsTwoShortOnes) {
    const Channel channel(1200);
    const std::vector<float> whole = Resample(channel, 2000, 0.25, 0.5);
    const std::vector<float> first = Resample(channel, 1000, 0.25, 0.5);
    // 0.25 and 0.5 are exact in fixed point, so the second block starts at 500.25, the very
    // position at which the long block continues.
    const std::vector<float> second = Resample(channel, 1000, 0.25 + 1000 * 0.5, 0.5);
    for (int32_t i = 0; i < 1000; ++i) {
        EXPECT_EQ(whole[i], first[i]) << i;
        EXPECT_EQ(whole[1000 + i], second[i]) << 1000 + i;
    }
}

// Starts and steps that no caller passes must not read outside the channel (the sanitizer would
// report it): positions below the channel's first sample or past its limit end the block.
TEST_P(CubicResampleTest, PositionsOutsideTheChannelEndTheBlockWithZeros) {
    const Channel channel(20);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double start;
        double step;
        int32_t interpolated;
    };
    // The limit index is 18. Start 5 with step -1 gives samples 5 to 0; start 17 with step -4
    // gives 17, 13, 9, 5 and 1 before -3 ends it. A step of -1e30 does not pass the limit, so the
    // position 2 still counts, while a step of 1e30 passes it at once.
    const Case cases[] = {
        {-3.0, 1.0, 0}, {-0.25, 0.5, 0}, {30.0, 1.0, 0}, {30.0, -1.0, 0}, {1e30, 1.0, 0},  {-1e30, 1.0, 0},
        {inf, 1.0, 0},  {0.0, 1e30, 0},  {0.0, inf, 0},  {5.0, -1.0, 6},  {17.0, -4.0, 5}, {2.0, -1e30, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "start " << c.start << ", step " << c.step);
        const std::vector<float> output = Resample(channel, 12, c.start, c.step);
        for (int32_t i = 0; i < c.interpolated; ++i) {
            EXPECT_EQ(output[i], channel.Samples()[static_cast<int32_t>(c.start + i * c.step)]) << i;
        }
        for (int32_t i = c.interpolated; i < 12; ++i) EXPECT_EQ(output[i], 0.0f) << i;
    }
    // A NaN start converts to position 0.
    EXPECT_EQ(Resample(channel, 12, nan, 1.0), Resample(channel, 12, 0.0, 1.0));
}

INSTANTIATE_TEST_SUITE_P(Builds, CubicResampleTest, ::testing::ValuesIn(kResampleBuilds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ResamplerDispatch, PointersHoldTheRoutineOfEachLevel) {
    // Writes 3, 10, 17 and 24, then stops because 31 passes 30, so the result also holds used = 3
    // and next = 31. These small integers convert to double exactly.
    const auto ramp = [] {
        std::vector<int64_t> positions(6);
        int32_t used = 0;
        const int64_t next = FixedPointRampToLimit(positions.data(), 6, 3, 7, 30, &used);
        std::vector<double> result(positions.begin(), positions.end());
        result.push_back(used);
        result.push_back(static_cast<double>(next));
        return result;
    };
    // The limit index is 48, so 36 of the 37 outputs are interpolated and the last is zero. The
    // fixture thus covers both the cubic and the zero fill.
    const auto resample = [] {
        const Channel channel(50, 3);
        std::vector<float> output(37);
        CubicResample(output.data(), 37, channel.Samples(), channel.LimitIndex(), 0.4, 1.3);
        return std::vector<double>(output.begin(), output.end());
    };
    const std::vector<DispatchCase> cases = {
        MakeDispatchCase<FixedPointRampToLimitFn>("FixedPointRampToLimit", FixedPointRampToLimit,
                                                  kFixedPointRampToLimit, ramp),
        MakeDispatchCase<CubicResampleFn>("CubicResample", CubicResample, kCubicResample, resample),
    };
    CheckDispatchAtEachLevel(cases);
    CheckConcurrentFirstCalls(cases);
}

TEST(ResamplerDispatch, TheFirstResampleAlsoResolvesTheRamp) {
    // Both kernels are reset first, because earlier tests may have resolved them; afterwards the
    // ramp can be found resolved only through the resample call.
    FixedPointRampToLimit.ResetForTesting();
    CubicResample.ResetForTesting();
    const Channel channel(10);
    std::vector<float> output(4);
    CubicResample(output.data(), 4, channel.Samples(), channel.LimitIndex(), 0.0, 1.0);
    EXPECT_TRUE(CubicResample.IsResolved());
    EXPECT_TRUE(FixedPointRampToLimit.IsResolved());
}

} // namespace
