#pragma once

#include "core/codecs/YCodec.h"
#include "core/text/YString.h"
#include "core/Forward.h"

#include <cstdint>
#include <memory>
#include <string>

// Reads a stream line by line through a codec: the owner of a buffered stream view in its reading
// role. The codec may change between lines, as an encoding declaration asks; bytes already in
// the buffer are then decoded by the new codec.
class YTextStreamReader {
public:
    // The stream is not owned; capacity bytes are read from it at a time (at least 1).
    YTextStreamReader(YStream* source, const YCodec& codec, int32_t capacity);
    YTextStreamReader(const YTextStreamReader&) = delete;
    YTextStreamReader& operator=(const YTextStreamReader&) = delete;
    ~YTextStreamReader();

    // The next line without its line end. False once the stream has nothing more.
    bool ReadLine(YString& line) { return m_codec->ReadText(m_buffer, line); }
    // The same line as ReadLine gives, as characters that stay valid until the next read: the
    // document reader scans lines in place and copies out only what it keeps. UTF-8, the form of
    // nearly every document, is decoded here straight into the reader's own line, runs of ASCII
    // a block at a time.
    bool ReadLineUnits(const char16_t*& chars, int32_t& length);

    const YCodec& GetCodec() const { return *m_codec; }
    void SetCodec(const YCodec& codec);
    YStream* GetSource() const { return m_buffer.stream; }

private:
    bool ReadUTF8Line();

    std::unique_ptr<uint8_t[]> m_bytes;
    YTextStreamBuffer m_buffer;
    const YCodec* m_codec;
    bool m_utf8 = false;
    std::u16string m_units; // the last line of ReadLineUnits
    YString m_line;         // the same for the other codecs
};
