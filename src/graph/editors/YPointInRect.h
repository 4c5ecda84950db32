#pragma once

#include "core/values/YRect.h"

// Edges included: a rectangle's right and bottom are its last pixels.
inline bool Inside(const YRect& r, YPoint p) {
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}
