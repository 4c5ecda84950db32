/*
 * Runs YFile, YFileFinder and the natural sort against real files and fixed texts, and checks the
 * results through std::filesystem, raw file bytes or exact strings. The tests that touch the disk
 * build their own YTempFolder first, so none depends on what another left behind. Paths go in
 * through PathText and texts come back through Utf8, which keeps the comparisons in plain
 * std::string. Failure tests pin the message as well as the fact of the failure, with the path
 * quoted in it.
 */
#include "system/files/YFile.h"

#include "FileTestSupport.h"
#include "SystemTestSupport.h"
#include "core/text/YPathText.h"
#include "core/text/YStringArray.h"
#include "support/BoundedCall.h"
#include "system/files/YFileFinder.h"

#include <gtest/gtest.h>

#include "core/text/YStringCompare.h"

#include <algorithm>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Turns the list into standard strings so that one EXPECT_EQ compares the whole listing, order
// included, and prints both sides when they differ.
std::vector<std::string> Texts(const YStringArray& list) {
    std::vector<std::string> out;
    for (const YString& text : list) out.push_back(Utf8(text));
    return out;
}

TEST(YFileTests, AnswersForEdgePaths) {
    YTempFolder temp;
    WriteFileBytes(temp / "f", "abc");
    // The empty path and a bare drive name count as existing folders, although neither names an
    // entry on a Linux disk. The empty path is still no file.
    EXPECT_TRUE(YFile::Exists(""));
    EXPECT_TRUE(YFile::DirectoryExists(""));
    EXPECT_TRUE(YFile::DirectoryExists("Q:"));
    EXPECT_FALSE(YFile::IsFile(""));
    EXPECT_FALSE(YFile::IsFile(PathText(temp / "")));
    EXPECT_TRUE(YFile::IsFile(PathText(temp / "f")));
    EXPECT_EQ(YFile::GetFileSize(PathText(temp / "f")), 3);
    // A missing file answers -1, because 0 is the true size of an empty one.
    EXPECT_EQ(YFile::GetFileSize(PathText(temp / "missing")), -1);
    EXPECT_TRUE(YFile::IsHiddenEntry("/x", ".git"));
    // A leading dot is not the whole rule: an empty name counts as hidden, and the same ".git" is
    // not hidden when the first argument is "C".
    EXPECT_TRUE(YFile::IsHiddenEntry("/x", ""));
    EXPECT_FALSE(YFile::IsHiddenEntry("C", ".git"));
    EXPECT_FALSE(YFile::IsHiddenEntry("/x", "git"));
}

// Only plain files have a size; a named pipe answers at once instead of waiting for a writer.
TEST(YFileTests, SizesOfWhatIsNoPlainFile) {
    YTempFolder temp;
    WriteFileBytes(temp / "f", "abcd");
    ASSERT_EQ(mkfifo((temp / "pipe").c_str(), 0600), 0);
    std::filesystem::create_symlink(temp / "f", temp / "link");
    std::filesystem::create_directory(temp / "folder");
    // The link answers with the 4 bytes of the file it points to, not with the length of its own
    // target text.
    const std::pair<const char*, int64_t> cases[] = {{"pipe", -1}, {"folder", -1}, {"link", 4}};
    for (const auto& [name, expected] : cases) {
        // Neither a size nor the failure answer -1, so a call that never stores its result cannot
        // pass the comparison below.
        int64_t size = -2;
        // The init capture copies the name pointer, since C++17 does not let a lambda capture a
        // structured binding directly.
        kwtest::EndsWithin(
            std::chrono::seconds(10), [&, name = name] { size = YFile::GetFileSize(PathText(temp / name)); },
            [&] {
                // Opening the write end releases a size call that is stuck opening the pipe for
                // reading. With O_NONBLOCK this open fails at once when no reader is there,
                // instead of blocking as well.
                const int writer = open((temp / "pipe").c_str(), O_WRONLY | O_NONBLOCK);
                if (writer >= 0) close(writer);
            },
            std::string("the size of ") + name);
        EXPECT_EQ(size, expected) << name;
    }
}

