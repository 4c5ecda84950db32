#pragma once

// Tests and cuts of inclusive rectangles used by painting and hit testing in the controls and
// styles. An intersection of rectangles that do not meet comes out empty (YRect::IsEmpty).

#include "core/values/YRect.h"

#include <algorithm>

namespace rectgeometry {

inline YRect Intersect(const YRect& a, const YRect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

// Edges included.
inline bool Holds(const YRect& r, YPoint p) {
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

} // namespace rectgeometry
