#pragma once

#include "core/codecs/YCodec.h"
#include "core/text/YString.h"
#include "core/Forward.h"

#include <cstdint>
#include <memory>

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

    const YCodec& GetCodec() const { return *m_codec; }
    void SetCodec(const YCodec& codec) { m_codec = &codec; }
    YStream* GetSource() const { return m_buffer.stream; }

private:
    std::unique_ptr<uint8_t[]> m_bytes;
    YTextStreamBuffer m_buffer;
    const YCodec* m_codec;
};
