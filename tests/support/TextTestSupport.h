#pragma once

#include "core/text/YString.h"

#include <string>

// The characters of a text, whatever its storage, for comparing and printing in tests.
template <int32_t InlineCapacity> std::u16string Text(const YTextStorage<InlineCapacity>& text) {
    std::u16string result;
    for (int32_t i = 0; i < text.GetLength(); ++i) result.push_back(text.GetAt(i));
    return result;
}

// A text of count characters 'a', 'b', 'c' ... repeating, built as an owned copy.
inline YString Letters(int32_t count) {
    std::u16string chars;
    for (int32_t i = 0; i < count; ++i) chars.push_back(static_cast<char16_t>(u'a' + i % 26));
    return YString(chars.c_str(), count);
}
