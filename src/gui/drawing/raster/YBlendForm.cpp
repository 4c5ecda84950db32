#include "gui/drawing/raster/YBlendForm.h"

#include "gui/drawing/raster/YBitmap.h"

void YBlendForm::Build(const YBitmap& picture) {
    Clear();
    const int32_t width = picture.GetWidth();
    const int32_t height = picture.GetHeight();
    if (width <= 0 || height <= 0) return;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    m_products.resize(count);
    m_rest.resize(count);
    size_t at = 0;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x, ++at) {
            const YColor& s = picture.PixelAt(x, y);
            // The source's factor and the target's weight: the ends as the rule takes them.
            const uint32_t a = s.alpha;
            const uint32_t factor = a == 255 ? 256u : a;
            const uint32_t weight = a == 0 ? 256u : a == 255 ? 0u : 255u - a;
            m_products[at] = s.blue * factor | (s.red * factor) << 16;
            m_rest[at] = s.green * factor | weight << 16;
        }
    m_width = width;
    m_height = height;
}

void YBlendForm::Clear() {
    m_width = m_height = 0;
    m_products.clear();
    m_rest.clear();
}
