#pragma once

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// The characters of a narrow text as bytes, one each.
inline Bytes BytesOfText(const std::string& text) { return Bytes(text.begin(), text.end()); }
