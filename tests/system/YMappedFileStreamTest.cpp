/*
 * Opens files through the memory-mapped stream, which offers reading and seeking but no writing,
 * and checks its failure texts, its limits and its state after reopening and closing. Each test
 * writes its files into a temporary folder first. The number given to ExpectFailure is the
 * exception's code: 0 for a failed open or a negative count, 1 for a service the stream lacks and
 * 2 for a bad seek origin.
 */
#include "system/streams/YMappedFileStream.h"

#include "FileTestSupport.h"

#include <cstring>

namespace {

const std::string kTwenty = "abcdefghijklmnopqrst";

TEST(YMappedFileStream, FailuresNameTheStepAndThePath) {
    YTempFolder folder;
    const std::string missing = folder / "missing";
    const std::string empty = folder / "empty";
    WriteFileBytes(empty, "");
    // The first two fail at the open step. An empty file can be opened, but a mapping of length
    // zero is refused, so the message names the second step.
    const std::pair<std::string, std::string> cases[] = {
        {missing, "Could not open file " + missing + " for mapping. Error: No such file or directory"},
        {folder / "", "Could not open file " + (folder / "") + " for mapping. Error: Is a directory"},
        {empty, "Could not create file mapping for " + empty + ". Error: Invalid argument"},
    };
    for (const auto& [path, message] : cases) {
        YMappedFileStream stream;
        ExpectFailure([&] { stream.Open(PathText(path)); }, message, 0);
        // A failed Open leaves the stream closed, with no data pointer to a half-made mapping.
        EXPECT_FALSE(stream.IsOpen());
        EXPECT_EQ(stream.GetData(), nullptr);
    }
}

TEST(YMappedFileStream, ReadsAndSeeksStayInsideTheFile) {
    YTempFolder folder;
    const std::string path = folder / "file";
    WriteFileBytes(path, kTwenty);
    YMappedFileStream stream;
    stream.Open(PathText(path));
    EXPECT_TRUE(stream.IsOpen());
    EXPECT_EQ(Utf8(stream.GetName()), path);
    ASSERT_EQ(stream.GetSize(), 20);
    EXPECT_EQ(std::memcmp(stream.GetData(), kTwenty.data(), 20), 0);

    // Targets outside the file are clamped: 20 - 28 gives 0, and the huge step forward below stops
    // at 20 without overflowing.
    stream.Seek(-28, YStream::kFromEnd);
    EXPECT_EQ(stream.GetPosition(), 0);
    stream.Seek(INT64_MAX, YStream::kFromCurrent);
    EXPECT_EQ(stream.GetPosition(), 20);
    char buffer[100];
    stream.Seek(15, YStream::kFromStart);
    EXPECT_FALSE(stream.IsEnd());
    // Five bytes are left after position 15, so a request for 100 returns 5 and the next one
    // returns 0 instead of throwing.
    EXPECT_EQ(stream.Read(buffer, 100), 5);
    EXPECT_EQ(std::string(buffer, 5), "pqrst");
    EXPECT_EQ(stream.Read(buffer, 100), 0);
    EXPECT_TRUE(stream.IsEnd());

    ExpectFailure([&] { stream.Seek(0, static_cast<YSeekOrigin>(3)); }, "Invalid seek origin.", 2);
    ExpectFailure([&] { stream.Read(buffer, -1); }, "Trying to read a block of negative size.", 0);
    ExpectFailure([&] { stream.Write("x", 1); }, "Service \"write to stream\" is not implemented.", 1);
    ExpectFailure([&] { stream.Flush(); }, "Service \"flush stream\" is not implemented.", 1);
    ExpectFailure([&] { stream.Truncate(); }, "Service \"truncate stream\" is not implemented.", 1);
}

TEST(YMappedFileStream, ReopeningStartsAtTheBeginningOfTheNewFile) {
    YTempFolder folder;
    WriteFileBytes(folder / "long", kTwenty);
    WriteFileBytes(folder / "short", "0123456789");
    YMappedFileStream stream;
    stream.Open(PathText(folder / "long"));
    stream.Seek(15, YStream::kFromStart);
    // Opens over the first file without a Close. Position 15 must not be carried over, as it would
    // lie beyond the ten bytes of the new file.
    stream.Open(PathText(folder / "short"));
    EXPECT_EQ(stream.GetPosition(), 0);
    char buffer[100];
    EXPECT_EQ(stream.Read(buffer, 100), 10);
    EXPECT_EQ(std::string(buffer, 10), "0123456789");

    stream.Close();
    // A second Close has no further effect, and the closed stream then behaves like an empty one.
    stream.Close();
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_TRUE(stream.GetName().IsEmpty());
    EXPECT_EQ(stream.GetSize(), 0);
    EXPECT_EQ(stream.Read(buffer, 100), 0);
}

} // namespace
