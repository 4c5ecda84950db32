/*
 * Checks how an item source stores, finds, moves and frees the items given to it. CountedItem
 * raises a counter in the running test when it is destroyed, which makes ownership visible, and
 * Order turns the content of a source into creation indices that compare with a plain list. The
 * counter has to be declared before the items and sources that use it, because their destructors
 * still write to it.
 */
#include "core/containers/YListItemSource.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace {

class CountedItem final : public YListItem {
public:
    explicit CountedItem(int* deletions) : m_deletions(deletions) {}
    ~CountedItem() override { ++*m_deletions; }

private:
    // Not owned: it points at a local of the test, which must outlive the item.
    int* m_deletions;
};

// Goes slot by slot and notes where each pointer stands in items, so {0, 2, 1} means the third
// item created now sits second. A pointer missing from items adds nothing and leaves the result
// shorter.
std::vector<int> Order(const YListItemSource& source, const std::vector<YListItem*>& items) {
    std::vector<int> order;
    for (int32_t i = 0; i < source.GetCount(); ++i)
        for (size_t k = 0; k < items.size(); ++k)
            if (source.GetItem(i) == items[k]) order.push_back(static_cast<int>(k));
    return order;
}

// For 5 -> 1 among three items, from becomes 2, that item lands at index 1 and the one there
// shifts up, giving 0, 2, 1. Move returns the index after clamping.
TEST(YListItemSource, MoveClampsBothIndicesAndShiftsTheItemsBetween) {
    struct Case {
        int32_t from, to;
        int32_t result;
        std::vector<int> order;
    };
    const Case cases[] = {
        {5, 1, 1, {0, 2, 1}},                                              // from clamped to the last item
        {0, 2, 2, {1, 2, 0}}, {2, 0, 0, {2, 0, 1}}, {-3, 9, 2, {1, 2, 0}}, // both clamped
        {1, 1, 1, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        int deletions = 0;
        YListItemSource source(true);
        std::vector<YListItem*> items;
        for (int i = 0; i < 3; ++i) {
            items.push_back(new CountedItem(&deletions));
            source.Add(items.back());
        }
        EXPECT_EQ(source.Move(c.from, c.to), c.result) << c.from << " -> " << c.to;
        EXPECT_EQ(Order(source, items), c.order) << c.from << " -> " << c.to;
    }
}

TEST(YListItemSource, LooksItemsUpByIndexAndByPointer) {
    int deletions = 0;
    CountedItem outside(&deletions);
    YListItemSource source(true);
    auto* item = new CountedItem(&deletions);
    source.Add(item);
    EXPECT_EQ(source.GetCount(), 1);
    EXPECT_EQ(source.GetItem(0), item);
    EXPECT_EQ(source.GetItem(1), nullptr);
    EXPECT_EQ(source.GetItem(-1), nullptr);
    EXPECT_EQ(source.IndexOf(item), 0);
    EXPECT_EQ(source.IndexOf(&outside), -1);
}

TEST(YListItemSource, AnEmptySourceMovesNothing) {
    YListItemSource source(false);
    EXPECT_EQ(source.GetCount(), 0);
    // There is no index to clamp to, so the answer is -1.
    EXPECT_EQ(source.Move(0, 1), -1);
}

TEST(YListItemSource, OnlyAnOwningSourceDeletesItsItems) {
    int deletions = 0;
    // The elements are constructed in place, so no temporary dies here and raises the counter
    // early.
    std::array<CountedItem, 2> kept{CountedItem(&deletions), CountedItem(&deletions)};
    {
        YListItemSource borrowing(false);
        for (CountedItem& item : kept) borrowing.Add(&item);
    }
    EXPECT_EQ(deletions, 0);
    {
        YListItemSource owning(true);
        owning.Add(new CountedItem(&deletions));
        owning.Add(new CountedItem(&deletions));
    }
    EXPECT_EQ(deletions, 2);
}

} // namespace
