/*
 * Checks how the pointer array grows and how it sorts the objects behind its pointers by their
 * leading number. The static assertions pin the element count at which the merge sort takes its
 * scratch memory from the heap, and the sort test picks sizes around it.
 */
#include "core/containers/YPointerArray.h"

#include "core/containers/YMergeSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

static_assert(!ysort::UsesHeapScratch<void*>(25599));
static_assert(ysort::UsesHeapScratch<void*>(25600));

// key has to stay the first member, because SortByFirstKey reads the number at the start of each
// object.
struct Record {
    int32_t key;
    int32_t serial;
};

TEST(YPointerArray, AddGrowsByPowersOfTwo) {
    YPointerArray array;
    Record record{};
    std::vector<int32_t> capacities;
    for (int32_t i = 0; i < 5; ++i) {
        array.Add(&record);
        capacities.push_back(array.GetCapacity());
    }
    EXPECT_EQ(capacities, (std::vector<int32_t>{1, 2, 4, 4, 8}));
}

// Checked against std::stable_sort by key, on both sides of the size at which the scratch area
// moves to the heap; few distinct keys (negative ones among them) test stability.
TEST(YPointerArray, SortByFirstKeyIsStableAndAscending) {
    std::mt19937 random(3);
    for (int32_t count : {0, 1, 2, 7, 25599, 25600, 40000}) {
        std::vector<Record> records(count);
        for (int32_t i = 0; i < count; ++i) records[i] = {static_cast<int32_t>(random() % 50) - 25, i};
        // The extreme keys would expose a comparison by subtraction, which overflows for this
        // pair.
        records.push_back({INT32_MIN, count});
        records.push_back({INT32_MAX, count + 1});
        YPointerArray array;
        // Pointers are taken only now that records is complete, since a push_back could move its
        // elements.
        for (Record& record : records) array.Add(&record);
        array.SortByFirstKey();

        std::vector<Record*> expected;
        for (Record& record : records) expected.push_back(&record);
        std::stable_sort(expected.begin(), expected.end(),
                         [](const Record* a, const Record* b) { return a->key < b->key; });
        ASSERT_EQ(array.GetCount(), static_cast<int32_t>(expected.size()));
        // Compares pointers, not keys, so records with equal keys in swapped order are noticed.
        for (int32_t i = 0; i < array.GetCount(); ++i) ASSERT_EQ(array[i], expected[i]) << count << " " << i;
    }
}

} // namespace
