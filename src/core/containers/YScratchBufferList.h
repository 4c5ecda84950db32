#pragma once

#include "core/YLockGuard.h"
#include "core/containers/YIntrusiveList.h"

#include <cstdint>

// A block of the signal code's scratch-buffer pool, linked into its list while it is free.
struct YScratchBufferNode {
    YIntrusiveListNode<YScratchBufferNode> link;
    uint8_t* block = nullptr; // 32-byte aligned, so vector code may use aligned loads
    int32_t sizeClass = 0;    // -1 for a block of the large-block list
    int32_t capacity = 0;     // bytes

    // A node with a new block of capacity bytes. Throws std::bad_alloc.
    static YScratchBufferNode* Create(int32_t sizeClass, int32_t capacity);
    // Frees the block and the node.
    static void Destroy(YScratchBufferNode* node) noexcept;
};

// The free blocks of one size class, guarded by the list's own lock: signal code on any thread
// takes blocks from it and gives them back.
class YScratchBufferList {
public:
    YScratchBufferList() noexcept = default;
    YScratchBufferList(const YScratchBufferList&) = delete;
    YScratchBufferList& operator=(const YScratchBufferList&) = delete;
    // Frees every block still in the list.
    ~YScratchBufferList() { FreeAll(); }

    // Frees every block and node and empties the list. The caller holds the lock, or no other
    // thread can reach the list.
    void FreeAll() noexcept;
    // Links a free block in at the end. The caller holds the lock.
    void Append(YScratchBufferNode* node) noexcept;
    // Links a free block in at the front, where it is handed out first. The caller holds the lock.
    void Push(YScratchBufferNode* node) noexcept { m_nodes.InsertBefore(node, m_nodes.GetFirst()); }
    // Unlinks a block of the list (its links cleared). The caller holds the lock.
    void Unlink(YScratchBufferNode* node) noexcept { m_nodes.Unlink(node); }
    static YScratchBufferNode* NextOf(const YScratchBufferNode& node) { return node.link.next; }

    YScratchBufferNode* GetHead() const { return m_nodes.GetFirst(); }
    YScratchBufferNode* GetTail() const { return m_nodes.GetLast(); }
    int32_t GetFreeCount() const { return m_nodes.GetCount(); }
    YCriticalSection& GetLock() { return m_lock; }

private:
    YIntrusiveList<YScratchBufferNode, &YScratchBufferNode::link> m_nodes;
    YCriticalSection m_lock;
};

// The lists of the five size classes.
class YScratchBufferPool {
public:
    static constexpr int32_t kClassCount = 5;
    // The block size of each class, in bytes.
    static constexpr int32_t kClassSizes[kClassCount] = {256, 1024, 4096, 16384, 65536};

    YScratchBufferPool() noexcept = default;
    YScratchBufferPool(const YScratchBufferPool&) = delete;
    YScratchBufferPool& operator=(const YScratchBufferPool&) = delete;
    // The lists go last class first, freeing their blocks.
    ~YScratchBufferPool() = default;

    // The list of a class in [0, kClassCount).
    YScratchBufferList& GetList(int32_t sizeClass) { return m_lists[sizeClass]; }

private:
    YScratchBufferList m_lists[kClassCount];
};
