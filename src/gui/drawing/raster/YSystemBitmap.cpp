#include "gui/drawing/raster/YSystemBitmap.h"

#include "core/YException.h"

#include <new>

YSystemBitmap::YSystemBitmap(YColor* pixels, int32_t width, int32_t height)
    : m_width(width), m_height(height), m_clip{0, 0, width - 1, height - 1}, m_pixels(pixels) {}

YSystemBitmap::YSystemBitmap(int32_t width, int32_t height)
    : m_width(width), m_height(height), m_clip{0, 0, width - 1, height - 1} {
    const int64_t count = int64_t{width} * height;
    if (width < 1 || height < 1)
        throw YException("Could not create system bitmap with alpha.", YErrorCode::Drawing);
    m_own.reset(new (std::nothrow) YColor[static_cast<std::size_t>(count)]);
    if (!m_own) throw YException("Could not create system bitmap with alpha.", YErrorCode::Drawing);
    m_pixels = m_own.get();
}

YSystemBitmap::~YSystemBitmap() = default;
