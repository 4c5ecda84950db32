#include "core/containers/YRecordPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

struct LiveRecord {
    explicit LiveRecord(int value, bool fail = false) : value(value) {
        if (fail) throw std::runtime_error("refused");
        ++live;
    }
    ~LiveRecord() { --live; }
    int64_t value;
    static inline int live = 0;
};

} // namespace

TEST(YRecordPool, OwnedRecordsAreDestroyedAndReturnedLastInFirstOut) {
    YRecordPool<LiveRecord> pool(YRecordBlocks::kSmall);
    LiveRecord* firstAddress;
    {
        auto first = pool.Make(1);
        auto second = pool.Make(2);
        firstAddress = first.get();
        EXPECT_EQ(second->value, 2);
        EXPECT_EQ(LiveRecord::live, 2);
        first.reset();
        EXPECT_EQ(LiveRecord::live, 1);
    }
    EXPECT_EQ(LiveRecord::live, 0);
    // The second record went back last, so it comes out first; the first one follows.
    LiveRecord* again = pool.New(3);
    EXPECT_NE(again, firstAddress);
    LiveRecord* fourth = pool.New(4);
    EXPECT_EQ(fourth, firstAddress);
    EXPECT_EQ(pool.GetBlockCount(), 1);
    pool.Delete(again);
    pool.Delete(fourth);
}

TEST(YRecordPool, AFailedConstructionGivesTheRecordBack) {
    YRecordPool<LiveRecord> pool(YRecordBlocks::kSmall);
    void* record = pool.Allocate();
    pool.Free(record);
    EXPECT_THROW(pool.New(1, true), std::runtime_error);
    EXPECT_EQ(LiveRecord::live, 0);
    LiveRecord* made = pool.New(2);
    EXPECT_EQ(made, record);
    pool.Delete(made);
}

TEST(YRecordPool, SmallBlocksHoldWholeRecordsBehindTheLinkArea) {
    YRecordStore pool(24, YRecordBlocks::kSmall);
    EXPECT_EQ(pool.GetBlockSize(), 4096);
    // Records start eight record sizes in; one is cut only while it fits wholly.
    const int32_t perBlock = (4096 - 8 * 24 - 24) / 24 + 1;
    for (int32_t i = 0; i < perBlock; ++i) pool.Allocate();
    EXPECT_EQ(pool.GetBlockCount(), 1);
    pool.Allocate();
    EXPECT_EQ(pool.GetBlockCount(), 2);
}

TEST(YRecordPool, RecordsOnAThreadsShelfGoBackToThePoolWhenTheThreadEnds) {
    // A pool with shelves outlives every thread that used it, as program-wide pools do.
    static YRecordStore pool(64, YRecordBlocks::kSmall, YRecordCaching::kPerThread);
    // Three blocks' worth, so a record lost on the way would take a fourth block. Not a whole
    // number of batches, so part of them waits on the thread's shelf.
    const int32_t perBlock = (4096 - 8 * 64 - 64) / 64 + 1;
    const int32_t kRecords = 3 * perBlock;
    ASSERT_NE(kRecords % YRecordStore::kShelfBatch, 0);
    std::vector<void*> first;
    std::thread([&] {
        for (int32_t i = 0; i < kRecords; ++i) first.push_back(pool.Allocate());
        // Freed in an order of their own: most go back to the pool in whole batches, the rest wait
        // on this thread's shelf until it ends.
        for (int32_t i = 0; i < kRecords; ++i) pool.Free(first[(i * 5) % kRecords]);
    }).join();
    const int32_t blocks = pool.GetBlockCount();
    EXPECT_EQ(blocks, 3);
    std::vector<void*> again;
    for (int32_t i = 0; i < kRecords; ++i) again.push_back(pool.Allocate());
    EXPECT_EQ(pool.GetBlockCount(), blocks);
    std::sort(first.begin(), first.end());
    std::sort(again.begin(), again.end());
    EXPECT_EQ(again, first);
    // Records freed on this thread come back last in, first out, as from a shared pool.
    pool.Free(again[3]);
    pool.Free(again[9]);
    EXPECT_EQ(pool.Allocate(), again[9]);
    EXPECT_EQ(pool.Allocate(), again[3]);
    for (void* record : again) pool.Free(record);
}
