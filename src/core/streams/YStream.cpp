/*
 * Builds the general stream services on a few virtual calls: text, zeros, lines, hexadecimal,
 * copying and comparing all end in Read or Write of the actual stream. The services keep no state
 * between calls, so each goes on from the position where the previous one stopped. Their loops
 * take a Read result of zero or less as the end and accept shorter reads before it. Rewinding goes
 * through the virtual Seek, whose base form only moves forward, so a stream that has advanced
 * needs its own Seek for that.
 */
#include "core/streams/YStream.h"

#include "core/values/YBlockText.h"
#include "core/YException.h"
#include "core/codecs/YSurrogates.h"
#include "core/codecs/YUTF8.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int64_t kZeroChunk = 1024;
constexpr int64_t kSkipChunk = 1024;
constexpr int64_t kLineChunk = 256;
constexpr int64_t kTextChunk = 256;
constexpr int64_t kHexChunk = 128;
constexpr int64_t kCompareChunk = 4096;
constexpr int64_t kCopyChunk = 65536;
// UTF-16 units encoded per write; UTF-8 needs at most three bytes for each.
constexpr int32_t kEncodeChunk = 1024;

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Being noreturn, this lets services with a result, such as Read or GetSize, consist of the call
// alone without a return statement.
[[noreturn]] void ThrowNotImplemented(const YString& message) {
    throw YException(message, YErrorCode::ServiceNotProvided);
}

} // namespace

YStream::~YStream() = default;

YStream* YStream::GetSubstream() { ThrowNotImplemented("Service \"return substream\" is not implemented."); }

void YStream::Write(const void* /*data*/, int64_t /*count*/) {
    ThrowNotImplemented("Service \"write to stream\" is not implemented.");
}

void YStream::WriteZeros(int64_t count) {
    static constexpr uint8_t kZeros[kZeroChunk] = {};
    while (count > 0) {
        // A count of 2500 goes out as pieces of 1024, 1024 and 452 bytes, all from the same
        // constant block.
        const int64_t piece = std::min(count, kZeroChunk);
        Write(kZeros, piece);
        count -= piece;
    }
}

int64_t YStream::Read(void* /*buffer*/, int64_t /*count*/) {
    ThrowNotImplemented("Service \"read from stream\" is not implemented.");
}

int32_t YStream::ReadRawLine(char* buffer, int64_t capacity) {
    // A capacity without room for the terminator would write outside the buffer.
    if (capacity < 0) throw YException("Trying to read a string of negative size.", YErrorCode::General);
    if (capacity == 0) return kLineComplete;
    // Stays at kLineAtEnd until a byte is stored, so a last line "ab" without line feed comes back
    // as complete, while an end met after nothing but carriage returns still reports the end.
    int32_t status = kLineAtEnd;
    int64_t stored = 0;
    // One place is kept for the terminator. With a capacity of 256, a line of exactly 255
    // characters returns kLineContinues with its line feed unread; the next call then yields an
    // empty, complete piece.
    while (capacity - stored > 1) {
        char byte;
        if (Read(&byte, 1) <= 0) {
            buffer[stored] = 0;
            return status;
        }
        if (byte == 0 || byte == '\n') {
            buffer[stored] = 0;
            return kLineComplete;
        }
        if (byte == '\r') continue;
        buffer[stored++] = byte;
        status = kLineComplete;
    }
    buffer[stored] = 0;
    return kLineContinues;
}

void YStream::WriteText(const YString& text) {
    if (const char* narrow = text.GetNarrowText()) {
        Write(narrow, text.GetLength());
        return;
    }
    const char16_t* chars = text.GetWideText();
    const int32_t length = text.GetLength();
    uint8_t bytes[3 * kEncodeChunk];
    for (int32_t done = 0; done < length;) {
        // Only a full piece of 1024 units can be shortened below, so piece never drops to 0 and
        // the loop always advances.
        int32_t piece = std::min(length - done, kEncodeChunk);
        // A surrogate pair is encoded together, never split between two pieces.
        if (done + piece < length && IsHighSurrogate(chars[done + piece - 1])) --piece;
        const int64_t size = EncodeUTF8(chars + done, piece, bytes);
        if (size > 0) Write(bytes, size);
        done += piece;
    }
}

