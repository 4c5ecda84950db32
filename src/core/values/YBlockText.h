#pragma once

// The text forms of byte blocks in XML documents: "$" followed by base 64 (the framework's
// alphabet, "+" and "-" for 62 and 63), or, when reading, two hexadecimal digits per byte.

#include "core/text/YString.h"
#include "core/Forward.h"

#include <cstdint>

// Where a stream's bytes are taken from: its current position, or its start (it is rewound first).
enum class YStreamFrom : bool { Position, Start };

// The form of a block text: plain base 64, or marked with the leading "$" (when read, a text without
// the "$" is then hexadecimal digits).
enum class YBlockTextMark : bool { Plain, Dollar };

// The block text of the rest of the stream (all of it from Start).
void StreamToBase64Text(YStream& stream, YString& out, YStreamFrom from, YBlockTextMark mark);

// Decodes a block text into the target; returns the number of bytes written. Marked with Dollar, a
// text that does not start with "$" is read as hexadecimal digits; otherwise, and after the "$",
// as base 64, where a line feed is skipped, "=" ends the text and any other character outside the
// alphabet ends it at once, dropping an unfinished group.
int64_t DecodeTextToStream(YStream& target, const YString& text, YBlockTextMark mark);

// 0 to 15 for "0"-"9", "A"-"F" and "a"-"f"; throws "Invalid character to be converted to a
// number." for anything else.
int32_t HexDigitValue(char16_t character);

// Copies up to count bytes in 64 KiB chunks, stopping at the first short read; returns the number
// copied.
int64_t CopyStream(YStream& source, YStream& target, int64_t count);
