/*
 * Tests a window that lets at most a given number of bytes through to a parent stream. Each test
 * places the parent, opens the window at that spot with a size and a seekable flag, and then
 * compares the positions and contents of both. Reads and writes move the parent along with the
 * window. The parent is either borrowed or handed over, which decides who deletes it.
 */
#include "system/streams/YSizeStream.h"

#include "support/StreamTestSupport.h"
#include "core/YException.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Gives -1 when nothing was thrown, which matches none of the codes 1, 2 and 256 expected here, so
// a missing exception fails the comparison.
int32_t CodeOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const YException& e) {
        return e.GetCode();
    }
    return -1;
}

bool MessageIs(const std::function<void()>& call, const YString& message) {
    try {
        call();
    } catch (const YException& e) {
        return e.GetMessage().CompareNoCase(message) == 0;
    }
    return false;
}

// A memory parent that tells when it is deleted and counts its flushes.
class YWatchedStream : public YMemoryStream {
public:
    // Only a reference to the flag is kept, so the flag must outlive the stream, whose destructor
    // writes to it.
    explicit YWatchedStream(bool& deleted) : m_deleted(deleted) {}
    ~YWatchedStream() override { m_deleted = true; }
    void Flush() override { ++m_flushes; }
    int32_t m_flushes = 0;

private:
    bool& m_deleted;
};

TEST(YSizeStream, WritesStopAtTheLimitAndThenThrow) {
    YMemoryStream parent;
    YSizeStream window;
    window.Open(parent, 10, false);
    const std::vector<uint8_t> bytes = NoisyBytes(15);
    // The write is not refused as a whole: of the 15 bytes the first 10 reach the parent before
    // the exception, and the window is left at its end.
    EXPECT_TRUE(MessageIs([&] { window.Write(bytes.data(), 15); },
                          "The stream cannot be written, because its size is out of range."));
    EXPECT_EQ(CodeOf([&] { window.Write(bytes.data(), 1); }), 256);
    EXPECT_EQ(BytesOf(parent), std::vector<uint8_t>(bytes.begin(), bytes.begin() + 10));
    EXPECT_EQ(window.GetPosition(), 10);
    EXPECT_TRUE(window.IsEnd());
    window.Write(bytes.data(), 0); // nothing to write is no overflow
}

TEST(YSizeStream, ReadsStopAtTheLimit) {
    const std::vector<uint8_t> bytes = NoisyBytes(100);
    YMemoryStream parent;
    parent.AttachBuffer(bytes.data(), 100);
    parent.Seek(20, YStream::kFromStart);
    YSizeStream window;
    window.Open(parent, 10, false);
    EXPECT_EQ(window.GetSize(), 10);
    uint8_t out[50];
    EXPECT_EQ(window.Read(out, 4), 4);
    // With 4 of the 10 bytes taken, a request for 50 gives the remaining 6, and the next read
    // gives 0 instead of throwing.
    EXPECT_EQ(window.Read(out + 4, 50), 6);
    EXPECT_EQ(window.Read(out, 50), 0);
    EXPECT_TRUE(window.IsEnd());
    EXPECT_EQ(std::vector<uint8_t>(out, out + 10),
              std::vector<uint8_t>(bytes.begin() + 20, bytes.begin() + 30));
    EXPECT_EQ(parent.GetPosition(), 30);
}

// The window starts at parent position 100, so its position 0 is the parent's 100. The cases run
// in sequence and each starts where the last one stopped: -5 from the end gives 50 - 5 = 45, then
// -100 from there is held at 0. The two extreme offsets show that adding them to a position must
// not overflow.
TEST(YSizeStream, SeekableWindowClampsAndMovesItsParent) {
    YMemoryStream parent;
    parent.SetSize(200);
    parent.Seek(100, YStream::kFromStart);
    YSizeStream window;
    window.Open(parent, 50, true);
    struct Case {
        int64_t offset;
        YSeekOrigin origin;
        int64_t position;
    } cases[] = {
        {10, YStream::kFromStart, 10},
        {80, YStream::kFromStart, 50},
        {-5, YStream::kFromEnd, 45},
        {-100, YStream::kFromCurrent, 0},
        {INT64_MAX, YStream::kFromCurrent, 50},
        {INT64_MIN, YStream::kFromEnd, 0},
    };
    for (const Case& c : cases) {
        window.Seek(c.offset, c.origin);
        EXPECT_EQ(window.GetPosition(), c.position);
        EXPECT_EQ(parent.GetPosition(), 100 + c.position);
    }
    EXPECT_EQ(CodeOf([&] { window.Seek(0, static_cast<YSeekOrigin>(3)); }), 2);
}

// With size 20 and position 5, an offset of -15 from the end names 20 - 15 = 5 and is accepted,
// while -14 names 6 and throws.
TEST(YSizeStream, OtherWindowsOnlyStayWhereTheyAre) {
    YMemoryStream parent;
    parent.SetSize(100);
    YSizeStream window;
    window.Open(parent, 20, false);
    window.WriteZeros(5);
    // An offset equal to the position is taken from every origin and moves nothing, and so is
    // staying put named from the origin; any other offset throws.
    for (const auto& [offset, origin] : std::vector<std::pair<int64_t, YSeekOrigin>>{
             {5, YStream::kFromStart}, {5, YStream::kFromCurrent}, {5, YStream::kFromEnd},
             {0, YStream::kFromCurrent}, {-15, YStream::kFromEnd}})
        window.Seek(offset, origin);
    EXPECT_EQ(window.GetPosition(), 5);
    EXPECT_EQ(parent.GetPosition(), 5);
    EXPECT_TRUE(MessageIs([&] { window.Seek(0, YStream::kFromStart); },
                          "Seeking operation is forbidden for the size-stream."));
    EXPECT_EQ(CodeOf([&] { window.Seek(1, YStream::kFromCurrent); }), 256);
    EXPECT_EQ(CodeOf([&] { window.Seek(-14, YStream::kFromEnd); }), 256);
    EXPECT_EQ(CodeOf([&] { window.Seek(INT64_MIN, YStream::kFromEnd); }), 256);
    // The offset equals the position, yet the unknown origin still gives code 2, so the origin is
    // checked even when nothing would move.
    EXPECT_EQ(CodeOf([&] { window.Seek(5, static_cast<YSeekOrigin>(9)); }), 2);
}

TEST(YSizeStream, AnOwnedParentIsDeletedWithTheWindow) {
    bool ownedDeleted = false;
    bool borrowedDeleted = false;
    YWatchedStream borrowed(borrowedDeleted);
    {
        YSizeStream window;
        EXPECT_FALSE(window.IsOpen());
        window.Open(std::make_unique<YWatchedStream>(ownedDeleted), 10, false);
        EXPECT_TRUE(window.IsOpen());
        window.Flush();
        EXPECT_EQ(static_cast<YWatchedStream*>(window.GetSubstream())->m_flushes, 1);
        window.Open(borrowed, 10, false); // reopening closes the first window
        EXPECT_TRUE(ownedDeleted);
        EXPECT_EQ(window.GetSubstream(), &borrowed);
    }
    EXPECT_FALSE(borrowedDeleted);
    YSizeStream closed;
    EXPECT_EQ(CodeOf([&] { closed.Write("x", 1); }), 1);
}

} // namespace
