/*
 * Checks the MD5, Adler-32 and CRC-32 kernels of each build against digests and checksums stored
 * as constants. The parameterized tests take their routines straight from a table of builds, so
 * they bypass the dispatch pointers, and a build above the host's level is skipped. Inputs come
 * from two generators whose bytes depend on the index alone, which is what lets one table of
 * constants serve every build, address offset and split. The last test goes through the pointers
 * instead, and compares them with the variants expanded from the kernel list.
 */
#include "kernels/hash/DigestKernels.h"

#include "PolyKernelTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// The dispatch test at the end needs kMD5OfMessages, kAdler32 and kCrc32, which come from
// expanding the list here. KW_KERNEL must be defined before the include and undefined after it, so
// that a later expansion can give it another meaning.
#define KW_KERNEL KW_KERNEL_EXPECTED_BUILDS
#include "kernels/hash/DigestKernelList.h"
#undef KW_KERNEL

// One build's routines, with the lowest host level that can run them. The three share a row so
// that one fixture can serve all three suites.
struct DigestBuild {
    const char* name;
    int level;
    MD5OfMessagesFn md5;
    Adler32Fn adler32;
    Crc32Fn crc32;
};

const DigestBuild kDigestBuilds[] = {
    {"SSE2", 2, &kernels_sse2::MD5OfMessages, &kernels_sse2::Adler32, &kernels_sse2::Crc32},
    {"AVX2", 8, &kernels_avx2::MD5OfMessages, &kernels_avx2::Adler32, &kernels_avx2::Crc32},
};

class MD5OfMessagesTest : public ::testing::TestWithParam<DigestBuild> {
protected:
    // Skipping in SetUp keeps the test body from running, so an AVX2 routine is not entered on a
    // host below level 8, where its instructions could fault.
    void SetUp() override {
        if (HostInstructionLevel() < GetParam().level) GTEST_SKIP() << "the host lacks " << GetParam().name;
    }
};

// Message k of a set: byte j is (7k + 13j) mod 256.
std::vector<std::vector<uint8_t>> Messages(int count, int length) {
    // All messages of a set have the same length, because the routine takes a single length for
    // the whole set. For the nine messages used here the term 7k differs, so any two messages
    // differ at every position and a mix-up between lanes changes a digest. Message 2 has 14 at
    // byte 0 and, at byte 20, 14 + 260 = 274, which wraps to 18.
    std::vector<std::vector<uint8_t>> messages(count, std::vector<uint8_t>(length));
    for (int k = 0; k < count; ++k)
        for (int j = 0; j < length; ++j) messages[k][j] = static_cast<uint8_t>(k * 7 + j * 13);
    return messages;
}

// Hashes the whole set in one call and returns one text more than there are messages, the last
// showing the guard bytes after the digests. The set must not be empty, since the common length is
// read from messages[0].
std::vector<std::string> Hex(MD5OfMessagesFn md5, const std::vector<std::vector<uint8_t>>& messages) {
    std::vector<const uint8_t*> pointers;
    for (const auto& message : messages) pointers.push_back(message.data());
    // Nine messages give 144 bytes of digests and 16 of guard, all preset to 0xEE so that a write
    // past the last digest shows up.
    std::vector<uint8_t> digests(16 * messages.size() + 16, 0xEE);
    md5(pointers.data(), static_cast<int32_t>(pointers.size()), static_cast<int64_t>(messages[0].size()), digests.data());
    std::vector<std::string> texts;
    // The bound is inclusive on purpose: the extra turn formats the guard, which reads as 32
    // letters e if it was left alone.
    for (size_t i = 0; i <= messages.size(); ++i) {
        std::string text;
        for (int b = 0; b < 16; ++b) {
            static const char digits[] = "0123456789abcdef";
            // High half first, as digests are usually printed: 0x0f becomes "0f".
            text += digits[digests[16 * i + b] >> 4];
            text += digits[digests[16 * i + b] & 15];
        }
        texts.push_back(text);
    }
    return texts;
}

