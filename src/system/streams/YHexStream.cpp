#include "system/streams/YHexStream.h"

#include "core/values/YBlockText.h"
#include "core/YException.h"

#include <algorithm>

namespace {

// Bytes per call to the inner stream.
constexpr int64_t kPiece = 128;

constexpr char kHexDigits[] = "0123456789ABCDEF";

// The inner stream's offset for a byte offset, saturated rather than overflowing.
int64_t CharactersFor(int64_t bytes) {
    if (bytes > INT64_MAX / 2) return INT64_MAX;
    if (bytes < INT64_MIN / 2) return INT64_MIN;
    return bytes * 2;
}

} // namespace

void YHexStream::Write(const void* data, int64_t count) {
    if (!m_inner) return YStream::Write(data, count);
    const auto* bytes = static_cast<const uint8_t*>(data);
    char digits[2 * kPiece];
    while (count > 0) {
        const int64_t piece = std::min(count, kPiece);
        for (int64_t i = 0; i < piece; ++i) {
            digits[2 * i] = kHexDigits[bytes[i] >> 4];
            digits[2 * i + 1] = kHexDigits[bytes[i] & 15];
        }
        m_inner->Write(digits, 2 * piece);
        bytes += piece;
        count -= piece;
    }
}

int64_t YHexStream::Read(void* buffer, int64_t count) {
    if (!m_inner) return YStream::Read(buffer, count);
    auto* bytes = static_cast<uint8_t*>(buffer);
    char digits[2 * kPiece];
    int64_t total = 0;
    while (count > 0) {
        const int64_t piece = std::min(count, kPiece);
        // Whole pieces only: an inner stream that delivers an odd number of characters in the
        // middle must not lose the digit that pairs with the next piece.
        const int64_t obtained = ReadFully(*m_inner, digits, 2 * piece) / 2;
        for (int64_t i = 0; i < obtained; ++i)
            bytes[total + i] =
                static_cast<uint8_t>(HexDigitValue(static_cast<unsigned char>(digits[2 * i])) * 16 +
                                     HexDigitValue(static_cast<unsigned char>(digits[2 * i + 1])));
        total += obtained;
        count -= obtained;
        if (obtained < piece) break;
    }
    return total;
}

void YHexStream::Seek(int64_t offset, YSeekOrigin origin) {
    if (!m_inner) return YStream::Seek(offset, origin);
    switch (origin) {
    case kFromStart:
    case kFromCurrent: m_inner->Seek(CharactersFor(offset), origin); return;
    case kFromEnd: {
        // Counted from the last whole byte, so that an odd last digit cannot shift every pair.
        const int64_t size = GetSize();
        const int64_t target = offset > INT64_MAX - size ? INT64_MAX : size + offset;
        m_inner->Seek(CharactersFor(target), kFromStart);
        return;
    }
    }
    ThrowInvalidSeekOrigin();
}

int64_t YHexStream::GetPosition() {
    if (!m_inner) return YStream::GetPosition();
    return m_inner->GetPosition() / 2;
}

void YHexStream::Flush() {
    if (!m_inner) return YStream::Flush();
    m_inner->Flush();
}

bool YHexStream::IsEnd() {
    if (!m_inner) return YStream::IsEnd();
    return m_inner->IsEnd();
}

int64_t YHexStream::GetSize() {
    if (!m_inner) return YStream::GetSize();
    return m_inner->GetSize() / 2;
}
