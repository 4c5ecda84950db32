#include "system/files/HostPath.h"

#include "core/codecs/YUTF8.h"
#include "core/text/YUnitNarrowing.h"

#include <cstdint>

#if defined(__SSE2__)
#endif

namespace {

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
            return EncodeUTF8(chars, length, bytes);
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
    return DecodeUTF8(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int64_t>(text.size()));
}
