#pragma once

#include "core/text/YString.h"
#include "core/text/YStringArray.h"

#include <cstdint>

// The most passes ReplaceMacros makes over one text. A macro whose value holds its own name,
// directly or through other macros, would otherwise grow the text forever.
constexpr int32_t kMaxMacroPasses = 16;

// Replaces every macro name of the lists that occurs in the text (ASCII letters compared without
// regard to case) by its value, pass after pass, until a pass replaces nothing or the pass limit
// is reached; returns the number of replacements.
int32_t ReplaceMacros(YString& text, const YStringArray& names, const YStringArray& values);

// Replaces the first occurrence of search; false, with the text unchanged, when there is none.
bool ReplaceFirst(YString& text, const YString& search, const YString& replacement, bool caseSensitive);

// The position of needle in text from start, ASCII letters compared without regard to case and
// every other character exactly; -1 when missing.
int32_t FindAsciiNoCase(const YString& text, const YString& needle, int32_t start);
