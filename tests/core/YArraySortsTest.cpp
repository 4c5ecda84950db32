/*
 * Tests three families of sorting: header names ordered by hash for searching, points ordered by x
 * with a rule for ties, and a doubly linked list sorted by changing its links. Each sort is
 * checked against an order found some other way: pairwise comparison, a hand-written sequence or
 * std::stable_sort. The random input comes from fixed seeds, so a failure repeats with the same
 * data. Ties matter throughout, since names may repeat, points may share an x and list values are
 * drawn from a small range.
 */
#include "core/containers/YArraySorts.h"

#include "support/TextTestSupport.h"

#include "TextConversions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

struct HeaderField {
    YHashedString name;
    int32_t line;
};

const YHashedString& NameOf(const HeaderField* field) { return field->name; }

// Header lists of many names, whose hashes lie all over the 32-bit range: after the sort every
// name is found again in any letter case, and a name that is not there is not.
TEST(HeaderOrder, EveryFieldIsFoundAfterSorting) {
    std::mt19937 random(4);
    for (int32_t count : {0, 1, 2, 17, 300}) {
        std::vector<HeaderField> fields;
        for (int32_t i = 0; i < count; ++i)
            fields.push_back({YHashedString(FromAscii("X-Field-" + std::to_string(random() % 100000))), i});
        // These two names join the list for each count, so even a count of 0 sorts and searches
        // two entries.
        fields.push_back({YHashedString(YString("Location")), count});
        fields.push_back({YHashedString(YString("Content-Type")), count + 1});
        std::vector<HeaderField*> list;
        // Pointers are taken only once fields is complete, because a push_back that reallocates
        // would leave earlier ones dangling.
        for (HeaderField& field : fields) list.push_back(&field);
        SortByHashedName(list.data(), static_cast<int32_t>(list.size()), NameOf);

        const int32_t last = static_cast<int32_t>(list.size()) - 1;
        for (int32_t i = 1; i <= last; ++i)
            ASSERT_LE(CompareHashedNames(list[i - 1]->name, list[i]->name), 0);
        for (const HeaderField& field : fields) {
            YString upper;
            for (int32_t k = 0; k < field.name.GetText().GetLength(); ++k) {
                const char16_t c = field.name.GetText().GetAt(k);
                // Lower-case ASCII letters lie 32 above their capitals, so "Location" is searched
                // as "LOCATION"; digits and hyphens pass unchanged.
                upper.Append(c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c);
            }
            // Both bounds are inclusive, which is why last is the size less one.
            const int32_t index = FindByHashedName(0, last, list.data(), YHashedString(upper), NameOf);
            ASSERT_GE(index, 0) << count;
            // Random names can repeat, and the search may land on any of the equal entries, so the
            // names are compared and not the positions.
            EXPECT_EQ(CompareHashedNames(list[index]->name, field.name), 0);
        }
        EXPECT_EQ(FindByHashedName(0, last, list.data(), YHashedString(YString("Content-Length")), NameOf),
                  -1);
        // A first index above the last is an empty range: the answer is -1 although "Location" is
        // in the list.
        EXPECT_EQ(FindByHashedName(1, 0, list.data(), YHashedString(YString("Location")), NameOf), -1);
    }
}

// The order is consistent: antisymmetric and transitive over keys whose hashes are far apart,
// which the wrapped difference of two hashes is not.
TEST(HeaderOrder, IsAConsistentOrder) {
    std::vector<YHashedString> keys;
    for (int32_t i = 0; i < 60; ++i) keys.emplace_back(FromAscii("Header" + std::to_string(i * 7919)));
    keys.emplace_back(YString("location"));
    keys.emplace_back(YString("LOCATION"));
    for (const YHashedString& a : keys) {
        for (const YHashedString& b : keys) {
            const int32_t ab = CompareHashedNames(a, b);
            // One direction is negative exactly when the other is positive. For a key against
            // itself this leaves only 0.
            ASSERT_EQ(ab<0, CompareHashedNames(b, a)> 0);
            // Transitivity is tested from strictly ordered pairs: a before b and b before c must
            // give a before c.
            if (ab >= 0) continue;
            for (const YHashedString& c : keys) {
                if (CompareHashedNames(b, c) < 0) {
                    ASSERT_LT(CompareHashedNames(a, c), 0);
                }
            }
        }
    }
    // The loop made keys 0 to 59, so 60 and 61 are the two spellings of "location", which must
    // compare equal.
    EXPECT_EQ(CompareHashedNames(keys[60], keys[61]), 0);
}

