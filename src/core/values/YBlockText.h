#pragma once

// The text forms of byte blocks in XML documents: "$" followed by base 64 (the framework's
// alphabet, "+" and "-" for 62 and 63), or, when reading, two hexadecimal digits per byte.

#include "core/text/YString.h"
#include "core/Forward.h"

#include <cstdint>

// The block text of the rest of the stream (from its start with rewind), with a leading "$" when
// dollar is set.
void StreamToBase64Text(YStream& stream, YString& out, bool rewind, bool dollar);

// Decodes a block text into the target; returns the number of bytes written. With dollar, a text
// that does not start with "$" is read as hexadecimal digits; otherwise, and after the "$",
// as base 64, where a line feed is skipped, "=" ends the text and any other character outside the
// alphabet ends it at once, dropping an unfinished group.
int64_t DecodeTextToStream(YStream& target, const YString& text, bool dollar);

// 0 to 15 for "0"-"9", "A"-"F" and "a"-"f"; throws "Invalid character to be converted to a
// number." for anything else.
int32_t HexDigitValue(char16_t character);

// Copies up to count bytes in 64 KiB chunks, stopping at the first short read; returns the number
// copied.
int64_t CopyStream(YStream& source, YStream& target, int64_t count);
