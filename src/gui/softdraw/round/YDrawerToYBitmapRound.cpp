// The software drawer's rounded shapes: rounded-rectangle outlines and fills, circle outlines and
// discs. Plain opaque shapes (Copy, or AlphaBlend with a nearly opaque colour) go the system
// bitmap's way when the drawer may use it and the target has one; every other shape is painted by
// the walk of its mode.

#include "gui/softdraw/drawer/YDrawerToYBitmap.h"

#include "core/YLockGuard.h"
#include "core/text/YString.h"
#include "gui/drawing/raster/YBitmap.h"
#include "gui/softdraw/round/RoundShapes.h"

#include <algorithm>
#include <utility>

using namespace softdraw;

namespace {

// AlphaBlend from this alpha on counts as opaque enough for the system bitmap's opaque drawing.
constexpr uint8_t kOpaqueEnough = 240;

bool TakesSystemPath(uint8_t mayUseGDI, int32_t mode, const YColor& color, const YBitmap* target) {
    if (!mayUseGDI || !target || !target->GetSystemBitmap()) return false;
    return mode == kModeCopy || (mode == kModeAlphaBlend && color.alpha >= kOpaqueEnough);
}

void Normalise(YRect& rect) {
    if (rect.left > rect.right) std::swap(rect.left, rect.right);
    if (rect.top > rect.bottom) std::swap(rect.top, rect.bottom);
}

} // namespace

void YDrawerToYBitmap::RoundRectangle(YRect& rect, int32_t radius, const YColor& color, int32_t mode) {
    Normalise(rect);
    RunGuarded("YDrawerToYBitmap::RoundRectangle", [&] {
        if (!m_target) return;
        const YRect shape = rect;
        const YColor colour = color;
        // The system path is given the radius as the corner's width and height, unlimited.
        if (TakesSystemPath(m_mayUseGDI, mode, colour, m_target))
            PaintOpaqueRoundRect(*m_target, shape, radius, colour, false);
        else
            PaintRoundRectangle(*m_target, shape, radius, colour, mode);
    });
}

void YDrawerToYBitmap::FillRoundRectangle(YRect& rect, int32_t radius, const YColor& color, int32_t mode) {
    Normalise(rect);
    RunGuarded("YDrawerToYBitmap::FillRoundRectangle", [&] {
        if (!m_target) return;
        const YRect shape = rect;
        const YColor colour = color;
        // Both paths take the radius bounded by the rectangle: (min(width, height) - 1) / 2.
        const int64_t width = int64_t{shape.right} - shape.left + 1, height = int64_t{shape.bottom} - shape.top + 1;
        const int64_t bound = (std::min(width, height) - 1) / 2;
        const int32_t r = static_cast<int32_t>(std::min<int64_t>(radius, bound));
        if (TakesSystemPath(m_mayUseGDI, mode, colour, m_target))
            PaintOpaqueRoundRect(*m_target, shape, r, colour, true);
        else
            PaintFillRoundRectangle(*m_target, shape, r, colour, mode);
    });
}

void YDrawerToYBitmap::Circle(YPoint centre, int32_t radius, const YColor& color, int32_t mode) {
    RunGuarded("YDrawerToYBitmap::Circle", [&] {
        if (!m_target) return;
        const YColor colour = color;
        if (TakesSystemPath(m_mayUseGDI, mode, colour, m_target))
            PaintOpaqueCircle(*m_target, centre, radius, colour, false);
        else
            PaintCircle(*m_target, centre, radius, colour, mode);
    });
}

void YDrawerToYBitmap::FillCircle(YPoint centre, int32_t radius, const YColor& color, int32_t mode) {
    RunGuarded("YDrawerToYBitmap::FillCircle", [&] {
        if (!m_target) return;
        const YColor colour = color;
        if (TakesSystemPath(m_mayUseGDI, mode, colour, m_target))
            PaintOpaqueCircle(*m_target, centre, radius, colour, true);
        else
            PaintFillCircle(*m_target, centre, radius, colour, mode);
    });
}