void YStream::WriteLine(const YString& text, bool lineFeedOnly) {
    WriteText(text);
    if (lineFeedOnly)
        Write("\n", 1);
    else
        Write("\r\n", 2);
}

void YStream::Seek(int64_t offset, YSeekOrigin origin) {
    // Every origin is turned into a distance from the current position: at 100 in a stream of 1000
    // bytes, -200 from the end gives 700. Only kFromCurrent works without GetPosition.
    int64_t distance = [&]() -> int64_t {
        switch (origin) {
        case kFromStart: return offset - GetPosition();
        case kFromCurrent: return offset;
        case kFromEnd: return offset + GetSize() - GetPosition();
        }
        ThrowInvalidSeekOrigin();
    }();
    // A distance of 0 passes, so seeking to the start of an unread stream works even here.
    if (distance < 0) ThrowNotImplemented("Service \"backward seek in a stream\" is not implemented.");
    char scratch[kSkipChunk];
    while (distance > 0) {
        // Only a read of nothing means the end: a connection may deliver less in the middle.
        const int64_t read = Read(scratch, std::min(distance, kSkipChunk));
        // A target beyond the end is no error: the stream is simply left at its end.
        if (read <= 0) break;
        distance -= read;
    }
}

int64_t YStream::GetPosition() { ThrowNotImplemented("Service \"get stream position\" is not implemented."); }

void YStream::Flush() { ThrowNotImplemented("Service \"flush stream\" is not implemented."); }

bool YStream::IsEnd() { ThrowNotImplemented("Service \"end of stream test\" is not implemented."); }

void YStream::Truncate() { ThrowNotImplemented("Service \"truncate stream\" is not implemented."); }

int64_t YStream::GetSize() { ThrowNotImplemented("Service \"stream size detection\" is not implemented."); }

bool YStream::IsOpen() { return true; }

bool YStream::TryReadLine(YString& line) {
    line.Clear();
    char piece[kLineChunk];
    int32_t status;
    do {
        status = ReadRawLine(piece, kLineChunk);
        line.AppendLatin1(piece, static_cast<uint32_t>(std::strlen(piece)));
    } while (status == kLineContinues);
    // When the last line fills its pieces exactly, say 255 characters and no line feed, the final
    // call reports kLineAtEnd although text was gathered; the second test keeps that line.
    return status != kLineAtEnd || !line.IsEmpty();
}

void YStream::ReadLine(YString& line) {
    if (!TryReadLine(line)) throw YException("Could not load a line from stream.", YErrorCode::ReadWrite);
}

void YStream::ReadLines(YString& text, int32_t count) {
    text.Clear();
    YString line;
    for (int32_t i = 0; i < count; ++i) {
        if (!TryReadLine(line)) break;
        // The line feed comes first, so the lines "a" and "b" give "\na\nb", and a non-empty
        // result tells that at least one line was read, even an empty one.
        text.Append(u'\n');
        text.Append(line);
    }
}

void YStream::ReadAllAsText(YString& text, bool rewind) {
    text.Clear();
    if (rewind) Seek(0, kFromStart);
    uint8_t piece[kTextChunk];
    while (true) {
        const int64_t read = Read(piece, kTextChunk);
        if (read <= 0) break;
        std::replace(piece, piece + read, uint8_t{0}, uint8_t{'\n'});
        text.AppendLatin1(reinterpret_cast<const char*>(piece), static_cast<uint32_t>(read));
    }
}

