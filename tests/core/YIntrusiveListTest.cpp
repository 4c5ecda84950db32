/*
 * Checks a doubly linked list whose links live in the items themselves, so one item can be in two
 * lists through two nodes. The helpers read a list forward and backward, and comparing both shows
 * a link left wrong in either direction. The items are local variables, declared before the lists
 * that link them.
 */
#include "core/containers/YIntrusiveList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Item {
    explicit Item(int value) : value(value) {}
    int value;
    YIntrusiveListNode<Item> byAge;
    YIntrusiveListNode<Item> byUse;
};

using AgeList = YIntrusiveList<Item, &Item::byAge>;
using UseList = YIntrusiveList<Item, &Item::byUse>;

template <class List> std::vector<int> Forward(const List& list) {
    std::vector<int> values;
    for (const Item& item : list) values.push_back(item.value);
    return values;
}

template <class List> std::vector<int> Backward(const List& list) {
    std::vector<int> values;
    // PreviousOf belongs to the list type, which decides whether the byAge or the byUse node is
    // followed.
    for (const Item* item = list.GetLast(); item; item = List::PreviousOf(*item))
        values.push_back(item->value);
    return values;
}

} // namespace

// Both directions are checked after each change, so a link left stale on either side shows.
TEST(YIntrusiveList, LinksStayConsistentThroughInsertUnlinkAndTake) {
    Item a(1), b(2), c(3), d(4);
    AgeList list;
    list.Append(&b);
    list.InsertBefore(&a, &b); // at the front
    list.Append(&d);
    list.InsertBefore(&c, &d); // in the middle
    EXPECT_EQ(Forward(list), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(Backward(list), (std::vector<int>{4, 3, 2, 1}));
    EXPECT_EQ(list.GetCount(), 4);

    // The order covers the three positions: b has neighbours on both sides, d is the last item and
    // a is the first by then, which leaves c alone.
    for (Item* item : {&b, &d, &a}) {
        list.Unlink(item);
        EXPECT_EQ(item->byAge.previous, nullptr);
        EXPECT_EQ(item->byAge.next, nullptr);
        EXPECT_FALSE(list.Holds(item));
    }
    EXPECT_EQ(Forward(list), std::vector<int>{3});
    EXPECT_EQ(Backward(list), std::vector<int>{3});
    EXPECT_EQ(list.TakeFirst(), &c);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetLast(), nullptr);
    // Taking from an empty list gives null, not an error.
    EXPECT_EQ(list.TakeFirst(), nullptr);
}

TEST(YIntrusiveList, OneObjectSitsInTwoListsThroughItsTwoNodes) {
    Item a(1), b(2);
    AgeList ages;
    UseList uses;
    ages.Append(&a);
    ages.Append(&b);
    uses.Append(&b);
    uses.Append(&a);
    // Unlinking from one list clears that list's node; the other node of the item must keep its
    // links.
    ages.Unlink(&a);
    EXPECT_EQ(Forward(ages), std::vector<int>{2});
    EXPECT_EQ(Forward(uses), (std::vector<int>{2, 1}));
}

TEST(YIntrusiveList, TakeAllSplicesInOrderAndDetachAllEmptiesFirst) {
    Item a(1), b(2), c(3);
    AgeList first, second;
    first.Append(&a);
    second.TakeAll(first); // into an empty list
    second.TakeAll(first); // from an empty one
    first.Append(&b);
    first.Append(&c);
    second.TakeAll(first);
    EXPECT_TRUE(first.IsEmpty());
    EXPECT_EQ(Forward(second), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Backward(second), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(second.GetCount(), 3);

    // At the front: into an empty list, before a linked run, and from an empty list.
    Item d(4), e(5), f(6);
    AgeList front, empty;
    front.Append(&e);
    front.Append(&f);
    empty.TakeAllAtFront(front);
    front.Append(&d);
    // The list already holds 5 and 6, so the 4 has to be linked before them. The call after it
    // takes from a list that is now empty and must change nothing.
    empty.TakeAllAtFront(front);
    empty.TakeAllAtFront(front);
    EXPECT_EQ(Forward(empty), (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(Backward(empty), (std::vector<int>{6, 5, 4}));
    EXPECT_EQ(empty.GetCount(), 3);
    EXPECT_TRUE(front.IsEmpty());
    empty.DetachAll([](Item*) {});

    std::vector<int> released;
    // When the callback runs, the list is already empty and the item's link is cleared, so the
    // walk must have fetched the next item beforehand. The callback may therefore let go of the
    // item it is given.
    second.DetachAll([&](Item* item) {
        EXPECT_TRUE(second.IsEmpty());
        EXPECT_EQ(item->byAge.next, nullptr);
        released.push_back(item->value);
    });
    EXPECT_EQ(released, (std::vector<int>{1, 2, 3}));
}
