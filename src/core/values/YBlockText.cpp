/*
 * Converts bytes between streams and their text forms, and copies bytes from stream to stream.
 * Encoding works through a small buffer that carries incomplete groups from one read to the next.
 * Decoding chooses hexadecimal or base 64 from the mark and the first character. Base 64 is
 * collected and written in one call, whereas hexadecimal is written byte by byte, so an invalid
 * digit throws after the earlier bytes have reached the target.
 */
#include "core/values/YBlockText.h"

#include "core/YException.h"
#include "core/streams/YBase64.h"
#include "core/streams/YStream.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kBase64Chunk = 192; // a multiple of 3: 256 characters, no padding
constexpr int64_t kCopyChunk = 65536;

// The 6-bit value of a base-64 character, -1 for one outside the alphabet.
int32_t Base64Value(uint32_t c) {
    if (c >= 'A' && c <= 'Z') return static_cast<int32_t>(c - 'A');
    if (c >= 'a' && c <= 'z') return static_cast<int32_t>(c - 'a') + 26;
    if (c >= '0' && c <= '9') return static_cast<int32_t>(c - '0') + 52;
    if (c == '+') return 62;
    if (c == '-') return 63;
    return -1;
}

template <class Unit> int64_t DecodeHex(YStream& target, const Unit* chars, int32_t length) {
    // Digits are taken in pairs and an odd last one is ignored: "7F1" writes the single byte 127.
    for (int32_t i = 0; i + 1 < length; i += 2) {
        const uint8_t byte = static_cast<uint8_t>(HexDigitValue(chars[i]) * 16 + HexDigitValue(chars[i + 1]));
        target.Write(&byte, 1);
    }
    return length / 2;
}

template <class Unit>
int64_t DecodeBase64(YStream& target, const Unit* chars, int32_t start, int32_t length) {
    std::vector<uint8_t> bytes;
    // Four characters give three bytes and the extra 3 covers a partial group, so push_back never
    // reallocates.
    bytes.reserve(static_cast<std::size_t>(length - start) / 4 * 3 + 3);
    uint32_t group = 0;
    int32_t pending = 0;
    // Stays true when the text simply runs out, which makes the closing "=" optional.
    bool finishGroup = true;
    for (int32_t i = start; i < length; ++i) {
        const uint32_t c = chars[i];
        if (c == '\n') continue;
        const int32_t value = Base64Value(c);
        if (value < 0) {
            finishGroup = c == '=';
            break;
        }
        group = (group << 6) | static_cast<uint32_t>(value);
        if (++pending == 4) {
            bytes.push_back(static_cast<uint8_t>(group >> 16));
            bytes.push_back(static_cast<uint8_t>(group >> 8));
            bytes.push_back(static_cast<uint8_t>(group));
            group = 0;
            pending = 0;
        }
    }
    // One pending value holds only 6 bits, too few for a byte. Two values give one byte and three
    // give two. For "QQ==" the group is 16 * 64 + 16 = 1040, shifted left by 12, and its top byte
    // is 65.
    if (finishGroup && pending >= 2) {
        // The pending values fill the top bits of an incomplete group.
        group <<= 6 * (4 - pending);
        bytes.push_back(static_cast<uint8_t>(group >> 16));
        if (pending == 3) bytes.push_back(static_cast<uint8_t>(group >> 8));
    }
    if (!bytes.empty()) target.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    return static_cast<int64_t>(bytes.size());
}

} // namespace

void StreamToBase64Text(YStream& stream, YString& out, YStreamFrom from, YBlockTextMark mark) {
    out = mark == YBlockTextMark::Dollar ? YString("$") : YString();
    if (from == YStreamFrom::Start) stream.Seek(0, YStream::kFromStart);
    // Only whole groups of 3 bytes are encoded before the end, so that a stream that delivers a
    // short chunk in the middle does not put "=" inside the text, where a reader would stop.
    uint8_t chunk[kBase64Chunk];
    char16_t text[kBase64Chunk / 3 * 4];
    int32_t held = 0;
    while (true) {
        // At most 2 bytes are held here, so there is always room to read.
        const int64_t read = stream.Read(chunk + held, kBase64Chunk - held);
        if (read <= 0) break;
        held += static_cast<int32_t>(read);
        // After a first read of 100 bytes, 99 are encoded and 1 moves to the front; the next read
        // then asks for 191.
        const int32_t whole = held - held % 3;
        out.Append(text, EncodeBase64(chunk, whole, text));
        std::memmove(chunk, chunk + whole, static_cast<std::size_t>(held - whole));
        held -= whole;
    }
    // The 0 to 2 bytes left over are the only ones that can form an incomplete group.
    out.Append(text, EncodeBase64(chunk, held, text));
}

int64_t DecodeTextToStream(YStream& target, const YString& text, YBlockTextMark mark) {
    // Must come before the visitor, which reads chars[0].
    if (text.IsEmpty()) return 0;
    const bool dollar = mark == YBlockTextMark::Dollar;
    return text.VisitText([&](const auto* chars, int32_t length) -> int64_t {
        const bool hasDollar = chars[0] == '$';
        if (dollar && !hasDollar) return DecodeHex(target, chars, length);
        // In Plain mode a leading "$" is not skipped: it is outside the alphabet and ends the text
        // with nothing written.
        return DecodeBase64(target, chars, dollar ? 1 : 0, length);
    });
}

int32_t HexDigitValue(char16_t character) {
    if (character >= u'0' && character <= u'9') return character - u'0';
    if (character >= u'A' && character <= u'F') return character - u'A' + 10;
    if (character >= u'a' && character <= u'f') return character - u'a' + 10;
    throw YException("Invalid character to be converted to a number.", YErrorCode::General);
}

int64_t CopyStream(YStream& source, YStream& target, int64_t count) {
    static_assert(kCopyChunk <= 65536);
    uint8_t chunk[kCopyChunk];
    int64_t total = 0;
    while (count > 0) {
        const int64_t asked = std::min(count, kCopyChunk);
        const int64_t read = source.Read(chunk, asked);
        if (read > 0) {
            target.Write(chunk, read);
            total += read;
            count -= read;
        }
        // Also ends a normal copy whose last chunk is partial: 70000 bytes are read as 65536 and
        // then 4464.
        if (read < kCopyChunk) break;
    }
    return total;
}
