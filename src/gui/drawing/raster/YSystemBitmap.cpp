#include "gui/drawing/raster/YSystemBitmap.h"

#include "core/YException.h"
#include "platform/gdi/Gdi.h"

#include <cstdlib>

YSystemBitmap::YSystemBitmap(YColor* pixels, int32_t width, int32_t height)
    : m_width(width), m_height(height), m_clip{0, 0, width - 1, height - 1}, m_pixels(pixels) {
    AttachSection();
}

YSystemBitmap::YSystemBitmap(int32_t width, int32_t height)
    : m_width(width), m_height(height), m_clip{0, 0, width - 1, height - 1} {
    const int64_t count = int64_t{width} * height;
    if (width < 1 || height < 1)
        throw YException("Could not create system bitmap with alpha.", YErrorCode::Drawing);
    // Left as it comes: the maker writes every pixel, and clearing them first costs as much again.
    m_own.reset(static_cast<YColor*>(std::malloc(static_cast<std::size_t>(count) * sizeof(YColor))));
    if (!m_own) throw YException("Could not create system bitmap with alpha.", YErrorCode::Drawing);
    m_pixels = m_own.get();
    AttachSection();
}

YSystemBitmap::~YSystemBitmap() {
    if (m_handle) platform::gdi::DeleteObject(reinterpret_cast<uintptr_t>(m_handle));
}

void YSystemBitmap::AttachSection() {
    // The section is a view of the pixels: device contexts draw on them and copy from them directly.
    const uint64_t section =
        platform::gdi::CreateDIBSection(m_width, m_height, reinterpret_cast<uint32_t*>(m_pixels), nullptr);
    m_handle = reinterpret_cast<void*>(static_cast<uintptr_t>(section));
}
