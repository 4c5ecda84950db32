/*
 * Runs YBZIP2Stream in both directions over in-memory streams: data is packed, then read back,
 * damaged, trickled in or exchanged with the bzip2 command. The helpers follow the order the
 * stream needs, which is Init, Write, Finish and End for packing, and Init followed by reads until
 * a short count for unpacking. Failures are checked by message and code together, because several
 * faults share a message and differ only in the code. Errors of the bzip2 library itself are
 * brought about by hooks on its calls.
 */
#include "system/streams/YBZIP2Stream.h"

#include "core/YException.h"
#include "support/CompressionTestSupport.h"
#include "LibraryHooks.h"
#include "support/StreamTestSupport.h"

#include <bzlib.h>
#include <gtest/gtest.h>

namespace {

// The position is checked after End and must count the bytes put in, not the packed bytes that
// came out. Empty input skips the loop, so Finish then follows Init directly.
std::vector<uint8_t> Compress(const std::vector<uint8_t>& bytes, int32_t quality = 100) {
    YMemoryStream packed;
    YBZIP2Stream compressor;
    compressor.Init(&packed, true, quality);
    // Written in uneven chunks, as callers do.
    for (std::size_t done = 0; done < bytes.size();) {
        // The chunk grows with the progress: 777 bytes, then 777 + 777 = 1554, then 777 + 2331 =
        // 3108, and the remainder keeps it at 50776 or below. The minimum makes the last chunk
        // stop exactly at the end of the data.
        const std::size_t chunk = std::min<std::size_t>(bytes.size() - done, 777 + done % 50000);
        compressor.Write(bytes.data() + done, static_cast<int64_t>(chunk));
        done += chunk;
    }
    compressor.Finish();
    compressor.End();
    EXPECT_EQ(compressor.GetPosition(), static_cast<int64_t>(bytes.size()));
    return BytesOf(packed);
}

// A count below the chunk size is taken as the end, so Read has to fill the chunk whenever more
// data follows. If the length is an exact multiple of 10000, one further read returns 0 and ends
// the loop.
std::vector<uint8_t> DecompressAll(YBZIP2Stream& decompressor) {
    std::vector<uint8_t> out;
    uint8_t chunk[10000];
    while (true) {
        const int64_t read = decompressor.Read(chunk, sizeof(chunk));
        out.insert(out.end(), chunk, chunk + read);
        if (read < static_cast<int64_t>(sizeof(chunk))) break;
    }
    return out;
}

// Init gets 100 here whatever quality the data was packed with; the data packed with 11 has to
// come back through this helper just the same.
std::vector<uint8_t> Decompress(const std::vector<uint8_t>& packed) {
    YMemoryStream source;
    source.AttachBuffer(packed.data(), static_cast<int64_t>(packed.size()));
    YBZIP2Stream decompressor;
    decompressor.Init(&source, false, 100);
    return DecompressAll(decompressor);
}

// Several bzip2 blocks at the smallest block size, partly repetitive.
std::vector<uint8_t> MixedBytes() {
    // The long run of one byte shrinks to very little in bzip2's first run-length step, so it is
    // the 250000 noisy bytes around it that fill more than one block of 100k.
    std::vector<uint8_t> bytes = NoisyBytes(150000);
    bytes.insert(bytes.end(), 200000, 'y');
    const std::vector<uint8_t> more = NoisyBytes(100000, 7);
    bytes.insert(bytes.end(), more.begin(), more.end());
    return bytes;
}

TEST(YBZIP2Stream, RoundTripsWithTheBlockSizeOfTheQuality) {
    const std::vector<uint8_t> bytes = MixedBytes();
    const std::vector<uint8_t> best = Compress(bytes);
    ASSERT_GE(best.size(), 4u);
    // A bzip2 stream starts with BZh and a digit for the block size in units of 100k. That digit
    // shows the level chosen for a quality: 9 for 100, and 1 for 11 further down.
    EXPECT_EQ(std::string(best.begin(), best.begin() + 4), "BZh9");
    EXPECT_EQ(Decompress(best), bytes);

    const std::vector<uint8_t> smallest = Compress(bytes, 11);
    EXPECT_EQ(smallest[3], '1');
    EXPECT_EQ(Decompress(smallest), bytes);

    // Packing nothing must still give a stream that unpacks without an error, to zero bytes.
    EXPECT_EQ(Decompress(Compress({})), std::vector<uint8_t>());

    YMemoryStream target;
    YBZIP2Stream compressor;
    // 10 lies just below the quality that worked above; Init refuses it and does not round it up
    // to the smallest level.
    ExpectYException([&] { compressor.Init(&target, true, 10); }, u"Could not initialize deflating.", 257);
}

TEST(YBZIP2Stream, ReadingEndsAtTheEndAndCannotGoBack) {
    const std::vector<uint8_t> bytes = NoisyBytes(5000);
    const std::vector<uint8_t> packed = Compress(bytes);
    YMemoryStream source;
    source.AttachBuffer(packed.data(), static_cast<int64_t>(packed.size()));
    YBZIP2Stream decompressor;
    decompressor.Init(&source, false, 100);
    decompressor.Seek(1000, YStream::kFromStart); // forward: skipped by reading
    EXPECT_EQ(decompressor.GetPosition(), 1000);
    // The seek used up the first 1000 bytes, so the other 4000 arrive in one short read, while the
    // position goes on counting from the start of the unpacked data.
    EXPECT_EQ(DecompressAll(decompressor), std::vector<uint8_t>(bytes.begin() + 1000, bytes.end()));
    EXPECT_TRUE(decompressor.IsEnd());
    EXPECT_EQ(decompressor.GetPosition(), 5000);
    uint8_t byte;
    // Reading on after the end gives 0 and no exception; going back from 5000 to 0 is refused,
    // since earlier output cannot be had again from the packed source.
    EXPECT_EQ(decompressor.Read(&byte, 1), 0);
    ExpectYException([&] { decompressor.Seek(0, YStream::kFromStart); },
                     u"Service \"backward seek in a stream\" is not implemented.", 1);
}

TEST(YBZIP2Stream, ReadsSourcesThatDeliverFewBytesAtATime) {
    const std::vector<uint8_t> bytes = MixedBytes();
    // A short read from the source does not mean that the packed data is over, so the decompressor
    // must keep asking until bzip2 reports the end of the stream.
    YTrickleStream source(Compress(bytes), 13);
    YBZIP2Stream decompressor;
    decompressor.Init(&source, false, 100);
    EXPECT_EQ(DecompressAll(decompressor), bytes);
}

TEST(YBZIP2Stream, InvalidSourcesThrowWithTheirCodes) {
    const std::vector<uint8_t> packed = Compress(MixedBytes());
    std::vector<uint8_t> damaged = packed;
    // The header stays intact, so Init and the first bytes give no hint and the damage shows only
    // while the blocks are being unpacked.
    damaged[packed.size() / 2] ^= 0x55;
    ExpectYException([&] { Decompress(damaged); }, u"Source compressed stream has invalid content.", 256);
    std::vector<uint8_t> wrongMagic = packed;
    wrongMagic[0] = 'X';
    ExpectYException([&] { Decompress(wrongMagic); }, u"Source compressed stream has invalid content.", 256);
    // With the last byte gone bzip2 never reaches the end of its stream. A source that runs dry
    // gives the same message as damaged data but code 0 in place of 256, and an empty source
    // counts as cut off too.
    const std::vector<uint8_t> cut(packed.begin(), packed.end() - 1);
    ExpectYException([&] { Decompress(cut); }, u"Source compressed stream has invalid content.", 0);
    ExpectYException([&] { Decompress({}); }, u"Source compressed stream has invalid content.", 0);
}

TEST(YBZIP2Stream, UnfinishedCompressorThrowsOnEndButNotOnDestruction) {
    YMemoryStream target;
    {
        YBZIP2Stream compressor;
        compressor.Init(&target, true, 100);
        compressor.Write("x", 1);
        // The refused End leaves the compressor as it was, so a new Init is refused for the same
        // reason. Leaving the scope then destroys it unfinished, which must not throw.
        ExpectYException([&] { compressor.End(); }, u"BZIP2 stream has not been terminated.", 256);
        ExpectYException([&] { compressor.Init(&target, true, 100); },
                         u"BZIP2 stream has not been terminated.", 256);
    }
    YBZIP2Stream finished;
    finished.Init(&target, true, 100);
    finished.Finish();
    // Once finished, the stream takes no more data and answers like one that never had an Init,
    // but End is still accepted.
    ExpectYException([&] { finished.Write("x", 1); }, u"BZIP2 stream has not been initialized.", 258);
    finished.End();
    YBZIP2Stream empty;
    uint8_t byte;
    ExpectYException([&] { empty.Read(&byte, 1); }, u"BZIP2 stream has not been initialized.", 258);
}

TEST(YBZIP2Stream, InteroperatesWithTheBzip2Command) {
    if (!HasTool("bzip2")) GTEST_SKIP() << "bzip2 is absent";
    const std::vector<uint8_t> bytes = MixedBytes();
    const auto ours = RunToolOn("bzip2 -dc {}", Compress(bytes));
    ASSERT_TRUE(ours);
    EXPECT_EQ(*ours, bytes);
    for (const char* level : {"-1", "-9"}) {
        const auto theirs = RunToolOn(std::string("bzip2 -c ") + level + " {}", bytes);
        ASSERT_TRUE(theirs);
        EXPECT_EQ(Decompress(*theirs), bytes) << level;
    }
}

TEST(YBZIP2Stream, LibraryFailuresAreReported) {
    const std::vector<uint8_t> bytes = MixedBytes();
    const std::vector<uint8_t> packed = Compress(bytes);
    YMemoryStream target;
    {
        ScopedLibraryHook hook(LibraryCall::BzDecompressInit, FailAfter(0, BZ_MEM_ERROR));
        YBZIP2Stream decompressor;
        ExpectYException([&] { decompressor.Init(&target, false, 100); }, u"Could not initialize inflating.",
                         257);
    }
    {
        ScopedLibraryHook hook(LibraryCall::BzCompress, FailAfter(0, BZ_SEQUENCE_ERROR));
        YBZIP2Stream compressor;
        compressor.Init(&target, true, 100);
        ExpectYException([&] { compressor.Write(bytes.data(), 100); }, u"Data could not be compressed.", 256);
    }
    {
        YBZIP2Stream compressor;
        compressor.Init(&target, true, 100);
        compressor.Write(bytes.data(), 100);
        // The hook goes in after Write, so Finish is the call that meets the error. The stream
        // then still counts as unterminated, and End throws as well.
        ScopedLibraryHook hook(LibraryCall::BzCompress, FailAfter(0, BZ_SEQUENCE_ERROR));
        ExpectYException([&] { compressor.Finish(); }, u"Data could not be compressed.", 0);
        ExpectYException([&] { compressor.End(); }, u"BZIP2 stream has not been terminated.", 256);
    }
    {
        ScopedLibraryHook hook(LibraryCall::BzCompressEnd, FailAfter(0, BZ_PARAM_ERROR, true));
        YBZIP2Stream compressor;
        compressor.Init(&target, true, 100);
        // Finish makes the library's closing call itself and reports its failure. Unlike after
        // failed compression, the stream then counts as terminated and End passes.
        ExpectYException([&] { compressor.Finish(); }, u"Data could not be compressed.", 0);
        compressor.End();
    }
    {
        ScopedLibraryHook hook(LibraryCall::BzDecompress, FailAfter(1, BZ_MEM_ERROR));
        ExpectYException([&] { Decompress(packed); }, u"Source compressed stream has invalid content.", 256);
    }
    {
        // A call that neither takes input nor gives output would otherwise repeat for ever.
        ScopedLibraryHook hook(LibraryCall::BzDecompress, FailAfter(1, BZ_OK));
        ExpectYException([&] { Decompress(packed); }, u"Source compressed stream has invalid content.", 256);
    }
    {
        YMemoryStream source;
        source.AttachBuffer(packed.data(), static_cast<int64_t>(packed.size()));
        YBZIP2Stream decompressor;
        decompressor.Init(&source, false, 100);
        ScopedLibraryHook hook(LibraryCall::BzDecompressEnd, FailAfter(0, BZ_PARAM_ERROR, true));
        ExpectYException([&] { decompressor.End(); }, u"Source compressed stream has invalid content.", 256);
    }
}

TEST(YBZIP2Stream, FinishGoesOnUntilTheEndEvenAfterAShortPiece) {
    // bzip2 may hand out less than a full piece before the end of the stream; stopping there
    // would cut the data off.
    const std::vector<uint8_t> bytes = MixedBytes();
    YMemoryStream packed;
    YBZIP2Stream compressor;
    compressor.Init(&packed, true, 100);
    compressor.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    ScopedLibraryHook hook(LibraryCall::BzCompress, [](void* stream, const std::function<int()>& real) {
        auto* bz = static_cast<bz_stream*>(stream);
        // If 5000 bytes are free, 4000 are withheld and bzip2 sees room for 1000. A piece of 1000
        // or less is left whole.
        const unsigned int withheld = bz->avail_out > 1000 ? bz->avail_out - 1000 : 0;
        bz->avail_out -= withheld;
        const int result = real();
        // Giving the room back keeps the caller's sums right: with the 1000 used up, 0 + 4000
        // remain of 5000, which reads as 1000 bytes produced and a piece not yet full.
        bz->avail_out += withheld;
        return result;
    });
    compressor.Finish();
    compressor.End();
    EXPECT_EQ(Decompress(BytesOf(packed)), bytes);
}

} // namespace
