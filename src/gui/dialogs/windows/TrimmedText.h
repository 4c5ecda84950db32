#pragma once

// Names typed into the file and documentation windows lose the blanks (any character of code 32
// or below) at either end before they become file names.

#include "core/text/YString.h"

#include <cstdint>

inline YString Trimmed(const YString& text) {
    int32_t first = 0, last = text.GetLength();
    while (first < last && text.GetAt(first) <= u' ') ++first;
    while (last > first && text.GetAt(last - 1) <= u' ') --last;
    return text.Mid(first, last - first);
}
