#include "system/streams/YSizeStream.h"

#include "core/YException.h"

#include <algorithm>

YSizeStream::~YSizeStream() { Close(); }

void YSizeStream::Open(YStream& parent, int64_t limit, bool seekable) {
    Close();
    OpenOver(&parent, limit, seekable);
}

void YSizeStream::Open(std::unique_ptr<YStream> parent, int64_t limit, bool seekable) {
    Close();
    m_ownedParent = std::move(parent);
    OpenOver(m_ownedParent.get(), limit, seekable);
}

void YSizeStream::OpenOver(YStream* parent, int64_t limit, bool seekable) {
    m_parent = parent;
    m_limit = std::max<int64_t>(limit, 0);
    m_seekable = seekable;
    m_position = 0;
    m_start = seekable && parent ? parent->GetPosition() : 0;
}

void YSizeStream::Close() {
    m_parent = nullptr;
    m_ownedParent.reset();
}

void YSizeStream::Write(const void* data, int64_t count) {
    if (!m_parent) return YStream::Write(data, count);
    const int64_t room = m_limit - m_position;
    const int64_t part = std::min(count, room);
    if (part > 0) {
        m_parent->Write(data, part);
        m_position += part;
    }
    if (count > room)
        throw YException("The stream cannot be written, because its size is out of range.",
                         YErrorCode::ReadWrite);
}

int64_t YSizeStream::Read(void* buffer, int64_t count) {
    if (!m_parent) return YStream::Read(buffer, count);
    const int64_t asked = std::min(count, m_limit - m_position);
    if (asked <= 0) return 0;
    const int64_t read = m_parent->Read(buffer, asked);
    if (read > 0) m_position += read;
    return read;
}

void YSizeStream::Seek(int64_t offset, YSeekOrigin origin) {
    const int64_t base = [&]() -> int64_t {
        switch (origin) {
        case kFromStart: return 0;
        case kFromCurrent: return m_position;
        case kFromEnd: return m_limit;
        }
        ThrowInvalidSeekOrigin();
    }();
    // Offsets are compared and clamped before they are added, so that no offset overflows.
    if (!m_seekable) {
        // An offset equal to the position is taken whatever the origin, and moves nothing; so is a
        // seek that names the position from its origin (the audio readers skip empty chunk rests
        // with Seek(0, kFromCurrent)). Any other throws.
        if (offset != m_position && offset != m_position - base)
            throw YException("Seeking operation is forbidden for the size-stream.", YErrorCode::ReadWrite);
        return;
    }
    m_position = base + std::clamp(offset, -base, m_limit - base);
    if (m_parent) m_parent->Seek(m_start + std::min(m_position, INT64_MAX - m_start), kFromStart);
}

void YSizeStream::Flush() {
    if (!m_parent) return YStream::Flush();
    m_parent->Flush();
}
