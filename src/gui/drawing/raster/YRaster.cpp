/*
 * Cuts rectangles to a raster's inclusive clip rectangle before drawing. A blit also has its
 * source point moved and its extent limited to the source raster, so callers need no bounds checks
 * of their own per pixel. Both methods change their arguments in place and return true when
 * nothing is left.
 */
#include "gui/drawing/raster/YRaster.h"

#include <algorithm>

YRaster::~YRaster() = default;

bool YRaster::ClipRectangle(YRect& rect) const {
    rect.left = std::max(rect.left, m_clip.left);
    rect.top = std::max(rect.top, m_clip.top);
    rect.right = std::min(rect.right, m_clip.right);
    rect.bottom = std::min(rect.bottom, m_clip.bottom);
    return rect.IsEmpty();
}

bool YRaster::ClipBlit(YRect& dest, const YRaster& source, YPoint& sourcePoint) const {
    if (dest.IsEmpty()) return true;
    // Widened arithmetic: hostile rectangles near the int32 limits must not wrap.
    if (dest.left < m_clip.left) {
        sourcePoint.x = static_cast<int32_t>(std::min<int64_t>(int64_t{sourcePoint.x} + m_clip.left - dest.left, INT32_MAX));
        dest.left = m_clip.left;
    }
    if (dest.top < m_clip.top) {
        sourcePoint.y = static_cast<int32_t>(std::min<int64_t>(int64_t{sourcePoint.y} + m_clip.top - dest.top, INT32_MAX));
        dest.top = m_clip.top;
    }
    // Columns left of the source are skipped: a source x of -2 with left at 3 becomes 0 with left
    // at 5.
    if (sourcePoint.x < 0) {
        dest.left = static_cast<int32_t>(std::min<int64_t>(int64_t{dest.left} - sourcePoint.x, INT32_MAX));
        sourcePoint.x = 0;
    }
    if (sourcePoint.y < 0) {
        dest.top = static_cast<int32_t>(std::min<int64_t>(int64_t{dest.top} - sourcePoint.y, INT32_MAX));
        sourcePoint.y = 0;
    }
    dest.right = std::min(dest.right, m_clip.right);
    dest.bottom = std::min(dest.bottom, m_clip.bottom);
    // The sum is the last source column read. With width 10, source x 4 and dest 0 to 9 it is 13,
    // so right becomes 5; a source point past the end puts right before left, which counts as
    // empty.
    if (int64_t{sourcePoint.x} + dest.right - dest.left >= source.GetWidth())
        dest.right = static_cast<int32_t>(int64_t{dest.left} + source.GetWidth() - 1 - sourcePoint.x);
    if (int64_t{sourcePoint.y} + dest.bottom - dest.top >= source.GetHeight())
        dest.bottom = static_cast<int32_t>(int64_t{dest.top} + source.GetHeight() - 1 - sourcePoint.y);
    return dest.IsEmpty();
}
