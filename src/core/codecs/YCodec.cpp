/*
 * Turns texts into bytes and back for the Latin-1, UTF-8 and UTF-16 codecs, either as whole blocks
 * or line by line through a YTextStreamBuffer. Line reading runs ReadLine with the codec's
 * decoding step, and ReadLine calls RefillBuffer whenever the buffer is used up. Line writing
 * stores encoded bytes in the buffer and calls FlushBuffer as it fills, so bytes may still wait
 * there after WriteText returns. The header methods go to the stream itself, past the buffer, so
 * they belong before any buffered reading or writing.
 */
#include "core/codecs/YCodec.h"

#include "core/values/YBuffer.h"
#include "core/codecs/YCodePage.h"
#include "core/codecs/YCodecLoops.h"
#include "core/YException.h"
#include "core/codecs/YSurrogates.h"
#include "core/format/YFormatter.h"
#include "core/text/YStringCompare.h"
#include "core/codecs/YUTF8.h"
#include "core/codecs/YUTF8Decoder.h"
#include "core/streams/YStream.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// Characters are encoded in slices of this many units, so writing needs no block of the whole
// text's size.
constexpr int32_t kSliceUnits = 256;

// The slices of a text's characters as UTF-16, and 8-bit texts are widened as Latin-1. A slice
// that does not reach the end of the text stops before its trailing run of high surrogates: a
// high surrogate pairs with what follows it, and two in a row drop each other, so how a run pairs
// depends on where it starts. Only a slice of nothing but high surrogates stays whole, and with
// its even length it leaves nothing pending, as the whole text would.
template <class Visit> void ForEachSlice(const YString& text, Visit&& visit) {
    static_assert(kSliceUnits % 2 == 0);
    text.VisitText([&](const auto* chars, int32_t length) {
        char16_t slice[kSliceUnits];
        for (int32_t start = 0; start < length;) {
            int32_t count = std::min(kSliceUnits, length - start);
            for (int32_t i = 0; i < count; ++i) slice[i] = chars[start + i];
            if (start + count < length) {
                // With 300 units and a high surrogate at index 255, the first slice shrinks to 255
                // units and the second starts with that surrogate, next to the unit it pairs with.
                int32_t kept = count;
                while (kept > 0 && IsHighSurrogate(slice[kept - 1])) --kept;
                if (kept > 0) count = kept;
            }
            visit(static_cast<const char16_t*>(slice), count);
            start += count;
        }
    });
}

} // namespace

namespace ycodec {

bool RefillBuffer(YTextStreamBuffer& buffer) {
    // Reset before the read, so that a failed refill leaves an empty buffer rather than bytes
    // already consumed.
    buffer.position = 0;
    buffer.count = 0;
    if (buffer.capacity <= 0) return false;
    // The read is capped because count is a 32-bit field, while capacity has 64 bits.
    const int64_t read = buffer.stream->Read(buffer.data, std::min<int64_t>(buffer.capacity, INT32_MAX));
    if (read <= 0) return false;
    buffer.count = static_cast<int32_t>(read);
    return true;
}

void FlushBuffer(YTextStreamBuffer& buffer) {
    // Forgotten before writing, so that a failing stream is not handed the same bytes again by
    // the owner's final write.
    const int32_t count = buffer.count;
    buffer.count = 0;
    if (count > 0) buffer.stream->Write(buffer.data, count);
}

// PutUnit comes here when the buffer cannot hold even one unit; it has flushed any waiting bytes
// by then, so the order in the stream is kept.
void WriteDirectly(YTextStreamBuffer& buffer, const uint8_t* bytes, int32_t count) {
    buffer.stream->Write(bytes, count);
}

} // namespace ycodec

void YCodec::WriteLine(YTextStreamBuffer& buffer, const YString& text) const {
    // A copy takes the line feed, which leaves the caller's text alone and lets the codec encode
    // the feed like any other character, as 0A 00 in UTF-16.
    YString line(text);
    line.Append(u'\n');
    WriteText(buffer, line);
}

// 8-bit texts -----------------------------------------------------------------------------------

YBuffer YString::To8Bit(bool terminator) const {
    YBuffer block;
    const int32_t length = GetLength();
    // Widened before the addition, so the terminator cannot overflow a 32-bit length.
    block.Resize(static_cast<int64_t>(length) + (terminator ? 1 : 0));
    uint8_t* out = block.GetData();
    VisitText([&](const auto* chars, int32_t count) {
        for (int32_t i = 0; i < count; ++i) {
            const char16_t c = chars[i];
            // Above Latin-1, an accented letter keeps at least its base letter.
            out[i] = static_cast<uint8_t>(c < 256 ? c : FoldAccentedCharacter(c));
        }
    });
    if (terminator) out[length] = 0;
    return block;
}

void YString::WriteUTF8(YTextStreamBuffer& buffer, bool terminator) const {
    const YBuffer bytes = EncodeUTF8(*this, terminator);
    const int64_t size = bytes.GetSize();
    // Strictly less, so one byte of the buffer stays free, the same limit PutBytes keeps. With
    // capacity 16 and 10 bytes waiting, 5 more are stored, while 6 more cause a flush and a direct
    // write.
    if (buffer.count + size < buffer.capacity) {
        if (size > 0)
            std::memcpy(buffer.data + buffer.count, bytes.GetData(), static_cast<std::size_t>(size));
        buffer.count += static_cast<int32_t>(size);
        return;
    }
    // The waiting bytes are older than this text and must reach the stream first.
    ycodec::FlushBuffer(buffer);
    if (size > 0) buffer.stream->Write(bytes.GetData(), size);
}

YString YASCIICodec::GetName() const { return "ascii"; }

