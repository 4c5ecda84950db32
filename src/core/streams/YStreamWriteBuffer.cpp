#include "core/streams/YStreamWriteBuffer.h"

#include "core/YLockGuard.h"
#include "core/streams/YStream.h"

#include <cstring>

YStreamWriteBuffer::YStreamWriteBuffer(YStream* target, int32_t capacity) : m_target(target) {
    m_buffer.Resize(capacity > 0 ? capacity : 1);
}

YStreamWriteBuffer::~YStreamWriteBuffer() {
    RunGuarded("YStreamWriteBuffer::~YStreamWriteBuffer", [this] { Flush(); });
}

void YStreamWriteBuffer::Append(const void* data, int64_t count) {
    if (count <= 0) return;
    const int64_t capacity = m_buffer.GetSize();
    // The buffer is sent once the new bytes would reach its capacity.
    if (m_pending + count >= capacity) {
        Flush();
        if (count >= capacity) {
            m_target->Write(data, count);
            return;
        }
    }
    std::memcpy(m_buffer.GetData() + m_pending, data, static_cast<std::size_t>(count));
    m_pending += static_cast<int32_t>(count);
}

void YStreamWriteBuffer::Flush() {
    if (m_pending == 0) return;
    // Forgotten before writing, so that a failing target is not handed the same bytes twice.
    const int32_t pending = m_pending;
    m_pending = 0;
    m_target->Write(m_buffer.GetData(), pending);
}
