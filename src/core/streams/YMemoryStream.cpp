#include "core/streams/YMemoryStream.h"

#include "core/YException.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

YMemoryStream::~YMemoryStream() { Clear(); }

void YMemoryStream::Reserve(int64_t needed) {
    const int64_t capacity = m_block.GetSize();
    // A borrowed block is never written: the first write copies it into an owned one.
    if (capacity >= needed && !m_block.IsBorrowed()) return;
    int64_t grown = needed;
    if (capacity > 0 && needed >= 3) {
        if (needed > (int64_t{1} << 62)) throw std::bad_alloc();
        grown = std::max(capacity, static_cast<int64_t>(std::bit_ceil(static_cast<uint64_t>(needed))));
    }
    m_block.Resize(std::max(grown, capacity));
}

void YMemoryStream::Write(const void* data, int64_t count) {
    if (count < 0) throw YException("Trying to write a block of negative size.", YErrorCode::General);
    if (count == 0) return;
    if (count > INT64_MAX - m_position) throw std::bad_alloc();
    Reserve(std::max(m_position + count, m_size));
    std::memcpy(m_block.GetData() + m_position, data, static_cast<std::size_t>(count));
    m_position += count;
    m_size = std::max(m_size, m_position);
}

int64_t YMemoryStream::Read(void* buffer, int64_t count) {
    if (count < 0) throw YException("Trying to read a block of negative size.", YErrorCode::General);
    const int64_t available = m_position < m_size ? m_size - m_position : 0;
    const int64_t copied = std::min(count, available);
    if (copied > 0) std::memcpy(buffer, m_block.GetData() + m_position, static_cast<std::size_t>(copied));
    m_position += copied;
    // Streams are mostly read from start to end in blocks of one size: the next block is fetched
    // from memory while the caller works on this one (a few KiB at most, so reads of whole large
    // blocks fetch nothing twice).
    static constexpr int64_t kMostFetchedAhead = 4096;
    const int64_t ahead = std::min({copied, kMostFetchedAhead, m_size - m_position});
    for (int64_t offset = 0; offset < ahead; offset += 64) __builtin_prefetch(m_block.GetData() + m_position + offset);
    return copied;
}

int32_t YMemoryStream::ReadRawLine(char* buffer, int64_t capacity) {
    if (capacity < 0) throw YException("Trying to read a string of negative size.", YErrorCode::General);
    if (capacity == 0) return kLineComplete;
    if (m_position >= m_size) {
        buffer[0] = 0;
        return kLineAtEnd;
    }
    const uint8_t* data = m_block.GetData();
    int64_t stored = 0;
    int32_t status = kLineComplete;
    // Room for the terminator alone: nothing can be stored, the line goes on.
    if (capacity == 1) status = kLineContinues;
    while (status == kLineComplete && m_position < m_size) {
        const uint8_t byte = data[m_position++];
        if (byte == '\r') continue;
        if (byte == '\n') break;
        buffer[stored++] = static_cast<char>(byte);
        if (stored == capacity - 1) status = kLineContinues;
    }
    buffer[stored] = 0;
    return status;
}

void YMemoryStream::Seek(int64_t offset, YSeekOrigin origin) {
    const int64_t base = [&]() -> int64_t {
        switch (origin) {
        case kFromStart: return 0;
        case kFromCurrent: return m_position;
        case kFromEnd: return m_size;
        }
        ThrowInvalidSeekOrigin();
    }();
    // Clamped before adding, so that no offset can overflow the sum.
    m_position = base + std::clamp(offset, -base, m_size - base);
}

void YMemoryStream::AttachBuffer(const void* data, int64_t size) {
    m_block.AttachBorrowed(data, size);
    m_size = size;
    m_position = 0;
}

void YMemoryStream::Clear() {
    m_block.Free();
    m_size = 0;
    m_position = 0;
}

void YMemoryStream::SetSize(int64_t size) {
    if (size < 0) size = 0;
    if (size != m_block.GetSize()) Reserve(size);
    m_size = size;
    m_position = std::min(m_position, size);
}

void YMemoryStream::DetachBuffer(YBuffer& target) {
    if (!m_block.IsBorrowed() && m_block.GetSize() != m_size) m_block.Resize(m_size);
    target = std::move(m_block);
    m_size = 0;
    m_position = 0;
}
