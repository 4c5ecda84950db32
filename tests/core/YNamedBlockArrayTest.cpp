/*
 * Checks a table whose records each carry a name, a number and a zeroed memory block aligned to 32
 * bytes. Add returns a reference to the new record, and Clear frees the records while its argument
 * decides whether the table's own storage goes too.
 */
#include "core/containers/YNamedBlockArray.h"

#include "support/TextTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace {

TEST(YNamedBlockArray, RecordsGetAlignedZeroFilledBlocks) {
    YNamedBlockArray table;
    YNamedBlock& record = table.Add("scratch", 100, 7);
    table.Add("none", 0, 1);
    ASSERT_EQ(table.GetCount(), 2);
    // The reference from the first Add still names the record after the second one.
    EXPECT_EQ(&table[0], &record);
    EXPECT_EQ(Text(record.name), u"scratch");
    EXPECT_EQ(record.size, 100);
    EXPECT_EQ(record.value, 7);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(record.block) % 32, 0u);
    EXPECT_TRUE(std::all_of(record.block, record.block + 100, [](uint8_t b) { return b == 0; }));
    // A size of zero allocates nothing and leaves the block null.
    EXPECT_EQ(table[1].block, nullptr);
    EXPECT_EQ(table[1].size, 0);
}

// The leak checker of the test build reports any record or block that Clear fails to free.
TEST(YNamedBlockArray, ClearFreesTheRecordsAndFreesTheStorageOnlyWhenAsked) {
    YNamedBlockArray table;
    for (int i = 0; i < 5; ++i) table.Add("block", 64 * (i + 1), i);
    table.Clear(false);
    EXPECT_EQ(table.GetCount(), 0);
    EXPECT_GE(table.GetCapacity(), 5u);
    table.Add("again", 32, 0);
    table.Clear(true);
    EXPECT_EQ(table.GetCount(), 0);
    EXPECT_EQ(table.GetCapacity(), 0u);
}

} // namespace
