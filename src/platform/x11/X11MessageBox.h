#pragma once

#include <string>

namespace platform::x11 {

// The plain message box: a small window of its own on the named display, with a warning sign, the
// text (UTF-8, lines split at line feeds and wrapped) and an "OK" button. It runs on its own
// connection and its own event loop on the calling thread, so it works while the program's windows
// cannot (a window that could not be made, a GUI that failed to start), and returns when the user
// closes it: the button, Return, Escape, Space or the desktop's close request. False, at once, when
// the display or its fixed font cannot be had, or the display goes away while the box is open.
bool ShowMessageBox(const std::string& displayName, const std::string& title, const std::string& text);

} // namespace platform::x11
