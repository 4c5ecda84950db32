#pragma once

// UTF-8 conversion of the framework's texts, the rules the UTF-8 codec and the binary value
// encoding share.

#include "core/values/YBuffer.h"
#include "core/text/YString.h"

#include <cstdint>

// The UTF-8 bytes of count UTF-16 units, written to out (room for 3 bytes per unit). Surrogate
// pairs are joined into one code point and unpaired surrogates dropped; the code points U+10FE01
// to U+10FEFF carry a raw byte and are written as that single byte. Returns the number written.
int64_t EncodeUTF8(const char16_t* chars, int32_t count, uint8_t* out);

// The UTF-8 form of a text in an owned block of exactly its size, with a zero byte at the end
// when terminator is set. An 8-bit text is read as Latin-1.
template <int32_t InlineCapacity>
YBuffer EncodeUTF8(const YTextStorage<InlineCapacity>& text, bool terminator);

// The text of size UTF-8 bytes (see YUTF8Decoder). A zero byte ends it, a byte-order mark is
// dropped wherever it stands, a broken sequence becomes U+0001, an unfinished one at the end adds
// nothing, and overlong forms, encoded surrogates and values above U+10FFFF become U+FFFD.
YString DecodeUTF8(const uint8_t* bytes, int64_t size);

extern template YBuffer EncodeUTF8(const YTextStorage<23>&, bool);
extern template YBuffer EncodeUTF8(const YTextStorage<59>&, bool);
