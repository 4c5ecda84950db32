#pragma once

// The rounded shapes of the software drawer painted into a bitmap: rounded-rectangle outlines and
// fills, circle outlines and discs, antialiased, cut to the bitmap's clip rectangle, in a drawing
// mode 1..26 (any other mode paints nothing). The mode's operator is chosen once per call and
// inlined into the walk of the shape (RoundShapeGeometry.h). The opaque forms stand in for the
// platform's own drawing of plain opaque shapes: no antialiasing, the colour's blue, green and red
// written over the pixel, whose alpha byte is kept.

#include "core/values/YColor.h"
#include "core/values/YRect.h"

#include <cstdint>

class YBitmap;

namespace softdraw {

// The rectangles are normalised (left <= right, top <= bottom); the rectangle shapes limit the
// radius to half the rectangle's smaller side.
void PaintRoundRectangle(YBitmap& target, const YRect& rect, int32_t radius, const YColor& color, int32_t mode);
void PaintFillRoundRectangle(YBitmap& target, const YRect& rect, int32_t radius, const YColor& color, int32_t mode);
void PaintCircle(YBitmap& target, YPoint centre, int32_t radius, const YColor& color, int32_t mode);
void PaintFillCircle(YBitmap& target, YPoint centre, int32_t radius, const YColor& color, int32_t mode);
// The disc as PaintFillCircle paints it under the clip rectangle shapeClip, of which only the
// pixels inside the target's clip rectangle (within shapeClip) are painted: a piece of the disc.
void PaintFillCircleWithin(YBitmap& target, YPoint centre, int32_t radius, const YColor& color, int32_t mode,
                           const YRect& shapeClip);

// Opaque, aliased: a rounded rectangle whose corners are quarters of a circle cornerSize pixels
// across (limited to the rectangle), and the circle of the given radius about the centre.
void PaintOpaqueRoundRect(YBitmap& target, const YRect& rect, int32_t cornerSize, const YColor& color, bool filled);
void PaintOpaqueCircle(YBitmap& target, YPoint centre, int32_t radius, const YColor& color, bool filled);

} // namespace softdraw
