/*
 * Drives file streams over real files in temporary folders and compares what ends up on disk, or
 * what the stream reports, with exact expectations. Tests prepare files with WriteFileBytes, act
 * through the stream, then read the files back by name; a writing stream is closed or flushed
 * first, because written bytes may still sit in its buffer. Failures are matched by their full
 * message and by the number passed last to ExpectFailure, so a change of wording breaks tests
 * here. The last test covers the line-oriented stream that works on two files opened by its
 * caller.
 */
#include "system/streams/YFileStream.h"

#include "FileTestSupport.h"

#include <sys/stat.h>

namespace {

// None of the tests writes an 'h' into a file that starts with these 100 bytes, so old content is
// easy to tell from new.
const std::string kHundred(100, 'h');

// The error argument is the system's own text for the failure, such as "Is a directory".
std::string OpenFailure(const std::string& path, const char* error) {
    return "File \"" + path + "\" could not be opened. Make sure that it exists.\nError: \"" + error + "\".";
}

// Expected whenever the create flag was given, even if the file exists and nothing was to be
// created.
std::string CreateFailure(const std::string& path, const char* error) {
    return "File \"" + path +
           "\" could not be created. Make sure there is no write-protected file already existing.\nError: "
           "\"" +
           error + "\".";
}

TEST(YFileStream, OpenFailuresNameThePathAndTheError) {
    YTempFolder folder;
    const std::string existing = folder / "existing";
    const std::string missing = folder / "missing";
    const std::string inMissingFolder = folder / "none/new";
    WriteFileBytes(existing, kHundred);
    // The write flag alone does not create a missing file, and neither flag kNone nor kCreate by
    // itself gives any access, so both end in "Invalid argument" on a file that exists.
    struct Case {
        std::string path;
        YOpenMode flags;
        std::string message;
    } cases[] = {
        {existing, YOpenMode::kNone, OpenFailure(existing, "Invalid argument")},
        {missing, YFileStream::kRead, OpenFailure(missing, "No such file or directory")},
        {missing, YFileStream::kWrite, OpenFailure(missing, "No such file or directory")},
        {folder / "", YFileStream::kRead, OpenFailure(folder / "", "Is a directory")},
        {inMissingFolder, YFileStream::kWrite | YFileStream::kCreate,
         CreateFailure(inMissingFolder, "No such file or directory")},
        // Without the write flag nothing is created, but the create flag still names the failure.
        {existing, YFileStream::kCreate, CreateFailure(existing, "Invalid argument")},
        {missing, YFileStream::kRead | YFileStream::kCreate, CreateFailure(missing, "No such file or directory")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // A new stream for each case keeps a failed open from influencing the next one.
        YFileStream stream;
        ExpectFailure([&] { stream.Open(PathText(c.path), c.flags); }, c.message, 257);
        EXPECT_FALSE(stream.IsOpen());
    }
    // The refused opens must have no side effects: the existing file keeps its 100 bytes, and
    // kRead with kCreate has not made the missing one.
    EXPECT_EQ(ReadFileBytes(existing), kHundred);
    EXPECT_FALSE(fs::exists(missing));
}

TEST(YFileStream, EmptyPathReopensTheCurrentName) {
    YTempFolder folder;
    const std::string path = folder / "file";
    WriteFileBytes(path, "abc");
    YFileStream fresh;
    // A stream that was never opened has no name to fall back on, so the empty path is an error
    // here.
    ExpectFailure([&] { fresh.Open(YString(), YFileStream::kRead); },
                  "Empty filename cannot be created. This is an internal error.", 0);

    YFileStream stream(PathText(path), YFileStream::kRead);
    stream.Close();
    EXPECT_FALSE(stream.IsOpen());
    // Close drops the file but keeps the name. The reopened stream starts at position 0 again, as
    // reading "abc" shows.
    stream.Open(YString(), YFileStream::kRead);
    EXPECT_EQ(Utf8(stream.GetName()), path);
    char bytes[3];
    EXPECT_EQ(stream.Read(bytes, 3), 3);
    EXPECT_EQ(std::string(bytes, 3), "abc");
}

TEST(YFileStream, CreateReplacesAnExistingFile) {
    YTempFolder folder;
    const std::string path = folder / "file";
    WriteFileBytes(path, kHundred);
    YFileStream stream(PathText(path), YFileStream::kWrite | YFileStream::kCreate);
    // The old 100 bytes are gone as soon as the open returns, before any write. Otherwise the
    // three bytes written next would leave 97 old ones behind them.
    EXPECT_EQ(stream.GetSize(), 0);
    stream.Write("new", 3);
    stream.Close();
    EXPECT_EQ(ReadFileBytes(path), "new");
}

TEST(YFileStream, ReadsStopAtTheEndAndIsEndUsesTheSizeAtOpen) {
    YTempFolder folder;
    const std::string path = folder / "file";
    WriteFileBytes(path, kHundred);
    // kWrite without kCreate keeps the content and also permits reading, which the calls below
    // depend on.
    YFileStream stream(PathText(path), YFileStream::kWrite);
    char buffer[10];
    stream.Seek(95, YStream::kFromStart);
    // Only 100 - 95 = 5 bytes are left, so the read is short; the next one returns 0 instead of
    // failing.
    EXPECT_EQ(stream.Read(buffer, 10), 5);
    EXPECT_EQ(stream.Read(buffer, 10), 0);
    EXPECT_TRUE(stream.IsEnd());

    // The reads left the position at 100, so 50 more bytes make the size 150. GetSize follows that
    // growth, while IsEnd goes on comparing with 100: position 99 is not the end.
    stream.Write(std::string(50, 'w').data(), 50);
    EXPECT_EQ(stream.GetSize(), 150);
    stream.Seek(99, YStream::kFromStart);
    EXPECT_FALSE(stream.IsEnd());
    stream.Seek(120, YStream::kFromStart);
    EXPECT_TRUE(stream.IsEnd()); // 120 >= the 100 bytes the file had when opened
}

// A reading stream's size is the file's as it is now, and asking for it leaves the position and
// the bytes still to be read alone.
TEST(YFileStream, SizeOfAReadStreamFollowsTheFileAndKeepsThePosition) {
    YTempFolder folder;
    const std::string path = folder / "file";
    std::string bytes;
    // The characters run from '0' to 'Z' before repeating, so bytes 10 to 19 differ from their
    // neighbours and a shifted position would show.
    for (int i = 0; i < 100; ++i) bytes.push_back(static_cast<char>('0' + i % 43));
    WriteFileBytes(path, bytes);
    YFileStream stream(PathText(path), YFileStream::kRead);
    char buffer[10];
    ASSERT_EQ(stream.Read(buffer, 10), 10);
    EXPECT_EQ(stream.GetSize(), 100);
    // The temporary ofstream is destroyed at the end of the statement, so the four bytes are in
    // the file before the size is asked for again.
    std::ofstream(path, std::ios::binary | std::ios::app) << "tail";
    EXPECT_EQ(stream.GetSize(), 104);
    EXPECT_EQ(stream.GetPosition(), 10);
    ASSERT_EQ(stream.Read(buffer, 10), 10);
    EXPECT_EQ(std::string(buffer, 10), bytes.substr(10, 10));
}

// Files read through larger buffers of their streams' own: two of them read in turn, in small and
// large pieces and across seeks, must each give their own bytes.
TEST(YFileStream, LongFilesReadBackInPiecesAcrossSeeks) {
    YTempFolder folder;
    std::string bytes[2] = {std::string(300000, 0), std::string(200000, 0)};
    for (int f = 0; f < 2; ++f) {
        // Modulo 256, byte i is 7i + i/251 in file 0 and 13i + i/251 + 1 in file 1. The slow i/251
        // term makes bytes 256 apart differ, so data from a wrong offset or the other file does
        // not pass.
        for (size_t i = 0; i < bytes[f].size(); ++i)
            bytes[f][i] = static_cast<char>(i * (7 + 6 * f) + i / 251 + f);
        WriteFileBytes(folder / std::to_string(f), bytes[f]);
    }
    YFileStream streams[2] = {YFileStream(PathText(folder / "0"), YFileStream::kRead),
                              YFileStream(PathText(folder / "1"), YFileStream::kRead)};
    // Each buffer is 65536 bytes, set after opening and before the first read.
    for (YFileStream& stream : streams) stream.UseReadBuffer(int64_t{64} << 10);
    std::string piece(100000, 0);
    int64_t at[2] = {0, 0};
    // The sizes lie below, at and above the buffer's 65536 bytes. They add up to 177827, which
    // fits the shorter file of 200000 bytes, so every read must be complete.
    for (const int64_t size : {1, 4095, 8192, 70000, 3, 65536, 30000})
        for (int f = 0; f < 2; ++f) {
            ASSERT_EQ(streams[f].Read(piece.data(), size), size);
            EXPECT_EQ(piece.substr(0, size), bytes[f].substr(at[f], size)) << "file " << f << " at " << at[f];
            at[f] += size;
        }
    // The targets are a jump back near the start, the last ten bytes of the shorter file, and a
    // piece that crosses offset 65536.
    for (const int64_t target : {10, 199990, 65530})
        for (int f = 0; f < 2; ++f) {
            streams[f].Seek(target, YStream::kFromStart);
            ASSERT_EQ(streams[f].Read(piece.data(), 10), 10);
            EXPECT_EQ(piece.substr(0, 10), bytes[f].substr(target, 10))
                << "file " << f << " after a seek to " << target;
        }
}

TEST(YFileStream, TruncateCutsAtThePositionAfterBufferedWrites) {
    YTempFolder folder;
    const std::string path = folder / "file";
    WriteFileBytes(path, kHundred);
    YFileStream stream(PathText(path), YFileStream::kWrite);
    stream.Seek(5, YStream::kFromStart);
    stream.Write("12345", 5); // still buffered when Truncate runs
    // The cut belongs at the stream's position, 5 + 5 = 10, with the buffered bytes included.
    // Cutting at 5, where the seek ended, would lose "12345".
    stream.Truncate();
    EXPECT_EQ(stream.GetPosition(), 10);
    stream.Close();
    EXPECT_EQ(ReadFileBytes(path), "hhhhh12345");
}

TEST(YFileStream, ReadingAndWritingMayAlternate) {
    YTempFolder folder;
    const std::string path = folder / "file";
    WriteFileBytes(path, "012345");
    YFileStream stream(PathText(path), YFileStream::kWrite);
    char byte = 0;
    // No seek or flush separates the switches, so the stream itself must keep one position for
    // both directions: "ab" covers 0 and 1, the read takes '2', "Z" replaces '3' at 3, and the
    // next read gives '4'.
    stream.Write("ab", 2);
    EXPECT_EQ(stream.Read(&byte, 1), 1);
    EXPECT_EQ(byte, '2');
    stream.Write("Z", 1);
    EXPECT_EQ(stream.GetPosition(), 4);
    EXPECT_EQ(stream.Read(&byte, 1), 1);
    EXPECT_EQ(byte, '4');
    stream.Close();
    EXPECT_EQ(ReadFileBytes(path), "ab2Z45");
}

TEST(YFileStream, AppendCreatesAMissingFileOrPositionsAtTheEnd) {
    YTempFolder folder;
    const std::string missing = folder / "missing";
    const std::string existing = folder / "existing";
    WriteFileBytes(existing, kHundred);

    YFileStream stream;
    stream.OpenForAppend(PathText(missing));
    EXPECT_EQ(stream.GetSize(), 0);
    // The stream is still open on the first file here; opening again moves it to the second. The
    // first file staying at 0 bytes shows that "+" went to the right one.
    stream.OpenForAppend(PathText(existing));
    EXPECT_EQ(stream.GetPosition(), 100);
    stream.Write("+", 1);
    stream.Close();
    EXPECT_EQ(fs::file_size(missing), 0u);
    EXPECT_EQ(ReadFileBytes(existing), kHundred + "+");
}

TEST(YFileStream, AppendNeverReplacesAFileItCannotOpen) {
    // A named pipe opens but cannot be positioned at its end; creating in its place would first
    // delete it, as it would delete a write-protected file with all its contents.
    YTempFolder folder;
    const std::string pipe = folder / "pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    YFileStream stream;
    // The expected error is the failed seek, not a failed creation, which shows that no attempt to
    // create followed. The stream must also let go of the pipe it had already opened.
    ExpectFailure([&] { stream.OpenForAppend(PathText(pipe)); },
                  "Error performing seek \"" + pipe + "\", error \"Illegal seek\".", 256);
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_TRUE(fs::is_fifo(pipe));
}

TEST(YFileStream, NewFilesAreNeverWrittenThroughAPlantedLink) {
    YTempFolder folder;
    const std::string target = folder / "target";
    const std::string existingTarget = folder / "existing-target";
    const std::string dangling = folder / "dangling";
    const std::string link = folder / "link";
    WriteFileBytes(existingTarget, "keep");
    fs::create_symlink(target, dangling);
    fs::create_symlink(existingTarget, link);

    // Appending to a missing file creates it; a link to nowhere is not followed to create its target.
    YFileStream stream;
    // Opening finds nothing behind the link, and creating then fails with "File exists" because
    // the link itself occupies the name.
    ExpectFailure([&] { stream.OpenForAppend(PathText(dangling)); }, CreateFailure(dangling, "File exists"),
                  257);
    EXPECT_FALSE(fs::exists(target));

    // Replacing deletes the link itself, never what it points to.
    stream.Open(PathText(link), YFileStream::kWrite | YFileStream::kCreate);
    stream.Write("new", 3);
    stream.Close();
    // The name now belongs to a regular file of its own, so the bytes written did not reach the
    // old target.
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_EQ(ReadFileBytes(link), "new");
    EXPECT_EQ(ReadFileBytes(existingTarget), "keep");
}

TEST(YFileStream, ClosedStreamRefusesEveryOperation) {
    YFileStream stream;
    char byte = 0;
    // Queries such as GetPosition and IsEnd must fail too, instead of returning a made-up value
    // for a stream without a file.
    const std::function<void()> operations[] = {
        [&] { stream.Write(&byte, 1); },
        [&] { stream.Read(&byte, 1); },
        [&] { stream.Seek(0, YStream::kFromStart); },
        [&] { stream.GetPosition(); },
        [&] { stream.Flush(); },
        [&] { stream.IsEnd(); },
        [&] { stream.Truncate(); },
        [&] { stream.GetSize(); },
    };
    for (const auto& operation : operations) ExpectFailure(operation, "File stream is not initialized.", 258);
    EXPECT_FALSE(stream.IsOpen());
    // Close is the exception: on a stream that was never opened it does nothing and raises no
    // error.
    stream.Close();
}

TEST(YFileStream, SeekAndWriteFailuresNameTheFile) {
    YTempFolder folder;
    const std::string path = folder / "file";
    WriteFileBytes(path, kHundred);
    YFileStream stream(PathText(path), YFileStream::kRead);
    ExpectFailure([&] { stream.Seek(-5, YStream::kFromStart); },
                  "Error performing seek \"" + path + "\", error \"Invalid argument\".", 256);
    // Writing to a stream opened for reading fails in Write itself, and the Close that follows
    // must succeed, so the refused byte is not left pending.
    ExpectFailure([&] { stream.Write("x", 1); },
                  "Error writing to file \"" + path + "\", error \"Bad file descriptor\".", 256);
    stream.Close();

    // Writes to this Linux device fail as if the disk were full. The checks above have already run
    // when the rest is skipped.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    const std::string full = "Error writing to file \"/dev/full\", error \"No space left on device\".";
    const std::string big(1 << 20, 'x'); // more than the buffer holds
    // A full disk can surface at three moments: an explicit flush, a write too large to buffer,
    // and the close. All must give the same message.
    const std::function<void(YFileStream&)> failing[] = {
        [](YFileStream& device) {
            device.Write("x", 1);
            device.Flush();
        },
        [&](YFileStream& device) { device.Write(big.data(), static_cast<int64_t>(big.size())); },
        // Bytes still buffered at Close are not lost silently either.
        [](YFileStream& device) {
            device.Write("x", 1);
            device.Close();
        },
    };
    for (const auto& call : failing) {
        // The stream goes out of scope after its failure, so its destructor also has to cope with
        // bytes that could not be written.
        YFileStream device(YString("/dev/full"), YFileStream::kWrite);
        ExpectFailure([&] { call(device); }, full, 256);
    }
}

TEST(YFileStream, PathsAreUTF8) {
    YTempFolder folder;
    // C3 A9 is the UTF-8 form of é; the file must appear under exactly these bytes.
    YFileStream stream(PathText(folder / "caf\xC3\xA9"), YFileStream::kWrite | YFileStream::kCreate);
    stream.Close();
    EXPECT_TRUE(fs::exists(folder / "caf\xC3\xA9"));
}

TEST(YStdioStream, LinesComeWithoutTheirEndsAndTextGoesOutAsUTF8) {
    YTempFolder folder;
    WriteFileBytes(folder / "in", "ab\r\ncdefgh\nxy");
    platform::File input;
    platform::File output;
    ASSERT_TRUE(input.Open(folder / "in", platform::FileMode::Read));
    ASSERT_TRUE(output.Open(folder / "out", platform::FileMode::Replace));
    {
        YStdioStream stream(input, output);
        // Room for four characters and the terminating zero. "cdefgh" therefore arrives as "cdef"
        // and "gh", both reported as complete, so the status does not tell a split line from a
        // whole one.
        char line[5];
        const std::pair<int32_t, std::string> expected[] = {
            {YStream::kLineComplete, "ab"}, {YStream::kLineComplete, "cdef"}, // the buffer's worth
            {YStream::kLineComplete, "gh"}, {YStream::kLineComplete, "xy"},   {YStream::kLineAtEnd, ""},
        };
        // The last line, "xy", has no line end and still counts as complete; only the following
        // call reports the end, with empty text.
        for (const auto& [status, text] : expected) {
            EXPECT_EQ(stream.ReadRawLine(line, sizeof(line)), status);
            EXPECT_EQ(std::string(line), text);
        }
        // Both forms of é must come out as the same two bytes, C3 A9, and WriteLine ends its text
        // with a bare line feed.
        stream.WriteText(YString(u"\u00E9"));
        stream.WriteText(YString("\xE9")); // an 8-bit constant is widened, not written as its byte
        stream.WriteLine(YString("x"), false);
        stream.Flush();
    }
    // The stream never closes the files it stands on.
    EXPECT_TRUE(input.IsOpen());
    EXPECT_TRUE(output.IsOpen());
    output.Close();
    EXPECT_EQ(ReadFileBytes(folder / "out"), "\xC3\xA9\xC3\xA9x\n");
}

} // namespace
