/*
 * Reads lines from in-memory sources and writes text to a recording target, to pin down when bytes
 * cross the buffer and how they decode. On the reading side the same bytes go through many buffer
 * capacities and source pieces, and the lines must not change; the copying and the in-place call
 * are run side by side. On the writing side the list of write sizes shows when the buffer was
 * sent, so a change in buffering shows up even when the final bytes are right.
 */
#include "xml/YTextStreamReader.h"
#include "xml/YTextStreamWriter.h"

#include "core/YException.h"
#include "core/streams/YMemoryStream.h"

#include "support/TextTestSupport.h"
#include "support/StreamTestSupport.h"
#include "XMLTestSupport.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

// The first false from ReadLine ends the loop, so a reader that reports its end too early shows up
// as missing lines.
std::vector<std::u16string> Lines(YTextStreamReader& reader) {
    std::vector<std::u16string> lines;
    YString line;
    while (reader.ReadLine(line)) lines.push_back(Text(line));
    return lines;
}

// Counts the target's writes, to see when the buffer sends its bytes; fails on request.
class YRecordingStream : public YMemoryStream {
public:
    void Write(const void* data, int64_t count) override {
        // The check stands before both the record and the store, so a failed write leaves the list
        // and the stream as they were.
        if (fail) throw YException("Disk full.", 256);
        writes.push_back(count);
        YMemoryStream::Write(data, count);
    }
    std::vector<int64_t> writes;
    bool fail = false;
};

TEST(YTextStreamReader, ReadsLinesWhateverTheBufferAndTheSourcesPieces) {
    const std::vector<uint8_t> bytes = AsBytes("caf\xc3\xa9\r\n\nlast \xe4\xb8\xad");
    const std::vector<std::u16string> expected = {u"caf\u00e9", u"", u"last \u4e2d"};
    for (int32_t capacity : {1, 2, 1024}) {
        // Pieces of three bytes cut the 16 bytes as "caf", C3 A9 CR, LF LF l, "ast", blank E4 B8,
        // AD. So the CR LF pair and the last character each arrive in two reads, and capacities 1
        // and 2 cannot hold that character whole. The last line has no line end and must still be
        // returned.
        YTrickleStream source(bytes, 3);
        YTextStreamReader reader(&source, YCodec::FindByName("utf-8"), capacity);
        EXPECT_EQ(Lines(reader), expected) << capacity;
        EXPECT_EQ(reader.GetSource(), &source);
    }
}

TEST(YTextStreamReader, AnotherCodecDecodesTheBytesAfterTheCurrentLine) {
    // A lone E9 is not valid UTF-8 but is e acute in windows-1252. The source may hand over all
    // four bytes at once, so the second line is buffered before the codec changes; a reader that
    // decoded the whole buffer on filling it would fail here.
    YTrickleStream source(AsBytes("a\n\xe9\n"), 100);
    YTextStreamReader reader(&source, YCodec::FindByName("utf-8"), 1024);
    YString line;
    ASSERT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(Text(line), u"a");
    reader.SetCodec(YCodec::FindByName("windows-1252"));
    ASSERT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(Text(line), u"\u00e9"); // already in the buffer, decoded by the new codec
}

