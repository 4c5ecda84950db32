/*
 * Checks arrays that hold a few items inside themselves and move to an aligned heap block when
 * they need more, and the sorted bucket built for keyed entries. The tests follow capacity,
 * storage place and contents through growing, shrinking, copying and moving. MakeCells and
 * ExpectCells work as a pair: values are derived from the index, so a lost or misplaced item
 * shows. The bucket tests check that each insert keeps the keys ascending and reports where the
 * entry went.
 */
#include "core/containers/YInlineArray.h"

#include "support/TextTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

struct Cell {
    int32_t a, b, c, d;
};
static_assert(sizeof(Cell) == 16);

using Cells = YAlignedArray16x32<Cell>;

Cells MakeCells(int32_t count) {
    Cells cells;
    for (int32_t i = 0; i < count; ++i) cells.Add({i, -i, 2 * i, 7});
    return cells;
}

// A failed ASSERT leaves this helper but not the test that called it; it keeps the loop from
// reading past a short array.
void ExpectCells(const Cells& cells, int32_t count) {
    ASSERT_EQ(cells.GetCount(), count);
    for (int32_t i = 0; i < count; ++i) {
        EXPECT_EQ(cells[i].a, i);
        EXPECT_EQ(cells[i].c, 2 * i);
    }
}

// Cell by itself needs no more than the alignment of int32_t, so a multiple of 32 has to come from
// the array's own allocation.
bool Aligned32(const void* p) { return reinterpret_cast<uintptr_t>(p) % 32 == 0; }

TEST(YInlineArray, SetCapacityMovesItemsToAnAlignedBlockAndBack) {
    Cells cells = MakeCells(5);
    ASSERT_TRUE(cells.IsInline());
    ASSERT_EQ(cells.GetCapacity(), 5);

    // Room for 32 cells is inside the array, so 33 is the smallest capacity that needs the heap.
    cells.SetCapacity(33);
    EXPECT_FALSE(cells.IsInline());
    EXPECT_TRUE(Aligned32(cells.GetItems()));
    EXPECT_EQ(cells.GetCapacity(), 33);
    ExpectCells(cells, 5);

    cells.SetCapacity(100); // heap to heap keeps the items and the alignment
    EXPECT_TRUE(Aligned32(cells.GetItems()));
    ExpectCells(cells, 5);

    cells.SetCapacity(5);
    EXPECT_TRUE(cells.IsInline());
    EXPECT_EQ(cells.GetCapacity(), 5);
    ExpectCells(cells, 5);

    cells.SetCapacity(0);
    EXPECT_EQ(cells.GetItems(), nullptr);
    EXPECT_EQ(cells.GetCapacity(), 0);
    EXPECT_EQ(cells.GetCount(), 0);
}

TEST(YInlineArray, SetCapacityBelowTheCountDropsTheItemsBeyondIt) {
    Cells cells = MakeCells(40);
    cells.SetCapacity(3);
    EXPECT_TRUE(cells.IsInline());
    ExpectCells(cells, 3);
}

TEST(YInlineArray, ReserveRoundsAboveTheInlineRoomAndNeverShrinks) {
    struct Case {
        int32_t from, reserve, capacity;
    };
    // Up to 32 the capacity is exactly what was asked for; above that it goes to the next power of
    // two, 33 to 64 and 65 to 128. A smaller request leaves it alone.
    for (const Case& c : {Case{0, 20, 20}, Case{0, 32, 32}, Case{0, 33, 64}, Case{0, 40, 64},
                          Case{64, 20, 64}, Case{10, 5, 10}, Case{64, 65, 128}}) {
        Cells cells;
        cells.SetCapacity(c.from);
        cells.Reserve(c.reserve);
        EXPECT_EQ(cells.GetCapacity(), c.capacity) << c.from << " " << c.reserve;
    }
}

TEST(YInlineArray, TruncateLowersTheCountAndFitsTheCapacity) {
    struct Case {
        int32_t count, truncate, newCount, capacity;
    };
    // The capacity follows the new count by the same rounding: 40 items keep 64 places, 20 keep
    // exactly 20. A negative count acts as 0 and frees the storage, and one above the present
    // count removes nothing.
    for (const Case& c : {Case{5, 10, 5, 5}, Case{5, 0, 0, 0}, Case{100, 40, 40, 64}, Case{100, 20, 20, 20},
                          Case{100, 64, 64, 64}, Case{20, -3, 0, 0}, Case{33, 33, 33, 64}}) {
        Cells cells = MakeCells(c.count);
        cells.Truncate(c.truncate);
        ExpectCells(cells, c.newCount);
        EXPECT_EQ(cells.GetCapacity(), c.capacity) << c.count << " " << c.truncate;
        if (c.capacity == 0) {
            EXPECT_EQ(cells.GetItems(), nullptr);
        }
    }
}

TEST(YInlineArray, AddGrowsInsideThenByPowersOfTwo) {
    YInlineArray<double, 8, 32> values;
    std::vector<int32_t> capacities;
    for (int32_t i = 0; i < 20; ++i) {
        values.Add(i * 0.5);
        capacities.push_back(values.GetCapacity());
    }
    EXPECT_EQ(capacities,
              (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 16, 16, 16, 16, 16, 16, 16, 16, 32, 32, 32, 32}));
    EXPECT_TRUE(Aligned32(values.GetItems()));
    for (int32_t i = 0; i < 20; ++i) EXPECT_EQ(values[i], i * 0.5);
}

