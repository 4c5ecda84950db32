/*
 * Checks a byte scrambler that XORs each byte with a running key and writes the advanced key back
 * to the caller. Each build runs behind a fixture that skips it when the host's instruction level
 * is too low. ReferenceScramble and NextKey give the expected bytes and key one byte at a time,
 * and the tests also use properties of the scheme: a second pass undoes the first, and split
 * buffers chain through the key. The final tests cover the key cycle and the dispatched pointer.
 */
#include "kernels/signal/ScramblerKernel.h"

#include "PolyKernelTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

// The routines each kernel's pointer must hold, by the rule of its row.
#define KW_KERNEL KW_KERNEL_EXPECTED_BUILDS
#include "kernels/signal/ScramblerKernelList.h"
#undef KW_KERNEL

struct ScrambleBuild {
    const char* name;
    int level;
    ScrambleBytesFn scramble;
};

const ScrambleBuild kScrambleBuilds[] = {
    {"SSE2", 2, &kernels_sse2::ScrambleBytes},
    {"AVX2", 8, &kernels_avx2::ScrambleBytes},
};

class ScrambleBytesTest : public ::testing::TestWithParam<ScrambleBuild> {
protected:
    void SetUp() override {
        if (HostInstructionLevel() < GetParam().level) GTEST_SKIP() << "the host lacks " << GetParam().name;
    }
    // Both arguments are changed in place, so a caller that needs the original bytes or the
    // starting key must keep its own copy.
    void Scramble(std::vector<uint8_t>& bytes, uint8_t& key) const {
        GetParam().scramble(bytes.data(), static_cast<int32_t>(bytes.size()), &key);
    }
};

// The key schedule, one byte at a time.
uint8_t NextKey(uint8_t key) {
    return static_cast<uint8_t>(static_cast<uint8_t>(key + YScrambleKeySchedule::kAddend) ^
                                YScrambleKeySchedule::kMask);
}

// Each byte uses the key before it advances, so the key left behind belongs to the byte after the
// last one. The bytes are taken by value, which leaves the caller's vector unchanged.
std::vector<uint8_t> ReferenceScramble(std::vector<uint8_t> bytes, uint8_t& key) {
    for (uint8_t& b : bytes) {
        b ^= key;
        key = NextKey(key);
    }
    return bytes;
}

std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(n);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
    return bytes;
}

TEST_P(ScrambleBytesTest, FollowsTheKeyScheduleForEveryLength) {
    // The lengths straddle multiples of four and include 1000, which is longer than one full key
    // cycle of 256.
    for (const int32_t length : {1, 2, 3, 4, 5, 7, 9, 1000}) {
        for (const uint8_t start : {0x00, 0x01, 0x7F, 0xC3, 0xFF}) {
            SCOPED_TRACE(::testing::Message() << "length " << length << ", key " << int(start));
            const std::vector<uint8_t> original = RandomBytes(static_cast<size_t>(length), 17);
            uint8_t expectedKey = start;
            const std::vector<uint8_t> expected = ReferenceScramble(original, expectedKey);
            std::vector<uint8_t> bytes = original;
            uint8_t key = start;
            Scramble(bytes, key);
            EXPECT_EQ(bytes, expected);
            EXPECT_EQ(key, expectedKey);
        }
    }
}

TEST_P(ScrambleBytesTest, ScramblingTwiceFromTheSameKeyRestoresTheBytes) {
    const std::vector<uint8_t> original = RandomBytes(37, 5);
    for (int start = 0; start < 256; ++start) {
        std::vector<uint8_t> bytes = original;
        uint8_t key = static_cast<uint8_t>(start);
        Scramble(bytes, key);
        // The first pass has advanced the key. The second XOR cancels the first only if it starts
        // from the same key, so the key is set back here.
        key = static_cast<uint8_t>(start);
        Scramble(bytes, key);
        EXPECT_EQ(bytes, original) << "key " << start;
    }
}

TEST_P(ScrambleBytesTest, PiecesGiveTheSameBytesAndKeyAsOnePass) {
    const std::vector<uint8_t> original = RandomBytes(4096, 9);
    std::vector<uint8_t> whole = original;
    uint8_t wholeKey = 0x5C;
    Scramble(whole, wholeKey);

    std::vector<uint8_t> pieces = original;
    uint8_t pieceKey = 0x5C;
    int32_t offset = 0;
    // The pieces sum to 4096 and start at offsets 0, 1 and 4, so the second starts at an odd
    // offset and the key passed on must match the byte count of each piece.
    for (const int32_t piece : {1, 3, 4092}) {
        GetParam().scramble(pieces.data() + offset, piece, &pieceKey);
        offset += piece;
    }
    EXPECT_EQ(pieces, whole);
    EXPECT_EQ(pieceKey, wholeKey);
}

TEST_P(ScrambleBytesTest, EmptyOrNegativeLengthChangesNeitherBytesNorKey) {
    for (const int32_t length : {0, -1, -5}) {
        std::vector<uint8_t> bytes = RandomBytes(8, 3);
        const std::vector<uint8_t> original = bytes;
        uint8_t key = 0xA7;
        // The buffer holds eight real bytes although the length is zero or negative, so a stray
        // write would show in the comparison.
        GetParam().scramble(bytes.data(), length, &key);
        EXPECT_EQ(bytes, original) << "length " << length;
        EXPECT_EQ(key, 0xA7) << "length " << length;
    }
}

TEST_P(ScrambleBytesTest, ZeroBytesComeOutAsTheKeySequence) {
    // A zero byte XORed with the key is the key itself. With 300 bytes the sequence runs past one
    // cycle of 256 and begins to repeat.
    std::vector<uint8_t> bytes(300, 0);
    uint8_t key = 0x42;
    Scramble(bytes, key);
    uint8_t expected = 0x42;
    for (size_t i = 0; i < bytes.size(); ++i) {
        ASSERT_EQ(bytes[i], expected) << "byte " << i;
        expected = NextKey(expected);
    }
    EXPECT_EQ(key, expected);
}

INSTANTIATE_TEST_SUITE_P(Builds, ScrambleBytesTest, ::testing::ValuesIn(kScrambleBuilds),
                         [](const auto& info) { return std::string(info.param.name); });

// The default schedule cycles through all 256 keys, so no seed falls into a short repeating loop.
TEST(ScrambleKeySchedule, EveryStartingKeyRunsThroughAll256Keys) {
    uint8_t key = 0;
    int period = 0;
    // Counts the steps until key 0 returns. Because the schedule is reversible, a period of 256
    // means that all keys lie on one cycle. The bound ends the loop at 257 if 0 does not come back
    // by then.
    do {
        key = NextKey(key);
        ++period;
    } while (key != 0 && period <= 256);
    EXPECT_EQ(period, 256);
}

TEST(ScrambleBytesDispatch, PointerHoldsTheRoutineOfEachLevel) {
    // The final key is appended to the bytes, so the comparison covers both results of the call.
    const auto call = [] {
        std::vector<uint8_t> bytes = RandomBytes(11, 1);
        uint8_t key = 0x33;
        ScrambleBytes(bytes.data(), static_cast<int32_t>(bytes.size()), &key);
        std::vector<double> result(bytes.begin(), bytes.end());
        result.push_back(key);
        return result;
    };
    const std::vector<DispatchCase> cases = {
        MakeDispatchCase<ScrambleBytesFn>("ScrambleBytes", ScrambleBytes, kScrambleBytes, call),
    };
    CheckDispatchAtEachLevel(cases);
    CheckConcurrentFirstCalls(cases);
}

} // namespace
