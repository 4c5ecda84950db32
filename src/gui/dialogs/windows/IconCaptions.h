#pragma once

// The captions of the dialog windows' buttons: a text after one of the standard icons.

#include "core/text/YString.h"
#include "gui/drawing/text/YText.h"

#include <cstdint>

inline YSharedText CaptionWithIcon(const char* text, int32_t icon) {
    YSharedText caption;
    MakeSharedTextWithIcon(caption, YString::FromCString(text), icon, 0);
    return caption;
}
