/*
 * Checks that YZLIBStream compresses into and decompresses from another stream, and that failures
 * surface as YException with a fixed code. Deflate and Inflate wrap the usual order of calls: Init
 * binds the stream and direction, SetScrambled follows before data moves, and a compressor needs
 * FinishDeflate before End. Most tests push NoiseThenRun through this pair and compare the bytes.
 * The codes separate the causes: 0 for a source that ends early, 256 for bad data or a missing
 * finish, 257 for a failed set-up, 258 for a stream without state. The last test forces zlib calls
 * to fail through scoped hooks.
 */
#include "core/streams/YZLIBStream.h"

#include "core/YException.h"
#include "kernels/signal/ScramblerKernel.h"
#include "support/CompressionTestSupport.h"
#include "LibraryHooks.h"
#include "support/StreamTestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <climits>

namespace {

// Compresses the whole input and returns the packed bytes. With empty input the write loop is
// skipped, and FinishDeflate alone still has to produce a complete zlib stream.
std::vector<uint8_t> Deflate(const std::vector<uint8_t>& bytes, int32_t quality, bool scrambled = false) {
    YMemoryStream packed;
    YZLIBStream deflater;
    deflater.Init(&packed, true, quality);
    deflater.SetScrambled(scrambled);
    // Written in uneven chunks, as callers do.
    for (std::size_t done = 0; done < bytes.size();) {
        // Chunk sizes depend on the bytes already done: 777 first, then 777 + 777 = 1554, then 777
        // + 2331 = 3108. The minimum trims the last chunk to what is left.
        const std::size_t chunk = std::min<std::size_t>(bytes.size() - done, 777 + done % 5000);
        deflater.Write(bytes.data() + done, static_cast<int64_t>(chunk));
        done += chunk;
    }
    deflater.FinishDeflate();
    deflater.End();
    // The position of a compressor counts the uncompressed bytes written to it, not the packed
    // bytes it has put out, and it stays readable after End.
    EXPECT_EQ(deflater.GetPosition(), static_cast<int64_t>(bytes.size()));
    return BytesOf(packed);
}

// Reads until a call returns less than a full chunk, which is the sign of the end. Output that is
// an exact multiple of 10000 needs one more call: the 220000 bytes of NoiseThenRun take 22 full
// reads and a last one that returns 0.
std::vector<uint8_t> InflateAll(YZLIBStream& inflater) {
    std::vector<uint8_t> out;
    uint8_t chunk[10000];
    while (true) {
        const int64_t read = inflater.Read(chunk, sizeof(chunk));
        out.insert(out.end(), chunk, chunk + read);
        if (read < static_cast<int64_t>(sizeof(chunk))) break;
    }
    return out;
}

std::vector<uint8_t> Inflate(const std::vector<uint8_t>& packed, bool scrambled = false) {
    YMemoryStream source;
    source.AttachBuffer(packed.data(), static_cast<int64_t>(packed.size()));
    // Declared after source, so it is destroyed first, while the stream it was given a pointer to
    // still exists.
    YZLIBStream inflater;
    inflater.Init(&source, false, 100);
    inflater.SetScrambled(scrambled);
    return InflateAll(inflater);
}

// Gives 220000 bytes of two kinds: varied data first, then a long run of one byte that packs to
// very little.
std::vector<uint8_t> NoiseThenRun() {
    std::vector<uint8_t> bytes = NoisyBytes(70000);
    bytes.insert(bytes.end(), 150000, 'x');
    return bytes;
}

// Returns the code of the exception that inflating throws, or -1 when it succeeds. Code 0 is a
// real error here, so it can't stand for success.
int32_t InflateErrorCode(const std::vector<uint8_t>& packed, bool scrambled = false) {
    try {
        Inflate(packed, scrambled);
    } catch (const YException& e) {
        return e.GetCode();
    }
    return -1;
}

TEST(YZLIBStream, RoundTripsAndUsesTheLevelOfTheQuality) {
    const std::vector<uint8_t> bytes = NoiseThenRun();
    const std::vector<uint8_t> best = Deflate(bytes, 100);
    ASSERT_GE(best.size(), 2u);
    EXPECT_EQ(best[0], 0x78);
    EXPECT_EQ(best[1], 0xDA); // level 9
    EXPECT_LT(best.size(), 80000u);
    EXPECT_EQ(Inflate(best), bytes);

    const std::vector<uint8_t> stored = Deflate(bytes, 5);
    EXPECT_EQ(stored[1], 0x01); // level 0: stored blocks
    // A stored block holds at most 65535 bytes, so 220000 bytes need at least four blocks. Their
    // headers, the stream header and the checksum come on top of the unpacked data.
    EXPECT_GT(stored.size(), bytes.size());
    EXPECT_EQ(Inflate(stored), bytes);

    // Packed empty input is a valid stream that inflates to nothing, unlike a source of no bytes
    // at all, which throws with code 0.
    EXPECT_EQ(Inflate(Deflate({}, 100)), std::vector<uint8_t>());
}

TEST(YZLIBStream, ReadingAfterTheEndGivesNothing) {
    const std::vector<uint8_t> bytes = NoisyBytes(5000);
    const std::vector<uint8_t> packed = Deflate(bytes, 100);
    YMemoryStream source;
    source.AttachBuffer(packed.data(), static_cast<int64_t>(packed.size()));
    YZLIBStream inflater;
    inflater.Init(&source, false, 100);
    EXPECT_EQ(InflateAll(inflater), bytes);
    EXPECT_TRUE(inflater.IsEnd());
    EXPECT_EQ(inflater.GetPosition(), 5000);
    uint8_t byte;
    EXPECT_EQ(inflater.Read(&byte, 1), 0);
}

TEST(YZLIBStream, CutOrDamagedSourcesThrow) {
    std::vector<uint8_t> packed = Deflate(NoiseThenRun(), 100);
    std::vector<uint8_t> cut(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(packed.size() / 2));
    EXPECT_EQ(InflateErrorCode(cut), 0);
    // The low four bits of the first byte must be 8 for deflate, and here they are 2. The two
    // header bytes together must also be a multiple of 31, which 0x12DA is not.
    packed[0] = 0x12; // no zlib header
    EXPECT_EQ(InflateErrorCode(packed), 256);
    EXPECT_EQ(InflateErrorCode({}), 0);
}

TEST(YZLIBStream, UnfinishedCompressorThrowsOnEndButNotOnDestruction) {
    YMemoryStream target;
    {
        YZLIBStream deflater;
        deflater.Init(&target, true, 100);
        const uint8_t byte = 1;
        deflater.Write(&byte, 1);
        EXPECT_THROW(deflater.End(), YException);
        // A second Init is refused too while compressed data is still unfinished. Leaving the
        // block then destroys the compressor in this state, and its destructor must not throw.
        EXPECT_THROW(deflater.Init(&target, true, 100), YException);
    }
    YZLIBStream finished;
    finished.Init(&target, true, 100);
    finished.FinishDeflate();
    EXPECT_THROW(finished.Write("x", 1), YException); // its state is gone
    finished.End();
}

TEST(YZLIBStream, SeekToTheStartRestartsTheDecompressor) {
    const std::vector<uint8_t> bytes = NoisyBytes(3000);
    const std::vector<uint8_t> packed = Deflate(bytes, 100);
    YMemoryStream source;
    source.AttachBuffer(packed.data(), static_cast<int64_t>(packed.size()));
    YZLIBStream inflater;
    inflater.Init(&source, false, 100);
    uint8_t chunk[100];
    ASSERT_EQ(inflater.Read(chunk, 100), 100);
    inflater.Seek(0, YStream::kFromStart);
    EXPECT_EQ(inflater.GetPosition(), 0);
    // Getting all 3000 bytes, not the remaining 2900, shows that the seek also rewound the source:
    // inflating can restart only at the zlib header.
    EXPECT_EQ(InflateAll(inflater), bytes);
}

TEST(YZLIBStream, QualityMapsToTheLevelInTheHeader) {
    // The second header byte carries the level class: 01 for levels 0-1, 5E for 2-5, 9C for 6,
    // DA for 7-9.
    static constexpr struct {
        // The cases sit on the edges of the steps and fit (quality - 1) / 10 held within 0 to 9:
        // 60 gives 5, 61 gives 6. The two integer limits check that extreme values are clamped and
        // do not overflow.
        int32_t quality;
        int32_t level;
        uint8_t flags;
    } kCases[] = {{INT_MIN, 0, 0x01}, {-5, 0, 0x01},  {0, 0, 0x01},   {10, 0, 0x01},
                  {11, 1, 0x01},      {21, 2, 0x5E},  {60, 5, 0x5E},  {61, 6, 0x9C},
                  {71, 7, 0xDA},      {100, 9, 0xDA}, {101, 9, 0xDA}, {INT_MAX, 9, 0xDA}};
    const std::vector<uint8_t> bytes = NoiseThenRun();
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.quality);
        // The level is compared directly because the header byte is too coarse: 21 and 60 map to
        // levels 2 and 5 but share 0x5E.
        EXPECT_EQ(CompressionLevelForQuality(c.quality), c.level);
        const std::vector<uint8_t> packed = Deflate(bytes, c.quality);
        EXPECT_EQ(packed[1], c.flags);
        EXPECT_EQ(Inflate(packed), bytes);
    }
}

