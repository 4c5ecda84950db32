/*
 * Creates and destroys scratch-buffer nodes together with their aligned blocks, and passes the
 * list operations on to the intrusive list.
 */
#include "core/containers/YScratchBufferList.h"

#include <cstdlib>
#include <memory>
#include <new>

YScratchBufferNode* YScratchBufferNode::Create(int32_t sizeClass, int32_t capacity) {
    // A capacity of 100 is rounded up to 128 bytes and 0 to 32, while the node records the
    // capacity asked for.
    constexpr std::size_t kAlignment = 32;
    // aligned_alloc wants a multiple of the alignment, and at least one byte.
    const std::size_t bytes =
        (static_cast<std::size_t>(capacity > 0 ? capacity : 1) + kAlignment - 1) / kAlignment * kAlignment;
    // Held by unique_ptr so that a failed block allocation frees the node.
    auto node = std::make_unique<YScratchBufferNode>();
    node->block = static_cast<uint8_t*>(std::aligned_alloc(kAlignment, bytes));
    if (!node->block) throw std::bad_alloc();
    node->sizeClass = sizeClass;
    node->capacity = capacity;
    return node.release();
}

void YScratchBufferNode::Destroy(YScratchBufferNode* node) noexcept {
    std::free(node->block);
    delete node;
}

void YScratchBufferList::FreeAll() noexcept { m_nodes.DetachAll(YScratchBufferNode::Destroy); }

void YScratchBufferList::Append(YScratchBufferNode* node) noexcept { m_nodes.Append(node); }
