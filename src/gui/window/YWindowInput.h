#pragma once

#include "gui/window/Forward.h"
#include "platform/window/WindowTypes.h"

#include <cstdint>

// One message on its way through the window procedure: what the handlers read and the result they
// store.
struct YWindowContext {
    platform::window::Handle native = 0;
    uint32_t message = 0;
    uint64_t wParam = 0;
    int64_t lParam = 0;
    YControl* window = nullptr;
    YWin32WindowSystem* backEnd = nullptr;
    YControlServices* services = nullptr;
    int32_t result = 0;
};

// A key press or release (type 13 or 14) and a character; they give the window procedure's result,
// the default procedure's when no control handled the key.
int64_t WndProcKeyboard(YWindowContext& context, const char* eventName, int32_t type, uint32_t virtualKey);
int64_t WndProcChar(YWindowContext& context, const char* eventName, char16_t character);
