/*
 * Checks reading a whole file under a size limit, running the same table of cases by path and by
 * name in an open folder. The result tells a file that was read from one that is too large, not
 * regular or missing, and the buffer is left empty unless there was content to read.
 */
#include "platform/File.h"
#include "platform/LastError.h"

#include "support/TempFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using platform::WholeFileRead;

TEST(WholeFile, ReadsRegularFilesBelowTheLimitAndSaysWhyOthersAreNot) {
    YTempFolder folder;
    const std::string content(5000, 'x');
    std::ofstream(folder / "file", std::ios::binary) << content;
    std::ofstream(folder / "empty", std::ios::binary);
    ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0600), 0);
    struct Case {
        std::string name;
        size_t limit;
        WholeFileRead expected;
        size_t size;
    };
    // The limit is exclusive: 5000 bytes are read with 5001 and are too large with 5000. The fifo
    // has no writer, so an ordinary blocking open for reading would hang here.
    const Case cases[] = {
        {"file", 5001, WholeFileRead::Read, 5000},   {"file", 5000, WholeFileRead::TooLarge, 0},
        {"empty", 1, WholeFileRead::Read, 0},        {"", 100, WholeFileRead::NotRegular, 0},
        {"fifo", 100, WholeFileRead::NotRegular, 0}, {"missing", 100, WholeFileRead::Failed, 0},
    };
    // By path, and by name in the open folder ("." for the folder itself).
    const platform::OpenFolder open(folder.Path());
    ASSERT_TRUE(open.IsOpen());
    for (const bool byName : {false, true}) {
        for (const Case& c : cases) {
            // The old bytes show that each outcome replaces or clears the buffer.
            std::vector<uint8_t> bytes{1, 2, 3};
            const WholeFileRead read =
                byName ? platform::ReadWholeRegularFile(open, c.name.empty() ? "." : c.name, c.limit, bytes)
                       : platform::ReadWholeRegularFile(folder / c.name, c.limit, bytes);
            EXPECT_EQ(read, c.expected) << c.name << " by name " << byName;
            ASSERT_EQ(bytes.size(), c.size) << c.name;
            if (c.size) {
                EXPECT_EQ(std::string(bytes.begin(), bytes.end()), content);
            }
        }
        // The missing file must stay the last case, because this reads the error it left.
        EXPECT_EQ(platform::LastError(), ENOENT);
    }
    EXPECT_FALSE(platform::OpenFolder(folder / "file").IsOpen());
}

} // namespace
