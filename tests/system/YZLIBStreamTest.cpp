#include "system/YZLIBStream.h"

#include "core/YException.h"
#include "StreamTestSupport.h"

#include <gtest/gtest.h>

namespace {

std::vector<uint8_t> Deflate(const std::vector<uint8_t>& bytes, int32_t quality) {
    YMemoryStream packed;
    YZLIBStream deflater;
    deflater.Init(&packed, true, quality);
    // Written in uneven chunks, as callers do.
    for (std::size_t done = 0; done < bytes.size();) {
        const std::size_t chunk = std::min<std::size_t>(bytes.size() - done, 777 + done % 5000);
        deflater.Write(bytes.data() + done, static_cast<int64_t>(chunk));
        done += chunk;
    }
    deflater.FinishDeflate();
    deflater.End();
    EXPECT_EQ(deflater.GetPosition(), static_cast<int64_t>(bytes.size()));
    return BytesOf(packed);
}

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

std::vector<uint8_t> Inflate(const std::vector<uint8_t>& packed) {
    YMemoryStream source;
    source.AttachBuffer(packed.data(), static_cast<int64_t>(packed.size()));
    YZLIBStream inflater;
    inflater.Init(&source, false, 100);
    return InflateAll(inflater);
}

std::vector<uint8_t> MixedBytes() {
    std::vector<uint8_t> bytes = NoisyBytes(70000);
    bytes.insert(bytes.end(), 150000, 'x');
    return bytes;
}

int32_t InflateErrorCode(const std::vector<uint8_t>& packed) {
    try {
        Inflate(packed);
    } catch (const YException& e) {
        return e.GetCode();
    }
    return -1;
}

TEST(YZLIBStream, RoundTripsAndUsesTheLevelOfTheQuality) {
    const std::vector<uint8_t> bytes = MixedBytes();
    const std::vector<uint8_t> best = Deflate(bytes, 100);
    ASSERT_GE(best.size(), 2u);
    EXPECT_EQ(best[0], 0x78);
    EXPECT_EQ(best[1], 0xDA); // level 9
    EXPECT_LT(best.size(), 80000u);
    EXPECT_EQ(Inflate(best), bytes);

    const std::vector<uint8_t> stored = Deflate(bytes, 5);
    EXPECT_EQ(stored[1], 0x01); // level 0: stored blocks
    EXPECT_GT(stored.size(), bytes.size());
    EXPECT_EQ(Inflate(stored), bytes);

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
    std::vector<uint8_t> packed = Deflate(MixedBytes(), 100);
    std::vector<uint8_t> cut(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(packed.size() / 2));
    EXPECT_EQ(InflateErrorCode(cut), 0);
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
    EXPECT_EQ(InflateAll(inflater), bytes);
}

} // namespace
