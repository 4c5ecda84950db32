#pragma once

// The loops that every codec runs the same way: line reading and buffered writing through a
// YTextStreamBuffer, and whole-block decoding. Each takes the codec's own step as a small object,
// so the loop is compiled once per codec with the step inlined.
//
// A decoding step has Feed(byte, emit), calling emit(char16_t) for each unit it completes.

#include "core/codecs/YCodec.h"
#include "core/text/YString.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace ycodec {

// Bytes as Latin-1 characters.
struct YLatin1Step {
    template <class Emit> void Feed(uint8_t byte, Emit&& emit) const { emit(static_cast<char16_t>(byte)); }
};

// Bytes through a code page's table; bytes below 128 are ASCII.
struct YTableStep {
    const char16_t* characters; // of bytes 128 to 255

    template <class Emit> void Feed(uint8_t byte, Emit&& emit) const {
        emit(byte < 0x80 ? static_cast<char16_t>(byte) : characters[byte - 0x80]);
    }
};

// Little-endian 16-bit units; a unit may be split over two refills of the buffer.
class YUTF16Step {
public:
    template <class Emit> void Feed(uint8_t byte, Emit&& emit) {
        if (!m_hasLow) {
            m_low = byte;
            m_hasLow = true;
            return;
        }
        m_hasLow = false;
        emit(static_cast<char16_t>(m_low | (byte << 8)));
    }

private:
    uint8_t m_low = 0;
    bool m_hasLow = false;
};

// Refills the whole buffer from the stream; false when the stream gives no byte.
bool RefillBuffer(YTextStreamBuffer& buffer);
// Hands the waiting bytes to the stream.
void FlushBuffer(YTextStreamBuffer& buffer);
// Writes bytes to the stream without the buffer.
void WriteDirectly(YTextStreamBuffer& buffer, const uint8_t* bytes, int32_t count);

// Reads one line with the step (see YCodec::ReadText). Characters are gathered 64 at a time, so a
// long line grows the text in blocks rather than one character at a time.
template <class Step> bool ReadLine(YTextStreamBuffer& buffer, YString& text, Step step) {
    text.Clear();
    char16_t pending[64];
    int32_t pendingCount = 0;
    bool ended = false;
    auto emit = [&](char16_t c) {
        if (c == 0 || c == 10) {
            ended = true;
        } else if (c != 13) {
            pending[pendingCount++] = c;
            if (pendingCount == 64) {
                text.Append(pending, pendingCount);
                pendingCount = 0;
            }
        }
    };
    while (!ended) {
        if (buffer.position >= buffer.count && !RefillBuffer(buffer)) {
            text.Append(pending, pendingCount);
            return !text.IsEmpty();
        }
        step.Feed(buffer.data[buffer.position++], emit);
    }
    text.Append(pending, pendingCount);
    return true;
}

// Stores one unit of Width bytes. The waiting bytes go to the stream first when the buffer
// already holds capacity - Width of them; a buffer too small for one unit passes it straight on.
template <int32_t Width> void PutUnit(YTextStreamBuffer& buffer, const uint8_t* unit) {
    if (buffer.count > 0 && buffer.count >= buffer.capacity - Width) FlushBuffer(buffer);
    if (buffer.capacity < Width) {
        WriteDirectly(buffer, unit, Width);
        return;
    }
    for (int32_t i = 0; i < Width; ++i) buffer.data[buffer.count + i] = unit[i];
    buffer.count += Width;
}

inline void PutByte(YTextStreamBuffer& buffer, uint8_t byte) { PutUnit<1>(buffer, &byte); }

// The bytes one after another as PutByte stores them (the stream gets the same writes), copied
// a run at a time.
inline void PutBytes(YTextStreamBuffer& buffer, const uint8_t* bytes, int64_t size) {
    if (buffer.capacity < 2) {
        for (int64_t i = 0; i < size; ++i) PutByte(buffer, bytes[i]);
        return;
    }
    while (size > 0) {
        // PutByte passes the buffer on once it holds capacity - 1 bytes.
        if (buffer.count >= buffer.capacity - 1) FlushBuffer(buffer);
        const int64_t room = buffer.capacity - 1 - buffer.count;
        const int64_t count = size < room ? size : room;
        std::memcpy(buffer.data + buffer.count, bytes, static_cast<size_t>(count));
        buffer.count += static_cast<int32_t>(count);
        bytes += count;
        size -= count;
    }
}

inline void PutUnit16(YTextStreamBuffer& buffer, char16_t unit) {
    const uint8_t bytes[2] = {static_cast<uint8_t>(unit & 0xFF), static_cast<uint8_t>(unit >> 8)};
    PutUnit<2>(buffer, bytes);
}

// The text of size bytes decoded by the step, ended by the first zero character. Every byte gives
// at most one unit, except that four bytes may give two.
template <class Step> YString DecodeBlock(const uint8_t* bytes, int64_t size, Step step) {
    YString text;
    if (size <= 0) return text;
    // Room for one unit per byte, plus the second unit of a pair at the end.
    if (size >= INT32_MAX - 1) throw std::bad_alloc();
    text.Reserve(static_cast<int32_t>(size) + 1);
    char16_t* out = text.GetWritableText();
    int32_t length = 0;
    bool ended = false;
    auto emit = [&](char16_t c) {
        if (c == 0)
            ended = true;
        else
            out[length++] = c;
    };
    for (int64_t i = 0; i < size && !ended; ++i) step.Feed(bytes[i], emit);
    text.SetLength(length);
    return text;
}

} // namespace ycodec
