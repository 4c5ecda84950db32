/*
 * Converts between the framework's texts and UTF-8 bytes. Encoding sizes a block for the worst
 * case, writes through the Latin-1 or the UTF-16 loop according to the text's storage, then trims
 * the block. Decoding is a byte-wise state machine that writes into reserved text and sets the
 * length last.
 */
#include "core/YUTF8.h"

#include <new>

namespace {

// Expects a value of at least 0x80, since ASCII is written by the callers. Each multi-byte branch
// leaves its final continuation byte to the shared tail: 0xE9 gives C3, then A9.
uint8_t* PutValue(uint32_t value, uint8_t* out) {
    if (value < 0x800) {
        *out++ = static_cast<uint8_t>(0xC0 | (value >> 6));
    } else if (value < 0x10000) {
        *out++ = static_cast<uint8_t>(0xE0 | (value >> 12));
        *out++ = static_cast<uint8_t>(0x80 | ((value >> 6) & 0x3F));
    } else if (value >= 0x10FE01 && value <= 0x10FEFF) {
        // A raw byte that a decoder kept in a private-use character goes back out as itself.
        *out++ = static_cast<uint8_t>(value & 0xFF);
        // Returns before the shared tail, which would add a continuation byte: 0x10FE80 goes out
        // as the single byte 80.
        return out;
    } else {
        *out++ = static_cast<uint8_t>(0xF0 | (value >> 18));
        *out++ = static_cast<uint8_t>(0x80 | ((value >> 12) & 0x3F));
        *out++ = static_cast<uint8_t>(0x80 | ((value >> 6) & 0x3F));
    }
    *out++ = static_cast<uint8_t>(0x80 | (value & 0x3F));
    return out;
}

bool IsHighSurrogate(uint32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(uint32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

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
            // D83D DE00 gives 0x3D * 0x400 + 0x200 + 0x10000 = 0x1F600.
            if (IsLowSurrogate(c)) out = PutValue((pendingHigh - 0xD800) * 0x400 + (c - 0xDC00) + 0x10000, out);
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
    // A single unit needs at most three bytes and a surrogate pair four for its two units; the
    // extra byte is room for the terminator.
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

// The template's body is visible only here, so each inline capacity in use needs its own
// instantiation.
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
    int32_t expected = 0;
    uint32_t value = 0;
    for (int64_t i = 0; i < size; ++i) {
        const uint32_t b = bytes[i];
        if (expected == 0) {
            // A zero ends the text only between sequences; inside one it counts as a breaking
            // byte.
            if (b == 0) break;
            if (b < 0x80) {
                out[length++] = static_cast<char16_t>(b);
            } else if (b >= 0xC0 && b <= 0xDF) {
                expected = 1;
                value = b & 0x1F;
            } else if (b >= 0xE0 && b <= 0xEF) {
                expected = 2;
                value = b & 0x0F;
            } else if (b >= 0xF0 && b <= 0xF7) {
                expected = 3;
                value = b & 0x07;
            }
            // A stray continuation byte or one from 0xF8 up matches no branch above and yields
            // nothing.
            continue;
        }
        if (b < 0x80 || b > 0xBF) {
            // The broken sequence leaves a mark; the byte that broke it is consumed with it.
            out[length++] = u'\x01';
            expected = 0;
            continue;
        }
        value = value * 64 + (b & 0x3F);
        if (--expected > 0) continue;
        if (value >= 0x10000) {
            // 0xD7C0 is 0xD800 less 0x40, which takes off the 0x10000 offset within the shift:
            // 0x1F600 gives 0xD7C0 + 0x7D = D83D, then DE00.
            out[length++] = static_cast<char16_t>(0xD7C0 + (value >> 10));
            out[length++] = static_cast<char16_t>(0xDC00 | (value & 0x3FF));
        } else if (value != 0xFEFF) {
            // U+FEFF is left out wherever it occurs, not just at the start.
            out[length++] = static_cast<char16_t>(value);
        }
    }
    // A sequence cut off by the end of the input has written nothing, so it leaves no mark.
    text.SetLength(length);
    return text;
}
