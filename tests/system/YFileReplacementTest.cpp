#include "system/files/YFileReplacement.h"

#include "FileTestSupport.h"
#include "SystemTestSupport.h"
#include "system/files/YFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The id of a process that has ended: what a killed run's hidden files carry.
pid_t EndedProcessId() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(YFileReplacement, TheTargetHoldsTheOldContentUntilTheNewOneIsCommitted) {
    YTempFolder temp;
    const std::string target = temp / "plugin.dll";
    WriteFileBytes(target, "OLD");
    {
        YFileReplacement replacement(PathText(target));
        replacement.Write("NEW-", 4);
        EXPECT_EQ(ReadFileBytes(target), "OLD");
        EXPECT_EQ(Names(temp.Path()).size(), 2u); // the target and the hidden new file
        // Ends uncommitted, as a failed copy does.
    }
    EXPECT_EQ(ReadFileBytes(target), "OLD");
    EXPECT_EQ(Names(temp.Path()), std::vector<std::string>{"plugin.dll"});

    YFileReplacement replacement(PathText(target));
    replacement.Write("NEW-CONTENT", 11);
    replacement.Commit();
    EXPECT_EQ(ReadFileBytes(target), "NEW-CONTENT");
    EXPECT_EQ(Names(temp.Path()), std::vector<std::string>{"plugin.dll"});

    YFile::ReplaceContents(PathText(target), "X", 1);
    EXPECT_EQ(ReadFileBytes(target), "X");
    const std::string missing = temp / "no/such/file";
    ExpectFailure([&] { YFile::ReplaceContents(PathText(missing), "X", 1); },
                  "File \"" + missing +
                      "\" could not be created. Make sure there is no write-protected file already existing.\n"
                      "Error: \"No such file or directory\".",
                  257);
    // A folder in the target's place is refused at once, for both forms, before anything is
    // written beside it; the folder stays.
    const std::string folder = temp / "bundle.vst3";
    fs::create_directories(folder + "/Contents");
    const std::string refused = "File \"" + folder +
                                "\" could not be created. Make sure there is no write-protected file already "
                                "existing.\nError: \"Is a directory\".";
    for (const bool durable : {true, false})
        ExpectFailure([&] { YFileReplacement replacement(PathText(folder), durable); }, refused, 257);
    ExpectFailure([&] { YFile::ReplaceContents(PathText(folder), "X", 1); }, refused, 257);
    EXPECT_TRUE(fs::is_directory(folder + "/Contents"));
    EXPECT_EQ(Names(temp.Path()), (std::vector<std::string>{"bundle.vst3", "plugin.dll"}));
}

// Whether the folder's file system gives files without a name (where it does not, a replacement
// without flush is the hidden file as with one).
bool GivesUnnamedFiles(const std::string& folder) {
    const int descriptor = ::open(folder.c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, 0600);
    if (descriptor < 0) return false;
    ::close(descriptor);
    return true;
}

int64_t ModifiedSeconds(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? static_cast<int64_t>(status.st_mtime) : -1;
}

TEST(YFileReplacement, AFileWrittenWithoutFlushHasNoNameUntilItIsCommitted) {
    for (const bool existed : {true, false}) {
        YTempFolder temp;
        const std::string target = temp / "Sample.wav";
        if (existed) WriteFileBytes(target, "OLD");
        const std::vector<std::string> before = Names(temp.Path());
        const std::size_t hidden = GivesUnnamedFiles(temp.Path()) ? 0 : 1;
        {
            YFileReplacement replacement(PathText(target), false);
            replacement.Write("NEW-", 4);
            EXPECT_EQ(Names(temp.Path()).size(), before.size() + hidden) << existed;
            // Ends uncommitted: nothing of it stays.
        }
        EXPECT_EQ(Names(temp.Path()), before) << existed;
        EXPECT_EQ(ReadFileBytes(target), existed ? "OLD" : "") << existed;

        YFileReplacement replacement(PathText(target), false);
        replacement.Write("NEW-CONTENT", 11);
        YDateTime time;
        FileTimeToDateTime(1700000000, time);
        // Set before the commit, so that the target never shows the new bytes with another time.
        EXPECT_TRUE(replacement.SetLastWriteTime(time));
        if (existed) {
            EXPECT_EQ(ReadFileBytes(target), "OLD");
        }
        replacement.Commit();
        EXPECT_EQ(ReadFileBytes(target), "NEW-CONTENT") << existed;
        EXPECT_EQ(ModifiedSeconds(target), 1700000000) << existed;
        EXPECT_EQ(Names(temp.Path()), std::vector<std::string>{"Sample.wav"}) << existed;
    }
    // A folder that went away meanwhile fails the commit with the creation message.
    YTempFolder temp;
    const std::string folder = temp / "Kit";
    fs::create_directories(folder);
    YFileReplacement replacement(PathText(folder + "/Sample.wav"), false);
    replacement.Write("X", 1);
    fs::remove_all(folder);
    EXPECT_THROW(replacement.Commit(), YException);
    EXPECT_EQ(Names(temp.Path()), std::vector<std::string>{});
}

