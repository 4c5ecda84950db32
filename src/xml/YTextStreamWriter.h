#pragma once

#include "core/codecs/YCodec.h"
#include "core/text/YString.h"
#include "core/Forward.h"

#include <cstdint>
#include <memory>

// Writes texts through a codec into a stream: the owner of a buffered stream view in its writing
// role. Bytes gather in the buffer and reach the stream whenever it is full; the rest is written
// by Flush or, at the latest, when the writer ends.
class YTextStreamWriter {
public:
    // The stream is not owned; capacity is the buffer's size in bytes (at least 2).
    YTextStreamWriter(YStream* target, const YCodec& codec, int32_t capacity);
    YTextStreamWriter(const YTextStreamWriter&) = delete;
    YTextStreamWriter& operator=(const YTextStreamWriter&) = delete;
    // Writes what is still waiting, also when an exception ends the writer; a failure of the
    // stream cannot leave a destructor, so owners that must know call Flush first.
    ~YTextStreamWriter();

    void WriteText(const YString& text) { m_codec->WriteText(m_buffer, text); }
    // The text and one line feed.
    void WriteLine(const YString& text) { m_codec->WriteLine(m_buffer, text); }
    // Hands the waiting bytes to the stream.
    void Flush();

    const YCodec& GetCodec() const { return *m_codec; }
    YStream* GetTarget() const { return m_buffer.stream; }
    int32_t GetPendingCount() const { return m_buffer.count; }

private:
    std::unique_ptr<uint8_t[]> m_bytes;
    YTextStreamBuffer m_buffer;
    const YCodec* m_codec;
};
