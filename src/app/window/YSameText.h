#pragma once

#include "core/text/YString.h"

// Letter for letter, case and accents included: folder names differ by case on this system, and a
// shown text that changed only so must still be shown anew.
inline bool SameText(const YString& a, const YString& b) {
    if (a.GetLength() != b.GetLength()) return false;
    for (int32_t i = 0; i < a.GetLength(); ++i)
        if (a.GetAt(i) != b.GetAt(i)) return false;
    return true;
}
