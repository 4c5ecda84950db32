#include "core/containers/YRecordPool.h"

#include "platform/PopulatedMemory.h"

#include <cstdlib>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace {

constexpr int32_t kSmallBlockSize = 4096;
constexpr int32_t kLargeBlockSize = 1048576;

void Poison([[maybe_unused]] const void* address, [[maybe_unused]] std::size_t size) {
#if defined(__SANITIZE_ADDRESS__)
    __asan_poison_memory_region(address, size);
#endif
}

void Unpoison([[maybe_unused]] const void* address, [[maybe_unused]] std::size_t size) {
#if defined(__SANITIZE_ADDRESS__)
    __asan_unpoison_memory_region(address, size);
#endif
}

} // namespace

YRecordStore::SpinGuard::SpinGuard(std::atomic<bool>& busy) : m_busy(busy) {
    for (int32_t spins = 0; m_busy.exchange(true, std::memory_order_acquire);) {
        // Wait on plain reads, which keep the line shared, until the holder lets go.
        while (m_busy.load(std::memory_order_relaxed))
            if (++spins > 64) std::this_thread::yield();
    }
}

int32_t YRecordStore::GetBlockSize() const {
    return m_blocks == YRecordBlocks::kLarge ? kLargeBlockSize : kSmallBlockSize;
}

void* YRecordStore::TakeBlockMemory() {
    if (m_blocks == YRecordBlocks::kSmall) {
        void* memory = std::malloc(kSmallBlockSize);
        if (!memory) throw std::bad_alloc();
        return memory;
    }
    // Large blocks come two at a time from one huge page that is backed at once: a block is
    // filled record by record right away, and a large document takes hundreds of them.
    static_assert(platform::kPopulatedRegionSize == 2 * kLargeBlockSize);
    if (void* spare = m_spareBlock) {
        m_spareBlock = nullptr;
        return spare;
    }
    auto* region = static_cast<unsigned char*>(platform::AllocatePopulatedMemory());
    if (!region) throw std::bad_alloc();
    m_spareBlock = region + kLargeBlockSize;
    return region;
}

void YRecordStore::GiveBlockMemory(void* memory) noexcept {
    if (m_blocks == YRecordBlocks::kSmall)
        std::free(memory);
    else
        platform::FreePopulatedMemory(memory, kLargeBlockSize);
}

YRecordStore::~YRecordStore() {
    if (m_spareBlock) GiveBlockMemory(m_spareBlock);
    while (m_newest) {
        Block* previous = m_newest->previous;
        Unpoison(m_newest, GetBlockSize());
        GiveBlockMemory(m_newest);
        m_newest = previous;
    }
}

void* YRecordStore::Allocate() {
    SpinGuard guard(m_busy);
    unsigned char* record;
    if (m_free) {
        record = reinterpret_cast<unsigned char*>(m_free);
        Unpoison(record, m_recordSize);
        m_free = m_free->next;
        // The list runs through the records themselves, so the next allocation would have to wait
        // for the next record's first word to come from memory: records are handed out one after
        // the other, and fetching it now hides that wait behind the caller's work.
        if (m_free) __builtin_prefetch(m_free, 1);
    } else {
        if (!m_newest || m_carve >= m_carveLimit) {
            const int32_t blockSize = GetBlockSize();
            void* memory = TakeBlockMemory();
            auto* block = static_cast<Block*>(memory);
            block->previous = m_newest;
            m_newest = block;
            m_carve = static_cast<unsigned char*>(memory) + 8 * m_recordSize;
            m_carveLimit = static_cast<unsigned char*>(memory) + blockSize - m_recordSize + 1;
            Poison(m_carve, blockSize - 8 * m_recordSize);
        }
        record = m_carve;
        m_carve += m_recordSize;
        Unpoison(record, m_recordSize);
    }
    return record;
}

void YRecordStore::Free(void* record) noexcept {
    if (!record) return;
    SpinGuard guard(m_busy);
    m_free = new (record) FreeRecord{m_free};
    Poison(static_cast<unsigned char*>(record) + sizeof(FreeRecord), m_recordSize - sizeof(FreeRecord));
}

int32_t YRecordStore::GetBlockCount() const {
    SpinGuard guard(m_busy);
    int32_t count = 0;
    for (const Block* block = m_newest; block; block = block->previous) ++count;
    return count;
}
