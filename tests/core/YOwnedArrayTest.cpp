/*
 * Checks removal, ownership and sorting in the pointer, owning and double arrays. ExpectOutOfRange
 * is shared by the first two, which report a bad index with the same exception. Counted objects
 * raise a counter when deleted, so the owning tests can tell an element that was destroyed from
 * one handed back. Capacities are compared exactly, since shrinking is done only on request.
 */
#include "core/YException.h"
#include "core/containers/YInlineArray.h"
#include "core/containers/YPointerArray.h"

#include "support/TextTestSupport.h"

#include "CountedObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// Works for any array type whose RemoveAt can be called with just an index. ADD_FAILURE records
// the miss without leaving the caller's test.
template <class Array> void ExpectOutOfRange(Array& array, int32_t index) {
    try {
        array.RemoveAt(index);
        ADD_FAILURE() << "no exception for index " << index;
    } catch (const YException& e) {
        EXPECT_EQ(Text(e.GetMessage()), u"Index out of range.");
        EXPECT_EQ(e.GetCode(), 0);
    }
}

TEST(YPointerArray, RemoveAtWithShrinkFollowsTheCountDown) {
    int32_t values[5] = {};
    YPointerArray array;
    for (int32_t& value : values) array.Add(&value);
    ASSERT_EQ(array.GetCapacity(), 8);

    struct Step {
        int32_t index, count, capacity;
    };
    // With Shrink the capacity drops to the smallest power of two that holds the count, so 4
    // elements need 4 and 3 still need 4, and an empty array keeps no storage.
    for (const Step& step : {Step{3, 4, 4}, Step{0, 3, 4}, Step{2, 2, 2}, Step{0, 1, 1}, Step{0, 0, 0}}) {
        array.RemoveAt(step.index, YCapacityAfterRemoval::Shrink);
        EXPECT_EQ(array.GetCount(), step.count);
        EXPECT_EQ(array.GetCapacity(), step.capacity);
        // Removing index 3, then 0, then 2 from elements 0 to 4 leaves 1 and 2, still in order.
        if (step.count == 2) {
            EXPECT_EQ(array[0], &values[1]);
            EXPECT_EQ(array[1], &values[2]);
        }
    }
    EXPECT_EQ(array.GetItems(), nullptr);
}

TEST(YPointerArray, RemoveAtOutsideTheArrayThrowsAndChangesNothing) {
    int32_t values[3] = {};
    YPointerArray array;
    for (int32_t& value : values) array.Add(&value);
    ExpectOutOfRange(array, -1);
    ExpectOutOfRange(array, 3);
    ASSERT_EQ(array.GetCount(), 3);
    EXPECT_EQ(array[2], &values[2]);
    array.RemoveAt(1);
    EXPECT_EQ(array[1], &values[2]);
    EXPECT_EQ(array.GetCapacity(), 4); // no shrink asked
}

TEST(YOwnedArray, RemoveAtDeletesUnlessKeptAndChecksTheIndex) {
    int32_t deletions = 0;
    Counted* kept = nullptr;
    {
        YOwnedArray<Counted> array;
        for (int32_t i = 0; i < 4; ++i) array.Add(new Counted(&deletions));
        // After removal with Keep the array no longer owns this element, so the test deletes it
        // itself at the end.
        kept = array[1];
        array.RemoveAt(1, YRemovedElement::Keep);
        EXPECT_EQ(deletions, 0);
        array.RemoveAt(0);
        EXPECT_EQ(deletions, 1);
        ExpectOutOfRange(array, -1);
        // The count itself is the first index past the end and must be refused too.
        ExpectOutOfRange(array, array.GetCount());
        EXPECT_EQ(deletions, 1);
        EXPECT_EQ(array.GetCount(), 2);
        array.Add(nullptr); // a null element is skipped when deleting
        array.RemoveAt(2, YRemovedElement::Destroy, YCapacityAfterRemoval::Shrink);
        EXPECT_EQ(array.GetCapacity(), 2);
    }
    EXPECT_EQ(deletions, 3); // the two left were deleted with the array
    delete kept;
}

TEST(YOwnedArray, DeleteAllDeletesEachOnceAndFreesTheStorage) {
    int32_t deletions = 0;
    YOwnedArray<Counted> array;
    for (int32_t i = 0; i < 9; ++i) array.Add(new Counted(&deletions));
    array.DeleteAll();
    EXPECT_EQ(deletions, 9);
    EXPECT_EQ(array.GetCount(), 0);
    EXPECT_EQ(array.GetCapacity(), 0);
}

// 1.0 and 1.00000000001 differ by 1e-11, less than the tolerance, so they compare as equal and
// stay in insertion order. The second run puts the larger one first, where an exact comparison
// would swap them.
TEST(YDoubleArray, SortKeepsValuesWithin1eMinus10InTheirOrder) {
    YDoubleArray values;
    for (double v : {1.0, 0.5, 1.00000000001}) values.Add(v);
    values.Sort();
    ASSERT_EQ(values.GetCount(), 3);
    EXPECT_EQ(values[0], 0.5);
    EXPECT_EQ(values[1], 1.0);
    EXPECT_EQ(values[2], 1.00000000001);

    YDoubleArray reversed;
    for (double v : {1.00000000001, 1.0, 0.5}) reversed.Add(v);
    reversed.Sort();
    EXPECT_EQ(reversed[0], 0.5);
    EXPECT_EQ(reversed[1], 1.00000000001);
    EXPECT_EQ(reversed[2], 1.0);
}

TEST(YDoubleArray, SortMatchesStdSortOnHeapStorage) {
    std::mt19937 random(8);
    YDoubleArray values;
    std::vector<double> expected;
    for (int32_t i = 0; i < 1000; ++i) {
        // The cast comes before the subtraction because random() is unsigned and would wrap. The
        // results are multiples of 1/8 from -25 to 24.875, so different values lie far outside the
        // sort's tolerance and std::sort gives the same sequence.
        const double v = static_cast<double>(static_cast<int32_t>(random() % 400) - 200) / 8.0;
        values.Add(v);
        expected.push_back(v);
    }
    values.Sort();
    std::sort(expected.begin(), expected.end());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), values.begin()));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(values.GetItems()) % 32, 0u);
}

} // namespace
