#pragma once

#include "gui/control/YControl.h"

// The window a modal window opened from the control belongs to: none for a missing or root control,
// whose windows stand on their own.
inline YControl* OwnerWindowOf(YControl* control) {
    if (!control || control->IsRoot()) return nullptr;
    return control->GetWindow();
}
