#pragma once

// Another X client on the clipboard of a test display, and what the clipboard tests need to know
// of our X11 driver. Xlib stays inside the support library: its headers define words such as None
// and Status as macros, which would reach every test file compiled after one that includes them.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>

namespace kwtest {

// The size of the pieces in which our X11 driver hands a large clipboard text to another client.
size_t ClipboardPieceSize();

// The window that owns the clipboard on the display, as another client sees it; 0 when no client
// owns it or the display cannot be opened.
uint64_t ClipboardOwnerWindow(const std::string& displayName);

// A client that takes the clipboard and then reads none of the requests sent to it; it owns the
// clipboard until it goes.
class SilentClipboardOwner {
public:
    explicit SilentClipboardOwner(const std::string& displayName);
    ~SilentClipboardOwner();
    SilentClipboardOwner(const SilentClipboardOwner&) = delete;
    SilentClipboardOwner& operator=(const SilentClipboardOwner&) = delete;

    // False when the display could not be opened.
    bool IsConnected() const { return m_display != nullptr; }

private:
    // The client's connection (an Xlib Display), kept opaque here.
    void* m_display = nullptr;
};

// A client that takes the clipboard and refuses every request for its content, as a program does
// whose clipboard holds no text; it owns the clipboard until it goes.
class RefusingClipboardOwner {
public:
    explicit RefusingClipboardOwner(const std::string& displayName);
    ~RefusingClipboardOwner();
    RefusingClipboardOwner(const RefusingClipboardOwner&) = delete;
    RefusingClipboardOwner& operator=(const RefusingClipboardOwner&) = delete;

    bool IsConnected() const { return m_display != nullptr; }

private:
    void* m_display = nullptr;
    std::atomic<bool> m_stop{false};
    std::thread m_answers;
};

} // namespace kwtest
