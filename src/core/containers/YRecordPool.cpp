/*
 * Hands out fixed-size raw records cut from larger blocks and takes them back for reuse, through a
 * per-thread shelf where the pool has one and under the pool's spin lock otherwise. Records freed
 * on a thread gather on its shelf until they make a batch; the batch set aside before it then
 * moves to the pool, where Restock on any thread can pick it up. The block list, carve pointers,
 * free list and batch list are shared, so they are touched under m_busy, except in the destructor,
 * which needs all other use of the pool to have ended.
 */
#include "core/containers/YRecordPool.h"

#include "platform/PopulatedMemory.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <thread>
#include <utility>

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

// The pools that have shelves: place p of a thread's shelves belongs to the pool stores[p].
struct YRecordShelves {
    using Shelf = YRecordStore::Shelf;
    static constexpr int32_t kPlaces = YRecordStore::kShelfPlaces;

    // This thread's shelves go back to their pools when the thread ends.
    static void WatchThread() {
        // The thread_local object is built when control first reaches its declaration, which
        // arranges for its destructor to run at thread exit. The flag skips this on later calls
        // and also opens the inline path in Free.
        if (YRecordStore::s_watched) return;
        static thread_local Farewell farewell;
        YRecordStore::s_watched = true;
    }
    static int8_t Place(YRecordStore& store) {
        // Pools being placed at the same moment hold different locks, so the counter itself must
        // be atomic. It runs on past kPlaces: the first eight pools get 0 to 7, later ones
        // kNoShelf, and a place is not handed back.
        const int32_t place = taken.fetch_add(1, std::memory_order_relaxed);
        if (place >= kPlaces) return YRecordStore::kNoShelf;
        stores[place].store(&store, std::memory_order_release);
        return static_cast<int8_t>(place);
    }

    struct Farewell {
        Farewell() = default;
        Farewell(const Farewell&) = delete;
        Farewell& operator=(const Farewell&) = delete;
        ~Farewell() {
            for (int32_t place = 0; place < kPlaces; ++place) {
                YRecordStore* store = stores[place].load(std::memory_order_acquire);
                // PlaceShelf publishes a place only after its pool is stored here, so a thread
                // that used the shelf sees the pool; null means there is nothing to return.
                if (!store) continue;
                Shelf& shelf = YRecordStore::s_shelves[place];
                store->GiveList(std::exchange(shelf.incoming, nullptr));
                store->GiveList(std::exchange(shelf.stock, nullptr));
                // The full batch is returned as plain records too, so its noted stretch is no
                // longer used.
                store->GiveList(std::exchange(shelf.full, nullptr));
                shelf.incomingCount = 0;
            }
        }
    };

    static std::atomic<YRecordStore*> stores[kPlaces];
    static std::atomic<int32_t> taken;
};

// Constant initialization lets a pool be used while other static objects are still being
// constructed.
constinit std::atomic<YRecordStore*> YRecordShelves::stores[YRecordShelves::kPlaces] = {};
constinit std::atomic<int32_t> YRecordShelves::taken{0};
constinit thread_local YRecordStore::Shelf YRecordStore::s_shelves[YRecordStore::kShelfPlaces] = {};
constinit thread_local bool YRecordStore::s_watched = false;

YRecordStore::SpinGuard::SpinGuard(std::atomic<bool>& busy) : m_busy(busy) {
    // The count carries on when another thread wins the exchange: after 64 reads in all, each
    // further one yields. The acquire pairs with the release in the guard's destructor, so the
    // holder's changes are visible.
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
    // Only a kLarge pool has a spare. It is not linked into the block list yet, so the loop below
    // would miss it.
    if (m_spareBlock) GiveBlockMemory(m_spareBlock);
    while (m_newest) {
        // The link must be read before its block is freed. It lies ahead of the first record, in
        // the part that is not poisoned.
        Block* previous = m_newest->previous;
        Unpoison(m_newest, GetBlockSize());
        GiveBlockMemory(m_newest);
        m_newest = previous;
    }
}

YRecordStore::Shelf* YRecordStore::PlaceShelf() {
    // A batch's head holds its links and its stretch.
    if (m_recordSize < static_cast<int32_t>(sizeof(BatchHead))) {
        m_shelf.store(kNoShelf, std::memory_order_release);
        return nullptr;
    }
    SpinGuard guard(m_busy);
    // Several threads may arrive here together; reading the place again under the lock lets the
    // first one claim it and the others share it.
    int8_t place = m_shelf.load(std::memory_order_relaxed);
    if (place == kUnplaced) {
        place = YRecordShelves::Place(*this);
        m_shelf.store(place, std::memory_order_release);
    }
    return place >= 0 ? &s_shelves[place] : nullptr;
}

void* YRecordStore::TakeLocked() {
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
            // Comes before any change to the block list or carve pointers, since it may throw.
            void* memory = TakeBlockMemory();
            auto* block = static_cast<Block*>(memory);
            block->previous = m_newest;
            m_newest = block;
            m_carve = static_cast<unsigned char*>(memory) + 8 * m_recordSize;
            // For 40-byte records in a 4096-byte block, cutting starts at offset 320 and the limit
            // is 4057. The 94th record starts at 4040 and ends at 4080; offset 4080 is past the
            // limit, so the next record needs a new block.
            m_carveLimit = static_cast<unsigned char*>(memory) + blockSize - m_recordSize + 1;
            Poison(m_carve, blockSize - 8 * m_recordSize);
        }
        record = m_carve;
        m_carve += m_recordSize;
        Unpoison(record, m_recordSize);
    }
    return record;
}

