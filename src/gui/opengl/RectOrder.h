#pragma once

#include "core/values/YRect.h"

#include <utility>

// left <= right and top <= bottom, exchanged in place where needed: the drawing calls take
// rectangles given corner to corner in any order.
inline void OrderRectangle(YRect& r) {
    if (r.right < r.left) std::swap(r.left, r.right);
    if (r.bottom < r.top) std::swap(r.top, r.bottom);
}
