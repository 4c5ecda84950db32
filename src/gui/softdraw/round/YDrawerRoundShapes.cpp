// The software drawer's rounded rectangles and circles: the entries of the drawing interface. They
// share the frame of the other shapes (shapes/ShapeDispatch.h): the rectangle is ordered in the
// caller's storage first, then the operation runs guarded under its context text. Plain opaque
// shapes (Copy, or AlphaBlend from alpha 240) go to the system bitmap's surface when the drawer
// may use it and the target has one; every other shape is painted by the walk of its mode.

#include "core/YLockGuard.h"
#include "core/text/YString.h"
#include "gui/softdraw/drawer/YDrawerToYBitmap.h"
#include "gui/softdraw/round/RoundShapes.h"
#include "gui/softdraw/shapes/ShapeDispatch.h"

#include <algorithm>

using namespace softdraw;

void YDrawerToYBitmap::RoundRectangle(YRect& rect, int32_t radius, const YColor& color, int32_t mode) {
    OrderRectangle(rect);
    RunGuarded("YDrawerToYBitmap::RoundRectangle", [&] {
        if (!HasPixels(m_target)) return;
        const YRect shape = rect;
        const YColor colour = color;
        // The surface is given the radius as the corner's width and height, unlimited.
        if (MayUseGDI() && TakesSurfacePath(*m_target, mode, colour))
            PaintOpaqueRoundRect(*m_target, shape, radius, colour, false);
        else
            PaintRoundRectangle(*m_target, shape, radius, colour, mode);
    });
}

void YDrawerToYBitmap::FillRoundRectangle(YRect& rect, int32_t radius, const YColor& color, int32_t mode) {
    OrderRectangle(rect);
    RunGuarded("YDrawerToYBitmap::FillRoundRectangle", [&] {
        if (!HasPixels(m_target)) return;
        const YRect shape = rect;
        const YColor colour = color;
        // Both paths take the radius bounded by the rectangle: (min(width, height) - 1) / 2.
        const int64_t width = int64_t{shape.right} - shape.left + 1, height = int64_t{shape.bottom} - shape.top + 1;
        const int32_t r = static_cast<int32_t>(std::min<int64_t>(radius, (std::min(width, height) - 1) / 2));
        if (MayUseGDI() && TakesSurfacePath(*m_target, mode, colour))
            PaintOpaqueRoundRect(*m_target, shape, r, colour, true);
        else
            PaintFillRoundRectangle(*m_target, shape, r, colour, mode);
    });
}

void YDrawerToYBitmap::Circle(YPoint centre, int32_t radius, const YColor& color, int32_t mode) {
    RunGuarded("YDrawerToYBitmap::Circle", [&] {
        if (!HasPixels(m_target)) return;
        const YColor colour = color;
        if (MayUseGDI() && TakesSurfacePath(*m_target, mode, colour))
            PaintOpaqueCircle(*m_target, centre, radius, colour, false);
        else
            PaintCircle(*m_target, centre, radius, colour, mode);
    });
}

void YDrawerToYBitmap::FillCircle(YPoint centre, int32_t radius, const YColor& color, int32_t mode) {
    RunGuarded("YDrawerToYBitmap::FillCircle", [&] {
        if (!HasPixels(m_target)) return;
        const YColor colour = color;
        if (MayUseGDI() && TakesSurfacePath(*m_target, mode, colour))
            PaintOpaqueCircle(*m_target, centre, radius, colour, true);
        else
            PaintFillCircle(*m_target, centre, radius, colour, mode);
    });
}