TEST(YFileReplacement, AWriterKilledBeforeTheCommitLeavesTheOldFile) {
    for (const bool durable : {true, false}) {
        YTempFolder temp;
        const std::string target = temp / "Sample.wav";
        WriteFileBytes(target, "OLD");
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            YFileReplacement replacement(PathText(target), durable);
            const std::string bytes(1 << 20, 'n');
            replacement.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
            const char done = 1;
            if (::write(ready[1], &done, 1) != 1) ::_exit(1);
            for (;;) ::pause();
        }
        char done = 0;
        ::close(ready[1]);
        EXPECT_EQ(::read(ready[0], &done, 1), 1);
        ::close(ready[0]);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_EQ(ReadFileBytes(target), "OLD") << durable;
        // A hidden file is what the stale clean-up removes; a file without a name left nothing.
        const std::size_t left = Names(temp.Path()).size() - 1;
        EXPECT_EQ(left, !durable && GivesUnnamedFiles(temp.Path()) ? 0u : 1u) << durable;
        EXPECT_EQ(YFile::RemoveStaleReplacements(PathText(temp.Path())), static_cast<int32_t>(left));
        EXPECT_EQ(Names(temp.Path()), std::vector<std::string>{"Sample.wav"}) << durable;
    }
}

ino_t InodeOf(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

TEST(YFileReplacement, AChangedContentReplacesTheFileAndTheSameContentLeavesIt) {
    struct Case {
        const char* held; // null: no file
        std::string written;
        bool replaced;
    };
    const Case cases[] = {
        {nullptr, "<GPU/>", true},     {"<GPU/>", "<GPU/>", false}, {"<GPU/>", "<GPX/>", true},
        {"<GPU/>\n", "<GPU/>", true}, {"<GPU", "<GPU/>", true},     {"", "", false},
        {nullptr, "", true},
    };
    for (const Case& test : cases) {
        YTempFolder temp;
        const std::string target = temp / "GPU.xml";
        if (test.held) WriteFileBytes(target, test.held);
        const ino_t before = InodeOf(target);
        EXPECT_EQ(YFile::ReplaceChangedContents(PathText(target), test.written.data(),
                                                static_cast<int64_t>(test.written.size())),
                  test.replaced)
            << (test.held ? test.held : "(none)") << " -> " << test.written;
        EXPECT_EQ(ReadFileBytes(target), test.written);
        // A replacement renames a new file into place; a file left alone keeps its own.
        EXPECT_EQ(InodeOf(target) == before, !test.replaced) << test.written;
        EXPECT_EQ(Names(temp.Path()), std::vector<std::string>{"GPU.xml"});
    }
}

TEST(YFileReplacement, OnlyTheHiddenFilesOfEndedProcessesAreRemoved) {
    YTempFolder temp;
    const std::string ended = std::to_string(EndedProcessId());
    const std::string own = std::to_string(::getpid());
    const std::string running = std::to_string(::getppid());
    const std::vector<std::string> stale = {
        ".SettingsPackage.xml." + ended + ".2.tmp",
        ".Foo.dll." + ended + ".0.tmp",
        ".a.b.7." + ended + ".12.tmp",
    };
    const std::vector<std::string> kept = {
        ".Foo.dll." + own + ".3.tmp",     // this process may be writing it
        ".Foo.dll." + running + ".3.tmp", // so may a process that still runs
        "Foo.dll." + ended + ".1.tmp",    // not hidden: not ours
        ".." + ended + ".1.tmp",          // no name
        ".Foo.dll." + ended + ".tmp",     // no count
        ".Foo.dll.x" + ended + ".1.tmp",
        ".Foo.dll." + ended + ".1.tmpx",
        "Foo.dll",
    };
    for (const std::string& name : stale) WriteFileBytes(temp / name, "torn");
    for (const std::string& name : kept) WriteFileBytes(temp / name, "keep");
    // A folder of the pattern, and a stale file in a subfolder, are not the run's to touch.
    fs::create_directories(temp / (".Dir." + ended + ".1.tmp"));
    fs::create_directories(temp / "sub");
    WriteFileBytes(temp / ("sub/.x." + ended + ".1.tmp"), "elsewhere");

    EXPECT_EQ(YFile::RemoveStaleReplacements(PathText(temp.Path())), 3);
    std::vector<std::string> expected = kept;
    expected.push_back(".Dir." + ended + ".1.tmp");
    expected.push_back("sub");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(temp.Path()), expected);
    EXPECT_TRUE(fs::exists(temp / ("sub/.x." + ended + ".1.tmp")));
    EXPECT_EQ(YFile::RemoveStaleReplacements(PathText(temp / "missing")), 0);
}

} // namespace
