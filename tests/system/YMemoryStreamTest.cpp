/*
 * Checks how the in-memory stream grows its block, moves its position, borrows and hands over
 * buffers, and splits its bytes into lines. Reads and writes share one position, so a test seeks
 * back to the start before it reads what it wrote. The block is either owned or borrowed through
 * AttachBuffer, and a borrowed one is swapped for an owned copy when bytes are written or the size
 * is changed. Size counts the valid bytes and capacity those of the block, so the two can differ.
 */
#include "core/streams/YMemoryStream.h"

#include "support/StreamTestSupport.h"
#include "SystemTestSupport.h"
#include "core/YException.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>

namespace {

TEST(YMemoryStream, FirstAllocationIsExactThenPowersOfTwo) {
    YMemoryStream stream;
    const uint8_t bytes[3] = {1, 2, 3};
    // Three bytes allocate exactly 3. The fourth then needs 4, already a power of two, and the
    // fifth takes the block to 8.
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
    // Starting at position 2, two of the bytes replace c and d and the other two extend the stream
    // to six.
    stream.Write(abcd, 4);
    EXPECT_EQ(BytesOf(stream), (std::vector<uint8_t>{'a', 'b', 'a', 'b', 'c', 'd'}));
}

TEST(YMemoryStream, SeekClampsAndReadStopsAtTheEnd) {
    YMemoryStream stream;
    const uint8_t bytes[4] = {1, 2, 3, 4};
    stream.Write(bytes, 4);
    stream.Seek(-5, YStream::kFromStart);
    EXPECT_EQ(stream.GetPosition(), 0);
    // The end is 4, so 4 + 10 is cut back to 4, just as the negative target above became 0.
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
    // Ten bytes are asked for but four exist. The read has to stop there, since out has room for
    // no more.
    EXPECT_EQ(stream.Read(out, 10), 4);
}

TEST(YMemoryStream, NegativeCountsAndBadOriginThrow) {
    YMemoryStream stream;
    uint8_t byte = 0;
    const std::pair<std::function<void()>, std::u16string> negative[] = {
        {[&] { stream.Read(&byte, -1); }, u"Trying to read a block of negative size."},
        {[&] { stream.Write(&byte, -1); }, u"Trying to write a block of negative size."},
    };
    for (const auto& [call, message] : negative) {
        try {
            call();
            // Reached only if the call returned, which means that the expected exception did not
            // come.
            ADD_FAILURE();
        } catch (const YException& e) {
            EXPECT_EQ(e.GetCode(), 0);
            EXPECT_EQ(TextOf(e.GetMessage()), message);
        }
    }
    try {
        stream.Seek(0, static_cast<YSeekOrigin>(3));
        ADD_FAILURE();
    } catch (const YException& e) {
        EXPECT_EQ(e.GetCode(), 2);
    }
}

TEST(YMemoryStream, BorrowedBytesAreReadAndNeverWritten) {
    uint8_t outside[3] = {7, 8, 9};
    YMemoryStream stream;
    // The stream takes on the three bytes with its position at the start, so they can be read at
    // once.
    stream.AttachBuffer(outside, 3);
    uint8_t out[3];
    EXPECT_EQ(stream.Read(out, 3), 3);
    EXPECT_EQ(out[2], 9);
    stream.Seek(0, YStream::kFromStart);
    const uint8_t one = 1;
    // The write goes to an owned copy: the stream shows 1 in front while the outside array keeps
    // its 7.
    stream.Write(&one, 1);
    EXPECT_EQ(outside[0], 7);
    EXPECT_EQ(BytesOf(stream), (std::vector<uint8_t>{1, 8, 9}));
    // Clear gives up the block too, unlike SetSize, which keeps its capacity when the size falls.
    stream.Clear();
    EXPECT_EQ(stream.GetSize(), 0);
    EXPECT_EQ(stream.GetCapacity(), 0);
}

TEST(YMemoryStream, DetachBufferHandsOverExactlyTheValidBytes) {
    YMemoryStream stream;
    const std::vector<uint8_t> bytes = NoisyBytes(5);
    stream.Write(bytes.data(), 5);
    // The sixth byte exceeds the exact first block of 5 and takes it to 8, so the detached record
    // has to leave out two unused bytes.
    stream.Write(bytes.data(), 1);
    ASSERT_EQ(stream.GetCapacity(), 8);
    YBuffer record;
    stream.DetachBuffer(record);
    EXPECT_EQ(record.GetSize(), 6);
    // The record owns its bytes now, and the stream is left empty without a block.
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
    // The position stood at 10, beyond the new end, and is pulled back to 4.
    stream.SetSize(4);
    EXPECT_EQ(stream.GetCapacity(), 10);
    EXPECT_EQ(stream.GetPosition(), 4);
    // Eleven bytes exceed the block of 10, so it grows to the next power of two, 16.
    stream.SetSize(11);
    EXPECT_EQ(stream.GetCapacity(), 16);
}

TEST(YMemoryStream, WritesIntoABorrowedBlockGoToAnOwnedCopy) {
    const uint8_t original[4] = {1, 2, 3, 4};
    uint8_t outside[4] = {1, 2, 3, 4};
    const uint8_t bytes[3] = {7, 8, 9};
    struct Case {
        int64_t seekTo;
        int64_t count;
        std::vector<uint8_t> result;
    } cases[] = {
        {0, 1, {7, 2, 3, 4}},
        {3, 3, {1, 2, 3, 7, 8, 9}},
        {4, 0, {1, 2, 3, 4}},
    };
    // The cases overwrite one byte inside, start on the last byte and run two past the end, and
    // write nothing at all.
    for (const Case& c : cases) {
        YMemoryStream stream;
        stream.AttachBuffer(outside, 4);
        stream.Seek(c.seekTo, YStream::kFromStart);
        stream.Write(bytes, c.count);
        EXPECT_EQ(BytesOf(stream), c.result);
        EXPECT_EQ(std::memcmp(outside, original, 4), 0);
        // An empty write has nothing to store, so only then does the stream still point at the
        // borrowed block.
        EXPECT_EQ(stream.GetData() == outside, c.count == 0);
    }
    // Resizing a borrowed block copies it too, and a new block drops the borrowed one.
    YMemoryStream stream;
    stream.AttachBuffer(outside, 4);
    stream.SetSize(6);
    EXPECT_NE(stream.GetData(), outside);
    // Only the four copied bytes are compared; the content of the two added ones is left open.
    EXPECT_EQ(BytesOf(stream, 4), std::vector<uint8_t>(original, original + 4));
    stream.AttachBuffer(outside, 2);
    EXPECT_EQ(stream.GetData(), outside);
    EXPECT_EQ(stream.GetCapacity(), 2);
}

TEST(YMemoryStream, RawLinesComeStraightFromTheBlock) {
    struct Case {
        std::string bytes;
        // Includes the terminator: with 3, "abc\n" gives "ab", the position stops at 2 and the
        // status says that the line goes on. "ab\n" does the same, because its line break has not
        // been reached. With 1 there is room for the terminator alone and nothing is consumed.
        int64_t capacity;
        std::string line; // what the buffer holds up to its terminator
        int32_t status;
        int64_t position;
    } cases[] = {
        {"ab", 256, "ab", YStream::kLineComplete, 2},
        {"a\r\nb", 256, "a", YStream::kLineComplete, 3},
        {"\nb", 256, "", YStream::kLineComplete, 1},
        {"abc\n", 3, "ab", YStream::kLineContinues, 2},
        {"ab\n", 3, "ab", YStream::kLineContinues, 2},
        {"ab", 1, "", YStream::kLineContinues, 0},
        {std::string("a\0b\n", 4), 256, std::string("a\0b", 3), YStream::kLineComplete, 4},
        {"", 256, "", YStream::kLineAtEnd, 0},
        {"ab", 0, "", YStream::kLineComplete, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        YMemoryStream stream;
        stream.Write(c.bytes.data(), static_cast<int64_t>(c.bytes.size()));
        stream.Seek(0, YStream::kFromStart);
        // The mark in front shows whether an empty line really got its terminator, as the rest of
        // the array is zero already.
        char buffer[256] = {'#'};
        EXPECT_EQ(stream.ReadRawLine(buffer, c.capacity), c.status);
        // With capacity 0 not even a terminator fits, so the buffer is not examined.
        if (c.capacity > 0) {
            // The extra character takes in the terminator. Comparing by length lets the zero
            // inside "a\0b" count as part of the line.
            EXPECT_EQ(std::string(buffer, c.line.size() + 1), c.line + '\0');
        }
        EXPECT_EQ(stream.GetPosition(), c.position);
    }
    YMemoryStream stream;
    char buffer[4];
    try {
        stream.ReadRawLine(buffer, -1);
        ADD_FAILURE();
    } catch (const YException& e) {
        EXPECT_EQ(e.GetCode(), 0);
        EXPECT_EQ(e.GetMessage().CompareNoCase("Trying to read a string of negative size."), 0);
    }
}

TEST(YMemoryStream, LinesLongerThanOnePieceAreReadWhole) {
    std::string bytes(300, 'q');
    bytes += "\r\nlast";
    YMemoryStream stream;
    stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    stream.Seek(0, YStream::kFromStart);
    YString line;
    stream.ReadLine(line);
    // The carriage return and line feed are consumed but not counted. The next line ends with the
    // data and needs no line break.
    EXPECT_EQ(line.GetLength(), 300);
    stream.ReadLine(line);
    EXPECT_EQ(line.CompareNoCase("last"), 0);
    // At the end, the Try form reports false where ReadLine throws.
    EXPECT_FALSE(stream.TryReadLine(line));
    EXPECT_THROW(stream.ReadLine(line), YException);
}

} // namespace
