// The exact-size inline arrays: items inside up to N, a 32-byte aligned block of exactly the count
// above, and every move between the two keeping the first items.

#include "core/containers/YExactInlineArray.h"
#include "core/values/YRect.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {
template <class Array> void Fill(Array& array, int32_t from, int32_t to) {
    for (int32_t i = from; i < to; ++i) array[i] = static_cast<uint64_t>(i) * 0x100000001ull;
}
template <class Array> int32_t Intact(const Array& array, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        if (array[i] != static_cast<uint64_t>(i) * 0x100000001ull) return i;
    return count;
}
bool Aligned(const void* p) { return reinterpret_cast<uintptr_t>(p) % 32 == 0; }
} // namespace

TEST(ExactInlineArray, ItemsMoveBetweenTheInlineRoomAndAnExactAlignedBlock) {
    YInlineArray64<> array;
    EXPECT_EQ(array.GetData(), nullptr);
    struct Step {
        uint32_t count;
        bool inlineRoom;
    } steps[] = {{1, true}, {64, true}, {65, false}, {64, true}, {100, false}, {300, false}, {70, false},
                 {3, true}, {0, false}, {100, false}};
    int32_t filled = 0;
    for (const Step& step : steps) {
        array.Resize(step.count);
        const int32_t kept = std::min<int32_t>(filled, static_cast<int32_t>(step.count));
        EXPECT_EQ(Intact(array, kept), kept) << "to " << step.count;
        EXPECT_EQ(array.GetCount(), static_cast<int32_t>(step.count));
        if (step.count == 0) {
            EXPECT_EQ(array.GetData(), nullptr);
        } else {
            EXPECT_EQ(array.IsInline(), step.inlineRoom) << "to " << step.count;
            if (!step.inlineRoom) {
                EXPECT_TRUE(Aligned(array.GetData())) << "to " << step.count;
            }
        }
        Fill(array, 0, static_cast<int32_t>(step.count));
        filled = static_cast<int32_t>(step.count);
    }
}

TEST(ExactInlineArray, TheSmallFormHoldsPointsAndCopiesAreIndependent) {
    YInlineArray32<YPoint> points;
    for (int32_t i = 0; i < 40; ++i) points.Append({i, -i});
    EXPECT_FALSE(points.IsInline());
    YInlineArray32<YPoint> copy = points;
    copy[0] = {7, 7};
    EXPECT_EQ(points[0].x, 0);
    EXPECT_EQ(copy[39].y, -39);
    copy.Resize(32);
    EXPECT_TRUE(copy.IsInline());
    EXPECT_EQ(copy[31].x, 31);
}

// Appending one of the array's own items: the resize moves the items (inline room to a block,
// block to block), and the appended copy is the item as it was before.
TEST(ExactInlineArray, AppendingAnOwnItemCopiesItBeforeTheItemsMove) {
    const struct {
        int32_t count;
        int32_t from;
    } cases[] = {{4, 0}, {4, 3}, {4, 2}, {5, 0}, {5, 4}, {9, 8}};
    for (const auto& c : cases) {
        YExactInlineArray<uint64_t, 4> array;
        array.Resize(static_cast<uint32_t>(c.count));
        Fill(array, 0, c.count);
        array.Append(array[c.from]);
        ASSERT_EQ(array.GetCount(), c.count + 1);
        EXPECT_EQ(Intact(array, c.count), c.count) << c.count << " from " << c.from;
        EXPECT_EQ(array[c.count], static_cast<uint64_t>(c.from) * 0x100000001ull) << c.count << " from " << c.from;
    }
}