TEST(YFileTests, RelativePaths) {
    // From "C:/a/b/c" to "C:/a/x" the common part is "C:/a", so two steps up leave "b/c" and "x"
    // follows. Drive paths compare without regard to letter case, which makes "C:/a" from "c:/A"
    // empty. Where nothing is shared, as with another drive or an empty base, the path comes back
    // unchanged.
    const struct {
        const char* path;
        const char* base;
        const char* expected;
    } cases[] = {
        {"C:/a/x", "C:/a/b/c", "../../x"}, {"/a/x", "/a/b/c", "../../x"},       {"C:/a", "c:/A", ""},
        {"C:/a", "D:/q", "C:/a"},          {"C:/x/y/z.txt", "C:/x", "y/z.txt"}, {"/a", "", "/a"},
    };
    for (const auto& c : cases) {
        YString out;
        YFile::GetRelativePath(out, YString::FromCString(c.path), YString::FromCString(c.base));
        EXPECT_EQ(Utf8(out), c.expected) << c.path << " from " << c.base;
    }
}

TEST(YFileTests, ImpossibleDaysAreLoweredToTheMonthsLast) {
    YTempFolder temp;
    WriteFileBytes(temp / "f", "");
    const YString path = PathText(temp / "f");
    // 2021 is no leap year, so February 31 must end up as the 28th rather than roll over into
    // March, and the time of day must stay as it is. The null first time is left out of both the
    // setting and the reading.
    YDateTime wanted(YString("2021-02-31 10:20:30"));
    YFile::SetFileTimes(path, nullptr, &wanted, &wanted);
    YDateTime written;
    YDateTime accessed;
    YFile::GetFileTimes(path, nullptr, &written, &accessed);
    YString text;
    written.ToText(text);
    EXPECT_EQ(Utf8(text), "2021-02-28 10:20:30");
    accessed.ToText(text);
    EXPECT_EQ(Utf8(text), "2021-02-28 10:20:30");
    ExpectFailure([&] { YFile::SetFileTimes(PathText(temp / "none"), nullptr, &wanted, nullptr); },
                  "Cannot change file time for \"" + temp / "none" + "\". No such file or directory", 0);
}

TEST(YFileTests, CreateRenameAndDelete) {
    YTempFolder temp;
    const YString deep = PathText(temp / "a/b/c");
    YFile::CreatePath(deep);
    // The second call finds the whole path in place and must accept that without an error.
    YFile::CreatePath(deep);
    EXPECT_TRUE(fs::is_directory(temp / "a/b/c"));
    // Names that differ only in letter case are different names on Linux.
    WriteFileBytes(temp / "E.txt", "1");
    YFile::Rename(PathText(temp / "E.txt"), PathText(temp / "e.txt"));
    EXPECT_TRUE(fs::exists(temp / "e.txt"));
    EXPECT_FALSE(fs::exists(temp / "E.txt"));
    // On Linux, removing a file needs write permission on its folder and not on the file itself,
    // so the read-only mode must not stop Delete.
    chmod((temp / "e.txt").c_str(), 0444);
    YFile::Delete(PathText(temp / "e.txt"));
    EXPECT_FALSE(fs::exists(temp / "e.txt"));
    const std::string missing = temp / "none";
    try {
        YFile::Delete(PathText(missing));
        ADD_FAILURE();
    } catch (const YException& e) {
        // A search with rfind from position 0 can only match at the very start, which makes this a
        // prefix test. The system's own reason after the prefix is left open.
        EXPECT_EQ(Utf8(e.GetMessage()).rfind("Could not delete file \"" + missing + "\". ", 0), 0u);
    }
}

// A tree with a file, a nested file, an empty folder and links to a file and a folder outside it.
void MakeTree(const YTempFolder& temp) {
    fs::create_directories(temp / "src/sub");
    fs::create_directories(temp / "src/empty");
    fs::create_directories(temp / "outside");
    WriteFileBytes(temp / "src/a.txt", "a");
    WriteFileBytes(temp / "src/sub/b.txt", "bb");
    WriteFileBytes(temp / "outside/keep.txt", "keep");
    // Both links store the full path below temp, so a copied or moved link still names the same
    // target.
    fs::create_directory_symlink(temp / "outside", temp / "src/dirlink");
    fs::create_symlink(temp / "outside/keep.txt", temp / "src/filelink");
}

