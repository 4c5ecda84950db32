#pragma once

#include "core/text/YString.h"

namespace installer_text {
inline const YString& AsText(const YString& text) { return text; }
inline YString AsText(const char* text) { return YString::FromCString(text); }
} // namespace installer_text

// Joins texts in order; the engine's log lines and messages are built this way.
template <class... Texts> YString Cat(const YString& first, const Texts&... rest) {
    YString out = first;
    (out.Append(installer_text::AsText(rest)), ...);
    return out;
}

inline bool ContainsNoCase(const YString& text, const YString& part) { return text.FindNoCase(part) >= 0; }
inline bool EqualsNoCase(const YString& a, const YString& b) { return a.CompareNoCase(b) == 0; }
