#include "platform/HostFolders.h"

#include <cstdlib>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace platform {

namespace {

std::string Environment(const char* name) {
    const char* value = name ? std::getenv(name) : nullptr;
    return value ? std::string(value) : std::string();
}

std::string HomeOfUser(const char* user) {
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (user) {
        if (getpwnam_r(user, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
            return found->pw_dir;
        return {};
    }
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return {};
}

// Where a row's default lies: a fixed host folder, or a folder under the user's home.
enum class Base { Fixed, Home, None };

struct Row {
    HostFolder folder;
    const char* variable;
    Base base;
    const char* path;
};

// The host counterparts of the system folders, one row each.
constexpr Row kRows[] = {
    {HostFolder::CommonAppData, "KW_COMMON_DATA_DIR", Base::Fixed, "/var/lib"},
    {HostFolder::AppData, "KW_USER_DATA_DIR", Base::Home, ".local/share"},
    {HostFolder::Documents, "KW_DOCUMENTS_DIR", Base::Home, "Documents"},
    {HostFolder::CommonDocuments, "KW_COMMON_DOCUMENTS_DIR", Base::None, ""},
    {HostFolder::ProgramFiles, "KW_PROGRAM_FILES_DIR", Base::Fixed, "/opt"},
    {HostFolder::CommonProgramFiles, "KW_COMMON_PROGRAM_FILES_DIR", Base::Fixed, "/usr/local/lib"},
    {HostFolder::CommonStartMenu, "KW_COMMON_MENU_DIR", Base::Fixed, "/usr/share/applications"},
    {HostFolder::StartMenu, "KW_USER_MENU_DIR", Base::Home, ".local/share/applications"},
    {HostFolder::CommonDesktop, "KW_COMMON_DESKTOP_DIR", Base::None, ""},
    {HostFolder::Desktop, "KW_DESKTOP_DIR", Base::Home, "Desktop"},
    {HostFolder::SystemRoot, "KW_SYSTEM_DIR", Base::Fixed, "/usr"},
    {HostFolder::Fonts, "KW_FONTS_DIR", Base::Fixed, "/usr/share/fonts"},
    {HostFolder::Music, "KW_MUSIC_DIR", Base::Home, "Music"},
    {HostFolder::Videos, "KW_VIDEOS_DIR", Base::Home, "Videos"},
    {HostFolder::Pictures, "KW_PICTURES_DIR", Base::Home, "Pictures"},
    {HostFolder::Temporary, "TMPDIR", Base::Fixed, "/tmp"},
};

} // namespace

std::string GetUserHome() {
    std::string home = Environment("KW_HOME_DIR");
    if (!home.empty()) return home;
    // An elevated run keeps the folders of the user who asked for it.
    const std::string sudoUser = Environment("SUDO_USER");
    if (getuid() == 0 && !sudoUser.empty()) {
        home = HomeOfUser(sudoUser.c_str());
        if (!home.empty()) return home;
    }
    home = Environment("HOME");
    return home.empty() ? HomeOfUser(nullptr) : home;
}

std::string GetHostFolder(HostFolder folder) {
    for (const Row& row : kRows) {
        if (row.folder != folder) continue;
        std::string value = Environment(row.variable);
        if (!value.empty()) return value;
        // XDG_DATA_HOME names the user's data folder unless the whole home is redirected; a
        // relative one is no valid setting and is passed over, as it would follow the current folder.
        if (folder == HostFolder::AppData && Environment("KW_HOME_DIR").empty()) {
            value = Environment("XDG_DATA_HOME");
            if (!value.empty() && value.front() == '/') return value;
        }
        switch (row.base) {
        case Base::Fixed: return row.path;
        case Base::None: return {};
        case Base::Home: {
            const std::string home = GetUserHome();
            return home.empty() ? std::string() : home + "/" + row.path;
        }
        }
    }
    return {};
}

std::string GetProgramFile() {
    std::vector<char> buffer(4096);
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    return length > 0 ? std::string(buffer.data(), static_cast<size_t>(length)) : std::string();
}

} // namespace platform