// Nine messages fill more than one group of either build's lanes and leave the last one part
// empty; the digests are Python's hashlib.md5 of the same bytes, and the 16 bytes after the last
// digest stay untouched.
TEST_P(MD5OfMessagesTest, EachMessageGetsItsOwnDigestInWholeAndPartGroups) {
    struct Case {
        int length;
        std::vector<std::string> digests;
    } cases[] = {
        {64,
         {"f6d3dffc7e23663a4a3253c865bfe8ec", "cd4c6ac2121b286bdf2e255f812c0e16", "fbfc4166abea8764b6feb4b4aa9fba2c",
          "c13242f3a6fc2226957fccde5dd4e21a", "1baf5bb89f914a8ccba7a0c7c86da921", "c04a6ea5520a14689ff6a013dae42f02",
          "37b3eb638c5ea28bae893330d1b0d33e", "1d73cdd6fdb80f921b28ff6a4ffa70b6", "3b34e24ff467de75b0c33120c2b7f02a"}},
        {192,
         {"6489c6d0f83f70e218b2ca79f235aea3", "5fa6faace932f05a87c1e63c96274bec", "f35924b22a67528c40c50c817aa34589",
          "562df0866a1c788e328159b4e632869b", "d2c99cb1de71378aebf6d81844564bd7", "572a61600cf51c42038ec84f8de58c2a",
          "52eab4e957158b3cd62d1554748708eb", "6b7cd926fb01073b3aeb661eeab8cb8b", "a599e9031452648ed300f1cbf72e8856"}},
    };
    for (const Case& c : cases) {
        for (const int count : {1, 4, 9}) {
            SCOPED_TRACE(::testing::Message() << "length " << c.length << ", count " << count);
            // Message k does not depend on how many messages there are, so the first count digests
            // of the nine are the right ones for a smaller set.
            std::vector<std::string> expected(c.digests.begin(), c.digests.begin() + count);
            expected.push_back(std::string(32, 'e'));
            EXPECT_EQ(Hex(GetParam().md5, Messages(count, c.length)), expected);
        }
    }
}

using Adler32Test = MD5OfMessagesTest;

// Byte j of the patterned run.
std::vector<uint8_t> AdlerPattern(size_t length) {
    std::vector<uint8_t> bytes(length);
    // The first term alone would repeat every 256 bytes. The second adds 17 for each 128 bytes
    // passed, so bytes 256 apart differ by 34 and blocks taken in the wrong order change the sums.
    // Byte 2 is 262 mod 256 = 6, and byte 128 is 128 + 17 = 145.
    for (size_t j = 0; j < length; ++j) bytes[j] = static_cast<uint8_t>(j * 131 + (j >> 7) * 17);
    return bytes;
}

// Lengths on both sides of one vector, of the 5552 bytes between reductions and of its multiples,
// and past 64 KiB; each of the pattern and of all 0xFF bytes (the largest sums), read at an
// aligned and an odd address. The checksums are Python's zlib.adler32 of the same bytes.
TEST_P(Adler32Test, EqualsZlibAcrossVectorAndReductionBoundaries) {
    // The low half of a checksum is 1 plus the sum of the bytes, the high half the sum of the low
    // halves after each byte, both modulo 65521. One 0xFF byte gives 256 in both, hence
    // 0x01000100; fifteen give 1 + 15 * 255 = 3826 = 0x0ef2 in the low half.
    struct Case {
        int64_t length;
        uint32_t pattern;
        uint32_t ones;
    } const cases[] = {
        {0, 0x00000001u, 0x00000001u},     {1, 0x00010001u, 0x01000100u},     {15, 0x229f04bcu, 0x77970ef2u},
        {16, 0x28080569u, 0x87880ff1u},    {17, 0x2da10599u, 0x987810f0u},    {31, 0xb23f0cf4u, 0xee3e1ee2u},
        {32, 0xc0100dd1u, 0x0e2e1fe1u},    {33, 0xce410e31u, 0x2f0e20e0u},    {63, 0x6aac1c64u, 0xd8c83ec2u},
        {64, 0x874d1ca1u, 0x18983fc1u},    {100, 0x02d92f03u, 0xa7c7639du},   {5551, 0x3151cdb7u, 0x56039a8du},
        {5552, 0xff70ce1fu, 0xf18f9b8cu},  {5553, 0xce89cf0au, 0x8e299c8bu},  {5567, 0x5cbcd59fu, 0x86e1aa7du},
        {5568, 0x3302d637u, 0x326cab7cu},  {11103, 0xe08b9b99u, 0xc8493627u}, {11104, 0x7c869becu, 0xff6f3726u},
        {11105, 0x19579cc2u, 0x37a33825u}, {16665, 0x4b7a6e37u, 0xbf15dba8u}, {65535, 0xb4528706u, 0x68a50df3u},
        {65536, 0x3bd38772u, 0x77970ef2u}, {70001, 0x7ac13943u, 0x99a86f80u},
    };
    const Adler32Fn adler32 = GetParam().adler32;
    const std::vector<uint8_t> pattern = AdlerPattern(70001);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "length " << c.length);
        for (const size_t shift : {size_t(0), size_t(1)}) {
            // The run starts out as all 0xFF, so that case has to be checked before the pattern is
            // copied over it. At length 0 the routine must return the starting value 1.
            std::vector<uint8_t> run(shift + size_t(c.length), 0xFF);
            EXPECT_EQ(adler32(1, run.data() + shift, c.length), c.ones) << "shift " << shift;
            std::copy(pattern.begin(), pattern.begin() + c.length, run.begin() + std::ptrdiff_t(shift));
            EXPECT_EQ(adler32(1, run.data() + shift, c.length), c.pattern) << "shift " << shift;
        }
    }
}

