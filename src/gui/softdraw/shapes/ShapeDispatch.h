#pragma once

// The frame the software drawer's geometric operations share, for the operations in shapes/ and
// round/: a rectangle argument is ordered in the caller's storage before anything else; then the
// operation runs inside RunGuarded with its context text ("YDrawerToYBitmap::" and its name), and
// WithModeOperator (blits/PixelOperators.h) picks the routine of the mode once, drawing nothing
// for a mode outside 1..26. The routine gets the target bitmap, the geometry and a local copy of
// the colour.

#include "core/values/YColor.h"
#include "core/values/YRect.h"
#include "gui/drawing/drawer/YDrawer.h"
#include "gui/drawing/raster/YBitmap.h"

#include <utility>

namespace softdraw {

// left <= right and top <= bottom, exchanged in place where needed.
inline void OrderRectangle(YRect& rect) {
    if (rect.left > rect.right) std::swap(rect.left, rect.right);
    if (rect.top > rect.bottom) std::swap(rect.top, rect.bottom);
}

// A target the shape routines can draw into.
inline bool HasPixels(const YBitmap* target) { return target && target->GetPixels(); }

// Opaque outlines go to the surface of the target's system bitmap when it has one: mode 12, and
// mode 1 with an alpha of 240 or more. The surface draws them opaque in the colour's blue, green
// and red and leaves the alpha bytes alone.
inline bool TakesSurfacePath(const YBitmap& target, int32_t mode, const YColor& color) {
    return target.GetSystemBitmap() && (mode == kModeCopy || (mode == kModeAlphaBlend && color.alpha >= 240));
}

} // namespace softdraw
