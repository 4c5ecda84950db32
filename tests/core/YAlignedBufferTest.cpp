/*
 * Drives a growable array of plain records through Add, RemoveAt and Free, watching the capacity
 * after the steps. Capacity follows the count in both directions: it doubles when a full buffer
 * gets one more record, and shrinks to the smallest power of two that still holds the rest. An
 * empty buffer has a null item pointer and no capacity.
 */
#include "core/containers/YAlignedBuffer.h"

#include "support/TextTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct Point {
    double x, y;
};

std::vector<int32_t> Values(const YAlignedBuffer<int32_t>& buffer) {
    return std::vector<int32_t>(buffer.GetItems(), buffer.GetItems() + buffer.GetCount());
}

TEST(YAlignedBuffer, GrowsByPowersOfTwoInAlignedStorage) {
    YAlignedBuffer<Point> buffer;
    EXPECT_EQ(buffer.GetItems(), nullptr);
    std::vector<int32_t> capacities;
    for (int32_t i = 0; i < 9; ++i) {
        buffer.Add({double(i), -double(i)});
        capacities.push_back(buffer.GetCapacity());
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer.GetItems()) % 32, 0u) << i;
    }
    EXPECT_EQ(capacities, (std::vector<int32_t>{1, 2, 4, 4, 8, 8, 8, 8, 16}));
    for (int32_t i = 0; i < 9; ++i) EXPECT_EQ(buffer[i].y, -double(i));

    // Appending one of its own records across a growth step.
    YAlignedBuffer<int32_t> own;
    // Four records fill a capacity of 4, so the next Add must grow while its argument may still
    // lie in the old storage; the 6 has to survive the move.
    for (int32_t v : {5, 6, 7, 8}) own.Add(v);
    own.Add(own[1]);
    EXPECT_EQ(Values(own), (std::vector<int32_t>{5, 6, 7, 8, 6}));
}

TEST(YAlignedBuffer, RemoveAtFitsTheCapacityAndChecksTheIndex) {
    YAlignedBuffer<int32_t> buffer;
    for (int32_t v : {1, 2, 3, 4, 5}) buffer.Add(v);
    ASSERT_EQ(buffer.GetCapacity(), 8);
    // Index 5 equals the count but lies below the capacity of 8, so the check must go by the
    // count.
    for (int32_t bad : {-1, 5}) {
        try {
            buffer.RemoveAt(bad);
            ADD_FAILURE() << bad;
        } catch (const YException& e) {
            EXPECT_EQ(Text(e.GetMessage()), u"Index out of range.");
            EXPECT_EQ(e.GetCode(), 0);
        }
    }
    EXPECT_EQ(Values(buffer), (std::vector<int32_t>{1, 2, 3, 4, 5}));
    buffer.RemoveAt(1);
    EXPECT_EQ(Values(buffer), (std::vector<int32_t>{1, 3, 4, 5}));
    EXPECT_EQ(buffer.GetCapacity(), 4);
    buffer.RemoveAt(3);
    // Three records still need a capacity of 4; the next removal leaves two and halves it.
    EXPECT_EQ(buffer.GetCapacity(), 4);
    buffer.RemoveAt(0);
    EXPECT_EQ(Values(buffer), (std::vector<int32_t>{3, 4}));
    EXPECT_EQ(buffer.GetCapacity(), 2);
    buffer.RemoveAt(0);
    buffer.RemoveAt(0);
    EXPECT_EQ(buffer.GetCapacity(), 0);
    EXPECT_EQ(buffer.GetItems(), nullptr);
}

TEST(YAlignedBuffer, FreeEmptiesTheBuffer) {
    YAlignedBuffer<int32_t> buffer;
    buffer.Free(); // no storage yet
    for (int32_t v : {1, 2, 3}) buffer.Add(v);
    buffer.Free();
    EXPECT_EQ(buffer.GetItems(), nullptr);
    EXPECT_EQ(buffer.GetCapacity(), 0);
    EXPECT_EQ(buffer.GetCount(), 0);
    buffer.Add(9);
    EXPECT_EQ(Values(buffer), (std::vector<int32_t>{9}));
}

} // namespace
