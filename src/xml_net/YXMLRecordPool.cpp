#include "xml_net/YXMLRecordPool.h"

#include "platform/PopulatedMemory.h"
#include "xml_net/YXMLAttributeList.h"
#include "xml_net/YXMLItem.h"

#include <cstdlib>
#include <new>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace {

// Under the address sanitizer a record that lies in the pool (all but its free-list word) and the
// uncut rest of a block are poisoned, so a use of a destroyed item or node is reported as the
// heap would report it.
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

YXMLRecordPool::SpinGuard::SpinGuard(std::atomic<bool>& busy) : m_busy(busy) {
    for (int32_t spins = 0; m_busy.exchange(true, std::memory_order_acquire);) {
        // Wait on plain reads, which keep the line shared, until the holder lets go.
        while (m_busy.load(std::memory_order_relaxed))
            if (++spins > 64) std::this_thread::yield();
    }
}

void* YXMLRecordPool::TakeBlockMemory() {
    // Blocks come two at a time from one huge page that is backed at once: a block is filled
    // record by record right away, and a large document takes hundreds of them.
    static_assert(platform::kPopulatedRegionSize == 2 * kBlockSize);
    if (void* spare = m_spareBlock) {
        m_spareBlock = nullptr;
        return spare;
    }
    auto* region = static_cast<unsigned char*>(platform::AllocatePopulatedMemory());
    if (!region) throw std::bad_alloc();
    m_spareBlock = region + kBlockSize;
    return region;
}

YXMLRecordPool::~YXMLRecordPool() {
    platform::FreePopulatedMemory(m_spareBlock, kBlockSize);
    while (m_blocks) {
        Block* previous = m_blocks->previous;
        Unpoison(m_blocks, kBlockSize);
        platform::FreePopulatedMemory(m_blocks, kBlockSize);
        m_blocks = previous;
    }
}

void* YXMLRecordPool::Allocate() {
    SpinGuard guard(m_busy);
    unsigned char* record;
    if (m_free) {
        record = reinterpret_cast<unsigned char*>(m_free);
        Unpoison(record, m_recordSize);
        m_free = m_free->next;
        // The list runs through the records themselves, so the next allocation would have to wait
        // for the next record's first word to come from memory: documents hand out records one
        // after the other, and fetching it now hides that wait behind the caller's work.
        if (m_free) __builtin_prefetch(m_free, 1);
    } else {
        if (!m_blocks || m_carve >= m_carveLimit) {
            void* memory = TakeBlockMemory();
            auto* block = static_cast<Block*>(memory);
            block->previous = m_blocks;
            m_blocks = block;
            m_carve = static_cast<unsigned char*>(memory) + 8 * m_recordSize;
            m_carveLimit = static_cast<unsigned char*>(memory) + kBlockSize - m_recordSize + 1;
            Poison(m_carve, kBlockSize - 8 * m_recordSize);
        }
        record = m_carve;
        m_carve += m_recordSize;
        Unpoison(record, m_recordSize);
    }
    return record;
}

void YXMLRecordPool::Free(void* record) noexcept {
    if (!record) return;
    SpinGuard guard(m_busy);
    m_free = new (record) FreeRecord{m_free};
    Poison(static_cast<unsigned char*>(record) + sizeof(FreeRecord), m_recordSize - sizeof(FreeRecord));
}

int32_t YXMLRecordPool::GetBlockCount() const {
    SpinGuard guard(m_busy);
    int32_t count = 0;
    for (const Block* block = m_blocks; block; block = block->previous) ++count;
    return count;
}

namespace {

static_assert(sizeof(YXMLItem) % 8 == 0 && sizeof(YXMLAttributeNode) % 8 == 0);

// Pools that are constant-initialised and whose destructors never run.
union PoolHolder {
    constexpr explicit PoolHolder(int32_t recordSize) : pool(recordSize) {}
    ~PoolHolder() {}
    YXMLRecordPool pool;
};

constinit PoolHolder g_itemPool(sizeof(YXMLItem));
constinit PoolHolder g_nodePool(sizeof(YXMLAttributeNode));

} // namespace

YXMLItemPool& GetXMLItemPool() { return g_itemPool.pool; }

YAttributeNodePool& GetAttributeNodePool() { return g_nodePool.pool; }

void* NewAttributeNode() { return g_nodePool.pool.Allocate(); }

void FreeAttributeNode(void* node) noexcept { g_nodePool.pool.Free(node); }
