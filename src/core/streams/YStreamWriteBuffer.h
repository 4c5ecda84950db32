#pragma once

#include "core/values/YBuffer.h"
#include "core/Forward.h"

#include <cstdint>

// Gathers small writes to a stream in a buffer: the YBX writer's output. Bytes reach the target
// exactly in the order they were appended; a chunk too large for the buffer goes to the target
// directly, after the bytes waiting before it.
class YStreamWriteBuffer {
public:
    // A buffer of capacity owned bytes in front of the target.
    YStreamWriteBuffer(YStream* target, int32_t capacity);
    YStreamWriteBuffer(const YStreamWriteBuffer&) = delete;
    YStreamWriteBuffer& operator=(const YStreamWriteBuffer&) = delete;
    // Writes the bytes still waiting. A failure of the target cannot leave a destructor, so
    // owners that must know call Flush first.
    ~YStreamWriteBuffer();

    void Append(const void* data, int64_t count);
    void AppendByte(uint8_t byte) { Append(&byte, 1); }
    // Writes the waiting bytes to the target.
    void Flush();

    YStream* GetTarget() const { return m_target; }
    int32_t GetPendingCount() const { return m_pending; }

private:
    YStream* m_target;
    YBuffer m_buffer; // its size is the capacity
    int32_t m_pending = 0;
};
