/*
 * Manages a block of bytes that is either owned, coming from malloc, or only pointed at, with
 * m_borrowed deciding whether Free releases it. Resize and AssignCopy obtain the new block before
 * giving up the old one, so a failed allocation throws and leaves the record unchanged. The end of
 * the code holds the one pool from which the free functions take and return records.
 */
#include "core/values/YBuffer.h"

#include "core/YException.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

uint8_t* AllocateBytes(int64_t size) {
    if (size <= 0) return nullptr;
    // Where size_t is narrower than 64 bits, the cast below would cut the size and allocate too
    // little.
    if (static_cast<uint64_t>(size) > SIZE_MAX) throw std::bad_alloc();
    void* data = std::malloc(static_cast<std::size_t>(size));
    if (!data) throw std::bad_alloc();
    return static_cast<uint8_t*>(data);
}

} // namespace

// m_borrowed keeps its default of false, so the copy will free its own block.
YBuffer::YBuffer(const YBuffer& other) : m_data(AllocateBytes(other.m_size)), m_size(other.m_size) {
    if (m_size > 0) std::memcpy(m_data, other.m_data, static_cast<std::size_t>(m_size));
}

YBuffer& YBuffer::operator=(YBuffer&& other) noexcept {
    if (this != &other) {
        Free();
        m_data = other.m_data;
        m_size = other.m_size;
        m_borrowed = other.m_borrowed;
        // Without this both records would free the same block.
        other.Forget();
    }
    return *this;
}

void YBuffer::Free() noexcept {
    if (!m_borrowed) std::free(m_data);
    Forget();
}

void YBuffer::AttachBorrowed(const void* data, int64_t size) {
    // The given bytes must not lie in this record's own block, which is released here.
    Free();
    m_data = static_cast<uint8_t*>(const_cast<void*>(data));
    m_size = size;
    m_borrowed = true;
}

void YBuffer::Resize(int64_t size) {
    if (size < 0) size = 0;
    if (m_borrowed) {
        uint8_t* copy = AllocateBytes(size);
        const int64_t kept = size < m_size ? size : m_size;
        if (kept > 0) std::memcpy(copy, m_data, static_cast<std::size_t>(kept));
        // The borrowed pointer is just replaced, since its owner still has to free it.
        m_data = copy;
        m_size = size;
        m_borrowed = false;
        return;
    }
    // realloc with size 0 has no portable result, so emptying goes through Free.
    if (size == 0) {
        Free();
        return;
    }
    if (static_cast<uint64_t>(size) > SIZE_MAX) throw std::bad_alloc();
    // On failure realloc leaves the old block valid, so m_data is replaced only after the check.
    // Bytes gained by growing are not initialised.
    void* data = std::realloc(m_data, static_cast<std::size_t>(size));
    if (!data) throw std::bad_alloc();
    m_data = static_cast<uint8_t*>(data);
    m_size = size;
}

void YBuffer::AssignCopy(const void* data, int64_t size) {
    // Copying before Free allows data to point into this record's own bytes.
    uint8_t* copy = AllocateBytes(size);
    if (size > 0) std::memcpy(copy, data, static_cast<std::size_t>(size));
    Free();
    m_data = copy;
    m_size = size > 0 ? size : 0;
}

int64_t YBuffer::GetStringLength(int64_t position) const {
    if (position < 0 || position >= m_size)
        throw YException("Invalid buffer GetStringLength call.", YErrorCode::General);
    const void* zero = std::memchr(m_data + position, 0, static_cast<std::size_t>(m_size - position));
    if (!zero) throw YException("Not a terminated string for GetStringLength.", YErrorCode::General);
    return static_cast<const uint8_t*>(zero) - (m_data + position);
}

void YBuffer::CheckRange(int64_t offset, int64_t size) const {
    // Written as size > m_size - offset: offset + size could overflow for a corrupt count.
    if (offset < 0 || size < 0 || offset > m_size || size > m_size - offset)
        throw YException("Data range not available.", YErrorCode::General);
}

namespace {

// A pool that is constant-initialised and whose destructor never runs.
union PoolHolder {
    constexpr PoolHolder() : pool() {}
    // A union does not destroy its members by itself, so the empty body leaves the pool alive.
    ~PoolHolder() {}
    YBufferRecordPool pool;
};

// Constant initialisation makes the pool usable from constructors of static objects in other
// source files, whatever their order.
constinit PoolHolder g_poolHolder;

} // namespace

YBufferRecordPool& GetBufferRecordPool() { return g_poolHolder.pool; }

YBuffer* TakeBufferRecord() { return g_poolHolder.pool.Take(); }

void FreeBufferRecord(YBuffer* record) noexcept { g_poolHolder.pool.Free(record); }
