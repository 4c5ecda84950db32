/*
 * Checks that scratch blocks are linked in the order they are appended, are aligned and fully
 * usable, and are freed with the list or pool that holds them. Nodes are created separately and
 * handed over by Append; the tests never free one themselves.
 */
#include "core/containers/YScratchBufferList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

TEST(YScratchBufferList, AppendedBlocksAreLinkedInOrderAndAligned) {
    YScratchBufferList list;
    YScratchBufferNode* first = YScratchBufferNode::Create(0, 256);
    YScratchBufferNode* second = YScratchBufferNode::Create(-1, 100000);
    list.Append(first);
    list.Append(second);
    EXPECT_EQ(list.GetFreeCount(), 2);
    EXPECT_EQ(list.GetHead(), first);
    EXPECT_EQ(list.GetTail(), second);
    EXPECT_EQ(first->link.next, second);
    EXPECT_EQ(second->link.previous, first);
    EXPECT_EQ(second->sizeClass, -1);
    EXPECT_EQ(second->capacity, 100000);
    for (const YScratchBufferNode* node : {first, second}) {
        // Checked for a small block and a large one, since 32-byte alignment must not depend on
        // the size.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(node->block) % 32, 0u);
        std::memset(node->block, 0xAB, static_cast<size_t>(node->capacity)); // the whole capacity is usable
    }
}

// The leak checker of the test build reports any block or node these lists fail to free.
TEST(YScratchBufferList, DestroyingAListFreesBlocksOfEverySize) {
    YScratchBufferList list;
    for (int32_t size : {256, 1024, 65536, 1 << 20}) list.Append(YScratchBufferNode::Create(-1, size));
    EXPECT_EQ(list.GetFreeCount(), 4);
}

TEST(YScratchBufferList, FreeAllEmptiesTheListAndLeavesItUsable) {
    YScratchBufferList list;
    list.Append(YScratchBufferNode::Create(1, 1024));
    list.Append(YScratchBufferNode::Create(1, 1024));
    list.FreeAll();
    EXPECT_EQ(list.GetFreeCount(), 0);
    EXPECT_EQ(list.GetHead(), nullptr);
    EXPECT_EQ(list.GetTail(), nullptr);
    // Appending after FreeAll shows that both end pointers were reset: the one new node must be
    // head and tail at once.
    list.Append(YScratchBufferNode::Create(1, 1024));
    EXPECT_EQ(list.GetHead(), list.GetTail());
    EXPECT_EQ(list.GetFreeCount(), 1);
}

TEST(YScratchBufferPool, DestroyingThePoolFreesTheBlocksOfEveryClass) {
    YScratchBufferPool pool;
    for (int32_t i = 0; i < YScratchBufferPool::kClassCount; ++i) {
        EXPECT_EQ(pool.GetList(i).GetFreeCount(), 0);
        // The nodes are left in their lists on purpose, so the pool's destructor has to free one
        // block in each class.
        pool.GetList(i).Append(YScratchBufferNode::Create(i, YScratchBufferPool::kClassSizes[i]));
    }
}

} // namespace
