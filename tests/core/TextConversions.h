#pragma once

#include "core/text/YString.h"

#include "support/TextTestSupport.h"

#include <string>

// A text for failure messages; characters above 127 show as "?".
inline std::string Narrow(const YString& text) {
    std::string narrow;
    for (char16_t c : Text(text)) narrow.push_back(c < 128 ? static_cast<char>(c) : '?');
    return narrow;
}

// The characters of a Latin-1 text, one for each byte.
inline std::u16string Widen(const std::string& latin1) {
    std::u16string wide;
    for (unsigned char c : latin1) wide.push_back(c);
    return wide;
}

inline YString FromAscii(const std::string& text) { return YString::FromCString(text.c_str()); }