struct TypedPoint {
    double x;
    double y;
    int32_t type;
};

TEST(EnvelopePointOrder, EqualXPutsPointsWithBothTypeBitsFirst) {
    // y numbers the points in their original order.
    const std::vector<TypedPoint> points = {{0.5, 0, 1}, {0.25, 1, 0}, {0.5 + 1e-11, 2, 3}, {0.5, 3, 7},
                                            {0.5, 4, 2}, {0.0, 5, 3},  {0.25, 6, 11},       {1.0, 7, 0}};
    // Types 3, 7 and 11 have both low bits set. At x = 0.25 that puts point 6 before point 1.
    // Around 0.5 points 2 and 3 go before 0 and 4, although point 2 has an x larger by 1e-11: so
    // small a difference counts as equal. Within each group the original order stays.
    const std::vector<double> expectedOrder = {5, 6, 1, 2, 3, 0, 4, 7};

    std::vector<TypedPoint> records = points;
    SortEnvelopePoints(records.data(), static_cast<int32_t>(records.size()));
    std::vector<TypedPoint> copies = points;
    std::vector<TypedPoint*> pointers;
    for (TypedPoint& p : copies) pointers.push_back(&p);
    // Here the pointers are rearranged and copies stays in place; both sorts must yield the same
    // sequence.
    SortPointsByX(pointers.data(), static_cast<int32_t>(pointers.size()));
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(records[i].y, expectedOrder[i]) << i;
        EXPECT_EQ(pointers[i]->y, expectedOrder[i]) << i;
    }
}

struct LinkedItem {
    LinkedItem* previous = nullptr;
    LinkedItem* next = nullptr;
    int32_t value = 0;
    int32_t serial = 0;
};

struct ItemList {
    LinkedItem* first = nullptr;
    LinkedItem* last = nullptr;
    int32_t count = 0;

    void Append(LinkedItem* item) {
        item->previous = last;
        if (last)
            last->next = item;
        else
            first = item;
        last = item;
        ++count;
    }
};

// Lists of random values with many repeats, against std::stable_sort; the links must stay a
// proper doubly linked list with the right ends.
TEST(SortLinkedList, SortsStablyByRelinking) {
    std::mt19937 random(6);
    for (int32_t count : {0, 1, 2, 3, 10, 57}) {
        for (int32_t round = 0; round < 20; ++round) {
            std::vector<LinkedItem> items(count);
            ItemList list;
            for (int32_t i = 0; i < count; ++i) {
                // Only six values are possible, so a list of 57 is certain to hold repeats and an
                // unstable sort can show itself.
                items[i].value = static_cast<int32_t>(random() % 6);
                items[i].serial = i;
                list.Append(&items[i]);
            }
            std::vector<LinkedItem*> expected;
            // Expected holds addresses, so the later comparison tells equal values apart and
            // proves stability, not just order.
            for (LinkedItem& item : items) expected.push_back(&item);
            std::stable_sort(expected.begin(), expected.end(),
                             [](LinkedItem* a, LinkedItem* b) { return a->value < b->value; });

            // The sort must also update the list's ends, since the checks below start from
            // list.first and read list.last. Subtracting is a valid comparison here because values
            // stay between 0 and 5.
            SortLinkedList<&LinkedItem::previous, &LinkedItem::next>(
                list.first, list.last, list.count,
                [](const LinkedItem& a, const LinkedItem& b) { return a.value - b.value; });
            LinkedItem* previous = nullptr;
            LinkedItem* item = list.first;
            for (int32_t i = 0; i < count; ++i, previous = item, item = item->next) {
                ASSERT_EQ(item, expected[i]) << count << " " << i;
                ASSERT_EQ(item->previous, previous);
            }
            // After count steps the walk must have run off the end; a leftover link would mean a
            // cycle or a stale tail.
            EXPECT_EQ(item, nullptr);
            EXPECT_EQ(list.last, count ? expected.back() : nullptr);
        }
    }
}

} // namespace
