/*
 * Checks which paths YModule gives for special folders and data files, and how the host's user
 * data folder is chosen. A global object points the environment at a directory of this process
 * before the tests run and deletes it at exit. The tests share that tree, so each uses file and
 * folder names of its own. They look at the disk as well as at the returned path, because a
 * request may create a folder or copy a file.
 */
#include "system/module/YModule.h"

#include "FileTestSupport.h"
#include "SystemTestSupport.h"
#include "core/YException.h"
#include "platform/HostFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

// Every root of the special folders points into a folder of this process, set before anything
// resolves them, so no test reaches the real home or /var/lib.
struct RedirectedRoots {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's tree.
    RedirectedRoots() {
        // Not under TMPDIR: a child process of a death test inherits this process's TMPDIR.
        root = "/tmp/kw-roots-" + std::to_string(getpid());
        fs::create_directories(root + "/tmp");
        setenv("KW_HOME_DIR", (root + "/home").c_str(), 1);
        setenv("KW_COMMON_DATA_DIR", (root + "/common").c_str(), 1);
        setenv("KW_PROGRAM_FILES_DIR", (root + "/opt").c_str(), 1);
        setenv("TMPDIR", (root + "/tmp").c_str(), 1);
        // Values inherited from the caller's environment have to go, since the expected paths for
        // user data and documents are built from the home folder set above.
        unsetenv("KW_USER_DATA_DIR");
        unsetenv("KW_DOCUMENTS_DIR");
    }
    ~RedirectedRoots() {
        // This overload hands file system errors back in the argument; an exception leaving a
        // destructor would end the process.
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    std::string root;
};

// Being at namespace scope, it is constructed before main starts the tests and destroyed after
// they are over.
const RedirectedRoots g_roots;

std::string Folder(int32_t kind) { return Utf8(YModule::GetSpecialFolder(kind)); }

TEST(YDataFolders, KindsMapToTheRedirectedRoots) {
    const std::string& r = g_roots.root;
    const struct {
        int32_t kind;
        std::string path;
    } cases[] = {
        {YModule::kCommonData, r + "/common/Tovarine"},
        {YModule::kUserData, r + "/home/.local/share/Tovarine"},
        {YModule::kDocumentsParent, r + "/home"},
        {YModule::kCommonDocuments, r + "/home/Documents"},
        {YModule::kDocuments, r + "/home/Documents"},
        {YModule::kProgramFiles, r + "/opt"},
        {YModule::kCommonLibrary, r + "/common/Tovarine/LIB"},
        {YModule::kDownloads, r + "/home/Downloads"},
        {YModule::kTemporary, r + "/tmp"},
        {YModule::kWorkFolder, r + "/home/.local/share/Tovarine/!temp"},
    };
    for (const auto& c : cases) EXPECT_EQ(Folder(c.kind), c.path) << c.kind;
    ExpectFailure([] { YModule::GetSpecialFolder(22); }, "Unknown special folder (22).", 0);
}

TEST(YDataFolders, TheWorkFolderExistsAfterEveryRequest) {
    const std::string work = Folder(YModule::kWorkFolder);
    EXPECT_TRUE(fs::is_directory(work));
    // The folder is removed between the two requests, so a path merely remembered from the first
    // one would come back without a folder behind it.
    fs::remove_all(work);
    EXPECT_EQ(Folder(YModule::kWorkFolder), work);
    EXPECT_TRUE(fs::is_directory(work));
}

TEST(YDataFolders, UserFoldersFallBackToAllUsersOrAreCreated) {
    const std::string global = Folder(YModule::kCommonData);
    const std::string user = Folder(YModule::kUserData);
    fs::create_directories(global + "/OnlyGlobal");
    // With true, an existing all-users folder is returned and nothing is made for the user. With
    // false, the user's own folder is created and returned although the all-users one exists.
    EXPECT_EQ(Utf8(YModule::GetDataPath_User("OnlyGlobal", true)), global + "/OnlyGlobal");
    EXPECT_FALSE(fs::exists(user + "/OnlyGlobal"));
    EXPECT_EQ(Utf8(YModule::GetDataPath_User("OnlyGlobal", false)), user + "/OnlyGlobal");
    EXPECT_TRUE(fs::is_directory(user + "/OnlyGlobal"));
    EXPECT_EQ(Utf8(YModule::GetDataPath_Global("Shared")), global + "/Shared");
    EXPECT_TRUE(fs::is_directory(global + "/Shared"));
}

TEST(YDataFolders, AUserFileIsCopiedFromAllUsersOnFirstUse) {
    const std::string global = Folder(YModule::kCommonData);
    const std::string user = Folder(YModule::kUserData);
    fs::create_directories(global);
    WriteFileBytes(global + "/Defaults.xml", "first");
    EXPECT_EQ(Utf8(YModule::GetDataPath_File_User("Defaults.xml", true)), user + "/Defaults.xml");
    EXPECT_EQ(ReadFileBytes(user + "/Defaults.xml"), "first");
    // Once there, the user's copy stays the user's.
    WriteFileBytes(global + "/Defaults.xml", "second");
    YModule::GetDataPath_File_User("Defaults.xml", true);
    EXPECT_EQ(ReadFileBytes(user + "/Defaults.xml"), "first");
    // Without an all-users file the path comes back all the same.
    EXPECT_EQ(Utf8(YModule::GetDataPath_File_User("Nowhere.xml", true)), user + "/Nowhere.xml");
    EXPECT_FALSE(fs::exists(user + "/Nowhere.xml"));

    // The module's folder name goes between the root and the file name. The user has no Downloader
    // folder yet, so the copy also depends on that folder being made.
    YModule module;
    module.SetDataFolderName("Downloader");
    fs::create_directories(global + "/Downloader");
    WriteFileBytes(global + "/Downloader/Settings.xml", "s");
    EXPECT_EQ(Utf8(YModule::GetModuleDataPath_File_User(module, "Settings.xml", true)),
              user + "/Downloader/Settings.xml");
    EXPECT_EQ(ReadFileBytes(user + "/Downloader/Settings.xml"), "s");

    // A user's file that exists already needs nothing of the all-users folder, not even its making.
    module.SetDataFolderName("UserOnly");
    fs::create_directories(user + "/UserOnly");
    WriteFileBytes(user + "/UserOnly/Prefs.xml", "mine");
    EXPECT_EQ(Utf8(YModule::GetModuleDataPath_File_User(module, "Prefs.xml", true)), user + "/UserOnly/Prefs.xml");
    EXPECT_FALSE(fs::exists(global + "/UserOnly"));
}

// Sets an environment variable for one scope and puts the old value back.
class ScopedVariable {
public:
    // A null value removes the variable for the scope, while an empty string sets it to nothing,
    // and the tests use both. The old value is copied because setenv may invalidate the pointer
    // that getenv returned.
    ScopedVariable(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedVariable() {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the string literals used here
    // do.
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST(YDataFolders, OnlyAnAbsoluteDataHomeNamesTheUsersDataFolder) {
    const std::string home = g_roots.root + "/plainhome";
    // Variables that could decide the folder ahead of HOME and XDG_DATA_HOME are cleared for the
    // length of the test. The four objects restore them in reverse order.
    const ScopedVariable noRedirect("KW_HOME_DIR", nullptr);
    const ScopedVariable noUserData("KW_USER_DATA_DIR", nullptr);
    const ScopedVariable noSudo("SUDO_USER", nullptr);
    const ScopedVariable plainHome("HOME", home.c_str());
    const struct {
        const char* dataHome;
        std::string expected;
    } cases[] = {
        {"/srv/data", "/srv/data"},
        {"relative/data", home + "/.local/share"},
        {"", home + "/.local/share"},
    };
    // An absolute path is taken as it stands. A relative or an empty one is passed over, and the
    // result is .local/share below HOME.
    for (const auto& c : cases) {
        const ScopedVariable dataHome("XDG_DATA_HOME", c.dataHome);
        EXPECT_EQ(platform::GetHostFolder(platform::HostFolder::AppData), c.expected) << c.dataHome;
    }
}

} // namespace
