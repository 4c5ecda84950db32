#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace platform::x11 {

// The requestor's side of reading a selection as text: the owner puts the text into a property of
// our window at once, or, when it is large, announces it with the type INCR and then hands it
// over in pieces, each put into the property after we deleted the previous one; an empty piece
// ends it.
class SelectionReceiver {
public:
    // Refused: the owner has no text to give (the selection holds something else).
    enum class Step { kDone, kMore, kFailed, kRefused };

    // Starts a new transfer.
    void Reset();
    // The owner's answer (SelectionNotify) for our window and property.
    Step OnNotify(Display* display, Window window, Atom property);
    // A new value of the property while a transfer in pieces runs.
    Step OnPropertyNewValue(Display* display, Window window, Atom property);
    bool IsIncremental() const { return m_incremental; }
    // Counts the pieces so far, so that a waiter can tell a slow transfer from a dead one.
    uint64_t GetProgress() const { return m_progress; }
    const std::string& GetText() const { return m_text; }

    // Larger texts than this are refused rather than collected without end.
    static constexpr size_t kMaxText = size_t{256} << 20;

private:
    // Reads and deletes the property; false when it cannot be read.
    bool Take(Display* display, Window window, Atom property, Atom& type, std::string& bytes);

    std::string m_text;
    bool m_incremental = false;
    uint64_t m_progress = 0;
};

// The owner's side of handing a large text over in pieces: the property first holds INCR and
// the size; each time the requestor deletes it, the next piece follows, and an empty piece ends.
class SelectionSender {
public:
    // Texts larger than this go in pieces of this size.
    static constexpr size_t kPieceSize = size_t{256} << 10;

    // Answers the request with the whole text or starts a transfer in pieces.
    void Send(Display* display, Window requestor, Atom property, Atom type, const std::string& text);
    // A property deleted on a requestor's window: the next piece of its transfer; false when no
    // transfer waits for it.
    bool OnPropertyDelete(Display* display, Window window, Atom property);
    int32_t CountTransfers() const { return static_cast<int32_t>(m_transfers.size()); }

private:
    struct Transfer {
        Window requestor;
        Atom property;
        Atom type;
        std::string text;
        size_t sent;
    };
    std::vector<Transfer> m_transfers;
};

} // namespace platform::x11
