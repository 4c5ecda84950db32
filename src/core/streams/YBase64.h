#pragma once

#include <cstdint>

// The framework's base-64 alphabet: "+" for 62 and "-" (not "/") for 63, so that the text is safe
// in file names and URLs; "=" completes a last group of one or two bytes.
inline constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+-";

// Writes the base-64 characters of length bytes (4 for every started group of 3) without line
// breaks or terminator; returns the number written.
int32_t EncodeBase64(const uint8_t* bytes, int32_t length, char16_t* out);
