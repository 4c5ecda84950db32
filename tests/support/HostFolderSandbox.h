#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include <unistd.h>

namespace kwtest {

// Each host folder's variable and its place in a sandbox tree, shaped like the Linux folders they
// stand for.
inline constexpr std::pair<const char*, const char*> kHostFolders[] = {
    {"KW_HOME_DIR", "home"},
    {"KW_USER_DATA_DIR", "home/.local/share"},
    {"KW_COMMON_DATA_DIR", "var/lib"},
    {"KW_DOCUMENTS_DIR", "home/Documents"},
    {"KW_COMMON_DOCUMENTS_DIR", "common/Documents"},
    {"KW_PROGRAM_FILES_DIR", "opt"},
    {"KW_COMMON_PROGRAM_FILES_DIR", "usr/local/lib"},
    {"KW_COMMON_MENU_DIR", "usr/share/applications"},
    {"KW_USER_MENU_DIR", "home/.local/share/applications"},
    {"KW_DESKTOP_DIR", "home/Desktop"},
    {"KW_COMMON_DESKTOP_DIR", "common/Desktop"},
    {"KW_SYSTEM_DIR", "usr"},
    {"KW_FONTS_DIR", "usr/share/fonts"},
    {"KW_MUSIC_DIR", "home/Music"},
    {"KW_VIDEOS_DIR", "home/Videos"},
    {"KW_PICTURES_DIR", "home/Pictures"},
};

// Every host folder of the test process (each KW_*_DIR variable) pointed at a fresh tree of its
// own below the temporary folder, so that no test touches the real home. The tree goes with the
// object.
class HostFolderSandbox {
public:
    explicit HostFolderSandbox(const std::string& name)
        : m_root(std::filesystem::temp_directory_path() / ("kw-" + name + "-" + std::to_string(getpid()))) {
        std::filesystem::remove_all(m_root);
        for (const auto& [variable, folder] : kHostFolders) {
            std::filesystem::create_directories(m_root / folder);
            setenv(variable, (m_root / folder).c_str(), 1);
        }
    }
    ~HostFolderSandbox() {
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
    HostFolderSandbox(const HostFolderSandbox&) = delete;
    HostFolderSandbox& operator=(const HostFolderSandbox&) = delete;

    const std::filesystem::path& Root() const { return m_root; }

private:
    std::filesystem::path m_root;
};

// The process's sandbox ("kw-<name>-<pid>"), made on the first call, which must come before
// anything resolves a special folder; it is removed when the process ends.
inline const std::filesystem::path& SandboxRoot(const char* name) {
    static const HostFolderSandbox sandbox(name);
    return sandbox.Root();
}

// The user's, the common and the home data folders of the process pointed into a temporary tree
// ("kw-<name>-<pid>") before its first test, for executables whose windows write their state files
// as they hide; the other host folders (the fonts among them) stay the machine's. A suite that sets
// a folder of its own before anything resolves one still gets it. The tree goes after the last test.
class DataFoldersFirst : public ::testing::Environment {
public:
    explicit DataFoldersFirst(const std::string& name)
        : m_root(std::filesystem::temp_directory_path() / ("kw-" + name + "-" + std::to_string(getpid()))) {}
    void SetUp() override {
        const std::pair<const char*, const char*> folders[] = {
            {"KW_USER_DATA_DIR", "user"}, {"KW_COMMON_DATA_DIR", "common"}, {"KW_HOME_DIR", "home"}};
        for (const auto& [variable, folder] : folders) {
            std::filesystem::create_directories(m_root / folder);
            setenv(variable, (m_root / folder).c_str(), 1);
        }
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }

private:
    std::filesystem::path m_root;
};

inline bool RedirectDataFoldersFirst(const char* name) {
    ::testing::AddGlobalTestEnvironment(new DataFoldersFirst(name));
    return true;
}

} // namespace kwtest