TEST(YFileTests, TreeOperationsTreatLinksAsLinks) {
    YTempFolder temp;
    MakeTree(temp);
    YFile::CopyTree(PathText(temp / "src"), PathText(temp / "copy"));
    EXPECT_EQ(ReadFileBytes(temp / "copy/sub/b.txt"), "bb");
    EXPECT_TRUE(fs::is_directory(temp / "copy/empty"));
    EXPECT_TRUE(fs::is_symlink(temp / "copy/dirlink"));
    // The link text itself is compared, since reading through the link would give "keep" for a
    // copied file too.
    EXPECT_EQ(fs::read_symlink(temp / "copy/filelink"), temp / "outside/keep.txt");

    YFile::Move(PathText(temp / "copy"), PathText(temp / "moved"));
    EXPECT_FALSE(fs::exists(temp / "copy"));
    EXPECT_EQ(ReadFileBytes(temp / "moved/a.txt"), "a");
    EXPECT_TRUE(fs::is_symlink(temp / "moved/dirlink"));

    YFile::DeleteTree(PathText(temp / "src"));
    YFile::DeleteTree(PathText(temp / "moved"));
    EXPECT_FALSE(fs::exists(temp / "src"));
    EXPECT_FALSE(fs::exists(temp / "moved"));
    // A DeleteTree that walked through dirlink or filelink would have reached this file, so its
    // content shows that only the links were removed.
    EXPECT_EQ(ReadFileBytes(temp / "outside/keep.txt"), "keep");
}

// Names in another encoding than UTF-8 are listed, copied and deleted like any other.
TEST(YFileTests, NamesThatAreNoUTF8AreListedCopiedAndDeleted) {
    YTempFolder temp;
    // A lone E9 byte is an incomplete UTF-8 sequence, and FF and FE never occur in UTF-8, so both
    // names fail a strict decoder.
    fs::create_directories(temp / "src/caf\xE9");
    WriteFileBytes(temp / "src/caf\xE9/\xFF\xFE.txt", "z");
    YStringArray list;
    YFile::GetFileList(false, true, PathText(temp / "src"), PathText(temp / "src"), true, list, nullptr,
                       nullptr);
    ASSERT_EQ(list.GetCount(), 1);
    // The listed name goes back to the file system here. Had the listing replaced the odd bytes,
    // the file would not be found and the size would be -1 instead of 1.
    EXPECT_EQ(YFile::GetFileSize(CombinePaths(PathText(temp / "src"), list[0])), 1);
    YFile::CopyTree(PathText(temp / "src"), PathText(temp / "copy"));
    EXPECT_EQ(ReadFileBytes(temp / "copy/caf\xE9/\xFF\xFE.txt"), "z");
    YFile::DeleteTree(PathText(temp / "src"));
    EXPECT_FALSE(fs::exists(temp / "src"));
}

struct WalkLog {
    std::vector<std::string> entries;
};

TEST(YFileTests, WalkReportsContentBeforeItsFolder) {
    YTempFolder temp;
    fs::create_directories(temp / "top/empty");
    WriteFileBytes(temp / "top/file", "");
    for (bool skipTop : {false, true}) {
        WalkLog log;
        // The callback captures nothing and gets the log through the user pointer, which is why it
        // casts it back first.
        YFile::WalkDirectory(
            PathText(temp / "top"),
            [](const YString& path, void* user, bool isFolder) {
                static_cast<WalkLog*>(user)->entries.push_back(Utf8(path) + (isFolder ? " dir" : ""));
            },
            &log, skipTop);
        // This is a log text and not a path: "top/empty" followed by the " dir" mark that the
        // callback adds for folders.
        std::vector<std::string> expected = {temp / "top/empty dir"};
        // Files and folders come in the system's order; the top folder always last.
        const auto file = std::find(log.entries.begin(), log.entries.end(), temp / "top/file");
        EXPECT_NE(file, log.entries.end());
        // EXPECT_NE lets the test go on after a failure, and erasing the end iterator is
        // undefined, so the result is checked again.
        if (file != log.entries.end()) log.entries.erase(file);
        if (!skipTop) expected.push_back(temp / "top dir");
        EXPECT_EQ(log.entries, expected);
    }
}

