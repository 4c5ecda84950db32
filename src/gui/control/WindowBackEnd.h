#pragma once

#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindows.h"

// The window system's back end, or null before the windows exist (and in tests without them).
inline YWin32WindowSystem* WindowBackEnd() { return GetWindows() ? GetWindows()->GetBackEnd() : nullptr; }