TEST(YZLIBStream, CompressedDataEndingOnAPieceBoundaryIsComplete) {
    // Stored blocks make the compressed size follow the input size byte for byte, so some size
    // here ends its output exactly on the 4096-byte piece boundary: the last piece is full and
    // the finish must go round once more to see the end.
    int boundaries = 0;
    // With one stored block the overhead is 2 bytes of header, 5 for the block and 4 of checksum,
    // so 4085 input bytes give exactly 4096. Each further block lowers that size by 5, and the
    // range of 40 sizes leaves room for this.
    for (std::size_t size : {4070u, 8150u, 65500u}) {
        for (std::size_t n = size; n < size + 40; ++n) {
            const std::vector<uint8_t> bytes = NoisyBytes(n, static_cast<uint32_t>(n));
            const std::vector<uint8_t> packed = Deflate(bytes, 5);
            if (packed.size() % 4096 == 0) ++boundaries;
            ASSERT_EQ(Inflate(packed), bytes) << n;
        }
    }
    // Guards the test itself: without enough outputs that end on a boundary, the round trips above
    // would pass without touching the case.
    EXPECT_GE(boundaries, 2);
}

// A source read that returns fewer bytes than requested must not be taken for the end of the
// source.
TEST(YZLIBStream, ReadsSourcesThatDeliverFewBytesAtATime) {
    const std::vector<uint8_t> bytes = NoiseThenRun();
    YTrickleStream source(Deflate(bytes, 100), 7);
    YZLIBStream inflater;
    inflater.Init(&source, false, 100);
    EXPECT_EQ(InflateAll(inflater), bytes);
}

