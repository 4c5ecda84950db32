#include "system/files/YFile.h"

#include "FileTestSupport.h"
#include "SystemTestSupport.h"
#include "core/YLockGuard.h"
#include "core/text/YStringArray.h"
#include "platform/CurrentDirectory.h"
#include "system/module/YModule.h"
#include "system/files/YUninstallEntries.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

namespace {

YStringArray Arguments(std::initializer_list<const char*> texts) {
    YStringArray list;
    for (const char* text : texts) list.Add(YString::FromCString(text));
    return list;
}

TEST(YFileExecute, ArgumentsReachTheProgramVerbatimAndItsExitCodeComesBack) {
    YTempFolder temp;
    const std::string before = platform::CurrentDirectory();
    // No shell reads the arguments: the ";" and the blanks arrive as they are, in the child's own
    // working folder.
    const YStringArray arguments = Arguments(
        {"-c", "printf '%s|' \"$@\" > out.txt; pwd >> out.txt; exit 7", "sh", "a b", "; touch hacked"});
    EXPECT_EQ(YFile::Execute("/bin/sh", &arguments, PathText(temp / ""), true), 7);
    EXPECT_EQ(ReadFileBytes(temp / "out.txt"),
              "a b|; touch hacked|" + fs::canonical(temp / "").string() + "\n");
    EXPECT_FALSE(fs::exists(temp / "hacked"));
    EXPECT_EQ(platform::CurrentDirectory(), before);

    // A program on the PATH, found without a folder; without waiting the answer is 0 at once.
    const YStringArray quiet = Arguments({"-c", "exit 3"});
    EXPECT_EQ(YFile::Execute("sh", &quiet, "", true), 3);
    EXPECT_EQ(YFile::Execute("sh", &quiet, "", false), 0);
    // A working folder that is missing is passed over: the program runs all the same.
    EXPECT_EQ(YFile::Execute("sh", &quiet, PathText(temp / "missing"), true), 3);
    ExpectFailure([] { YFile::Execute("/no/such/program", nullptr, "", true); },
                  "Could not execute file \"/no/such/program\". No such file or directory", 0);
}

// A stand-in for xdg-open that records its arguments, one per line.
class RecordingOpener {
public:
    RecordingOpener() {
        m_script = m_temp / "opener.sh";
        m_log = m_temp / "opened.txt";
        WriteFileBytes(m_script, "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\" >> '" + m_log + "'; done\n");
        chmod(m_script.c_str(), 0755);
        setenv("KW_OPENER", m_script.c_str(), 1);
    }
    ~RecordingOpener() { unsetenv("KW_OPENER"); }
    std::string Log() { return ReadFileBytes(m_log); }
    const YTempFolder& Temp() const { return m_temp; }

private:
    YTempFolder m_temp;
    std::string m_script;
    std::string m_log;
};

TEST(YFileExecute, DocumentsAndWebAddressesGoToTheOpenerAsOneArgument) {
    RecordingOpener opener;
    WriteFileBytes(opener.Temp() / "notes.txt", "text");
    EXPECT_EQ(YFile::Execute(PathText(opener.Temp() / "notes.txt"), nullptr, "", true), 0);
    EXPECT_EQ(opener.Log(), opener.Temp() / "notes.txt\n");

    // Only web addresses are opened; the opener would start a program for a file or another scheme.
    YFile::ExecuteWWW("");
    YFile::ExecuteWWW("file:///bin/sh");
    YFile::ExecuteWWW("javascript:alert(1)");
    YFile::ExecuteWWW("https://example.test/a b?q=1;x");
    EXPECT_TRUE(EventuallyTrue([&] { return opener.Log().find("https") != std::string::npos; }));
    EXPECT_EQ(opener.Log(), opener.Temp() / "notes.txt\nhttps://example.test/a b?q=1;x\n");
}

std::vector<std::string> g_ignoredLineReports;

TEST(YFileExecute, InstallationsAreFoundThroughTheUninstallEntriesOrTheProgramFolder) {
    YTempFolder temp;
    setenv("KW_COMMON_DATA_DIR", (temp / "common").c_str(), 1);
    setenv("KW_PROGRAM_FILES_DIR", (temp / "opt").c_str(), 1);
    const std::string store = Utf8(YUninstallEntries::GetStorePath());
    if (store != temp / "common/Tovarine/UninstallEntries.ini")
        GTEST_SKIP() << "the special folders were resolved before this test";
    fs::create_directories(temp / "common/Tovarine");
    fs::create_directories(temp / "installed/Foo");
    WriteFileBytes(temp / "installed/Foo/setup.state", "");
    WriteFileBytes(store, "; written by the installers\n"
                          "stray=outside any entry\n"
                          "[Tovarine Foo]\n"
                          "UninstallString = " +
                              temp / "installed/Foo/uninstall\n"
                                     "no equals sign here\n");
    g_ignoredLineReports.clear();
    SetSystemExceptionObserverForTesting(
        [](const YString& report) { g_ignoredLineReports.push_back(Utf8(report)); });
    YString found;
    YFile::GetSoftwareInstallationPath(found, "tovarine foo");
    SetSystemExceptionObserverForTesting(nullptr);
    EXPECT_EQ(Utf8(found), temp / "installed/Foo");
    EXPECT_EQ(g_ignoredLineReports.size(), 2u);

    // Without an entry: the maker's folder under the program files, first with the entry's name,
    // then with "Tovarine " taken out of it.
    fs::create_directories(temp / "opt/Tovarine/Bar");
    WriteFileBytes(temp / "opt/Tovarine/Bar/setup.state", "");
    YFile::GetSoftwareInstallationPath(found, "Tovarine Bar");
    EXPECT_EQ(Utf8(found), temp / "opt/Tovarine/Bar");
    ExpectFailure([&] { YFile::GetSoftwareInstallationPath(found, "Tovarine Baz"); },
                  "Software installation has not been found. Please use the newest installer.", 0);
}

} // namespace
