/*
 * Feeds messages to the MD5 stream in pieces of many sizes, from other streams and after a reset,
 * and compares the digest as uppercase hexadecimal text with known values or with the md5sum tool.
 * A message goes through Write or WriteFromStream, then Finish, then WriteDigest, and Reset begins
 * the next one. The block buffering in the base YHashStream is tested apart from MD5, with a small
 * derived class that turns each block into one visible byte.
 */
#include "system/streams/YMD5Stream.h"

#include "core/YException.h"
#include "system/streams/YFileStream.h"
#include "support/CompressionTestSupport.h"
#include "SystemTestSupport.h"
#include "support/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// Writes two digits per byte, high half first, so 0x0C becomes "0C" and leading zeros are kept.
std::string HexOf(const std::vector<uint8_t>& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (uint8_t b : bytes) {
        text.push_back(kDigits[b >> 4]);
        text.push_back(kDigits[b & 15]);
    }
    return text;
}

// Finish must have been called before. Reading the digest does not use it up, so it can be written
// out again.
std::string DigestOf(YMD5Stream& md5) {
    YMemoryStream digest;
    md5.WriteDigest(digest);
    return HexOf(BytesOf(digest));
}

// The digest of the bytes written in pieces of the given sizes, repeated.
std::string DigestInPieces(const std::vector<uint8_t>& bytes, const std::vector<std::size_t>& pieces) {
    YMD5Stream md5;
    // The sizes are used in turn and then from the first again: {1} writes byte by byte, while
    // {1000} writes a shorter message in one call. A size of 0 makes an empty write and moves
    // nothing on, so the list needs at least one other size. For an empty message the loop is
    // skipped and Finish alone gives the digest.
    for (std::size_t done = 0, i = 0; done < bytes.size(); ++i) {
        const std::size_t piece = std::min(bytes.size() - done, pieces[i % pieces.size()]);
        md5.Write(bytes.data() + done, static_cast<int64_t>(piece));
        done += piece;
    }
    md5.Finish();
    return DigestOf(md5);
}

TEST(YMD5Stream, DigestsTheReferenceMessages) {
    static const struct {
        const char* message;
        const char* digest;
    } kCases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "D174AB98D277D9F5A5611C2C9F419D9F"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(DigestInPieces(BytesOf(c.message), {1000}), c.digest);
        EXPECT_EQ(DigestInPieces(BytesOf(c.message), {1}), c.digest);
    }
}

TEST(YMD5Stream, AgreesWithMd5sumForAnyPieceSizes) {
    if (!HasTool("md5sum")) GTEST_SKIP() << "md5sum is absent";
    // The fixed seed gives the same piece sizes in each run, so a failure can be repeated.
    std::mt19937 random(12345);
    // Around the 56-byte limit of the length field and the 64-byte block, then longer messages.
    for (std::size_t size : {1u, 55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 121u, 128u, 1000u, 300007u}) {
        SCOPED_TRACE(size);
        // Padding takes one marker byte and eight length bytes. 55 bytes still fit one block (55 +
        // 1 + 8 = 64), while 56 need a second; 119 and 120 are the same edge one block later.
        const std::vector<uint8_t> bytes = NoisyBytes(size, static_cast<uint32_t>(size));
        const auto line = RunToolOn("md5sum {}", bytes);
        ASSERT_TRUE(line && line->size() >= 32);
        // The tool's line begins with 32 lowercase digits, followed by the file name, so it is cut
        // there and raised to the case HexOf writes.
        std::string expected(line->begin(), line->begin() + 32);
        for (char& ch : expected) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));

        std::vector<std::size_t> pieces(17);
        // Sizes run from 0 to 199, which mixes empty writes, parts of a block and pieces spanning
        // several blocks.
        for (std::size_t& piece : pieces) piece = random() % 200;
        // Guarantees that a round of pieces moves forward even if the random sizes were all 0.
        pieces.push_back(1);
        EXPECT_EQ(DigestInPieces(bytes, pieces), expected);
        EXPECT_EQ(DigestInPieces(bytes, {size}), expected);
    }
}

