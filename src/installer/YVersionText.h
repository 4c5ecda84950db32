#pragma once

#include "core/text/YString.h"

#include <cstdint>

// Compares one dot-separated version part: its first two characters as a decimal number (an
// optional "-" and digits), its third character as a letter; a part shorter than two characters
// is number 0 without letter. Numbers first; with equal numbers a missing letter sorts first.
// -1, 0 or 1.
int32_t CompareVersionPart(YString a, YString b);
