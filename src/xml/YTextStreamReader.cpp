#include "xml/YTextStreamReader.h"

#include "core/codecs/YCodecLoops.h"
#include "core/codecs/YUTF8Decoder.h"

#include <algorithm>
#include <cstring>

YTextStreamReader::YTextStreamReader(YStream* source, const YCodec& codec, int32_t capacity)
    : m_bytes(std::make_unique<uint8_t[]>(static_cast<std::size_t>(std::max(capacity, 1)))), m_codec(&codec) {
    m_buffer.stream = source;
    m_buffer.data = m_bytes.get();
    m_buffer.capacity = std::max(capacity, 1);
    SetCodec(codec);
}

YTextStreamReader::~YTextStreamReader() = default;

void YTextStreamReader::SetCodec(const YCodec& codec) {
    m_codec = &codec;
    m_utf8 = dynamic_cast<const YUTF8Codec*>(&codec) != nullptr;
}

bool YTextStreamReader::ReadLineUnits(const char16_t*& chars, int32_t& length) {
    if (m_utf8) {
        if (!ReadUTF8Line()) return false;
        chars = m_units.data();
        length = static_cast<int32_t>(m_units.size());
        return true;
    }
    if (!m_codec->ReadText(m_buffer, m_line)) return false;
    m_line.MakeWritable();
    chars = m_line.GetWritableText();
    length = m_line.GetLength();
    return true;
}

namespace {

// The end of the run of bytes from 1 to 127 other than 10 and 13 that starts at the position: eight
// bytes at a time while they all qualify.
int32_t PlainRunEnd(const uint8_t* bytes, int32_t position, int32_t count) {
    constexpr uint64_t kOnes = 0x0101010101010101u;
    constexpr uint64_t kHighs = 0x8080808080808080u;
    // A byte of the word is 0 exactly where the high bit of its lane comes out set here (bytes
    // below 128 only, which the first test makes sure of).
    auto hasZero = [](uint64_t word) { return ((word - kOnes) & ~word & kHighs) != 0; };
    while (count - position >= 8) {
        uint64_t word;
        std::memcpy(&word, bytes + position, 8);
        if ((word & kHighs) != 0 || hasZero(word) || hasZero(word ^ (kOnes * 10)) ||
            hasZero(word ^ (kOnes * 13)))
            break;
        position += 8;
    }
    while (position < count) {
        const uint8_t byte = bytes[position];
        if (byte >= 0x80 || byte == 0 || byte == 10 || byte == 13) break;
        ++position;
    }
    return position;
}

} // namespace

// Gives exactly what the UTF-8 codec's ReadText gives: the units of the decoder up to a unit 0 or
// 10, carriage returns dropped; the end of the stream ends a line that has characters. Between
// sequences, a run of the bytes 1 to 127 other than line feed and carriage return decodes to itself
// and is widened in one go; every other byte goes through the decoder.
bool YTextStreamReader::ReadUTF8Line() {
    m_units.clear();
    YUTF8Decoder decoder;
    bool ended = false;
    auto emit = [&](char16_t c) {
        if (c == 0 || c == 10)
            ended = true;
        else if (c != 13)
            m_units.push_back(c);
    };
    for (;;) {
        if (m_buffer.position >= m_buffer.count && !ycodec::RefillBuffer(m_buffer)) return !m_units.empty();
        const uint8_t* bytes = m_buffer.data;
        int32_t position = m_buffer.position;
        const int32_t count = m_buffer.count;
        if (decoder.IsIdle()) {
            const int32_t end = PlainRunEnd(bytes, position, count);
            if (end > position) {
                const std::size_t kept = m_units.size();
                m_units.resize(kept + static_cast<std::size_t>(end - position));
                std::copy(bytes + position, bytes + end, m_units.begin() + static_cast<std::ptrdiff_t>(kept));
                position = end;
                if (position >= count) {
                    m_buffer.position = position;
                    continue;
                }
            }
        }
        decoder.Feed(bytes[position], emit);
        m_buffer.position = position + 1;
        if (ended) return true;
    }
}
