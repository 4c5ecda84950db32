/*
 * Lets drawing tests read and set pixels directly, because the bitmap selected into the context
 * draws into the vector's own memory.
 */
#pragma once

#include "platform/gdi/Gdi.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// A 32-bit bitmap selected into a memory context, every pixel the fill value.
struct Canvas {
    Canvas(int32_t width, int32_t height, uint32_t fill)
        : pixels(size_t(width) * size_t(height), fill), w(width), h(height) {
        dc = platform::gdi::CreateCompatibleDC(0);
        bitmap = platform::gdi::CreateDIBSection(width, height, pixels.data(), nullptr);
        previous = platform::gdi::SelectObject(dc, bitmap);
    }
    ~Canvas() {
        // The bitmap is deselected first, so that it is not deleted while the context still uses
        // it.
        platform::gdi::SelectObject(dc, previous);
        platform::gdi::DeleteObject(bitmap);
        platform::gdi::DeleteDC(dc);
    }
    uint32_t At(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(w) + size_t(x)]; }
    // The bitmap points into this buffer; contents may change, but its size must not.
    std::vector<uint32_t> pixels;
    int32_t w, h;
    platform::gdi::Handle dc = 0, bitmap = 0, previous = 0;
};
