#pragma once

#include "core/text/YString.h"

// Joins texts in order; the engine's log lines and messages are built this way.
template <class... Texts> YString Cat(const YString& first, const Texts&... rest) {
    YString out = first;
    (out.Append(YString(rest)), ...);
    return out;
}

inline bool ContainsNoCase(const YString& text, const YString& part) { return text.FindNoCase(part) >= 0; }
inline bool EqualsNoCase(const YString& a, const YString& b) { return a.CompareNoCase(b) == 0; }
