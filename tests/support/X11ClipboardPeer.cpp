/*
 * Plays another X11 program that owns the clipboard but never hands over its content: one owner
 * leaves requests unanswered, the other refuses each one. Both take the clipboard on a connection
 * of their own and lose it when that connection closes, because the X server then destroys the
 * owning window. If the display cannot be opened, both stay idle.
 */
#include "support/X11ClipboardPeer.h"

#include "platform/x11/X11Selection.h"

#include <X11/Xlib.h>

#include <chrono>

namespace kwtest {

namespace {

// A connection of its own whose window owns the clipboard; null when the display cannot be opened.
Display* TakeClipboard(const std::string& displayName) {
    Display* display = XOpenDisplay(displayName.c_str());
    if (!display) return nullptr;
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(display, XInternAtom(display, "CLIPBOARD", False), window, CurrentTime);
    // Waits until the server has handled the requests, so the clipboard is already taken when the
    // constructor returns.
    XSync(display, False);
    return display;
}

} // namespace

size_t ClipboardPieceSize() { return platform::x11::SelectionSender::kPieceSize; }

// None means either that nobody owns the clipboard or that the display could not be opened.
uint64_t ClipboardOwnerWindow(const std::string& displayName) {
    Display* display = XOpenDisplay(displayName.c_str());
    if (!display) return None;
    const Window owner = XGetSelectionOwner(display, XInternAtom(display, "CLIPBOARD", False));
    XCloseDisplay(display);
    return owner;
}

SilentClipboardOwner::SilentClipboardOwner(const std::string& displayName)
    : m_display(TakeClipboard(displayName)) {}

SilentClipboardOwner::~SilentClipboardOwner() {
    if (m_display) XCloseDisplay(static_cast<Display*>(m_display));
}

RefusingClipboardOwner::RefusingClipboardOwner(const std::string& displayName)
    : m_display(TakeClipboard(displayName)) {
    auto* display = static_cast<Display*>(m_display);
    if (!display) return;
    // From here until the join in the destructor, only this thread uses the connection.
    m_answers = std::thread([this, display] {
        while (!m_stop.load()) {
            // XNextEvent blocks on an empty queue, which would keep the thread from seeing m_stop,
            // so it is called only when an event is pending.
            while (XPending(display)) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type != SelectionRequest) continue;
                const XSelectionRequestEvent& request = event.xselectionrequest;
                XEvent notify{};
                notify.xselection.type = SelectionNotify;
                notify.xselection.requestor = request.requestor;
                notify.xselection.selection = request.selection;
                notify.xselection.target = request.target;
                notify.xselection.time = request.time;
                // A property of None tells the requestor that the conversion was refused.
                notify.xselection.property = None;
                XSendEvent(display, request.requestor, False, NoEventMask, &notify);
                XFlush(display);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
}

RefusingClipboardOwner::~RefusingClipboardOwner() {
    // The thread must have ended before the connection it reads from is closed.
    m_stop.store(true);
    if (m_answers.joinable()) m_answers.join();
    if (m_display) XCloseDisplay(static_cast<Display*>(m_display));
}

} // namespace kwtest
