#include "xml/YTextStreamReader.h"

#include "core/codecs/YCodecLoops.h"
#include "core/codecs/YUTF8Decoder.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
        chars = m_units.get();
        length = static_cast<int32_t>(m_unitCount);
        return true;
    }
    if (!m_codec->ReadText(m_buffer, m_line)) return false;
    m_line.MakeWritable();
    chars = m_line.GetWritableText();
    length = m_line.GetLength();
    return true;
}

void YTextStreamReader::GrowUnits(std::size_t count) {
    const std::size_t capacity = std::max<std::size_t>({count, 2 * m_unitCapacity, 256});
    auto units = std::make_unique_for_overwrite<char16_t[]>(capacity);
    std::copy(m_units.get(), m_units.get() + m_unitCount, units.get());
    m_units = std::move(units);
    m_unitCapacity = capacity;
}

namespace {

bool IsPlainByte(uint8_t byte) { return byte != 0 && byte < 0x80 && byte != 10 && byte != 13; }

// Widens the run of bytes from 1 to 127 other than 10 and 13 that starts at the position into out
// (room for count - position units), sixteen at a time while whole groups remain, and returns the
// run's end.
int32_t WidenPlainRun(const uint8_t* bytes, int32_t position, int32_t count, char16_t* out) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i lineFeed = _mm_set1_epi8(10);
    const __m128i carriageReturn = _mm_set1_epi8(13);
    while (count - position >= 16) {
        const __m128i group = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + position));
        // Every group is widened whole; the units past a stop are written over later.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(group, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(group, zero));
        const __m128i stops = _mm_or_si128(_mm_cmpeq_epi8(group, zero),
                                           _mm_or_si128(_mm_cmpeq_epi8(group, lineFeed),
                                                        _mm_cmpeq_epi8(group, carriageReturn)));
        // The high bit of a byte from 128 up shows in the mask of the group itself.
        const int stop = _mm_movemask_epi8(stops) | _mm_movemask_epi8(group);
        if (stop != 0) return position + __builtin_ctz(static_cast<unsigned>(stop));
        position += 16;
        out += 16;
    }
#endif
    while (position < count && IsPlainByte(bytes[position])) *out++ = bytes[position++];
    return position;
}

} // namespace

// Gives exactly what the UTF-8 codec's ReadText gives: the units of the decoder up to a unit 0 or
// 10, carriage returns dropped; the end of the stream ends a line that has characters. Between
// sequences, a run of the bytes 1 to 127 other than line feed and carriage return decodes to itself
// and is widened in one go; every other byte goes through the decoder.
bool YTextStreamReader::ReadUTF8Line() {
    m_unitCount = 0;
    YUTF8Decoder decoder;
    bool ended = false;
    auto emit = [&](char16_t c) {
        if (c == 0 || c == 10)
            ended = true;
        else if (c != 13)
            AppendUnit(c);
    };
    for (;;) {
        if (m_buffer.position >= m_buffer.count && !ycodec::RefillBuffer(m_buffer)) return m_unitCount > 0;
        const uint8_t* bytes = m_buffer.data;
        int32_t position = m_buffer.position;
        const int32_t count = m_buffer.count;
        if (decoder.IsIdle()) {
            ReserveUnits(m_unitCount + static_cast<std::size_t>(count - position));
            const int32_t end = WidenPlainRun(bytes, position, count, m_units.get() + m_unitCount);
            m_unitCount += static_cast<std::size_t>(end - position);
            position = end;
            if (position >= count) {
                m_buffer.position = position;
                continue;
            }
        }
        decoder.Feed(bytes[position], emit);
        m_buffer.position = position + 1;
        if (ended) return true;
    }
}
