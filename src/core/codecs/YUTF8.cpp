#include "core/codecs/YUTF8.h"

#include "core/codecs/YSurrogates.h"
#include "core/codecs/YUTF8Decoder.h"

#include <cstring>
#include <new>

namespace {

// Copies the leading bytes 1 to 7F, 8 at a time, and returns how many; the rest (from the first
// block of 8 with a zero or a byte of 80 or more) is left to the decoder.
int64_t CopyASCIIRun(const uint8_t* bytes, int64_t size, char16_t* out) {
    constexpr uint64_t kOnes = 0x0101010101010101u;
    constexpr uint64_t kHighBits = 0x8080808080808080u;
    int64_t copied = 0;
    for (; copied + 8 <= size; copied += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + copied, 8);
        // Without high bits, a byte of the difference has its high bit only where a zero byte lies
        // at or below it.
        if ((word & kHighBits) || ((word - kOnes) & kHighBits)) break;
        for (int32_t k = 0; k < 8; ++k) out[copied + k] = bytes[copied + k];
    }
    return copied;
}

bool IsContinuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

// Decodes one complete well-formed sequence of two to four bytes at bytes (left bytes remain)
// into out and returns its length; 0 for anything else, which the byte-wise decoder then handles
// with the same result.
int32_t DecodeWellFormed(const uint8_t* bytes, int64_t left, char16_t* out, int32_t& length) {
    const uint32_t lead = bytes[0];
    if (lead >= 0xC2 && lead <= 0xDF) {
        if (left < 2 || !IsContinuation(bytes[1])) return 0;
        out[length++] = static_cast<char16_t>(((lead & 0x1F) << 6) | (bytes[1] & 0x3F));
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (left < 3 || !IsContinuation(bytes[1]) || !IsContinuation(bytes[2])) return 0;
        const uint32_t value = ((lead & 0x0F) << 12) | ((bytes[1] & 0x3Fu) << 6) | (bytes[2] & 0x3F);
        if (value < 0x800 || (value >= 0xD800 && value <= 0xDFFF)) return 0;
        if (value != 0xFEFF) out[length++] = static_cast<char16_t>(value);
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (left < 4 || !IsContinuation(bytes[1]) || !IsContinuation(bytes[2]) || !IsContinuation(bytes[3]))
            return 0;
        const uint32_t value = ((lead & 0x07) << 18) | ((bytes[1] & 0x3Fu) << 12) |
                               ((bytes[2] & 0x3Fu) << 6) | (bytes[3] & 0x3F);
        if (value < 0x10000 || value > 0x10FFFF) return 0;
        out[length++] = static_cast<char16_t>(0xD7C0 + (value >> 10));
        out[length++] = static_cast<char16_t>(0xDC00 | (value & 0x3FF));
        return 4;
    }
    return 0;
}

uint8_t* PutValue(uint32_t value, uint8_t* out) {
    if (value < 0x800) {
        *out++ = static_cast<uint8_t>(0xC0 | (value >> 6));
    } else if (value < 0x10000) {
        *out++ = static_cast<uint8_t>(0xE0 | (value >> 12));
        *out++ = static_cast<uint8_t>(0x80 | ((value >> 6) & 0x3F));
    } else if (value >= 0x10FE01 && value <= 0x10FEFF) {
        // A raw byte that a decoder kept in a private-use character goes back out as itself.
        *out++ = static_cast<uint8_t>(value & 0xFF);
        return out;
    } else {
        *out++ = static_cast<uint8_t>(0xF0 | (value >> 18));
        *out++ = static_cast<uint8_t>(0x80 | ((value >> 12) & 0x3F));
        *out++ = static_cast<uint8_t>(0x80 | ((value >> 6) & 0x3F));
    }
    *out++ = static_cast<uint8_t>(0x80 | (value & 0x3F));
    return out;
}

// The UTF-8 of Latin-1 bytes: at most two bytes each.
int64_t EncodeLatin1(const unsigned char* chars, int32_t count, uint8_t* out) {
    uint8_t* start = out;
    for (int32_t i = 0; i < count; ++i) {
        if (chars[i] < 0x80)
            *out++ = chars[i];
        else
            out = PutValue(chars[i], out);
    }
    return out - start;
}

} // namespace

int64_t EncodeUTF8(const char16_t* chars, int32_t count, uint8_t* out) {
    uint8_t* start = out;
    uint32_t pendingHigh = 0;
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t c = chars[i];
        if (pendingHigh) {
            if (IsLowSurrogate(c))
                out = PutValue((pendingHigh - 0xD800) * 0x400 + (c - 0xDC00) + 0x10000, out);
            pendingHigh = 0;
        } else if (IsHighSurrogate(c)) {
            pendingHigh = c;
        } else if (IsLowSurrogate(c)) {
            // a low surrogate without its high one is dropped
        } else if (c < 0x80) {
            *out++ = static_cast<uint8_t>(c);
        } else {
            out = PutValue(c, out);
        }
    }
    return out - start;
}

template <int32_t InlineCapacity>
YBuffer EncodeUTF8(const YTextStorage<InlineCapacity>& text, bool terminator) {
    YBuffer block;
    block.Resize(3 * static_cast<int64_t>(text.GetLength()) + 1);
    int64_t size = text.VisitText([&](const auto* chars, int32_t length) {
        if constexpr (sizeof(*chars) == 1)
            return EncodeLatin1(chars, length, block.GetData());
        else
            return EncodeUTF8(chars, length, block.GetData());
    });
    if (terminator) block.GetData()[size++] = 0;
    block.Resize(size);
    return block;
}

template YBuffer EncodeUTF8(const YTextStorage<23>&, bool);
template YBuffer EncodeUTF8(const YTextStorage<59>&, bool);

YString DecodeUTF8(const uint8_t* bytes, int64_t size) {
    if (size <= 0) return YString();
    // Every byte gives at most one unit (four bytes give a surrogate pair).
    if (size >= INT32_MAX) throw std::bad_alloc();
    YString text;
    text.Reserve(static_cast<int32_t>(size));
    char16_t* out = text.GetWritableText();
    int32_t length = 0;
    bool ended = false;
    auto emit = [&](char16_t c) {
        if (c == 0)
            ended = true;
        else
            out[length++] = c;
    };
    YUTF8Decoder decoder;
    int64_t i = 0;
    while (i < size && !ended) {
        if (decoder.IsIdle()) {
            // Well-formed input never reaches the byte-wise decoder.
            const int64_t run = CopyASCIIRun(bytes + i, size - i, out + length);
            i += run;
            length += static_cast<int32_t>(run);
            if (i == size) break;
            const uint8_t byte = bytes[i];
            if (byte != 0 && byte < 0x80) {
                out[length++] = byte;
                ++i;
                continue;
            }
            const int32_t decoded = DecodeWellFormed(bytes + i, size - i, out, length);
            if (decoded > 0) {
                i += decoded;
                continue;
            }
        }
        decoder.Feed(bytes[i++], emit);
    }
    text.SetLength(length);
    return text;
}
