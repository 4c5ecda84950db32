#pragma once

#include "core/values/YBuffer.h"
#include "core/streams/YStream.h"

#include <cstdint>

// A growable block of bytes in memory, or an outside block read without owning it. The block
// record's size is the capacity; the stream's size counts the valid bytes. A write into a
// borrowed block first copies it into an owned one: the outside bytes are never changed, moved
// or freed.
class YMemoryStream : public YStream {
public:
    YMemoryStream() = default;
    ~YMemoryStream() override;

    void Write(const void* data, int64_t count) override;
    int64_t Read(void* buffer, int64_t count) override;
    // Takes the line straight from the block; a zero byte is stored like any other byte.
    int32_t ReadRawLine(char* buffer, int64_t capacity) override;
    // The position becomes the target clamped to [0, size].
    void Seek(int64_t offset, YSeekOrigin origin) override;
    int64_t GetPosition() override { return m_position; }
    void Flush() override {}
    bool IsEnd() override { return m_position >= m_size; }
    int64_t GetSize() override { return m_size; }

    // Reads the given bytes without owning them: capacity and size are the given size, position 0.
    void AttachBuffer(const void* data, int64_t size);
    // Frees an owned block or forgets a borrowed one; capacity, size and position become 0.
    void Clear();
    // Sets the number of valid bytes; the block grows as for writing but never shrinks, and bytes
    // beyond the old size are not cleared.
    void SetSize(int64_t size);
    // Hands the block over: the target record gets the valid bytes (an owned block trimmed to
    // exactly that size) and the stream is left empty.
    void DetachBuffer(YBuffer& target);

    const uint8_t* GetData() const { return m_block.GetData(); }
    int64_t GetCapacity() const { return m_block.GetSize(); }

private:
    // Makes room for needed bytes: exactly that many at first, then powers of two.
    void Reserve(int64_t needed);

    YBuffer m_block;
    int64_t m_size = 0;
    int64_t m_position = 0;
};
