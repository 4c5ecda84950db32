#include "core/codecs/HostPath.h"

#include "core/codecs/YUTF8.h"
#include "core/text/YUnitNarrowing.h"

#include <cstdint>

#if defined(__SSE2__)
#endif

namespace {

// A name byte that is no part of valid UTF-8 stands in a text as the unit U+DC00 plus the byte (a
// low surrogate that no valid text holds alone), so that every name a folder lists names that
// file again when it goes back to the system.
constexpr char16_t kHostByteEscape = 0xDC00;

bool IsEscapedHostByte(uint32_t unit) {
    return unit >= kHostByteEscape + 0x80 && unit <= kHostByteEscape + 0xFF;
}

int64_t EncodeHostUnits(const char16_t* chars, int32_t length, uint8_t* bytes) {
    uint8_t* at = bytes;
    int32_t from = 0;
    for (int32_t i = 0; i < length; ++i) {
        if (!IsEscapedHostByte(chars[i]) || (i > 0 && chars[i - 1] >= 0xD800 && chars[i - 1] < 0xDC00))
            continue;
        at += EncodeUTF8(chars + from, i - from, at);
        *at++ = static_cast<uint8_t>(chars[i] - kHostByteEscape);
        from = i + 1;
    }
    return at + EncodeUTF8(chars + from, length - from, at) - bytes;
}

// The length of the valid UTF-8 sequence at the bytes (shortest form, no surrogates, at most
// U+10FFFF) and its value; 0 when the bytes begin no such sequence.
int32_t DecodeHostSequence(const uint8_t* bytes, size_t available, uint32_t& value) {
    const uint8_t lead = bytes[0];
    int32_t length = 0;
    uint32_t minimum = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    if (available < static_cast<size_t>(length)) return 0;
    for (int32_t i = 1; i < length; ++i) {
        if ((bytes[i] & 0xC0) != 0x80) return 0;
        value = value << 6 | (bytes[i] & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value < 0xE000)) return 0;
    return length;
}

std::string EncodedHostPath(const YString& path) {
    // Encoded straight into the result: a path is converted for every file operation.
    std::string out(3 * static_cast<size_t>(path.GetLength()), '\0');
    auto* bytes = reinterpret_cast<uint8_t*>(out.data());
    const int64_t size = path.VisitText([bytes](const auto* chars, int32_t length) -> int64_t {
        if constexpr (sizeof(*chars) == 1) {
            // 8-bit texts are Latin-1: below 0x80 one byte, above it two.
            uint8_t* at = bytes;
            for (int32_t i = 0; i < length; ++i) {
                const uint32_t c = chars[i];
                if (c < 0x80) {
                    *at++ = static_cast<uint8_t>(c);
                } else {
                    *at++ = static_cast<uint8_t>(0xC0 | (c >> 6));
                    *at++ = static_cast<uint8_t>(0x80 | (c & 0x3F));
                }
            }
            return at - bytes;
        } else {
            return EncodeHostUnits(chars, length, bytes);
        }
    });
    out.resize(static_cast<size_t>(size));
    return out;
}

// Copies the units a byte each into out and tells whether all were ASCII (out then holds them).
bool NarrowASCII(const char16_t* units, int32_t count, char* out) {
    return NarrowUnits(units, count, reinterpret_cast<unsigned char*>(out)) < 0x80;
}

} // namespace

std::string ToHostPath(const YString& path) {
    // Most paths are ASCII: one byte per unit, into a result of the right size at once.
    if (const char16_t* units = path.GetWideText()) {
        std::string out(static_cast<size_t>(path.GetLength()), '\0');
        if (NarrowASCII(units, path.GetLength(), out.data())) return out;
    }
    return EncodedHostPath(path);
}

YString FromHostPath(const std::string& text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const size_t size = text.size();
    size_t ascii = 0;
    while (ascii < size && bytes[ascii] < 0x80) ++ascii;
    if (ascii == size) return DecodeUTF8(bytes, static_cast<int64_t>(size));
    // Decoded here rather than by the general decoder, which drops byte-order marks and replaces
    // broken sequences: a name must come back unit for unit.
    std::u16string units(bytes, bytes + ascii);
    for (size_t at = ascii; at < size;) {
        uint32_t value = bytes[at];
        if (value == 0) break;
        const int32_t length = value < 0x80 ? 1 : DecodeHostSequence(bytes + at, size - at, value);
        if (length == 0) {
            units.push_back(static_cast<char16_t>(kHostByteEscape + bytes[at++]));
            continue;
        }
        at += static_cast<size_t>(length);
        if (value < 0x10000) {
            units.push_back(static_cast<char16_t>(value));
        } else {
            units.push_back(static_cast<char16_t>(0xD800 + ((value - 0x10000) >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + ((value - 0x10000) & 0x3FF)));
        }
    }
    return YString(units.data(), static_cast<int32_t>(units.size()));
}
