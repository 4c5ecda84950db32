#pragma once

#include "core/YException.h"

#include <cstdint>

// Malformed file contents: the prefix "Invalid file contents. " and the particular text, code 256.
[[noreturn]] void ThrowInvalidAudioFile(const char* text);

// The bytes from the stream's position to its end, or -1 when the stream cannot say. Readers bound
// their allocations by it, so a header that claims more data than the file holds costs nothing.
int64_t BytesLeftInStream(YStream& stream);

// Reads the 12-byte RIFF/WAVE header and checks its two identifiers.
void ReadRIFFHeader(YStream& stream);

// The two texts joined, for messages that carry a library's own name of a state.
YString JoinTexts(const char* first, const char* second);

// Whether the four bytes at bytes are the chunk identifier id.
bool IsId(const uint8_t* bytes, const char (&id)[5]);

// The signed 32-bit little-endian number at p, as RIFF chunk lengths and fields store it.
int32_t ReadInt32LE(const uint8_t* p);
