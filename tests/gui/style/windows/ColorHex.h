#pragma once

// A colour as the framework's hex text, red first and alpha last ("RRGGBBAA"): a failed comparison
// shows the colour's digits.

#include "gui/control/ControlTestSupport.h"

#include "core/values/YColor.h"

#include <string>

inline std::string Hex(YColor color) {
    YString text;
    ColorToHexText(color, text);
    return ::Narrow(text);
}
