#pragma once

#include <string>

namespace platform {

// The host folders that stand for the system folders the framework asks for. Each has one row in
// the table of HostFolders.cpp, with the environment variable that redirects it (so that tests
// never touch the real home) and its Linux default.
enum class HostFolder {
    CommonAppData,      // KW_COMMON_DATA_DIR, default /var/lib
    AppData,            // KW_USER_DATA_DIR, default $XDG_DATA_HOME or ~/.local/share
    Documents,          // KW_DOCUMENTS_DIR, default ~/Documents
    CommonDocuments,    // KW_COMMON_DOCUMENTS_DIR, no default
    ProgramFiles,       // KW_PROGRAM_FILES_DIR, default /opt
    CommonProgramFiles, // KW_COMMON_PROGRAM_FILES_DIR, default /usr/local/lib
    CommonStartMenu,    // KW_COMMON_MENU_DIR, default /usr/share/applications
    StartMenu,          // KW_USER_MENU_DIR, default ~/.local/share/applications
    CommonDesktop,      // KW_COMMON_DESKTOP_DIR, no default
    Desktop,            // KW_DESKTOP_DIR, default ~/Desktop
    SystemRoot,         // KW_SYSTEM_DIR, default /usr
    Fonts,              // KW_FONTS_DIR, default /usr/share/fonts
    Music,              // KW_MUSIC_DIR, default ~/Music
    Videos,             // KW_VIDEOS_DIR, default ~/Videos
    Pictures,           // KW_PICTURES_DIR, default ~/Pictures
    Temporary,          // TMPDIR, default /tmp
};

// The folder as UTF-8, or empty when the host has none. "~" is the home of the logged-in user:
// KW_HOME_DIR when set; under sudo the invoking user's (SUDO_USER) home; else $HOME, else the
// password entry's.
std::string GetHostFolder(HostFolder folder);
std::string GetUserHome();

// The running program's own file, or empty.
std::string GetProgramFile();

} // namespace platform
