#pragma once

#include "core/text/YString.h"
#include "gui/drawing/drawer/YDrawer.h"

#include <cstdint>

// The GPU drawer of a top-level window, as the window system sees it: every window owns one beside
// its software drawer, and it becomes the window's drawer once it has a rendering context. The
// OpenGL drawer implements it; the program installs its maker (YWindows::SetOpenGLDrawerMaker).
class YGPUDrawer : public YDrawer {
public:
    // Makes the window's rendering context; false with the reason in GetErrorText.
    virtual bool CreateContext(uint64_t nativeWindow) = 0;
    virtual const YString& GetErrorText() const = 0;
    virtual bool HasContext() const = 0;
    // The drawer side of switching the window to the GPU: limits, extensions, off-screen buffer.
    virtual void AttachWindow(YControl* window) = 0;
    // Brackets the painting of the control tree; the scale pair is device pixels per logical pixel.
    virtual void BeginFrame(int32_t width, int32_t height, const double scale[2]) = 0;
    // Shows the frame with the tint laid over it (a tint of alpha 0 is not drawn).
    virtual void EndFrame(const YColor& tint) = 0;
    // The window's current picture, top row first, every alpha 255.
    virtual void GetScreenShot(YBitmap& target) = 0;
    virtual void ReleaseContext() = 0;
};
