#pragma once

#include "core/values/YColor.h"

#include <algorithm>
#include <cstdint>

// The colour with another alpha, limited to 0 to 255 so that a scaled alpha never wraps round.
inline YColor WithAlpha(YColor color, int32_t alpha) {
    color.alpha = static_cast<uint8_t>(std::clamp(alpha, 0, 255));
    return color;
}