TEST(YZLIBStream, InteroperatesWithPythonsZlib) {
    // Python can be present without its zlib module, so the import is tried as well.
    if (!HasTool("python3") || !RunTool("python3 -c 'import zlib'"))
        GTEST_SKIP() << "python3 with zlib is absent";
    const std::vector<uint8_t> bytes = NoiseThenRun();
    const auto ours =
        RunToolOn("python3 -c 'import sys, zlib; sys.stdout.buffer.write(zlib.decompress(open(sys.argv[1], "
                  "\"rb\").read()))' {}",
                  Deflate(bytes, 100));
    ASSERT_TRUE(ours);
    EXPECT_EQ(*ours, bytes);
    for (int level : {1, 6, 9}) {
        const auto theirs =
            RunToolOn("python3 -c 'import sys, zlib; sys.stdout.buffer.write(zlib.compress(open(sys.argv[1], "
                      "\"rb\").read(), " +
                          std::to_string(level) + "))' {}",
                      bytes);
        ASSERT_TRUE(theirs);
        EXPECT_EQ(Inflate(*theirs), bytes) << level;
    }
}

// The key that scrambles each byte of a stream.
std::vector<uint8_t> KeySequence(std::size_t count) {
    std::vector<uint8_t> keys(count);
    uint8_t key = YZLIBStream::kInitialScrambleKey;
    for (uint8_t& k : keys) {
        // Stored before the key advances, so the first byte of a stream is scrambled with the
        // initial key itself.
        k = key;
        // The sum wraps to eight bits before the XOR: a sum of 260 becomes 4.
        key = static_cast<uint8_t>(static_cast<uint8_t>(key + YScrambleKeySchedule::kAddend) ^
                                   YScrambleKeySchedule::kMask);
    }
    return keys;
}

