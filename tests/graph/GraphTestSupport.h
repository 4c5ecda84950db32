#pragma once

#include "core/text/YString.h"

#include <string>

// ASCII texts of the tests as std::string, for readable failures.
inline std::string Text(const YString& s) {
    std::string out;
    for (int32_t i = 0; i < s.GetLength(); ++i) out.push_back(static_cast<char>(s.GetAt(i)));
    return out;
}