void YRecordStore::Restock(Shelf& shelf) {
    YRecordShelves::WatchThread();
    SpinGuard guard(m_busy);
    // A whole batch costs one link change under the lock, against up to 32 rounds of TakeLocked
    // below.
    if (BatchHead* batch = m_batches) {
        Unpoison(&batch->nextBatch, sizeof(BatchHead) - sizeof(FreeRecord));
        m_batches = batch->nextBatch;
        FetchBatch(batch);
        shelf.stock = &batch->record;
        return;
    }
    for (int32_t i = 0; i < kShelfBatch; ++i) {
        // A new block is taken for a record that is asked for, never to fill the shelf.
        if (i > 0 && !m_free && (!m_newest || m_carve >= m_carveLimit)) break;
        // Can throw only in the first round, while the stock is still empty; later rounds run only
        // when a free or uncut record is at hand.
        void* record = TakeLocked();
        shelf.stock = new (record) FreeRecord{shelf.stock};
        Poison(static_cast<unsigned char*>(record) + sizeof(FreeRecord), m_recordSize - sizeof(FreeRecord));
    }
}

void YRecordStore::MarkBatch(FreeRecord* first, const unsigned char* low, const unsigned char* high) noexcept {
    // The record freed last heads the batch. Its body is unused while it is free, so the notes
    // need no memory of their own.
    auto* batch = reinterpret_cast<BatchHead*>(first);
    Unpoison(&batch->nextBatch, sizeof(BatchHead) - sizeof(FreeRecord));
    batch->nextBatch = nullptr;
    batch->low = low;
    batch->high = high;
    Poison(&batch->nextBatch, sizeof(BatchHead) - sizeof(FreeRecord));
}

void YRecordStore::FetchBatch(BatchHead* batch) noexcept {
    // Unpoisoned by the caller; poisoned again here, as the rest of a free record.
    const unsigned char* low = batch->low;
    // The noted high is the start of the last record, so one record size is added to reach its
    // end. A batch of 32 adjacent 40-byte records spans 1280 bytes and takes 20 prefetches; a
    // batch scattered over more than 8192 bytes is left alone.
    const unsigned char* high = batch->high + m_recordSize;
    Poison(&batch->nextBatch, sizeof(BatchHead) - sizeof(FreeRecord));
    static constexpr std::ptrdiff_t kLongestStretch = 8192;
    if (high - low > kLongestStretch) return;
    for (const unsigned char* line = low; line < high; line += 64) __builtin_prefetch(line, 1);
}

void YRecordStore::GiveBatch(FreeRecord* first) noexcept {
    SpinGuard guard(m_busy);
    auto* batch = reinterpret_cast<BatchHead*>(first);
    Unpoison(&batch->nextBatch, sizeof(batch->nextBatch));
    batch->nextBatch = m_batches;
    Poison(&batch->nextBatch, sizeof(batch->nextBatch));
    m_batches = batch;
}

void YRecordStore::GiveList(FreeRecord* first) noexcept {
    if (!first) return;
    // The list still belongs to this thread alone, so the walk to its end is done before the lock
    // is taken.
    FreeRecord* last = first;
    while (last->next) last = last->next;
    SpinGuard guard(m_busy);
    last->next = m_free;
    m_free = first;
}

void* YRecordStore::AllocateMore() {
    if (Shelf* shelf = FindShelf()) {
        // Both lists are empty here.
        if (shelf->full) {
            // This batch was filled by the same thread and never left its shelf, so it is reused
            // without the lock.
            auto* batch = reinterpret_cast<BatchHead*>(std::exchange(shelf->full, nullptr));
            Unpoison(&batch->nextBatch, sizeof(BatchHead) - sizeof(FreeRecord));
            FetchBatch(batch);
            shelf->stock = &batch->record;
        } else {
            Restock(*shelf);
        }
        // Not null: either branch has left at least one record in the stock, or Restock has
        // thrown.
        FreeRecord* record = shelf->stock;
        shelf->stock = record->next;
        if (shelf->stock) __builtin_prefetch(shelf->stock, 1);
        UnpoisonRecord(record);
        return record;
    }
    SpinGuard guard(m_busy);
    return TakeLocked();
}

void YRecordStore::FreeMore(void* record) noexcept {
    if (!record) return;
    if (Shelf* shelf = FindShelf()) {
        // Free sends a thread here until it is watched, so the return at thread exit is arranged
        // before the shelf holds its first record.
        YRecordShelves::WatchThread();
        Shelve(*shelf, record);
        if (shelf->incomingCount == kShelfBatch) {
            MarkBatch(shelf->incoming, shelf->incomingLow, shelf->incomingHigh);
            // Only the older batch goes to the pool. The newest 32 records stay, so a thread that
            // frees and allocates around this point does not take the lock each time.
            if (shelf->full) GiveBatch(shelf->full);
            shelf->full = std::exchange(shelf->incoming, nullptr);
            shelf->incomingCount = 0;
        }
        return;
    }
    SpinGuard guard(m_busy);
    m_free = new (record) FreeRecord{m_free};
    Poison(static_cast<unsigned char*>(record) + sizeof(FreeRecord), m_recordSize - sizeof(FreeRecord));
}

int32_t YRecordStore::GetBlockCount() const {
    // Another thread may be linking in a new block. A spare half is not counted until it becomes a
    // block.
    SpinGuard guard(m_busy);
    int32_t count = 0;
    for (const Block* block = m_newest; block; block = block->previous) ++count;
    return count;
}
