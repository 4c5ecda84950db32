#pragma once

#include "core/values/YColor.h"
#include "core/values/YRect.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

// The surface through which the window back end reads and writes a bitmap's pixels: 32-bit
// top-down rows of the given size, either the bitmap's own memory (a view) or a block of its own
// (the premultiplied copy), with a clip rectangle of its own that the bitmap writes together with
// its own. Its handle is the platform's DIB section over those pixels (null when the platform
// refused one), which device contexts select to draw on the pixels or copy them.
class YSystemBitmap {
public:
    // A view over pixels it does not own.
    YSystemBitmap(YColor* pixels, int32_t width, int32_t height);
    // A surface with pixels of its own, not cleared; throws "Could not create system bitmap with
    // alpha." when the memory cannot be had.
    YSystemBitmap(int32_t width, int32_t height);
    YSystemBitmap(const YSystemBitmap&) = delete;
    YSystemBitmap& operator=(const YSystemBitmap&) = delete;
    ~YSystemBitmap();

    YColor* GetPixels() const { return m_pixels; }
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    const YRect& GetClip() const { return m_clip; }
    void SetClip(const YRect& clip) { m_clip = clip; }

    void* GetHandle() const { return m_handle; }
    void SetHandle(void* handle) { m_handle = handle; }

private:
    struct FreePixels {
        void operator()(YColor* pixels) const noexcept { std::free(pixels); }
    };

    void AttachSection();

    void* m_handle = nullptr;
    int32_t m_width = 0;
    int32_t m_height = 0;
    YRect m_clip;
    YColor* m_pixels = nullptr;
    std::unique_ptr<YColor[], FreePixels> m_own;
};
