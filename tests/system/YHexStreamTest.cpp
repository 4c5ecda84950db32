/*
 * Checks a stream that writes bytes as pairs of upper-case hex digits to an inner stream and
 * decodes them on the way back. The tests work through YHexStream and then look at the inner
 * stream: its text, its position or the sizes of the writes it received. A seek on the hex stream
 * moves the inner one by two characters per byte, so a test rewinds through the hex stream before
 * it reads back what it wrote.
 */
#include "system/streams/YHexStream.h"

#include "SystemTestSupport.h"
#include "support/StreamTestSupport.h"
#include "core/YException.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// An inner stream of the given characters, at its start.
void Fill(YMemoryStream& inner, const std::string& text) {
    // Writing leaves the position behind the text, so without the rewind a hex stream on top would
    // start at the end.
    inner.Write(text.data(), static_cast<int64_t>(text.size()));
    inner.Seek(0, YStream::kFromStart);
}

// Makes a single Read call and cuts the buffer to the count returned. Asking for 10 bytes where 3
// are left gives a vector of 3, so callers can ask for too much on purpose.
std::vector<uint8_t> ReadAll(YStream& stream, int64_t asked) {
    std::vector<uint8_t> bytes(static_cast<std::size_t>(asked));
    bytes.resize(static_cast<std::size_t>(stream.Read(bytes.data(), asked)));
    return bytes;
}

// Counts the calls that reach the inner stream.
class YCountingStream : public YMemoryStream {
public:
    // Notes the size in characters, as the inner stream sees it, before passing the data on.
    void Write(const void* data, int64_t count) override {
        m_writes.push_back(count);
        YMemoryStream::Write(data, count);
    }
    std::vector<int64_t> m_writes;
};

TEST(YHexStream, BytesBecomeUpperCaseDigitPairsAndBack) {
    YMemoryStream inner;
    YHexStream hex(&inner);
    // The count is given because the first byte is zero and would end a C string.
    hex.Write("\x00\xFF\x10", 3);
    EXPECT_EQ(BytesOf(inner), BytesOf("00FF10"));
    EXPECT_EQ(hex.GetPosition(), 3);
    hex.Seek(0, YStream::kFromStart);
    EXPECT_EQ(ReadAll(hex, 10), (std::vector<uint8_t>{0x00, 0xFF, 0x10}));
    EXPECT_TRUE(hex.IsEnd());

    YMemoryStream lower;
    // Lower-case digits are accepted although writing produces upper case. Seven characters make 7
    // / 2 = 3 whole bytes.
    Fill(lower, "00ff10a");
    YHexStream lowerHex(&lower);
    EXPECT_EQ(lowerHex.GetSize(), 3);
    EXPECT_EQ(ReadAll(lowerHex, 10), (std::vector<uint8_t>{0x00, 0xFF, 0x10})); // the odd digit is dropped
}

TEST(YHexStream, WritesGoToTheInnerStreamIn128BytePieces) {
    YCountingStream inner;
    YHexStream hex(&inner);
    const std::vector<uint8_t> bytes = NoisyBytes(300);
    hex.Write(bytes.data(), 300);
    hex.Write(bytes.data(), 0);
    // 300 bytes split into 128 + 128 + 44, and two characters each give 256, 256 and 88. The empty
    // write adds no entry, so it does not reach the inner stream.
    EXPECT_EQ(inner.m_writes, (std::vector<int64_t>{256, 256, 88}));
    hex.Seek(0, YStream::kFromStart);
    EXPECT_EQ(ReadAll(hex, 400), bytes);
}

TEST(YHexStream, ShortInnerReadsDoNotSplitAPair) {
    const std::vector<uint8_t> bytes = NoisyBytes(300);
    YMemoryStream text;
    YHexStream writer(&text);
    writer.Write(bytes.data(), 300);
    // An inner read that stops after an odd number of characters leaves half a pair, which has to
    // be joined with the next read before decoding.
    YTrickleStream inner(BytesOf(text), 3);
    YHexStream hex(&inner);
    EXPECT_EQ(ReadAll(hex, 400), bytes);
}

TEST(YHexStream, CharactersOtherThanDigitsThrow) {
    // The bad character comes first in one text and second in another; the third is a non-ASCII
    // letter made of two bytes.
    for (const char* text : {"G0", "0 ", "\xC3\xA9"}) {
        YMemoryStream inner;
        Fill(inner, text);
        YHexStream hex(&inner);
        uint8_t byte;
        try {
            hex.Read(&byte, 1);
            ADD_FAILURE() << text;
        } catch (const YException& e) {
            EXPECT_EQ(e.GetCode(), 0);
            EXPECT_EQ(e.GetMessage().CompareNoCase("Invalid character to be converted to a number."), 0);
        }
    }
}

TEST(YHexStream, SeekCountsTwoCharactersPerByte) {
    // Seven characters: three whole bytes and an odd digit.
    struct Case {
        // Each case seeks to first from the start, then by offset from origin. The expected
        // position counts bytes, while character counts digits in the inner stream.
        int64_t first;
        int64_t offset;
        YSeekOrigin origin;
        int64_t position;
        int64_t character;
    } cases[] = {
        {0, 2, YStream::kFromStart, 2, 4},
        {1, 1, YStream::kFromCurrent, 2, 4},
        {2, -1, YStream::kFromCurrent, 1, 2},
        {0, -1, YStream::kFromEnd, 2, 4},
        {0, 0, YStream::kFromEnd, 3, 6}, // the end of the last whole byte
        {1, INT64_MAX, YStream::kFromCurrent, 3, 7},
        {2, INT64_MIN, YStream::kFromCurrent, 0, 0},
    };
    // Doubling the extreme offsets would overflow, so they must be clamped: the largest stops at
    // character 7, which is still byte 3, and the smallest at 0. From the end, offset -1 counts
    // back from the 3 whole bytes to byte 2, character 4.
    for (const Case& c : cases) {
        YMemoryStream inner;
        Fill(inner, "00FF10A");
        YHexStream hex(&inner);
        hex.Seek(c.first, YStream::kFromStart);
        hex.Seek(c.offset, c.origin);
        EXPECT_EQ(hex.GetPosition(), c.position);
        EXPECT_EQ(inner.GetPosition(), c.character);
    }
    YMemoryStream inner;
    Fill(inner, "00FF10");
    YHexStream hex(&inner);
    hex.Seek(-1, YStream::kFromEnd);
    EXPECT_EQ(ReadAll(hex, 1), std::vector<uint8_t>{0x10});
    EXPECT_THROW(hex.Seek(0, static_cast<YSeekOrigin>(3)), YException);
}

TEST(YHexStream, WithoutAnInnerStreamNothingIsProvided) {
    YHexStream hex(nullptr);
    EXPECT_FALSE(hex.IsOpen());
    uint8_t byte = 0;
    // The unary plus turns each lambda into a plain function pointer, giving the list the single
    // element type that the loop needs.
    for (auto call :
         {+[](YHexStream&s, uint8_t&b) { s.Write(&b, 1); }, +[](YHexStream&s, uint8_t&b) { s.Read(&b, 1); },
          +[](YHexStream&s, uint8_t&) { s.GetSize(); }}) {
        try {
            call(hex, byte);
            ADD_FAILURE();
        } catch (const YException& e) {
            // Code 1 sets the absent stream apart from an invalid digit, which reports code 0.
            EXPECT_EQ(e.GetCode(), 1);
        }
    }
}

} // namespace
