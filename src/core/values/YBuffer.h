#pragma once

#include "core/containers/YRecordPool.h"

#include <cstdint>
#include <memory>

// A block of bytes: a pointer, a size and whether the bytes are only borrowed. Owned bytes live on
// the general heap and go with the record; borrowed bytes belong to someone else and are never
// freed or reallocated through it.
class YBuffer {
public:
    constexpr YBuffer() noexcept = default;
    // A new record with its own copy of the bytes, even when the source only borrows them.
    YBuffer(const YBuffer& other);
    YBuffer(YBuffer&& other) noexcept
        : m_data(other.m_data), m_size(other.m_size), m_borrowed(other.m_borrowed) {
        other.Forget();
    }
    YBuffer& operator=(const YBuffer&) = delete;
    YBuffer& operator=(YBuffer&& other) noexcept;
    ~YBuffer() { Free(); }

    uint8_t* GetData() const { return m_data; }
    int64_t GetSize() const { return m_size; }
    bool IsBorrowed() const { return m_borrowed; }

    // Frees the owned bytes (borrowed ones are only forgotten); the record becomes empty.
    void Free() noexcept;
    // Frees the record's own bytes, then refers to the given bytes without owning them.
    void AttachBorrowed(const void* data, int64_t size);
    // Owned bytes reallocated to the size, contents kept up to the smaller size. Borrowed bytes
    // are first copied into an owned block, since they may not be reallocated.
    void Resize(int64_t size);
    // Owned bytes holding a copy of the given ones.
    void AssignCopy(const void* data, int64_t size);

    // The length of the zero-terminated 8-bit text at the position, found without looking past
    // the end of the bytes.
    int64_t GetStringLength(int64_t position) const;
    // Throws "Data range not available." unless [offset, offset + size) lies within the bytes.
    void CheckRange(int64_t offset, int64_t size) const;

private:
    void Forget() noexcept {
        m_data = nullptr;
        m_size = 0;
        m_borrowed = false;
    }

    uint8_t* m_data = nullptr;
    int64_t m_size = 0;
    bool m_borrowed = false;
};

// The program-wide source of YBuffer records. Documents make and drop them by the thousand, so
// they are carved from 4 KiB blocks (162 records each) that are never given back, and returned
// records are reused last in, first out. Every thread that loads or saves documents uses it.
class YBufferRecordPool : public YRecordPool<YBuffer> {
public:
    static constexpr int32_t kRecordSize = 24;

    constexpr YBufferRecordPool() : YRecordPool<YBuffer>(YRecordBlocks::kSmall) {}

    // An empty record: a returned one if any, else the next one of the current block.
    YBuffer* Take() { return New(); }
    // Destroys the record (its owned bytes are freed) and puts it on the free list.
    void Free(YBuffer* record) noexcept { Delete(record); }
};

static_assert(sizeof(YBuffer) == YBufferRecordPool::kRecordSize);

// The program-wide pool. It is never destroyed, so records may still be released by the
// destructors of static objects at exit.
YBufferRecordPool& GetBufferRecordPool();

// A record from the program-wide pool.
YBuffer* TakeBufferRecord();
// Frees the record's owned bytes and returns it to the program-wide pool. Null does nothing.
void FreeBufferRecord(YBuffer* record) noexcept;

// The owner of one record of the program-wide pool.
struct YBufferRecordRelease {
    void operator()(YBuffer* record) const noexcept { FreeBufferRecord(record); }
};
using YBufferRecordPtr = std::unique_ptr<YBuffer, YBufferRecordRelease>;
