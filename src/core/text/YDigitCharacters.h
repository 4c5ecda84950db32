#pragma once

// '0' to '9' only: digits of other scripts are no part of the numbers in names and filters.
constexpr bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// A blank of the trimming and comparing rules: a space or any control character.
constexpr bool IsBlank(char16_t c) { return c <= 32; }
