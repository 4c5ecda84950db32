/*
 * Moves selection text between X clients through window properties, in one put or, when it is
 * large, in pieces. On the reading side OnNotify takes the owner's answer; if that is INCR,
 * repeated OnPropertyNewValue calls append pieces to m_text until an empty one arrives. On the
 * owning side Send either writes the text at once or records a transfer, which OnPropertyDelete
 * then moves on. Deleting the property is what asks for the next piece, so a transfer stands still
 * until the reader has done it.
 */
#include "platform/x11/X11Selection.h"

#include <X11/Xatom.h>

#include <algorithm>

namespace platform::x11 {

void SelectionReceiver::Reset() {
    m_text.clear();
    m_incremental = false;
    m_progress = 0;
}

bool SelectionReceiver::Take(Display* display, Window window, Atom property, Atom& type, std::string& bytes) {
    bytes.clear();
    long offset = 0;
    // Read in slices of 1 MiB (counted in 32-bit units) until nothing is left.
    for (;;) {
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, window, property, offset, 1L << 18, False, AnyPropertyType, &type,
                               &format, &count, &after, &data) != Success)
            return false;
        if (data) {
            if (format == 8) bytes.append(reinterpret_cast<const char*>(data), count);
            XFree(data);
        }
        if (format != 8 || after == 0) break;
        // Offsets count 4-byte units while count is in bytes for format 8: a full slice of 1048576
        // bytes moves the offset by 262144. A value of another format, such as the INCR
        // announcement, has already left the loop with bytes empty.
        offset += static_cast<long>(count / 4);
    }
    // Deleting the property tells an owner that sends in pieces to send the next one.
    XDeleteProperty(display, window, property);
    XFlush(display);
    return true;
}

SelectionReceiver::Step SelectionReceiver::OnNotify(Display* display, Window window, Atom property) {
    if (property == None) return Step::kRefused;
    Atom type = None;
    std::string bytes;
    if (!Take(display, window, property, type, bytes)) return Step::kFailed;
    ++m_progress;
    if (type == XInternAtom(display, "INCR", False)) {
        m_incremental = true;
        return Step::kMore;
    }
    m_text = std::move(bytes);
    return Step::kDone;
}

SelectionReceiver::Step SelectionReceiver::OnPropertyNewValue(Display* display, Window window,
                                                              Atom property) {
    // Until OnNotify has seen INCR a new value is left in place; reading it here would delete the
    // answer that OnNotify still has to take.
    if (!m_incremental) return Step::kMore;
    Atom type = None;
    std::string bytes;
    if (!Take(display, window, property, type, bytes)) return Step::kFailed;
    ++m_progress;
    if (bytes.empty()) {
        m_incremental = false;
        return Step::kDone;
    }
    if (m_text.size() + bytes.size() > kMaxText) {
        m_incremental = false;
        m_text.clear();
        return Step::kFailed;
    }
    m_text += bytes;
    return Step::kMore;
}

void SelectionSender::Send(Display* display, Window requestor, Atom property, Atom type,
                           const std::string& text) {
    if (text.size() <= kPieceSize) {
        XChangeProperty(display, requestor, property, type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
        return;
    }
    // A new request on the same property replaces a transfer that was left unfinished.
    for (auto it = m_transfers.begin(); it != m_transfers.end(); ++it)
        if (it->requestor == requestor && it->property == property) {
            m_transfers.erase(it);
            break;
        }
    // Selected before INCR is written, so that the deletion asking for the first piece cannot be
    // missed.
    XSelectInput(display, requestor, PropertyChangeMask);
    // Xlib takes format 32 data as an array of long, also where long has 64 bits.
    const long size = static_cast<long>(text.size());
    XChangeProperty(display, requestor, property, XInternAtom(display, "INCR", False), 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&size), 1);
    m_transfers.push_back({requestor, property, type, text, 0});
}

bool SelectionSender::OnPropertyDelete(Display* display, Window window, Atom property) {
    for (auto it = m_transfers.begin(); it != m_transfers.end(); ++it) {
        if (it->requestor != window || it->property != property) continue;
        // A text of 600000 bytes goes out as 262144, 262144, 75712 and then 0 bytes, because sent
        // has reached the size by the fourth deletion.
        const size_t piece = std::min(kPieceSize, it->text.size() - it->sent);
        XChangeProperty(display, window, property, it->type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(it->text.data() + it->sent),
                        static_cast<int>(piece));
        it->sent += piece;
        // The empty piece just sent ends the transfer.
        if (piece == 0) {
            XSelectInput(display, window, NoEventMask);
            m_transfers.erase(it);
        }
        XFlush(display);
        return true;
    }
    return false;
}

} // namespace platform::x11