TEST(YZLIBStream, ScrambledDataRoundTripsAndReadsOnlyWithTheFlag) {
    const std::vector<uint8_t> bytes = NoiseThenRun();
    const std::vector<uint8_t> plain = Deflate(bytes, 100);
    const std::vector<uint8_t> scrambled = Deflate(bytes, 100, true);
    // Scrambling changes bytes but adds none. The equal size also keeps the index in the loop
    // below within both vectors.
    ASSERT_EQ(scrambled.size(), plain.size());
    // One key sequence runs through all pieces: every byte is the plain byte XOR its key.
    const std::vector<uint8_t> keys = KeySequence(plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i) ASSERT_EQ(scrambled[i], plain[i] ^ keys[i]) << i;
    EXPECT_EQ(Inflate(scrambled, true), bytes);
    ExpectYException([&] { Inflate(scrambled); }, u"Source compressed stream has invalid content.", 256);
    // Which error comes first depends on what the keys turn the plain bytes into, so any exception
    // will do.
    EXPECT_NE(InflateErrorCode(plain, true), -1);

    // A restart of a scrambled reader starts the key again and keeps the flag.
    YMemoryStream source;
    source.AttachBuffer(scrambled.data(), static_cast<int64_t>(scrambled.size()));
    YZLIBStream inflater;
    inflater.Init(&source, false, 100);
    inflater.SetScrambled(true);
    uint8_t chunk[5000];
    // This read moves the key on. If the seek kept it, the header would be unscrambled with keys
    // from further along the sequence.
    ASSERT_EQ(inflater.Read(chunk, sizeof(chunk)), 5000);
    inflater.Seek(0, YStream::kFromStart);
    EXPECT_TRUE(inflater.IsScrambled());
    EXPECT_EQ(InflateAll(inflater), bytes);
}

TEST(YZLIBStream, InvalidSourcesThrowWithTheirCodes) {
    const std::vector<uint8_t> packed = Deflate(NoiseThenRun(), 100);
    std::vector<uint8_t> damaged = packed;
    // The header stays intact, so the damage shows up while decoding or, at the latest, in the
    // checksum.
    damaged[packed.size() / 2] ^= 0x55;
    ExpectYException([&] { Inflate(damaged); }, u"Source compressed stream has invalid content.", 256);
    // All 220000 bytes can still be decoded from this source, yet the stream counts as cut. The
    // message matches that of damaged data; code 0 tells the two apart.
    std::vector<uint8_t> cut(packed.begin(), packed.end() - 1); // only the checksum's last byte missing
    ExpectYException([&] { Inflate(cut); }, u"Source compressed stream has invalid content.", 0);
    // A header that asks for a preset dictionary.
    ExpectYException(
        [&] {
            // Bit 0x20 of 0xBB announces the dictionary, and 0x78BB = 31 * 997 passes the header
            // check, so the refusal is due to the dictionary. The next four bytes are its
            // identifier, and the last two are an empty final block.
            Inflate({0x78, 0xBB, 0, 0, 0, 1, 0x03, 0x00});
        },
        u"Source compressed stream has invalid content.", 256);
}

TEST(YZLIBStream, UninitialisedOrFinishedStreamsRefuseData) {
    YZLIBStream empty;
    uint8_t byte = 0;
    ExpectYException([&] { empty.Read(&byte, 1); }, u"ZLIB stream has not been initialized.", 258);
    empty.Init(nullptr, false, 100); // a null target leaves it unusable
    ExpectYException([&] { empty.Read(&byte, 1); }, u"ZLIB stream has not been initialized.", 258);

    YMemoryStream target;
    YZLIBStream finished;
    finished.Init(&target, true, 100);
    finished.FinishDeflate();
    ExpectYException([&] { finished.Write(&byte, 1); }, u"ZLIB stream has not been initialized.", 258);
    // The direction is checked before the state: a finished compressor answers a read with code 1,
    // not 258.
    ExpectYException([&] { finished.Read(&byte, 1); }, u"Service \"read from stream\" is not implemented.",
                     1);
}