// Carriage returns and line feeds stay in the text here; only ReadText treats them specially.
YString YASCIICodec::DecodeBuffer(const YBuffer& block) const {
    return ycodec::DecodeBlock(block.GetData(), block.GetSize(), ycodec::YLatin1Step());
}

YBuffer YASCIICodec::EncodeBuffer(const YString& text, bool terminator) const {
    return text.To8Bit(terminator);
}

void YASCIICodec::ReadHeader(YStream&) const {}

void YASCIICodec::WriteHeader(YStream&) const {}

bool YASCIICodec::ReadText(YTextStreamBuffer& buffer, YString& text) const {
    return ycodec::ReadLine(buffer, text, ycodec::YLatin1Step());
}

void YASCIICodec::WriteText(YTextStreamBuffer& buffer, const YString& text) const {
    text.VisitText([&](const auto* chars, int32_t length) {
        // The cast cuts each character to its low byte: U+20AC goes out as AC.
        for (int32_t i = 0; i < length; ++i) ycodec::PutByte(buffer, static_cast<uint8_t>(chars[i]));
    });
}

// UTF-8 ------------------------------------------------------------------------------------------

YString YUTF8Codec::GetName() const { return "utf8"; }

YString YUTF8Codec::DecodeBuffer(const YBuffer& block) const {
    return DecodeUTF8(block.GetData(), block.GetSize());
}

YBuffer YUTF8Codec::EncodeBuffer(const YString& text, bool terminator) const {
    return EncodeUTF8(text, terminator);
}

void YUTF8Codec::ReadHeader(YStream&) const {}

void YUTF8Codec::WriteHeader(YStream&) const {}

bool YUTF8Codec::ReadText(YTextStreamBuffer& buffer, YString& text) const {
    // A new decoder for each line loses no bytes, because a line ends only on a unit the decoder
    // has completed. Within a line it keeps its state over refills, so a sequence may straddle two
    // of them.
    return ycodec::ReadLine(buffer, text, YUTF8Decoder());
}

void YUTF8Codec::WriteText(YTextStreamBuffer& buffer, const YString& text) const {
    ForEachSlice(text, [&](const char16_t* chars, int32_t count) {
        // Three bytes per unit are enough: a single unit needs at most three, and a surrogate pair
        // makes four bytes out of two units.
        uint8_t bytes[3 * kSliceUnits];
        ycodec::PutBytes(buffer, bytes, EncodeUTF8(chars, count, bytes));
    });
}

// UTF-16 -----------------------------------------------------------------------------------------

YString YUTF16Codec::GetName() const { return "utf16"; }

YString YUTF16Codec::DecodeBuffer(const YBuffer& block) const {
    YString text;
    // An odd last byte is ignored: 5 bytes give 2 units.
    const int64_t units = block.GetSize() / 2;
    if (units <= 0) return text;
    if (units >= INT32_MAX) throw std::bad_alloc();
    const uint8_t* bytes = block.GetData();
    text.Reserve(static_cast<int32_t>(units));
    char16_t* out = text.GetWritableText();
    int32_t length = 0;
    for (; length < units; ++length) {
        // Built from single bytes, low one first, so the machine's own byte order plays no part:
        // AC 20 gives 0x20AC.
        const char16_t unit = static_cast<char16_t>(bytes[2 * length] | (bytes[2 * length + 1] << 8));
        if (unit == 0) break;
        out[length] = unit;
    }
    // The units went in through a raw pointer, so the text learns its length only here; it is
    // shorter than the reserved room when a zero unit ended the loop.
    text.SetLength(length);
    return text;
}

YBuffer YUTF16Codec::EncodeBuffer(const YString& text, bool terminator) const {
    YBuffer block;
    const int32_t length = text.GetLength();
    block.Resize(2 * (static_cast<int64_t>(length) + (terminator ? 1 : 0)));
    uint8_t* out = block.GetData();
    text.VisitText([&](const auto* chars, int32_t count) {
        for (int32_t i = 0; i < count; ++i) {
            const char16_t c = chars[i];
            out[2 * i] = static_cast<uint8_t>(c & 0xFF);
            // Zero for every character of an 8-bit text, whose values stay below 256.
            out[2 * i + 1] = static_cast<uint8_t>(c >> 8);
        }
    });
    if (terminator) out[2 * length] = out[2 * length + 1] = 0;
    return block;
}

void YUTF16Codec::ReadHeader(YStream& stream) const {
    uint8_t mark[2];
    for (uint8_t& byte : mark) {
        // Any result but 1 counts as a missing byte, be it the end of the stream or a failed read.
        if (stream.Read(&byte, 1) != 1)
            throw YException("Could not read the required data from stream.", YErrorCode::ReadWrite);
    }
    if (mark[0] != 0xFF || mark[1] != 0xFE) throw YException("Invalid UTF8 header.", YErrorCode::General);
}

void YUTF16Codec::WriteHeader(YStream& stream) const {
    const uint8_t mark[2] = {0xFF, 0xFE};
    stream.Write(&mark[0], 1);
    stream.Write(&mark[1], 1);
}

bool YUTF16Codec::ReadText(YTextStreamBuffer& buffer, YString& text) const {
    // A single byte left over at the end of the stream stays in the step and adds nothing to the
    // text.
    return ycodec::ReadLine(buffer, text, ycodec::YUTF16Step());
}

void YUTF16Codec::WriteText(YTextStreamBuffer& buffer, const YString& text) const {
    text.VisitText([&](const auto* chars, int32_t length) {
        // Surrogates are written as they stand, paired or not, so no slicing is needed. PutUnit16
        // flushes before a unit that might not fit, so none is split between two writes: with
        // capacity 8, the flush comes once 6 bytes wait.
        for (int32_t i = 0; i < length; ++i) ycodec::PutUnit16(buffer, chars[i]);
    });
}
