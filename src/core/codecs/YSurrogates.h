#pragma once

#include <cstdint>

// The halves of a UTF-16 surrogate pair: a high unit (0xD800-0xDBFF) followed by a low one
// (0xDC00-0xDFFF) encode one character above 0xFFFF.
constexpr bool IsHighSurrogate(uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool IsLowSurrogate(uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
