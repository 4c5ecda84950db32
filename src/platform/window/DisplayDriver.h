#pragma once

#include "platform/window/WindowTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::window {

// Pixels that the display reads where they lie (memory shared with the display server): a block
// put from them is shown without a copy. Zeroed when made, 32-bit BGRA rows of the block's width;
// the memory goes with the object, which may outlive the driver that made it.
class DisplayPixels {
public:
    virtual ~DisplayPixels() = default;
    uint32_t* GetPixels() const { return m_pixels; }

protected:
    uint32_t* m_pixels = nullptr;
};

// A display that shows the windows of the layer. The headless core keeps every window's state
// itself; a driver only mirrors it onto a screen and feeds the screen's input back into the core
// (the Inject and Driver functions of WindowCore.h). Every call comes with the core's lock released.
class DisplayDriver {
public:
    virtual ~DisplayDriver() = default;

    // Gives the driver's id of a new window; 0 when the display refused it.
    virtual uint64_t CreateNativeWindow(const WindowDescription& description) = 0;
    virtual void DestroyNativeWindow(uint64_t id) = 0;
    virtual void ShowNativeWindow(uint64_t id, bool visible) = 0;
    // Minimises the window to where the desktop keeps minimised windows; a display without such
    // a place only hides it.
    virtual void MinimizeNativeWindow(uint64_t id) { ShowNativeWindow(id, false); }
    // The rectangle is in screen coordinates, or relative to the parent for a child window.
    virtual void PlaceNativeWindow(uint64_t id, const Rect& rect) = 0;
    virtual void SetNativeTitle(uint64_t id, const std::string& title) = 0;
    virtual void SetNativeParent(uint64_t id, uint64_t parentId, const Rect& rect) = 0;
    virtual void RaiseAndFocus(uint64_t id) = 0;
    // The cursor shown over every window; pixels are null for a system cursor (id given) and
    // hidden is set for no pointer at all.
    virtual void ShowCursor(uint32_t systemId, const uint32_t* argbPixels, int32_t width, int32_t height,
                            int32_t hotX, int32_t hotY, bool hidden) = 0;
    virtual void WarpPointer(Point screen) = 0;
    // Grabs the pointer for the window; id 0 releases it.
    virtual void GrabPointer(uint64_t id) = 0;
    // Puts 32-bit BGRA pixels (rows of stride bytes) at the window's top left corner.
    virtual bool PutPixels(uint64_t id, const uint32_t* bgra, int32_t width, int32_t height,
                           int32_t stride) = 0;
    // Puts a block of pixels with its top left corner at (x, y) of the window; a driver that cannot
    // place blocks shows only blocks at the corner.
    virtual bool PutPixelsAt(uint64_t id, const uint32_t* bgra, int32_t width, int32_t height, int32_t stride,
                             int32_t x, int32_t y) {
        return x == 0 && y == 0 && PutPixels(id, bgra, width, height, stride);
    }
    // PutPixelsAt that may return before the display has read the pixels, so that the caller goes
    // on while it copies them: nothing may write them until WaitForPuts returns.
    virtual bool PutPixelsQueuedAt(uint64_t id, const uint32_t* bgra, int32_t width, int32_t height,
                                   int32_t stride, int32_t x, int32_t y) {
        return PutPixelsAt(id, bgra, width, height, stride, x, y);
    }
    // Returns when the display has read the pixels of every put so far.
    virtual void WaitForPuts() {}
    // A width x height block that puts read in place; null when the display offers none (the
    // caller keeps pixels of its own, which each put copies).
    virtual std::unique_ptr<DisplayPixels> AllocateDisplayPixels(int32_t /*width*/, int32_t /*height*/) {
        return nullptr;
    }
    // Offers the text to other programs as the clipboard's content while no other program takes it.
    virtual void OfferClipboardText(const std::string& text) = 0;
    // Reads the clipboard's text from the program that owns it; false when no other program does.
    virtual bool ReadClipboardText(std::string& text) = 0;
    // The monitors of the display, the primary one marked.
    virtual std::vector<Monitor> QueryMonitors() = 0;
    // Shows the text (UTF-8) in the display's plain message box and returns when it is closed;
    // false when the display can show none.
    virtual bool ShowMessageBox(const std::string& /*title*/, const std::string& /*text*/) { return false; }
};

} // namespace platform::window
