#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

// Where a record pool's blocks come from.
enum class YRecordBlocks : uint8_t {
    kSmall, // 4 KiB blocks from the heap, for pools that rarely hold many records
    kLarge, // 1 MiB blocks, two to a huge page backed at once, for pools filled by the thousand
};

// The source of fixed-size raw records. Records are carved from blocks that are never given back
// while the pool lives, and a freed record goes on a free list (linked through its first word) to
// be reused last in, first out: one short locked list operation instead of a heap call per record.
// The first record of a block lies eight record sizes into it, behind the word that links the
// blocks, and a record is cut only while it fits wholly.
//
// Under the address sanitizer a record that lies in the pool (all but its free-list word) and the
// uncut rest of a block are poisoned, so a use of a destroyed record is reported as the heap would
// report it.
class YRecordStore {
public:
    // Records of the given size (a multiple of 8).
    constexpr YRecordStore(int32_t recordSize, YRecordBlocks blocks)
        : m_recordSize(recordSize), m_blocks(blocks) {}
    YRecordStore(const YRecordStore&) = delete;
    YRecordStore& operator=(const YRecordStore&) = delete;
    // Gives the blocks back; a program-wide pool is never destroyed.
    ~YRecordStore();

    // A returned record if any, else the next one cut from the newest block (a new block when it
    // is full). A failed block allocation throws std::bad_alloc and leaves the pool unchanged.
    void* Allocate();
    // Puts the record on the free list. Null does nothing.
    void Free(void* record) noexcept;

    int32_t GetRecordSize() const { return m_recordSize; }
    int32_t GetBlockSize() const;
    int32_t GetBlockCount() const;

private:
    struct FreeRecord {
        FreeRecord* next;
    };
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

    int32_t m_recordSize;
    YRecordBlocks m_blocks;
    Block* m_newest = nullptr;
    void* m_spareBlock = nullptr; // the unused half of the last huge page taken
    unsigned char* m_carve = nullptr;
    // Block start + block size - record size + 1.
    unsigned char* m_carveLimit = nullptr;
    FreeRecord* m_free = nullptr;
    mutable std::atomic<bool> m_busy{false};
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

    constexpr explicit YRecordPool(YRecordBlocks blocks) : YRecordStore((sizeof(T) + 7) / 8 * 8, blocks) {}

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
