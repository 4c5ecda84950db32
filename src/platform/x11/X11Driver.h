#pragma once

#include "platform/window/DisplayDriver.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::x11 {

// The display driver over an X server. It mirrors the layer's windows as plain X windows without
// frames (override-redirect for windows outside the taskbar), reads the server's events on a thread
// of its own and feeds them into the layer, and puts pictures through shared memory when the server
// offers it. A lost connection ends every message loop and leaves the layer headless.
class X11Driver final : public window::DisplayDriver {
public:
    // Connects to the named display (null: the DISPLAY variable); null when there is none.
    static std::shared_ptr<X11Driver> Open(const char* displayName);
    ~X11Driver() override;

    uint64_t CreateNativeWindow(const window::WindowDescription& description) override;
    void DestroyNativeWindow(uint64_t id) override;
    void ShowNativeWindow(uint64_t id, bool visible) override;
    void MinimizeNativeWindow(uint64_t id) override;
    void PlaceNativeWindow(uint64_t id, const window::Rect& rect) override;
    void SetNativeTitle(uint64_t id, const std::string& title) override;
    void SetNativeParent(uint64_t id, uint64_t parentId, const window::Rect& rect) override;
    void RaiseAndFocus(uint64_t id) override;
    void ShowCursor(uint32_t systemId, const uint32_t* argbPixels, int32_t width, int32_t height,
                    int32_t hotX, int32_t hotY, bool hidden) override;
    void WarpPointer(window::Point screen) override;
    void GrabPointer(uint64_t id) override;
    bool PutPixels(uint64_t id, const uint32_t* bgra, int32_t width, int32_t height, int32_t stride) override;
    bool PutPixelsAt(uint64_t id, const uint32_t* bgra, int32_t width, int32_t height, int32_t stride, int32_t x,
                     int32_t y) override;
    // A put from a window buffer of its own segment is only sent; one from other pixels is copied
    // into the common segment and waited for, as the next put's copy would overwrite it.
    bool PutPixelsQueuedAt(uint64_t id, const uint32_t* bgra, int32_t width, int32_t height, int32_t stride,
                           int32_t x, int32_t y) override;
    void WaitForPuts() override;
    // A window buffer in a shared-memory segment of its own, which PutPixelsAt puts without a copy;
    // null without shared memory.
    std::unique_ptr<window::DisplayPixels> AllocateDisplayPixels(int32_t width, int32_t height) override;
    void OfferClipboardText(const std::string& text) override;
    bool ReadClipboardText(std::string& text) override;
    std::vector<window::Monitor> QueryMonitors() override;
    // On a connection of its own (X11MessageBox.h), beside the event reader of this one.
    bool ShowMessageBox(const std::string& title, const std::string& text) override;

    // The two ways of putting a picture, for measuring them side by side.
    bool PutPixelsShared(uint64_t id, const uint32_t* bgra, int32_t width, int32_t height, int32_t stride);
    bool PutPixelsPlain(uint64_t id, const uint32_t* bgra, int32_t width, int32_t height, int32_t stride);
    // Waits for the server to read the pixels unless `queued` and they lie in a window buffer's
    // own segment.
    bool PutPixelsSharedAt(uint64_t id, const uint32_t* bgra, int32_t width, int32_t height, int32_t stride,
                           int32_t x, int32_t y, bool queued = false);
    bool PutPixelsPlainAt(uint64_t id, const uint32_t* bgra, int32_t width, int32_t height, int32_t stride,
                          int32_t x, int32_t y);
    bool HasSharedMemory() const;
    // Waits until the server has handled every request so far.
    void Sync();
    // How many times the event reader has looked at the connection.
    int64_t CountReaderPasses() const;
    // Reads a window's pixels back (0x00RRGGBB), row by row; empty on failure.
    std::vector<uint32_t> ReadPixels(uint64_t id, int32_t width, int32_t height);
    // The pointer's picture as the server shows it (XFixes): width, height and ARGB pixels.
    bool ReadCursor(int32_t& width, int32_t& height, std::vector<uint32_t>& argb);
    // How many protocol errors the server reported (each one handled and survived).
    int32_t CountErrors() const;
    bool IsLost() const;
    // Event readers of every driver still running; zero once each driver is gone, lost or not.
    static int32_t CountRunningReaders();

    struct State;
    struct DisplayLock;

private:
    X11Driver();
    std::unique_ptr<State> m_state;
};

// The file paths of a dropped "text/uri-list": local files as paths, files on other machines
// ("file://host/...") as network paths with their leading double slash, escapes decoded.
std::vector<std::string> PathsOfUriList(const std::string& list);

// Connects the window layer to the X display named by DISPLAY; false (the layer stays headless)
// when there is none.
bool ConnectDisplay();

} // namespace platform::x11