// A run checked in pieces gives the checksum of the whole, from any starting value.
TEST_P(Adler32Test, PiecesContinueFromTheChecksumSoFar) {
    const Adler32Fn adler32 = GetParam().adler32;
    const std::vector<uint8_t> pattern = AdlerPattern(70001);
    for (const int64_t split : {1, 31, 5552, 7777, 69999}) {
        SCOPED_TRACE(split);
        // The first result is the starting value of the second call, and the total must equal the
        // table's entry for 70001 pattern bytes. A split at 69999 leaves just two bytes for the
        // second call.
        EXPECT_EQ(adler32(adler32(1, pattern.data(), split), pattern.data() + split, 70001 - split), 0x7ac13943u);
    }
    // The start is two packed sums, not a plain number. The 100 bytes add up to 12034, so the low
    // half goes from 0x5678 = 22136 to 34170 = 0x857a.
    EXPECT_EQ(adler32(0x12345678u, pattern.data(), 100), 0xdd78857au);
    EXPECT_EQ(adler32(0x12345678u, pattern.data(), 0), 0x12345678u);
}

using Crc32Test = MD5OfMessagesTest;

// Lengths on both sides of the table step (8), the fold's block (16) and its four-block step (64),
// and long runs; each of the pattern and of all 0xFF bytes, read at every address offset within a
// block. The checksums are Python's zlib.crc32 of the same bytes.
TEST_P(Crc32Test, EqualsZlibAcrossBlockBoundariesAndAddresses) {
    // The lengths combine the steps: 80 is one four-block step and one block, 129 is two
    // four-block steps and a byte, and 191 is two four-block steps, three blocks and 15 bytes.
    struct Case {
        int64_t length;
        uint32_t pattern;
        uint32_t ones;
    } const cases[] = {
        {0, 0x0u, 0x0u},                 {1, 0xd202ef8du, 0xff000000u},    {7, 0x5ce1b9b1u, 0xff41d9edu},
        {8, 0xee5deae5u, 0x2144df1cu},   {15, 0x81263d35u, 0x09aab77fu},   {16, 0x2c57d2c6u, 0x3fb3c61au},
        {17, 0x86f0ef76u, 0x025d4abcu},  {63, 0x4c6cc41cu, 0x6e14fe90u},   {64, 0x9e279317u, 0x0f6187bau},
        {65, 0xca2b8f69u, 0xd4bb3b15u},  {79, 0x1f18da11u, 0xabca428bu},   {80, 0x8baeca40u, 0x85c190eau},
        {127, 0x29d3c810u, 0x92e7fa81u}, {128, 0x0c90a280u, 0x652d544cu},  {129, 0xb8be5fddu, 0x800f20efu},
        {191, 0x82bac003u, 0x044a1a57u}, {1000, 0xf91b6957u, 0xe0533230u}, {6553, 0x7e4db1f6u, 0xd7357b26u},
        {70001, 0xe07a7223u, 0x1f551044u},
    };
    const Crc32Fn crc32 = GetParam().crc32;
    const std::vector<uint8_t> pattern = AdlerPattern(70001);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "length " << c.length);
        // Sixteen shifts put the start of the data at every offset within a 16-byte block, so a
        // load that assumes alignment would fail at some of them.
        for (size_t shift = 0; shift < 16; ++shift) {
            std::vector<uint8_t> run(shift + size_t(c.length), 0xFF);
            EXPECT_EQ(crc32(0, run.data() + shift, c.length), c.ones) << "shift " << shift;
            std::copy(pattern.begin(), pattern.begin() + c.length, run.begin() + std::ptrdiff_t(shift));
            EXPECT_EQ(crc32(0, run.data() + shift, c.length), c.pattern) << "shift " << shift;
        }
    }
    // The digits 1 to 9 are the customary check input of CRC-32, which ties the routine to the
    // standard independently of the pattern.
    const uint8_t digits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(crc32(0, digits, 9), 0xcbf43926u);
}

