/*
 * Exercises what YStream builds on a subclass's plain reads and writes: skipping, reading lines
 * and text, hex, UTF-8 output, zero filling, copying and comparing. Small test streams supply the
 * bytes, several of them handing out less than was asked for, so that code taking a short read for
 * the end of the data fails. On the writing side a recorder keeps the bytes and the size of each
 * write, which shows how output is cut into pieces. Expected failures go through one helper that
 * checks both message and code.
 */
#include "core/streams/YStream.h"

#include "SystemTestSupport.h"
#include "support/StreamTestSupport.h"
#include "core/YException.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

namespace {

std::u16string MessageOf(const YException& e) {
    std::u16string text;
    for (int32_t i = 0; i < e.GetMessage().GetLength(); ++i) text.push_back(e.GetMessage().GetAt(i));
    return text;
}

// A call that throws nothing is reported as a failure too. Without that, a service that silently
// did nothing would pass.
void ExpectThrows(const std::function<void()>& call, const std::u16string& message, int32_t code) {
    try {
        call();
        ADD_FAILURE() << "no exception";
    } catch (const YException& e) {
        EXPECT_EQ(MessageOf(e), message);
        EXPECT_EQ(e.GetCode(), code);
    }
}

// Memory bytes handed out in short pieces, as a connection delivers them, but with a size and a
// way back to the start.
class YShortReadStream : public YStream {
public:
    // Filling the memory stream leaves its position behind the last byte, so it is rewound for the
    // first read to start at byte 0.
    YShortReadStream(const std::vector<uint8_t>& bytes, int64_t chunk) : m_chunk(chunk) {
        m_bytes.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
        m_bytes.Seek(0, kFromStart);
    }
    int64_t Read(void* buffer, int64_t count) override {
        return m_bytes.Read(buffer, std::min(count, m_chunk));
    }
    void Seek(int64_t offset, YSeekOrigin origin) override { m_bytes.Seek(offset, origin); }
    int64_t GetPosition() override { return m_bytes.GetPosition(); }
    int64_t GetSize() override { return m_bytes.GetSize(); }

private:
    YMemoryStream m_bytes;
    int64_t m_chunk;
};

// Keeps what is written and the size of every Write call.
class YWriteRecorder : public YStream {
public:
    // Both the joined bytes and the separate call sizes are kept, because the same content can
    // arrive in different pieces and some tests check the cutting itself.
    void Write(const void* data, int64_t count) override {
        const auto* bytes = static_cast<const uint8_t*>(data);
        m_bytes.insert(m_bytes.end(), bytes, bytes + count);
        m_calls.push_back(count);
    }
    std::vector<uint8_t> m_bytes;
    std::vector<int64_t> m_calls;
};

class YRecordingProgress final : public YProgressSink {
public:
    void SetProgressPosition(double position) override { m_positions.push_back(position); }
    std::vector<double> m_positions;
};

// A bare YStream reports each missing service with code 1 and the service's name in the message.
// IsOpen is the exception: it answers true without a subclass.
TEST(YStream, ServicesNotProvidedThrowWithTheirNames) {
    YStream stream;
    char byte = 0;
    ExpectThrows([&] { stream.GetSubstream(); }, u"Service \"return substream\" is not implemented.", 1);
    ExpectThrows([&] { stream.Write(&byte, 1); }, u"Service \"write to stream\" is not implemented.", 1);
    ExpectThrows([&] { stream.Read(&byte, 1); }, u"Service \"read from stream\" is not implemented.", 1);
    ExpectThrows([&] { stream.GetPosition(); }, u"Service \"get stream position\" is not implemented.", 1);
    ExpectThrows([&] { stream.Flush(); }, u"Service \"flush stream\" is not implemented.", 1);
    ExpectThrows([&] { stream.IsEnd(); }, u"Service \"end of stream test\" is not implemented.", 1);
    ExpectThrows([&] { stream.Truncate(); }, u"Service \"truncate stream\" is not implemented.", 1);
    ExpectThrows([&] { stream.GetSize(); }, u"Service \"stream size detection\" is not implemented.", 1);
    EXPECT_TRUE(stream.IsOpen());
}

TEST(YStream, BaseSeekSkipsForwardByReading) {
    YTrickleStream stream(NoisyBytes(3000), 3000);
    stream.Seek(2500, YStream::kFromStart);
    EXPECT_EQ(stream.GetPosition(), 2500);
    stream.Seek(10, YStream::kFromCurrent);
    EXPECT_EQ(stream.GetPosition(), 2510);
    // A short read ends the skip at the end of the stream.
    stream.Seek(5000, YStream::kFromCurrent);
    EXPECT_EQ(stream.GetPosition(), 3000);
    // Skipping works by reading, so it can only go forward. A target before the current position
    // is a missing service with code 1, while an unknown origin is a bad argument with code 2.
    ExpectThrows([&] { stream.Seek(-1, YStream::kFromCurrent); },
                 u"Service \"backward seek in a stream\" is not implemented.", 1);
    ExpectThrows([&] { stream.Seek(5, static_cast<YSeekOrigin>(7)); }, u"Invalid seek origin.", 2);
}

// Pieces of 7 bytes do not divide 2500 evenly: 357 pieces make 2499, so the last read must ask for
// a single byte to stop exactly on the target.
TEST(YStream, BaseSeekSkipsPastShortReadsInTheMiddle) {
    YTrickleStream stream(NoisyBytes(3000), 7);
    stream.Seek(2500, YStream::kFromStart);
    EXPECT_EQ(stream.GetPosition(), 2500);
}

// A line feed or zero byte closes a line, and at the end of the data a line counts only if
// something was stored. So "\n\nx\n" gives three lines and no empty fourth, and a lone carriage
// return gives none. Bytes turn into characters one by one, without UTF-8 decoding: E9 C3 A9
// becomes three characters.
TEST(YStream, LinesEndAtLineFeedOrZeroAndSkipCarriageReturns) {
    const std::string longLine(300, 'q');
    struct Case {
        std::string bytes;
        std::vector<std::u16string> lines;
    } cases[] = {
        {"a\r\nb", {u"a", u"b"}},
        {"\n\nx\n", {u"", u"", u"x"}},
        {std::string("a\0b", 3), {u"a", u"b"}},
        {"\r", {}}, // nothing stored before the end: no line
        {"", {}},
        {"\xE9\xC3\xA9", {u"\u00E9\u00C3\u00A9"}},
        {longLine + "\r\n" + "z", {std::u16string(300, u'q'), u"z"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        YTrickleStream stream(BytesOf(c.bytes), 5);
        YString line;
        for (const std::u16string& expected : c.lines) {
            stream.ReadLine(line);
            EXPECT_EQ(TextOf(line), expected);
        }
        // After the listed lines one more read must throw, which proves that no extra line is left
        // over.
        ExpectThrows([&] { stream.ReadLine(line); }, u"Could not load a line from stream.", 256);
    }
}

// A buffer of 256 holds 255 characters and the closing zero. The 300 characters therefore arrive
// as 255 marked as continuing, then 300 - 255 = 45 marked as complete. At the end the buffer
// becomes an empty string. A size of 0 counts as a complete line, and a negative one throws.
TEST(YStream, RawLineFillsTheBufferAndGoesOnAtTheNextCall) {
    std::vector<uint8_t> bytes(300, 'q');
    bytes.push_back('\n');
    YTrickleStream stream(bytes, 64);
    char buffer[256];
    EXPECT_EQ(stream.ReadRawLine(buffer, 256), YStream::kLineContinues);
    EXPECT_EQ(std::strlen(buffer), 255u);
    EXPECT_EQ(stream.ReadRawLine(buffer, 256), YStream::kLineComplete);
    EXPECT_EQ(std::strlen(buffer), 45u);
    EXPECT_EQ(stream.ReadRawLine(buffer, 256), YStream::kLineAtEnd);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(stream.ReadRawLine(buffer, 0), YStream::kLineComplete);
    EXPECT_THROW(stream.ReadRawLine(buffer, -1), YException);
}

// The old text is replaced, not extended. The number is an upper limit: asking for 3 lines where
// one exists gives that one without an exception, and asking for 2 out of 3 leaves the third
// unread.
TEST(YStream, ReadLinesPrefixesEveryLineWithALineFeed) {
    YString text = "old";
    YTrickleStream single(BytesOf("a"), 10);
    single.ReadLines(text, 3);
    EXPECT_EQ(TextOf(text), u"\na");
    YTrickleStream many(BytesOf("a\nb\nc\n"), 10);
    many.ReadLines(text, 2);
    EXPECT_EQ(TextOf(text), u"\na\nb");
}

TEST(YStream, ReadAllAsTextMapsBytesToCharactersAndZeroToLineFeed) {
    YMemoryStream stream;
    stream.Write("\x41\x00\x42\xE9\xC3\xA9", 6);
    YString text;
    stream.ReadAllAsText(text, true);
    EXPECT_EQ(TextOf(text), u"A\nB\u00E9\u00C3\u00A9");
    stream.ReadAllAsText(text, false); // at the end already
    EXPECT_EQ(TextOf(text), u"");
    // More than one piece, read in short pieces.
    YTrickleStream trickle(std::vector<uint8_t>(600, 'k'), 100);
    trickle.ReadAllAsText(text, false);
    EXPECT_EQ(TextOf(text), std::u16string(600, u'k'));
}

// Two digits make one byte, and a digit left over at the end is dropped, so "A5c" writes only A5
// and returns 1. The result counts bytes, not digits.
TEST(YStream, HexTextBothWays) {
    YMemoryStream stream;
    stream.Write("\x00\xFF\x10", 3);
    YString hex;
    stream.ReadAllAsHex(hex, true);
    EXPECT_EQ(TextOf(hex), u"00FF10");

    struct Case {
        YString text;
        std::vector<uint8_t> bytes;
        int32_t result;
    } cases[] = {
        {"00ff", {0x00, 0xFF}, 2},
        {u"A5c", {0xA5}, 1},
        {"", {}, 0},
    };
    for (const Case& c : cases) {
        YWriteRecorder target;
        EXPECT_EQ(target.WriteFromHex(c.text), c.result);
        EXPECT_EQ(target.m_bytes, c.bytes);
        EXPECT_EQ(target.m_calls.size(), c.bytes.size()); // one byte per call
    }
    YWriteRecorder target;
    ExpectThrows([&] { target.WriteFromHex("0G"); }, u"Invalid character to be converted to a number.", 0);
}

// Characters are encoded as UTF-8, so U+00E9 becomes C3 A9, but text made with FromLiteral from
// the byte E9 comes out as that same single byte. In the long case the two halves of the pair sit
// at positions 1023 and 1024 and must still join into one four-byte sequence, not two broken ones.
TEST(YStream, TextIsWrittenAsUTF8AndLinesEndInCarriageReturnLineFeed) {
    const std::u16string longText = std::u16string(1023, u'a') + u"\U0001F600";
    struct Case {
        YString text;
        bool lineFeedOnly;
        std::string bytes;
    } cases[] = {
        {"x", false, "x\r\n"},
        {"x", true, "x\n"},
        {u"\u00E9", false, "\xC3\xA9\r\n"},
        {YString::FromLiteral("\xE9"), true, "\xE9\n"},
        {u"\u20AC\U0001F600", true, "\xE2\x82\xAC\xF0\x9F\x98\x80\n"},
        // The surrogate pair straddles the end of the first encoded piece.
        {YString(longText.c_str()), true, std::string(1023, 'a') + "\xF0\x9F\x98\x80\n"},
        {"", false, "\r\n"},
    };
    for (const Case& c : cases) {
        YWriteRecorder target;
        target.WriteLine(c.text, c.lineFeedOnly);
        EXPECT_EQ(target.m_bytes, BytesOf(c.bytes));
    }
    YWriteRecorder target;
    target.WriteText(u"\u00E9");
    EXPECT_EQ(target.m_bytes, BytesOf("\xC3\xA9"));
}

// 2500 is split into 1024 + 1024 + 452. Counts of zero or below make no write call at all, so the
// list of calls stays at three.
TEST(YStream, WriteZerosGoesInPiecesOfAtMost1024) {
    YWriteRecorder target;
    target.WriteZeros(2500);
    target.WriteZeros(0);
    target.WriteZeros(-5);
    EXPECT_EQ(target.m_bytes, std::vector<uint8_t>(2500, 0));
    EXPECT_EQ(target.m_calls, (std::vector<int64_t>{1024, 1024, 452}));
}

// INT64_MAX asks for everything up to the end. A smaller count is an exact limit even when it
// falls inside the data: 70000 bytes arrive as 70 reads of at most 1000. Progress may repeat a
// value but must not go back.
TEST(YStream, CopyWithProgressReadsPastShortReadsToTheEnd) {
    const std::vector<uint8_t> bytes = NoisyBytes(200000);
    struct Case {
        int64_t chunk;
        int64_t count;
        int64_t copied;
    } cases[] = {
        {1000, INT64_MAX, 200000}, // a connection: short reads all the way
        {65536, INT64_MAX, 200000},
        {1000, 70000, 70000},
        {65536, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chunk);
        YShortReadStream source(bytes, c.chunk);
        YMemoryStream target;
        YRecordingProgress progress;
        EXPECT_EQ(source.CopyToWithProgress(target, progress, c.count), c.copied);
        EXPECT_EQ(BytesOf(target), std::vector<uint8_t>(bytes.begin(), bytes.begin() + c.copied));
        EXPECT_TRUE(std::is_sorted(progress.m_positions.begin(), progress.m_positions.end()));
        if (c.copied == 200000) {
            EXPECT_NEAR(progress.m_positions.back(), 1.0, 1e-6);
        }
    }
    YShortReadStream source(bytes, 65536);
    YMemoryStream target;
    YRecordingProgress progress;
    source.CopyToWithProgress(target, progress, INT64_MAX);
    // Full pieces: the position grows by one piece's share before each read, up to the whole
    // size; the read that finds the end reports the whole again.
    ASSERT_EQ(progress.m_positions.size(), 5u);
    EXPECT_NEAR(progress.m_positions[0], 65536.0 / 200000, 1e-6);
    EXPECT_NEAR(progress.m_positions[2], 3 * 65536.0 / 200000, 1e-6);
    EXPECT_EQ(progress.m_positions[3], 1.0);
    EXPECT_EQ(progress.m_positions[4], 1.0);
}

// Streams of different length give the difference of the counts, 10 - 12 = -2, and stay where the
// comparison left them. With equal lengths the first differing byte decides the sign, and both
// streams go back to the start whatever the result.
TEST(YStream, CompareGivesTheCountDifferenceOrTheByteOrder) {
    const std::vector<uint8_t> bytes = NoisyBytes(10000);
    std::vector<uint8_t> changed = bytes;
    // Flipping the top bit guarantees a different byte whatever the noise holds there; which of
    // the two is larger depends on that byte, so the table works out the expected sign.
    changed[9000] ^= 0x80;
    struct Case {
        std::vector<uint8_t> first, second;
        int32_t result;
        bool rewound;
    } cases[] = {
        {bytes, bytes, 0, true},
        {std::vector<uint8_t>(10, 1), std::vector<uint8_t>(12, 1), -2, false},
        {{}, {}, 0, true},
        {bytes, changed, bytes[9000] < changed[9000] ? -1 : 1, true},
    };
    for (const Case& c : cases) {
        YMemoryStream first, second;
        first.AttachBuffer(c.first.data(), static_cast<int64_t>(c.first.size()));
        second.AttachBuffer(c.second.data(), static_cast<int64_t>(c.second.size()));
        EXPECT_EQ(first.Compare(second), c.result);
        // An empty stream can only stand at 0, so it passes this check whether or not it was
        // rewound.
        EXPECT_EQ(first.GetPosition() == 0, c.rewound || c.first.empty());
        EXPECT_EQ(second.GetPosition() == 0, c.rewound || c.second.empty());
    }
}

// One side can deliver a large piece while the other gives 1000 bytes at a time. Unequal read
// sizes must not be taken for unequal contents.
TEST(YStream, CompareSeesEqualContentsDeliveredInShortPieces) {
    const std::vector<uint8_t> bytes = NoisyBytes(10000);
    YMemoryStream whole;
    whole.AttachBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    YShortReadStream pieces(bytes, 1000);
    EXPECT_EQ(whole.Compare(pieces), 0);
    EXPECT_EQ(pieces.GetPosition(), 0);
}

// Of 100 bytes the first call collects 60 in several reads, the second gets the remaining 40 and
// the third 0. Running short is reported through the count; the read error is thrown by a function
// of its own, which the caller has to call.
TEST(YStream, ReadFullyCollectsShortPieces) {
    YTrickleStream stream(NoisyBytes(100), 7);
    uint8_t buffer[200];
    EXPECT_EQ(ReadFully(stream, buffer, 60), 60);
    EXPECT_EQ(ReadFully(stream, buffer, 60), 40);
    EXPECT_EQ(ReadFully(stream, buffer, 60), 0);
    ExpectThrows([] { ThrowStreamReadError(); }, u"Could not read the required data from stream.", 256);
}

} // namespace
