/*
 * Opens its own connection to a test display and plays the desktop's side of window handling
 * there. The constructor subscribes to events on the root window, WaitForIconifyRequest reads them
 * from that connection's queue, and Map and Unmap send requests over it. When the display could
 * not be opened, the calls do nothing or give false.
 */
#include "support/X11DesktopPeer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <thread>

namespace kwtest {

DesktopPeer::DesktopPeer(const std::string& displayName) {
    Display* display = XOpenDisplay(displayName.c_str());
    m_display = display;
    if (!display) return;
    // Requests to the desktop are sent to the root window for the clients that watch its children.
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    // Returns only once the server has handled the subscription, so a request sent after
    // construction is not missed.
    XSync(display, False);
}

DesktopPeer::~DesktopPeer() {
    if (m_display) XCloseDisplay(static_cast<Display*>(m_display));
}

bool DesktopPeer::WaitForIconifyRequest(uint64_t window, int milliseconds) {
    auto* display = static_cast<Display*>(m_display);
    if (!display) return false;
    const Atom changeState = XInternAtom(display, "WM_CHANGE_STATE", False);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
        // XNextEvent blocks on an empty queue, so asking XPending first keeps the deadline. Events
        // that don't match, including requests for other windows, are dropped.
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == ClientMessage && event.xclient.message_type == changeState &&
                event.xclient.window == window && event.xclient.data.l[0] == IconicState)
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

void DesktopPeer::Unmap(uint64_t window) {
    auto* display = static_cast<Display*>(m_display);
    if (!display) return;
    XUnmapWindow(display, window);
    XSync(display, False);
}

void DesktopPeer::Map(uint64_t window) {
    auto* display = static_cast<Display*>(m_display);
    if (!display) return;
    XMapWindow(display, window);
    XSync(display, False);
}

} // namespace kwtest
