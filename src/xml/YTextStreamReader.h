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
    // Room for count units in the line (its units kept).
    void ReserveUnits(std::size_t count) {
        if (count > m_unitCapacity) GrowUnits(count);
    }
    void GrowUnits(std::size_t count);
    void AppendUnit(char16_t unit) {
        ReserveUnits(m_unitCount + 1);
        m_units[m_unitCount++] = unit;
    }

    std::unique_ptr<uint8_t[]> m_bytes;
    YTextStreamBuffer m_buffer;
    const YCodec* m_codec;
    bool m_utf8 = false;
    // The last line of ReadLineUnits, in a buffer of its own: a string's resize would first zero
    // the room that the line's bytes are widened into.
    std::unique_ptr<char16_t[]> m_units;
    std::size_t m_unitCapacity = 0;
    std::size_t m_unitCount = 0;
    YString m_line; // the same for the other codecs
};
