/*
 * Sets up a line reader's byte buffer; a capacity below 1 becomes 1 for both the allocation and
 * the recorded size.
 */
#include "xml_net/YTextStreamReader.h"

#include <algorithm>

YTextStreamReader::YTextStreamReader(YStream* source, const YCodec& codec, int32_t capacity)
    : m_bytes(std::make_unique<uint8_t[]>(static_cast<std::size_t>(std::max(capacity, 1)))), m_codec(&codec) {
    m_buffer.stream = source;
    m_buffer.data = m_bytes.get();
    m_buffer.capacity = std::max(capacity, 1);
}

YTextStreamReader::~YTextStreamReader() = default;
