/*
 * Helpers shared by audio file readers: they compare chunk identifiers, decode lengths, measure
 * what is left of a stream and turn malformed contents into one kind of exception.
 */
#include "audio/files/AudioFileSupport.h"

#include "core/streams/YStream.h"

#include <algorithm>
#include <cstring>

bool IsId(const uint8_t* bytes, const char (&id)[5]) { return std::memcmp(bytes, id, 4) == 0; }

int32_t ReadInt32LE(const uint8_t* p) {
    // Each byte is widened to unsigned first, because a top byte of 0x80 or more shifted as int
    // would run into the sign bit; FF FF FF FF gives -1.
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

YString JoinTexts(const char* first, const char* second) {
    YString text = YString::FromCString(first);
    text.Append(YString::FromCString(second));
    return text;
}

void ThrowInvalidAudioFile(const char* text) {
    throw YException(JoinTexts("Invalid file contents. ", text), YErrorCode::ReadWrite);
}

int64_t BytesLeftInStream(YStream& stream) {
    try {
        // A position past the end counts as 0 bytes left, so a negative result means only that the
        // size is unknown.
        return std::max<int64_t>(0, stream.GetSize() - stream.GetPosition());
    } catch (const YException&) {
        return -1;
    }
}

void ReadRIFFHeader(YStream& stream) {
    uint8_t header[12];
    if (stream.Read(header, 12) < 12) ThrowInvalidAudioFile("No WAVe header found.");
    if (!IsId(header, "RIFF")) ThrowInvalidAudioFile("The stream is not a RIFF standard file.");
    if (!IsId(header + 8, "WAVE")) ThrowInvalidAudioFile("Note a WAVe file.");
}
