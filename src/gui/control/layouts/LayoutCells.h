#pragma once

#include "core/values/YRect.h"
#include "gui/control/YControl.h"

// The room a child needs in its cell: its minimal size and its borders on both sides.
inline YSize CellMinimum(YControl* child) {
    const YSize minimal = child->GetMinimalSize();
    return {minimal.width + 2 * child->GetBorderX(), minimal.height + 2 * child->GetBorderY()};
}
