#include "support/X11ClipboardPeer.h"

#include "platform/x11/X11Selection.h"

#include <X11/Xlib.h>

namespace kwtest {

size_t ClipboardPieceSize() { return platform::x11::SelectionSender::kPieceSize; }

uint64_t ClipboardOwnerWindow(const std::string& displayName) {
    Display* display = XOpenDisplay(displayName.c_str());
    if (!display) return None;
    const Window owner = XGetSelectionOwner(display, XInternAtom(display, "CLIPBOARD", False));
    XCloseDisplay(display);
    return owner;
}

SilentClipboardOwner::SilentClipboardOwner(const std::string& displayName) {
    Display* display = XOpenDisplay(displayName.c_str());
    m_display = display;
    if (!display) return;
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(display, XInternAtom(display, "CLIPBOARD", False), window, CurrentTime);
    XSync(display, False);
}

SilentClipboardOwner::~SilentClipboardOwner() {
    if (m_display) XCloseDisplay(static_cast<Display*>(m_display));
}

} // namespace kwtest