void YStream::ReadAllAsHex(YString& text, bool rewind) {
    text.Clear();
    if (rewind) Seek(0, kFromStart);
    uint8_t piece[kHexChunk];
    char16_t digits[2 * kHexChunk];
    while (true) {
        const int64_t read = Read(piece, kHexChunk);
        if (read <= 0) break;
        for (int64_t i = 0; i < read; ++i) {
            // The high half of the byte comes first: 0xAF becomes "A", then "F".
            digits[2 * i] = static_cast<char16_t>(kHexDigits[piece[i] >> 4]);
            digits[2 * i + 1] = static_cast<char16_t>(kHexDigits[piece[i] & 15]);
        }
        text.Append(digits, static_cast<int32_t>(2 * read));
    }
}

int32_t YStream::WriteFromHex(const YString& hex) {
    const int32_t length = hex.GetLength();
    // Stops before an unpaired last digit: "A1F" writes the byte 0xA1 and returns 1.
    for (int32_t i = 0; i + 1 < length; i += 2) {
        const uint8_t byte =
            static_cast<uint8_t>(HexDigitValue(hex.GetAt(i)) * 16 + HexDigitValue(hex.GetAt(i + 1)));
        Write(&byte, 1);
    }
    return length / 2;
}

int64_t YStream::CopyToWithProgress(YStream& target, YProgressSink& progress, int64_t count) {
    // Asked even when count is 0 or less, so the source must provide GetSize, if only to return 0
    // for an unknown size.
    const int64_t size = GetSize();
    uint8_t piece[kCopyChunk];
    int64_t total = 0;
    while (count > 0) {
        // Copying all of a 100000-byte stream takes pieces of 65536 and 34464 bytes and reports
        // about 0.66, then 1.
        const int64_t asked = std::min(count, kCopyChunk);
        // The share counts the piece about to be read, but never more than the whole; without a
        // known size there is no share to show.
        const float share =
            size > 0 ? static_cast<float>(std::min(total + asked, size)) / static_cast<float>(size) : 0.0f;
        progress.SetProgressPosition(share);
        // Only a read of nothing ends the copy: a connection delivers short pieces in the middle.
        const int64_t read = Read(piece, asked);
        if (read <= 0) break;
        target.Write(piece, read);
        total += read;
        count -= read;
    }
    return total;
}

int32_t YStream::Compare(YStream& other) {
    uint8_t mine[kCompareChunk];
    uint8_t theirs[kCompareChunk];
    int32_t result;
    while (true) {
        // Whole pieces, so that two streams with equal contents delivered in different pieces
        // compare equal.
        const int64_t myCount = ReadFully(*this, mine, kCompareChunk);
        const int64_t theirCount = ReadFully(other, theirs, kCompareChunk);
        // Unequal counts decide before any byte of these pieces is looked at: with 5000 bytes
        // against 4096, the second round reads 904 and 0 and returns 904. The difference never
        // exceeds 4096, so the cast loses nothing.
        if (myCount != theirCount) return static_cast<int32_t>(myCount - theirCount);
        const int sign = std::memcmp(mine, theirs, static_cast<std::size_t>(myCount));
        result = sign < 0 ? -1 : (sign > 0 ? 1 : 0);
        // A full equal piece proves nothing about what follows, so another round is read; if both
        // streams ended exactly there, it compares zero bytes and finishes with 0.
        if (myCount != kCompareChunk || result != 0) break;
    }
    // Goes to the very start, not to where the comparison began, so a caller that started in the
    // middle must restore its own position.
    Seek(0, kFromStart);
    other.Seek(0, kFromStart);
    return result;
}

void ThrowStreamReadError() {
    throw YException("Could not read the required data from stream.", YErrorCode::ReadWrite);
}

int64_t ReadFully(YStream& stream, void* buffer, int64_t count) {
    auto* bytes = static_cast<uint8_t*>(buffer);
    int64_t total = 0;
    while (total < count) {
        // Asks only for what is missing: if 1000 of 4096 bytes came, the next read wants 3096 and
        // stores them behind the first.
        const int64_t read = stream.Read(bytes + total, count - total);
        if (read <= 0) break;
        total += read;
    }
    return total;
}