TEST(YFileTests, ListingsAreRelativeAndNaturallySorted) {
    YTempFolder temp;
    fs::create_directories(temp / "x/y/sub");
    for (const char* name : {"a 10", "a 2", "B1"}) WriteFileBytes(temp / (std::string("x/y/") + name), "");
    WriteFileBytes(temp / "x/y/sub/f.txt", "");
    YStringArray list;
    YFile::GetFileList(true, true, PathText(temp / "x"), PathText(temp / "x/y"), true, list, nullptr,
                       nullptr);
    // Names are relative to "x" and therefore keep the "y/" part. Natural order puts 2 before 10
    // and ignores case between "a" and "B", whereas plain byte order would start with "y/B1" and
    // put "y/a 10" before "y/a 2".
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"y/a 2", "y/a 10", "y/B1", "y/sub", "y/sub/f.txt"}));

    YStringArray files;
    // A path that names a file lists that one file, and with an empty base the name stays a full
    // path.
    YFile::GetFileList(false, true, "", PathText(temp / "x/y/a 2"), false, files, nullptr, nullptr);
    EXPECT_EQ(Texts(files), (std::vector<std::string>{temp / "x/y/a 2"}));

    YFileFinder roots("", true, false, nullptr);
    YFileEntry entry;
    ASSERT_TRUE(roots.FindNext(entry));
    EXPECT_EQ(Utf8(entry.name), "/");
    // An empty path lists the root first and then further entries. Only those flagged both as
    // special folder and as full path are counted, so other entries do not disturb the result.
    int specialFolders = 0;
    while (roots.FindNext(entry)) specialFolders += entry.isSpecialFolder && entry.isFullPath ? 1 : 0;
    EXPECT_EQ(specialFolders, 4);
    // The constructor itself must throw, as FindNext is not called.
    ExpectFailure(
        [&] { YFileFinder missing(PathText(temp / "none"), true, true, nullptr); },
        "Could not access path \"" + temp / "none" + "\" to get file list. No such file or directory", 0);
}

TEST(YFileTests, SortIsStable) {
    YStringArray list;
    // The letter case marks where a text came from without affecting the comparison. The list is
    // long because many unstable sorts handle short ranges by insertion, which would keep the
    // order by chance.
    for (int i = 0; i < 2000; ++i) list.Add(YString::FromCString(i % 2 ? "Same" : "same"));
    // Equal texts keep their order: the lower-case ones stay at even positions.
    SortStrings(list, &CompareNatural);
    for (int i = 0; i < 2000; ++i) EXPECT_EQ(list[i].GetAt(0), i % 2 ? u'S' : u's');
}

// A folder moved to another file system is copied there file by file, and the source files and
// the folders they leave empty are removed.
TEST(YFileTests, MoveToAnotherVolumeCopiesAndRemovesTheSource) {
    YTempFolder temp;
    struct stat tempStatus = {};
    struct stat shmStatus = {};
    // Within one file system a plain rename would do, and the copying under test would not be
    // needed. Equal device numbers or a missing /dev/shm therefore skip the test.
    if (stat("/dev/shm", &shmStatus) != 0 || stat(temp.Path().c_str(), &tempStatus) != 0 ||
        shmStatus.st_dev == tempStatus.st_dev)
        GTEST_SKIP() << "no second file system beside the temporary folder";
    // The source lives on the other file system and goes with the test.
    struct OtherVolumeFolder {
        fs::path path;
        explicit OtherVolumeFolder(fs::path where) : path(std::move(where)) {
            fs::create_directories(path / "tree/sub");
        }
        // Runs also when Move throws, so the folder is cleaned up on that way out too. The
        // error_code overload matters because an exception leaving a destructor would end the
        // program.
        ~OtherVolumeFolder() {
            std::error_code ignored;
            fs::remove_all(path, ignored);
        }
    } source(fs::path("/dev/shm") / fs::path(temp.Path()).filename());
    WriteFileBytes((source.path / "tree/a.txt").string(), "a");
    WriteFileBytes((source.path / "tree/sub/b.txt").string(), "bb");
    // Holds no file, so a copy driven by files alone would lose it.
    fs::create_directories(source.path / "tree/empty");

    YFile::Move(PathText((source.path / "tree").string()), PathText(temp / "moved"));
    EXPECT_EQ(ReadFileBytes(temp / "moved/a.txt"), "a");
    EXPECT_EQ(ReadFileBytes(temp / "moved/sub/b.txt"), "bb");
    EXPECT_TRUE(fs::is_directory(temp / "moved/empty"));
    // Only "tree" has to vanish; its parent belongs to the guard object above.
    EXPECT_FALSE(fs::exists(source.path / "tree"));
}

} // namespace