TEST(YInlineArray, CopiesAndMovesPointAtTheirOwnStorage) {
    // Covers an empty array, a partly filled one, one that exactly fills the inline room and the
    // first size on the heap.
    for (int32_t count : {0, 4, 32, 33}) {
        const Cells original = MakeCells(count);
        Cells copy(original);
        ExpectCells(copy, count);
        if (count > 0) {
            // Inline items lie inside the array object, so a copied pointer would still lead into
            // the original.
            EXPECT_NE(copy.GetItems(), original.GetItems());
        }
        EXPECT_EQ(copy.IsInline(), count > 0 && count <= 32);

        Cells moved(std::move(copy));
        ExpectCells(moved, count);
        EXPECT_EQ(copy.GetCount(), 0);
        if (count > 0 && count <= 32) {
            EXPECT_TRUE(moved.IsInline());
        }

        // Starts on the heap with 50 items, so the assignments also have to replace a block
        // already held.
        Cells assigned = MakeCells(50);
        assigned = moved;
        ExpectCells(assigned, count);
        assigned = MakeCells(3);
        ExpectCells(assigned, 3);
        EXPECT_TRUE(assigned.IsInline());
    }
}

// Texts are moved by bytes and released exactly once, whatever storage they pass through;
// the sanitizer build would report a leak or a double release.
TEST(YInlineArray, TextItemsSurviveMovesBetweenInlineAndHeapStorage) {
    YInlineArray<YString, 4> texts;
    for (int32_t i = 0; i < 12; ++i) texts.InsertAt(0, Letters(70 + i));
    texts.InsertAt(3, texts[0]); // an item of the array itself, while the array must grow
    // The lengths now run 81, 80, 79, 81, 78, 77, 76 and on down to 70. This removes the 77,
    // leaving 12 texts with 79 at index 2, which is what the checks below expect.
    texts.RemoveAt(5);
    ASSERT_EQ(texts.GetCount(), 12);
    EXPECT_EQ(texts[0].GetLength(), 81);
    EXPECT_EQ(texts[3].GetLength(), 81);
    EXPECT_EQ(texts[11].GetLength(), 70);
    texts.Truncate(3);
    EXPECT_TRUE(texts.IsInline());
    EXPECT_EQ(Text(texts[2]), Text(Letters(79)));
    YInlineArray<YString, 4> copy = texts;
    // The copied array shares the text with the first one instead of duplicating it, hence two
    // references.
    EXPECT_EQ(copy[0].GetReferenceCount(), 2);
}

struct KeyedEntry {
    int32_t key;
    int32_t serial;
};

TEST(YSortedBucket, InsertKeepsKeysAscendingAndGrowsLikeTheMapBuckets) {
    std::mt19937 random(11);
    for (int32_t round = 0; round < 50; ++round) {
        YSortedBucket<KeyedEntry, 4> bucket;
        std::vector<int32_t> capacities;
        for (int32_t i = 0; i < 40; ++i) {
            // Forty draws from the 30 keys -15 to 14 must repeat some, so equal keys are met in
            // each round.
            const int32_t key = static_cast<int32_t>(random() % 30) - 15;
            const int32_t position = bucket.Insert({key, i});
            ASSERT_EQ(bucket[position].serial, i);
            if (position > 0) {
                ASSERT_LE(bucket[position - 1].key, key);
            }
            if (position + 1 < bucket.GetCount()) {
                ASSERT_GE(bucket[position + 1].key, key);
            }
            capacities.push_back(bucket.GetCapacity());
        }
        for (int32_t i = 1; i < bucket.GetCount(); ++i) ASSERT_LE(bucket[i - 1].key, bucket[i].key);
        if (round == 0) {
            EXPECT_EQ(std::vector<int32_t>(capacities.begin(), capacities.begin() + 10),
                      (std::vector<int32_t>{1, 2, 3, 4, 8, 8, 8, 8, 16, 16}));
            EXPECT_EQ(capacities.back(), 64);
        }
        // Runs one past the drawn range at both ends, so -16 and 15 test the search for keys that
        // cannot be present.
        for (int32_t key = -16; key <= 15; ++key) {
            const int32_t found = bucket.Find(key);
            const bool present =
                std::any_of(bucket.begin(), bucket.end(), [&](const KeyedEntry& e) { return e.key == key; });
            ASSERT_EQ(found >= 0, present) << key;
            if (found >= 0) {
                ASSERT_EQ(bucket[found].key, key);
            }
        }
    }
}

TEST(YSortedBucket, InsertPositionBeforeEqualKeysWhenSmallAtEndWhenLarge) {
    YSortedBucket<KeyedEntry, 4> bucket;
    EXPECT_EQ(bucket.Insert({5, 0}), 0);
    EXPECT_EQ(bucket.Insert({5, 1}), 0); // linear scan: before the first key that is not less
    for (int32_t i = 0; i < 6; ++i) bucket.Insert({i * 2, 10 + i});
    ASSERT_EQ(bucket.GetCount(), 8);
    EXPECT_EQ(bucket.Insert({10, 20}), 8);           // at or above the last key: the end
    EXPECT_EQ(bucket.Insert({-1, 21}), 0);           // below the first: 0
    EXPECT_EQ(bucket.Insert({-1, 22}), 0);           // at the first: 0
    // The keys are now -1, -1, 0, 2, 4, 5, 5, 6, 8, 10, 10, so 7 belongs between 6 and 8, at index
    // 8.
    const int32_t position = bucket.Insert({7, 23}); // by bisection
    EXPECT_EQ(position, bucket.Find(7));
    EXPECT_EQ(position, 8);
    for (int32_t i = 1; i < bucket.GetCount(); ++i) EXPECT_LE(bucket[i - 1].key, bucket[i].key);
}

} // namespace
