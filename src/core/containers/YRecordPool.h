#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

// Where a record pool's blocks come from.
enum class YRecordBlocks : uint8_t {
    kSmall, // 4 KiB blocks from the heap, for pools that rarely hold many records
    kLarge, // 1 MiB blocks, two to a huge page backed at once, for pools filled by the thousand
};

// Whether a thread keeps freed records of the pool for itself.
enum class YRecordCaching : uint8_t {
    kShared,    // every record goes through the pool's lock
    kPerThread, // for program-wide pools of the busiest records (below)
};

// The source of fixed-size raw records. Records are carved from blocks that are never given back
// while the pool lives, and a freed record goes on a free list (linked through its first word) to
// be reused last in, first out: one short locked list operation instead of a heap call per record.
// The first record of a block lies eight record sizes into it, behind the word that links the
// blocks, and a record is cut only while it fits wholly.
//
// With YRecordCaching::kPerThread each thread keeps a shelf of fewer than 3 * kShelfBatch free
// records of the pool and takes or gives back kShelfBatch of them under one lock: the lock is an atomic
// exchange, which waits for every store the thread has pending, and a document's load and
// destruction took two million of them. A thread's shelf goes back to the pool when the thread
// ends, so such a pool must outlive every thread that used it (program-wide pools are never
// destroyed). A few pools get shelves; later ones work as shared pools.
//
// Under the address sanitizer a record that lies in the pool (all but its free-list word) and the
// uncut rest of a block are poisoned, so a use of a destroyed record is reported as the heap would
// report it.
class YRecordStore {
public:
    // Records of the given size (a multiple of 8).
    constexpr YRecordStore(int32_t recordSize, YRecordBlocks blocks,
                           YRecordCaching caching = YRecordCaching::kShared)
        : m_recordSize(recordSize), m_blocks(blocks), m_caching(caching) {}
    YRecordStore(const YRecordStore&) = delete;
    YRecordStore& operator=(const YRecordStore&) = delete;
    // Gives the blocks back; a program-wide pool is never destroyed.
    ~YRecordStore();

    // A returned record if any, else the next one cut from the newest block (a new block when it
    // is full). A failed block allocation throws std::bad_alloc and leaves the pool unchanged.
    // A record on the thread's shelf is taken here, without a call.
    void* Allocate() {
        if (Shelf* shelf = FindShelf()) {
            if (FreeRecord* record = shelf->incoming) {
                shelf->incoming = record->next;
                --shelf->incomingCount;
                UnpoisonRecord(record);
                return record;
            }
            if (FreeRecord* record = shelf->stock) {
                shelf->stock = record->next;
                // As on the pool's own list: the next record's first word is fetched ahead.
                if (shelf->stock) __builtin_prefetch(shelf->stock, 1);
                UnpoisonRecord(record);
                return record;
            }
        }
        return AllocateMore();
    }
    // Puts the record on the free list. Null does nothing. A record that does not complete a batch
    // on the thread's shelf is put there without a call.
    void Free(void* record) noexcept {
        Shelf* shelf = record ? FindShelf() : nullptr;
        if (!shelf || !s_watched || shelf->incomingCount + 1 >= kShelfBatch) {
            FreeMore(record);
            return;
        }
        Shelve(*shelf, record);
    }

    int32_t GetRecordSize() const { return m_recordSize; }
    int32_t GetBlockSize() const;
    int32_t GetBlockCount() const;

    // The records a shelf takes from or gives back to the pool at a time.
    static constexpr int32_t kShelfBatch = 32;

private:
    struct FreeRecord {
        FreeRecord* next;
    };
    // The first record of a batch of kShelfBatch that a shelf gave back: the pool keeps such
    // batches whole, so a shelf takes one again without walking the records' links, each of which
    // may be a read from memory.
    struct BatchHead {
        FreeRecord record;
        BatchHead* nextBatch;
        // The lowest and the highest of the batch's records: they were freed one after the other,
        // mostly records made one after the other too, so the stretch between is fetched at once
        // when the batch is taken again instead of record by record.
        const unsigned char* low;
        const unsigned char* high;
    };
    // Records freed on the thread gather in the incoming list and are taken again from there
    // first (last in, first out); kShelfBatch of them make a whole batch, which is kept aside as
    // the full one, the full one before it going back to the pool. The stock is a batch taken from
    // the pool. Every list ends with a null link, so none is walked but when the thread ends.
    struct Shelf {
        FreeRecord* incoming = nullptr;
        int32_t incomingCount = 0;
        // The lowest and highest record that went into the incoming list since it was last empty.
        const unsigned char* incomingLow = nullptr;
        const unsigned char* incomingHigh = nullptr;
        FreeRecord* stock = nullptr;
        FreeRecord* full = nullptr;
    };
    static constexpr int32_t kShelfPlaces = 8;
    friend struct YRecordShelves;
    struct Block {
        Block* previous;
    };

    // Held for a handful of instructions at a time, so a waiting thread spins (yielding after a
    // while) instead of sleeping; a whole document costs a million of these.
    class SpinGuard {
    public:
        explicit SpinGuard(std::atomic<bool>& busy);
        ~SpinGuard() { m_busy.store(false, std::memory_order_release); }
        SpinGuard(const SpinGuard&) = delete;
        SpinGuard& operator=(const SpinGuard&) = delete;