TEST(YZLIBStream, LibraryFailuresAreReported) {
    const std::vector<uint8_t> bytes = NoiseThenRun();
    const std::vector<uint8_t> packed = Deflate(bytes, 100);
    YMemoryStream target;
    {
        ScopedLibraryHook hook(LibraryCall::DeflateInit, FailAfter(0, Z_MEM_ERROR));
        YZLIBStream deflater;
        ExpectYException([&] { deflater.Init(&target, true, 100); }, u"Could not initialize deflating.", 257);
    }
    {
        ScopedLibraryHook hook(LibraryCall::InflateInit, FailAfter(0, Z_MEM_ERROR));
        YZLIBStream inflater;
        ExpectYException([&] { inflater.Init(&target, false, 100); }, u"Could not initialize inflating.",
                         257);
    }
    {
        ScopedLibraryHook hook(LibraryCall::Deflate, FailAfter(0, Z_STREAM_ERROR));
        YZLIBStream deflater;
        deflater.Init(&target, true, 100);
        ExpectYException([&] { deflater.Write(bytes.data(), 100); }, u"Data could not be compressed.", 256);
    }
    {
        // A finish that fails leaves the compressor unfinished: End says so, destruction is quiet.
        YZLIBStream deflater;
        deflater.Init(&target, true, 100);
        deflater.Write(bytes.data(), 100);
        // Installed after Init and Write so that those succeed and the finish is the first call to
        // fail.
        ScopedLibraryHook hook(LibraryCall::Deflate, FailAfter(0, Z_STREAM_ERROR));
        ExpectYException([&] { deflater.FinishDeflate(); }, u"Data could not be compressed.", 256);
        ExpectYException([&] { deflater.End(); }, u"ZLIB stream has not been terminated.", 256);
    }
    {
        // A finish that stops short of the end of the stream would leave the data without its end.
        YZLIBStream deflater;
        deflater.Init(&target, true, 100);
        // For a finish, zlib reports completion with Z_STREAM_END; Z_OK is a success code but does
        // not mean that the stream is complete.
        ScopedLibraryHook hook(LibraryCall::Deflate, FailAfter(0, Z_OK));
        ExpectYException([&] { deflater.FinishDeflate(); }, u"Data could not be compressed.", 256);
    }
    {
        ScopedLibraryHook hook(LibraryCall::DeflateEnd, FailAfter(0, Z_DATA_ERROR, true));
        YZLIBStream deflater;
        deflater.Init(&target, true, 100);
        ExpectYException([&] { deflater.FinishDeflate(); }, u"Data could not be compressed.", 256);
        // Does not throw, unlike End after the failed finish above: there the data was incomplete,
        // here the error came from releasing the state.
        deflater.End(); // the state is gone all the same
    }
    {
        ScopedLibraryHook hook(LibraryCall::Inflate, FailAfter(1, Z_MEM_ERROR));
        ExpectYException([&] { Inflate(packed); }, u"Source compressed stream has invalid content.", 256);
    }
    {
        // A call without progress although input and room were there would otherwise repeat for ever.
        ScopedLibraryHook hook(LibraryCall::Inflate, FailAfter(1, Z_BUF_ERROR));
        // Code 256, not 0: the source still had input, so the stall counts as bad data and not as
        // a source that ended early.
        ExpectYException([&] { Inflate(packed); }, u"Source compressed stream has invalid content.", 256);
    }
    {
        YMemoryStream source;
        source.AttachBuffer(packed.data(), static_cast<int64_t>(packed.size()));
        YZLIBStream inflater;
        inflater.Init(&source, false, 100);
        ScopedLibraryHook hook(LibraryCall::InflateEnd, FailAfter(0, Z_STREAM_ERROR, true));
        // Inflate does not call End, so this case builds its own reader. End has to report the
        // failed release even though nothing was read.
        ExpectYException([&] { inflater.End(); }, u"Source compressed stream has invalid content.", 256);
    }
}

} // namespace