// A file is digested from the stream's position on, across several read pieces and a last short
// one, and a source that hands out a few bytes at a time gives the same digest.
TEST(YMD5Stream, WriteFromStreamDigestsTheRestOfTheSource) {
    if (!HasTool("md5sum")) GTEST_SKIP() << "md5sum is absent";
    const std::vector<uint8_t> bytes = NoisyBytes(3 * 131072 + 4099, 7);
    const YTempFile file(bytes);
    // The file has 397315 bytes and the first 10 are skipped, so 397305 must be counted and
    // digested.
    const std::vector<uint8_t> rest(bytes.begin() + 10, bytes.end());
    const auto line = RunToolOn("md5sum {}", rest);
    ASSERT_TRUE(line && line->size() >= 32);
    std::string expected(line->begin(), line->begin() + 32);
    for (char& ch : expected) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));

    YFileStream stream(YString::FromCString(file.Path().c_str()), YFileStream::kRead);
    stream.Seek(10, YStream::kFromStart);
    YMD5Stream md5;
    EXPECT_EQ(md5.WriteFromStream(stream), static_cast<int64_t>(rest.size()));
    md5.Finish();
    EXPECT_EQ(DigestOf(md5), expected);

    // A read that returns less than was asked for must not be taken for the end of the source.
    YTrickleStream trickle(rest, 1000);
    YMD5Stream again;
    EXPECT_EQ(again.WriteFromStream(trickle), static_cast<int64_t>(rest.size()));
    again.Finish();
    EXPECT_EQ(DigestOf(again), expected);
}

TEST(YMD5Stream, ResetStartsAnotherMessage) {
    YMD5Stream md5;
    md5.Write("something else", 14);
    md5.Finish();
    // Drops the finished message, so the next digest is that of "abc" alone.
    md5.Reset();
    md5.Write("abc", 3);
    md5.Finish();
    EXPECT_EQ(DigestOf(md5), "900150983CD24FB0D6963F7D28E17F72");
    // As callers show digests: written into a memory stream and read back as hexadecimal text.
    YMemoryStream digest;
    md5.WriteDigest(digest);
    YString hex;
    digest.ReadAllAsHex(hex, true);
    std::string text;
    for (int32_t i = 0; i < hex.GetLength(); ++i) text.push_back(static_cast<char>(hex.GetAt(i)));
    EXPECT_EQ(text, "900150983CD24FB0D6963F7D28E17F72");
    // The state words are the digest, read as little-endian.
    EXPECT_EQ(md5.GetState()[0], 0x98500190u);
    EXPECT_EQ(md5.GetDigestSize(), 16);
}

TEST(YMD5Stream, CannotBeReadOrSought) {
    YMD5Stream md5;
    uint8_t byte;
    // Both services throw with code 1, and the message names the service that was asked for.
    ExpectYException([&] { md5.Read(&byte, 1); }, u"Service \"read from stream\" is not implemented.", 1);
    ExpectYException([&] { md5.GetSize(); }, u"Service \"stream size detection\" is not implemented.", 1);
}

// A digest of the sum of each 4-byte block, through the base's block buffering.
class BlockSumStream : public YHashStream {
public:
    // ProcessBlock reads block[0] to block[3], so a stream that is written to needs blocks of at
    // least four bytes.
    explicit BlockSumStream(int64_t blockSize) { SetBlockSize(blockSize); }
    void WriteDigest(YStream& target) override {
        target.Write(m_blocks.data(), static_cast<int64_t>(m_blocks.size()));
    }
    int32_t GetDigestSize() const override { return static_cast<int32_t>(m_blocks.size()); }
    std::vector<uint8_t> m_blocks;

protected:
    void ProcessBlock(const uint8_t* block) override {
        // The sum is cut to its low eight bits; the values used in the test stay well below 256.
        m_blocks.push_back(static_cast<uint8_t>(block[0] + block[1] + block[2] + block[3]));
    }
};

TEST(YHashStream, BuffersBlocksAndZeroFillsTheLast) {
    BlockSumStream sums(4);
    const uint8_t bytes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    // The first byte waits in the buffer. The next six complete 1+2+3+4 = 10 and leave 5, 6, 7;
    // the last four complete 5+6+7+8 = 26 and leave 9, 10, 11.
    sums.Write(bytes, 1);
    sums.Write(bytes + 1, 6);
    sums.Write(bytes + 7, 4);
    EXPECT_EQ(sums.m_blocks, (std::vector<uint8_t>{10, 26}));
    // The three bytes left are filled up with a zero: 9+10+11+0 = 30.
    sums.Finish();
    EXPECT_EQ(sums.m_blocks, (std::vector<uint8_t>{10, 26, 30}));
    sums.Finish(); // nothing buffered any more
    // Three bytes do not fill a block and Reset drops them, so the Finish after it adds no sum and
    // the three earlier ones remain.
    sums.Write(bytes, 3);
    sums.Reset();
    sums.Finish();
    EXPECT_EQ(sums.m_blocks.size(), 3u);

    // A block size of 0 counts as not set up, and the first write throws.
    BlockSumStream unset(0);
    ExpectYException([&] { unset.Write(bytes, 1); }, u"Cryptographic hash stream has not been initialized.",
                     0);
}

} // namespace