// A run checked in pieces gives the checksum of the whole, from any starting value; the builds
// agree with each other at every length up to a few folds.
TEST_P(Crc32Test, PiecesContinueFromTheChecksumSoFar) {
    const Crc32Fn crc32 = GetParam().crc32;
    const std::vector<uint8_t> pattern = AdlerPattern(70001);
    for (const int64_t split : {1, 15, 64, 100, 7777, 69999}) {
        SCOPED_TRACE(split);
        EXPECT_EQ(crc32(crc32(0, pattern.data(), split), pattern.data() + split, 70001 - split), 0xe07a7223u);
    }
    EXPECT_EQ(crc32(0x12345678u, pattern.data(), 100), 0x02635ec3u);
    EXPECT_EQ(crc32(0x12345678u, pattern.data(), 0), 0x12345678u);
    // Covers every short length from a nonzero start, at an address three bytes into the pattern.
    // The SSE2 routine can be called directly because SetUp has already required a level of at
    // least 2.
    for (int64_t length = 0; length <= 300; ++length)
        ASSERT_EQ(crc32(0xA5A5A5A5u, pattern.data() + 3, length), kernels_sse2::Crc32(0xA5A5A5A5u, pattern.data() + 3, length))
            << "length " << length;
}

// The aliases share one fixture class, but TEST_P registers its tests under the name as written,
// so each of the three suites needs an instantiation of its own. The lambda ends the test names
// with SSE2 or AVX2 instead of an index.
INSTANTIATE_TEST_SUITE_P(Builds, Crc32Test, ::testing::ValuesIn(kDigestBuilds),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Builds, Adler32Test, ::testing::ValuesIn(kDigestBuilds),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Builds, MD5OfMessagesTest, ::testing::ValuesIn(kDigestBuilds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MD5OfMessagesDispatch, PointerHoldsTheRoutineOfEachLevel) {
    // Calls through the dispatch pointer and builds its messages anew each time, so calls share no
    // buffers. Results are handed over as doubles, which hold every byte and every 32-bit checksum
    // exactly.
    const auto call = [] {
        const auto messages = Messages(3, 128);
        const uint8_t* pointers[] = {messages[0].data(), messages[1].data(), messages[2].data()};
        uint8_t digests[48];
        MD5OfMessages(pointers, 3, 128, digests);
        return std::vector<double>(std::begin(digests), std::end(digests));
    };
    const std::vector<DispatchCase> cases = {
        MakeDispatchCase<MD5OfMessagesFn>("MD5OfMessages", MD5OfMessages, kMD5OfMessages, call),
        MakeDispatchCase<Adler32Fn>("Adler32", Adler32, kAdler32,
                                    [] {
                                        const std::vector<uint8_t> bytes = AdlerPattern(1000);
                                        return std::vector<double>{double(Adler32(1, bytes.data(), 1000))};
                                    }),
        MakeDispatchCase<Crc32Fn>("Crc32", Crc32, kCrc32,
                                  [] {
                                      const std::vector<uint8_t> bytes = AdlerPattern(1000);
                                      return std::vector<double>{double(Crc32(0, bytes.data(), 1000))};
                                  }),
    };
    CheckDispatchAtEachLevel(cases);
    CheckConcurrentFirstCalls(cases);
}

} // namespace
