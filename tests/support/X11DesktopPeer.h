#pragma once

// The part of a window manager that a test display lacks: it hears the requests that programs
// send to the desktop and acts on a window as a desktop would. Xlib stays inside the support
// library (see X11ClipboardPeer.h).

#include <cstdint>
#include <string>

namespace kwtest {

class DesktopPeer {
public:
    explicit DesktopPeer(const std::string& displayName);
    ~DesktopPeer();
    DesktopPeer(const DesktopPeer&) = delete;
    DesktopPeer& operator=(const DesktopPeer&) = delete;

    bool IsConnected() const { return m_display != nullptr; }
    // Waits up to the time given for a request to iconify the window; true when one came.
    bool WaitForIconifyRequest(uint64_t window, int milliseconds);
    // Unmaps or maps the window, as a desktop does when it minimises or restores it.
    void Unmap(uint64_t window);
    void Map(uint64_t window);

private:
    void* m_display = nullptr;
};

} // namespace kwtest
