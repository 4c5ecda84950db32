/*
 * Checks reading and writing encoded text through byte buffers of various sizes. The reader tests
 * take bytes from a YTrickleStream and compare the decoded lines. The writer tests send text to a
 * YRecordingStream, whose list of write sizes shows when the buffer was emptied.
 */
#include "xml_net/YTextStreamReader.h"
#include "xml_net/YTextStreamWriter.h"

#include "core/YException.h"
#include "core/streams/YMemoryStream.h"

#include "../core/TextTestSupport.h"
#include "../system/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// A last line without a line end is collected too, because the loop stops only once ReadLine
// returns false.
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
        // Throwing comes before recording and storing, so a failed write leaves the target
        // unchanged.
        if (fail) throw YException("Disk full.", 256);
        writes.push_back(count);
        YMemoryStream::Write(data, count);
    }
    std::vector<int64_t> writes;
    bool fail = false;
};

TEST(YTextStreamReader, ReadsLinesWhateverTheBufferAndTheSourcesPieces) {
    const std::vector<uint8_t> bytes = Bytes("caf\xc3\xa9\r\n\nlast \xe4\xb8\xad");
    const std::vector<std::u16string> expected = {u"caf\u00e9", u"", u"last \u4e2d"};
    // Capacities 1 and 2 cannot hold the three bytes of the last character, and 1 also parts the
    // carriage return from its line feed, so both must be carried across refills.
    for (int32_t capacity : {1, 2, 1024}) {
        YTrickleStream source(bytes, 3);
        YTextStreamReader reader(&source, YCodec::FindByName("utf-8"), capacity);
        EXPECT_EQ(Lines(reader), expected) << capacity;
        EXPECT_EQ(reader.GetSource(), &source);
    }
}

TEST(YTextStreamReader, AnotherCodecDecodesTheBytesAfterTheCurrentLine) {
    YTrickleStream source(Bytes("a\n\xe9\n"), 100);
    YTextStreamReader reader(&source, YCodec::FindByName("utf-8"), 1024);
    YString line;
    ASSERT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(Text(line), u"a");
    // The byte e9 followed by a line feed is not valid UTF-8, so the expected letter shows which
    // codec was used.
    reader.SetCodec(YCodec::FindByName("windows-1252"));
    ASSERT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(Text(line), u"\u00e9"); // already in the buffer, decoded by the new codec
}

TEST(YTextStreamWriter, SendsFullBuffersAndTheRestWhenFlushedOrEnded) {
    YRecordingStream target;
    {
        YTextStreamWriter writer(&target, YCodec::FindByName("utf-8"), 4);
        writer.WriteText("abc");
        EXPECT_TRUE(target.writes.empty());
        writer.WriteLine(YString(u"\u00e9"));
        // With three of four bytes taken, the two-byte letter does not fit, so abc goes out alone
        // and the character stays whole. The letter and its line end are the 3 bytes pending.
        EXPECT_EQ(target.writes, (std::vector<int64_t>{3}));
        EXPECT_EQ(writer.GetPendingCount(), 3);
        writer.Flush();
        writer.WriteText("z");
    }
    // The final 1 is z, sent by the destructor when the block ends.
    EXPECT_EQ(target.writes, (std::vector<int64_t>{3, 3, 1}));
    EXPECT_EQ(BytesOf(target), Bytes("abc\xc3\xa9\nz"));
}

TEST(YTextStreamWriter, AFailingStreamReachesFlushButNotTheDestructor) {
    YRecordingStream target;
    target.fail = true;
    auto writer = std::make_unique<YTextStreamWriter>(&target, YCodec::FindByName("utf-8"), 1024);
    writer->WriteText("pending");
    EXPECT_THROW(writer->Flush(), YException);
    writer->WriteText("more");
    // An exception escaping the destructor would end the program, so the failure has to be
    // swallowed there.
    EXPECT_NO_THROW(writer.reset());
    EXPECT_EQ(target.GetSize(), 0);
}

} // namespace
