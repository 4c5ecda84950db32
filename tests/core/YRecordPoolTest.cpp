#include "core/containers/YRecordPool.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

struct Counted {
    explicit Counted(int value, bool fail = false) : value(value) {
        if (fail) throw std::runtime_error("refused");
        ++live;
    }
    ~Counted() { --live; }
    int64_t value;
    static inline int live = 0;
};

} // namespace

TEST(YRecordPool, OwnedRecordsAreDestroyedAndReturnedLastInFirstOut) {
    YRecordPool<Counted> pool(YRecordBlocks::kSmall);
    Counted* firstAddress;
    {
        auto first = pool.Make(1);
        auto second = pool.Make(2);
        firstAddress = first.get();
        EXPECT_EQ(second->value, 2);
        EXPECT_EQ(Counted::live, 2);
        first.reset();
        EXPECT_EQ(Counted::live, 1);
    }
    EXPECT_EQ(Counted::live, 0);
    // The second record went back last, so it comes out first; the first one follows.
    Counted* again = pool.New(3);
    EXPECT_NE(again, firstAddress);
    Counted* fourth = pool.New(4);
    EXPECT_EQ(fourth, firstAddress);
    EXPECT_EQ(pool.GetBlockCount(), 1);
    pool.Delete(again);
    pool.Delete(fourth);
}

TEST(YRecordPool, AFailedConstructionGivesTheRecordBack) {
    YRecordPool<Counted> pool(YRecordBlocks::kSmall);
    void* record = pool.Allocate();
    pool.Free(record);
    EXPECT_THROW(pool.New(1, true), std::runtime_error);
    EXPECT_EQ(Counted::live, 0);
    Counted* made = pool.New(2);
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
