#include "xml/YTextStreamWriter.h"

#include "core/YLockGuard.h"
#include "core/streams/YStream.h"

#include <algorithm>

YTextStreamWriter::YTextStreamWriter(YStream* target, const YCodec& codec, int32_t capacity)
    : m_bytes(std::make_unique<uint8_t[]>(static_cast<std::size_t>(std::max(capacity, 2)))), m_codec(&codec) {
    m_buffer.stream = target;
    m_buffer.data = m_bytes.get();
    m_buffer.capacity = std::max(capacity, 2);
}

YTextStreamWriter::~YTextStreamWriter() {
    RunGuarded("YTextStreamWriter::~YTextStreamWriter", [this] { Flush(); });
}

void YTextStreamWriter::Flush() {
    // Forgotten before writing, so that a failing stream is not handed the same bytes twice.
    const int32_t count = m_buffer.count;
    m_buffer.count = 0;
    if (count > 0) m_buffer.stream->Write(m_buffer.data, count);
}
