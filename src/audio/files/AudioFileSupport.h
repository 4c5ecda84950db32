#pragma once

#include "core/YException.h"

// Malformed file contents: the prefix "Invalid file contents. " and the particular text, code 256.
[[noreturn]] void ThrowInvalidAudioFile(const char* text);

// The bytes from the stream's position to its end, or -1 when the stream cannot say. Readers bound
// their allocations by it, so a header that claims more data than the file holds costs nothing.
int64_t BytesLeftInStream(YStream& stream);

// Reads the 12-byte RIFF/WAVE header and checks its two identifiers.
void ReadRIFFHeader(YStream& stream);

// The two texts joined, for messages that carry a library's own name of a state.
YString JoinTexts(const char* first, const char* second);