// The document reader takes its lines in place; they must be the lines that ReadLine gives, for
// any bytes (line ends, carriage returns, zero bytes, broken, overlong and four-byte sequences,
// sequences cut by a line end or by the end) wherever the buffer's refills cut them, and across a
// change of codec.
TEST(YTextStreamReader, LinesInPlaceAreTheLinesOfReadLine) {
    static const char* const kPieces[] = {"plain ascii text ",
                                          "\n",
                                          "\r\n",
                                          "\r",
                                          "" /* a zero byte */,
                                          "\xc3\xa9",
                                          "\xe4\xb8\xad",
                                          "\xf0\x9f\x8e\xb5",
                                          "\xef\xbb\xbf",
                                          "\xc3",
                                          "\xe4\xb8",
                                          "\x80",
                                          "\xc0\x80",
                                          "\xed\xa0\x80",
                                          "\xf8",
                                          "\t\t<tag a=\"1\"/>",
                                          "0123456789abcdef0123456789abcdef"};
    // The fixed seed gives the same texts on every run, so a round named in a failure can be
    // repeated.
    std::mt19937 random(99);
    for (int32_t round = 0; round < 40; ++round) {
        std::string text;
        for (int32_t i = 0; i < 60; ++i) {
            const char* piece = kPieces[random() % std::size(kPieces)];
            // Appending the empty literal would add nothing, so an empty piece stands for one zero
            // byte.
            text += piece[0] ? std::string(piece) : std::string(1, '\0');
        }
        const std::vector<uint8_t> bytes = AsBytes(text);
        // Rounds 0, 4, 8 and so on change the codec just before the fourth line; -1 never equals
        // an index.
        const int32_t switchAt = round % 4 == 0 ? 3 : -1; // some rounds change to a code page there
        for (int32_t capacity : {1, 2, 3, 5, 8, 13, 1024}) {
            SCOPED_TRACE(testing::Message() << "round " << round << ", capacity " << capacity);
            // Short pieces from the source, and whole buffers.
            const int64_t piece = capacity < 13 ? 7 : 4096;
            // Each reader consumes its own source, so both see the same bytes in the same pieces.
            YTrickleStream first(bytes, piece);
            YTrickleStream second(bytes, piece);
            YTextStreamReader lines(&first, YCodec::FindByName("utf-8"), capacity);
            YTextStreamReader inPlace(&second, YCodec::FindByName("utf-8"), capacity);
            YString line;
            for (int32_t index = 0;; ++index) {
                if (index == switchAt) {
                    lines.SetCodec(YCodec::FindByName("windows-1252"));
                    inPlace.SetCodec(YCodec::FindByName("windows-1252"));
                }
                const bool more = lines.ReadLine(line);
                const char16_t* chars = nullptr;
                int32_t length = -1;
                // The end must come at the same call in both readers; going on after a difference
                // would compare unrelated lines.
                ASSERT_EQ(inPlace.ReadLineUnits(chars, length), more) << index;
                if (!more) break;
                ASSERT_EQ(std::u16string(chars, static_cast<std::size_t>(length)), Text(line)) << index;
            }
        }
    }
}

TEST(YTextStreamWriter, SendsFullBuffersAndTheRestWhenFlushedOrEnded) {
    YRecordingStream target;
    {
        YTextStreamWriter writer(&target, YCodec::FindByName("utf-8"), 4);
        writer.WriteText("abc");
        EXPECT_TRUE(target.writes.empty());
        // The line is C3 A9 and a line feed, three bytes. With "abc" waiting they do not fit into
        // four, so the three old bytes go out alone and the three new ones wait. Flush sends
        // those, and the end of the scope sends "z".
        writer.WriteLine(YString(u"\u00e9"));
        EXPECT_EQ(target.writes, (std::vector<int64_t>{3}));
        EXPECT_EQ(writer.GetPendingCount(), 3);
        writer.Flush();
        writer.WriteText("z");
    }
    EXPECT_EQ(target.writes, (std::vector<int64_t>{3, 3, 1}));
    EXPECT_EQ(BytesOf(target), AsBytes("abc\xc3\xa9\nz"));
}

TEST(YTextStreamWriter, AFailingStreamReachesFlushButNotTheDestructor) {
    YRecordingStream target;
    target.fail = true;
    auto writer = std::make_unique<YTextStreamWriter>(&target, YCodec::FindByName("utf-8"), 1024);
    writer->WriteText("pending");
    // Seven bytes are far below the capacity, so nothing reaches the target before this call.
    EXPECT_THROW(writer->Flush(), YException);
    writer->WriteText("more");
    // The target still fails while the writer is destroyed with text waiting. The destructor has
    // to keep the error to itself, since an exception leaving a destructor normally ends the
    // program.
    EXPECT_NO_THROW(writer.reset());
    EXPECT_EQ(target.GetSize(), 0);
}

} // namespace
