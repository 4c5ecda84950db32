#include "system/YMemoryStream.h"

#include "core/YException.h"
#include "StreamTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(YMemoryStream, FirstAllocationIsExactThenPowersOfTwo) {
    YMemoryStream stream;
    const uint8_t bytes[3] = {1, 2, 3};
    stream.Write(bytes, 3);
    EXPECT_EQ(stream.GetCapacity(), 3);
    stream.Write(bytes, 1);
    EXPECT_EQ(stream.GetCapacity(), 4);
    stream.Write(bytes, 1);
    EXPECT_EQ(stream.GetCapacity(), 8);
    EXPECT_EQ(BytesOf(stream), (std::vector<uint8_t>{1, 2, 3, 1, 1}));
    EXPECT_EQ(stream.GetPosition(), 5);
}

TEST(YMemoryStream, WriteInsideOverwritesAndBeyondExtends) {
    YMemoryStream stream;
    const uint8_t abcd[4] = {'a', 'b', 'c', 'd'};
    stream.Write(abcd, 4);
    stream.Seek(2, YStream::kFromStart);
    stream.Write(abcd, 4);
    EXPECT_EQ(BytesOf(stream), (std::vector<uint8_t>{'a', 'b', 'a', 'b', 'c', 'd'}));
}

TEST(YMemoryStream, SeekClampsAndReadStopsAtTheEnd) {
    YMemoryStream stream;
    const uint8_t bytes[4] = {1, 2, 3, 4};
    stream.Write(bytes, 4);
    stream.Seek(-5, YStream::kFromStart);
    EXPECT_EQ(stream.GetPosition(), 0);
    stream.Seek(10, YStream::kFromEnd);
    EXPECT_EQ(stream.GetPosition(), 4);
    uint8_t out[4];
    EXPECT_EQ(stream.Read(out, 4), 0);
    EXPECT_TRUE(stream.IsEnd());
    // Extreme offsets clamp instead of overflowing the sum.
    stream.Seek(INT64_MAX, YStream::kFromCurrent);
    EXPECT_EQ(stream.GetPosition(), 4);
    stream.Seek(INT64_MIN, YStream::kFromEnd);
    EXPECT_EQ(stream.GetPosition(), 0);
    EXPECT_EQ(stream.Read(out, 10), 4);
}

TEST(YMemoryStream, NegativeCountsAndBadOriginThrow) {
    YMemoryStream stream;
    uint8_t byte = 0;
    EXPECT_THROW(stream.Read(&byte, -1), YException);
    EXPECT_THROW(stream.Write(&byte, -1), YException);
    try {
        stream.Seek(0, 3);
        ADD_FAILURE();
    } catch (const YException& e) {
        EXPECT_EQ(e.GetCode(), 2);
    }
}

TEST(YMemoryStream, BorrowedBytesAreReadAndNeverWritten) {
    uint8_t outside[3] = {7, 8, 9};
    YMemoryStream stream;
    stream.AttachBuffer(outside, 3);
    uint8_t out[3];
    EXPECT_EQ(stream.Read(out, 3), 3);
    EXPECT_EQ(out[2], 9);
    stream.Seek(0, YStream::kFromStart);
    const uint8_t one = 1;
    stream.Write(&one, 1);
    EXPECT_EQ(outside[0], 7);
    EXPECT_EQ(BytesOf(stream), (std::vector<uint8_t>{1, 8, 9}));
    stream.Clear();
    EXPECT_EQ(stream.GetSize(), 0);
    EXPECT_EQ(stream.GetCapacity(), 0);
}

TEST(YMemoryStream, DetachBufferHandsOverExactlyTheValidBytes) {
    YMemoryStream stream;
    const std::vector<uint8_t> bytes = NoisyBytes(5);
    stream.Write(bytes.data(), 5);
    stream.Write(bytes.data(), 1);
    ASSERT_EQ(stream.GetCapacity(), 8);
    YBuffer record;
    stream.DetachBuffer(record);
    EXPECT_EQ(record.GetSize(), 6);
    EXPECT_FALSE(record.IsBorrowed());
    EXPECT_EQ(record.GetData()[5], bytes[0]);
    EXPECT_EQ(stream.GetSize(), 0);
    EXPECT_EQ(stream.GetData(), nullptr);
}

TEST(YMemoryStream, SetSizeNeverShrinksTheBlock) {
    YMemoryStream stream;
    stream.SetSize(10);
    EXPECT_EQ(stream.GetCapacity(), 10);
    stream.Seek(0, YStream::kFromEnd);
    stream.SetSize(4);
    EXPECT_EQ(stream.GetCapacity(), 10);
    EXPECT_EQ(stream.GetPosition(), 4);
    stream.SetSize(11);
    EXPECT_EQ(stream.GetCapacity(), 16);
}

} // namespace
