#pragma once

#include <atomic>
#include <cstdint>

// The source of fixed-size records for document elements. Documents hold thousands of items and
// attributes, so records are carved from 1 MiB blocks (two to a huge page) that are never given
// back, and a freed record goes on a free list (linked through its first word) to be reused last
// in, first out: one short locked list operation instead of a heap call per element.
//
// A record is raw storage: the caller builds the object in it after Allocate and destroys the
// object before Free.
class YXMLRecordPool {
public:
    static constexpr int32_t kBlockSize = 1048576;

    // Records of the given size (a multiple of 8); the first record of a block lies eight record
    // sizes into it, behind the word that links the blocks.
    constexpr explicit YXMLRecordPool(int32_t recordSize) : m_recordSize(recordSize) {}
    YXMLRecordPool(const YXMLRecordPool&) = delete;
    YXMLRecordPool& operator=(const YXMLRecordPool&) = delete;
    // Gives the blocks back; only a pool that is not one of the program-wide ones is destroyed.
    ~YXMLRecordPool();

    // A returned record if any, else the next one cut from the newest block (a new block when it
    // is full). A failed block allocation throws std::bad_alloc and leaves the pool unchanged.
    void* Allocate();
    // Puts the record on the free list. Null does nothing.
    void Free(void* record) noexcept;

    int32_t GetRecordSize() const { return m_recordSize; }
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

    // Memory for the next block: the spare half of the last huge page, else a new huge page.
    void* TakeBlockMemory();

    int32_t m_recordSize;
    Block* m_blocks = nullptr;
    void* m_spareBlock = nullptr; // the unused half of the last huge page taken
    unsigned char* m_carve = nullptr;
    // Block start + block size - record size + 1: a record is cut only while it fits wholly.
    unsigned char* m_carveLimit = nullptr;
    FreeRecord* m_free = nullptr;
    mutable std::atomic<bool> m_busy{false};
};

// Both program-wide pools have the same form.
using YXMLItemPool = YXMLRecordPool;
using YAttributeNodePool = YXMLRecordPool;

// The program-wide pools. They are never destroyed, so records may still be returned by the
// destructors of static documents at exit.
YXMLItemPool& GetXMLItemPool();
YAttributeNodePool& GetAttributeNodePool();

// A raw record of the attribute-node pool, and its return (the node must be destroyed first).
void* NewAttributeNode();
void FreeAttributeNode(void* node) noexcept;