    private:
        std::atomic<bool>& m_busy;
    };

    void* TakeBlockMemory();
    void GiveBlockMemory(void* memory) noexcept;
    // The next record for the caller, who holds the lock.
    void* TakeLocked();
    // This thread's shelf of the pool, or null when the pool has none.
    Shelf* FindShelf() {
        if (m_caching != YRecordCaching::kPerThread) return nullptr;
        const int8_t place = m_shelf.load(std::memory_order_acquire);
        if (place >= 0) return &s_shelves[place];
        return place == kUnplaced ? PlaceShelf() : nullptr;
    }
    // The same for a pool that has no place yet: gives it one.
    Shelf* PlaceShelf();
    // Allocate and Free where the shelf cannot serve at once.
    void* AllocateMore();
    void FreeMore(void* record) noexcept;
    // Puts a record in the shelf's incoming list.
    void Shelve(Shelf& shelf, void* record) noexcept {
        const auto* place = static_cast<const unsigned char*>(record);
        if (!shelf.incoming) {
            shelf.incomingLow = place;
            shelf.incomingHigh = place;
        } else {
            shelf.incomingLow = place < shelf.incomingLow ? place : shelf.incomingLow;
            shelf.incomingHigh = place > shelf.incomingHigh ? place : shelf.incomingHigh;
        }
        shelf.incoming = new (record) FreeRecord{shelf.incoming};
        PoisonRecord(shelf.incoming);
        ++shelf.incomingCount;
    }
    // A free record is poisoned under the address sanitizer but for its first word.
    void PoisonRecord([[maybe_unused]] FreeRecord* record) const noexcept {
#if defined(__SANITIZE_ADDRESS__)
        __asan_poison_memory_region(reinterpret_cast<unsigned char*>(record) + sizeof(FreeRecord),
                                    static_cast<std::size_t>(m_recordSize) - sizeof(FreeRecord));
#endif
    }
    void UnpoisonRecord([[maybe_unused]] FreeRecord* record) const noexcept {
#if defined(__SANITIZE_ADDRESS__)
        __asan_unpoison_memory_region(record, static_cast<std::size_t>(m_recordSize));
#endif
    }
    // Puts up to kShelfBatch records in the shelf's empty stock (at least one, or throws
    // std::bad_alloc).
    void Restock(Shelf& shelf);
    // Gives a whole batch of kShelfBatch records back to the pool, kept as one.
    void GiveBatch(FreeRecord* first) noexcept;
    // Notes the stretch of a list that has just become a whole batch in its first record.
    void MarkBatch(FreeRecord* first, const unsigned char* low, const unsigned char* high) noexcept;
    // Fetches the stretch of a batch about to be handed out, when it is short.
    void FetchBatch(BatchHead* batch) noexcept;
    // Gives a list of any length back to the pool record by record. Null does nothing.
    void GiveList(FreeRecord* first) noexcept;

    int32_t m_recordSize;
    YRecordBlocks m_blocks;
    YRecordCaching m_caching;
    // The pool's place among the shelves of every thread, given on first use; kNoShelf when all
    // are taken.
    std::atomic<int8_t> m_shelf{kUnplaced};
    static constexpr int8_t kUnplaced = -1;
    static constexpr int8_t kNoShelf = -2;
    Block* m_newest = nullptr;
    void* m_spareBlock = nullptr; // the unused half of the last huge page taken
    unsigned char* m_carve = nullptr;
    // Block start + block size - record size + 1.
    unsigned char* m_carveLimit = nullptr;
    FreeRecord* m_free = nullptr;
    BatchHead* m_batches = nullptr;
    mutable std::atomic<bool> m_busy{false};

    // This thread's shelves: place p belongs to the pool placed p-th.
    static thread_local constinit Shelf s_shelves[kShelfPlaces];
    // Whether this thread's shelves go back to their pools when it ends.
    static thread_local constinit bool s_watched;
};

// A pool of records that hold objects of type T. New builds the object in a record and Delete
// destroys it and returns the record; Make gives an owning handle whose deleter does the same.
template <class T> class YRecordPool : public YRecordStore {
public:
    struct Release {
        YRecordPool* pool;
        void operator()(T* record) const noexcept { pool->Delete(record); }
    };
    using Owned = std::unique_ptr<T, Release>;

    constexpr explicit YRecordPool(YRecordBlocks blocks, YRecordCaching caching = YRecordCaching::kShared)
        : YRecordStore((sizeof(T) + 7) / 8 * 8, blocks, caching) {}

    // A failing constructor leaves the record back in the pool.
    template <class... Args> T* New(Args&&... args) {
        std::unique_ptr<void, RawRelease> record(Allocate(), RawRelease{this});
        T* object = new (record.get()) T(std::forward<Args>(args)...);
        record.release();
        return object;
    }
    template <class... Args> Owned Make(Args&&... args) {
        return Owned(New(std::forward<Args>(args)...), Release{this});
    }
    // Destroys the object and returns its record. Null does nothing.
    void Delete(T* record) noexcept {
        if (!record) return;
        record->~T();
        Free(record);
    }

private:
    struct RawRelease {
        YRecordStore* pool;
        void operator()(void* record) const noexcept { pool->Free(record); }
    };
};
