#pragma once

// A pixel as the eight hex digits of its ARGB word: a failed comparison then shows all four
// channels at once.

#include "core/values/YColor.h"

#include <cstdio>
#include <string>

inline std::string ArgbText(const YColor& c) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", c.ToArgb());
    return text;
}
