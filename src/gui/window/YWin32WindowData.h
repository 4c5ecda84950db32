#pragma once

#include "gui/window/Forward.h"
#include "core/containers/YTaggedEntryTable.h"
#include "gui/window/YWindowGeometry.h"
#include "platform/LargeBlocks.h"
#include "platform/window/WindowTypes.h"

#include <cstdint>
#include <memory>

class YDrawerToYBitmap;
class YGPUDrawer;
class YDeviceContext;

// The back end's record of one native window, hung on its window control under "W3WD", with the
// window's software drawer and the back buffer it paints (pixels that are a DIB section), and its
// OpenGL drawer.
class YWin32WindowData final : public YSlotObject {
public:
    static constexpr int32_t kTag = MakeTag("W3WD");
    static constexpr int32_t kContactCount = 15;

    YWin32WindowData();
    ~YWin32WindowData() override;

    // The slot of a pointer id, 0 to 14, or -1. With assign, a new id takes the first free slot;
    // when none is free every slot is freed and slot 0 takes it.
    int32_t FindContactSlot(int64_t pointerId, bool assign);
    // How many slots hold an id.
    int32_t CountContacts() const;

    platform::window::Handle nativeWindow = 0;
    platform::window::Handle parentHandle = 0;
    double scale = 1.0;
    YWindowRect restoreRect;
    uint8_t maximized = 0;
    uint8_t embedded = 0;
    int64_t contactIds[kContactCount];
    YControl* contactControls[kContactCount];
    YWindowPoint lastTapPosition;
    int64_t lastTapTime = 0;
    int64_t lastTapId = -1;
    uint8_t twoFingerTap = 0;
    // Painting: the software drawer (its target is the back buffer from the first paint on), the
    // back buffer, and the memory context while the back buffer is being copied to the window.
    std::unique_ptr<YDrawerToYBitmap> softwareDrawer;
    // The OpenGL drawer, when the window system has a maker for it; the window paints through it
    // while it has a rendering context.
    std::unique_ptr<YGPUDrawer> gpuDrawer;
    std::unique_ptr<YBitmap> backBuffer;
    // Whether a paint has covered the back buffer since it was sized; the first one paints all of it.
    bool backBufferPainted = false;
    // Backs the pages of a buffer sized with the window while the window is shown and painted,
    // when they are backed on a thread. After the buffer, so that it stops before the buffer goes.
    std::unique_ptr<platform::LargeBlockPopulator> backing;
    YDeviceContext* paintDC = nullptr;
};

// A window's back buffer made while the window is being laid out, before its native window exists,
// with its pages backed ahead of the first paint.
struct YBackBufferAhead {
    YControl* window = nullptr;
    std::unique_ptr<YBitmap> buffer;
    // Backs the pages when they are backed on a thread; after the buffer, so that it stops before
    // the buffer goes.
    std::unique_ptr<platform::LargeBlockPopulator> backing;
};

// Sizes the window's back buffer ahead of its first paint, when it has none yet: the buffer made
// ahead when it has the same size, else a new one. The pages of a large one are backed ahead of the
// paint: the system clears each fresh page when it first backs it, which then costs the first paint
// nothing. Nothing when the buffer cannot be made: the first paint tries again.
void PrepareBackBuffer(YWin32WindowData& data, int32_t width, int32_t height,
                       std::unique_ptr<YBackBufferAhead> ahead = nullptr);

// The record of a window control, or null when it has no native window.
YWin32WindowData* FindWindowData(YControl* window);
