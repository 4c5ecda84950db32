/*
 * Checks the string array from storage upwards: capacity growth and shrinking, who holds a text's
 * block, sorting, sorted insertion, joining and splitting. Reference counts serve as the probe for
 * ownership, so those tests use long heap texts. Sorting is compared with a stable reference on
 * both sides of the size where the scratch area moves to the heap. Comparisons ignore case and
 * accents, which lets texts that compare equal still be told apart when their order is checked.
 */
#include "core/text/YStringArray.h"

#include "core/YException.h"
#include "core/containers/YMergeSort.h"
#include "core/text/YStringCompare.h"

#include "support/TextTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <random>
#include <string>
#include <vector>

namespace {

// The sort keeps its scratch area on the stack below 204,800 bytes.
static_assert(!ysort::UsesHeapScratch<YString>(1599));
// With the limit of 204,800 bytes, a switch exactly at 1600 elements means 128 bytes per record:
// 1599 take 204,672 bytes and 1600 reach the limit.
static_assert(ysort::UsesHeapScratch<YString>(1600));

// Copies the texts into standard strings, so that a whole array can be compared with a list in one
// check.
std::vector<std::u16string> Texts(const YStringArray& array) {
    std::vector<std::u16string> texts;
    for (const YString& text : array) texts.push_back(Text(text));
    return texts;
}

// Elements are added one at a time, so the capacity follows normal growth: five texts leave a
// capacity of 8.
YStringArray ArrayOf(std::initializer_list<const char16_t*> texts) {
    YStringArray array;
    for (const char16_t* text : texts) array.Add(YString(text));
    return array;
}

using Texts16 = std::vector<std::u16string>;

// A long owned text, so that its block's reference count shows who holds it.
YString HeapText(char16_t first) {
    YString text = Letters(80);
    // MakeWritable has to come before the write, so that the text has storage of its own to
    // change.
    text.MakeWritable();
    text.GetWritableText()[0] = first;
    return text;
}

TEST(YStringArray, CapacityGrowsByPowersOfTwo) {
    YStringArray array;
    std::vector<int32_t> capacities;
    for (int32_t i = 0; i < 9; ++i) {
        array.Add("x");
        capacities.push_back(array.GetCapacity());
    }
    EXPECT_EQ(capacities, (std::vector<int32_t>{1, 2, 4, 4, 8, 8, 8, 8, 16}));
    EXPECT_EQ(array.GetCount(), 9);
}

TEST(YStringArray, RemoveAtChecksTheIndexAndShrinksOnRequest) {
    YStringArray array = ArrayOf({u"a", u"b", u"c", u"d", u"e"});
    // 5 equals the count, so it is the first index past the end. Both bad indexes must leave the
    // array unchanged.
    for (int32_t bad : {-1, 5}) {
        try {
            array.RemoveAt(bad);
            ADD_FAILURE() << bad;
        } catch (const YException& e) {
            EXPECT_EQ(Text(e.GetMessage()), u"Index out of range.");
            EXPECT_EQ(e.GetCode(), 0);
        }
    }
    EXPECT_EQ(array.GetCount(), 5);

    array.RemoveAt(1);
    EXPECT_EQ(Texts(array), (Texts16{u"a", u"c", u"d", u"e"}));
    EXPECT_EQ(array.GetCapacity(), 8); // without the shrink flag
    // Three elements remain, and the smallest power of two that holds them is 4.
    array.RemoveAt(3, YRemovedElement::Destroy, YCapacityAfterRemoval::Shrink);
    EXPECT_EQ(array.GetCapacity(), 4);
    array.RemoveAt(0, YRemovedElement::Destroy, YCapacityAfterRemoval::Shrink);
    EXPECT_EQ(Texts(array), (Texts16{u"c", u"d"}));
    EXPECT_EQ(array.GetCapacity(), 2);
    array.RemoveAt(0, YRemovedElement::Destroy, YCapacityAfterRemoval::Shrink);
    // Removing the last element with the shrink flag gives up the storage altogether, so begin()
    // is null.
    array.RemoveAt(0, YRemovedElement::Destroy, YCapacityAfterRemoval::Shrink);
    EXPECT_EQ(array.GetCapacity(), 0);
    EXPECT_EQ(array.begin(), nullptr);
}

TEST(YStringArray, RemoveAtReleasesTheElementUnlessKept) {
    const YString shared = HeapText(u'k');
    YStringArray array;
    array.Add("a");
    array.Add(shared);
    array.Add(shared);
    // One reference for the local variable and one for each of the two elements.
    EXPECT_EQ(shared.GetReferenceCount(), 3);
    array.RemoveAt(1);
    EXPECT_EQ(shared.GetReferenceCount(), 2);

    // Taking the record over: the caller copies its bytes before removing it with the keep flag.
    alignas(YString) unsigned char taken[sizeof(YString)];
    // Copying raw bytes does not raise the reference count, so for a moment two records stand for
    // one reference.
    std::memcpy(taken, static_cast<const void*>(&array[1]), sizeof(YString));
    // Keep drops the element without running its destructor. Destroying it would release the
    // reference that the copied bytes now stand for.
    array.RemoveAt(1, YRemovedElement::Keep, YCapacityAfterRemoval::Keep);
    EXPECT_EQ(array.GetCount(), 1);
    EXPECT_EQ(shared.GetReferenceCount(), 2);
    // The bytes were copied into a plain character array, so launder is used to reach them as a
    // YString.
    YString* owned = std::launder(reinterpret_cast<YString*>(taken));
    EXPECT_EQ(Text(*owned), Text(shared));
    // No variable manages this record, so its destructor must be called by hand; that takes the
    // count from 2 to 1.
    owned->~YString();
    EXPECT_EQ(shared.GetReferenceCount(), 1);
}

TEST(YStringArray, CopiesFitTheirCapacityToTheCount) {
    for (int32_t count : {0, 1, 2, 3, 5, 9}) {
        YStringArray source;
        for (int32_t i = 0; i < count; ++i) source.Add(Letters(i + 1));
        // bit_ceil(0) is 1, but a copy of an empty array must have capacity 0, hence the separate
        // case. Counts 3, 5 and 9 give 4, 8 and 16.
        const int32_t expected = count <= 2 ? count : std::bit_ceil(static_cast<uint32_t>(count));
        YStringArray copy(source);
        EXPECT_EQ(copy.GetCapacity(), expected) << count;
        EXPECT_EQ(Texts(copy), Texts(source));
        // Starts with nine elements and a capacity of 16, so assigning a shorter source must also
        // reduce the capacity.
        YStringArray assigned = ArrayOf({u"x", u"y", u"z", u"w", u"v", u"u", u"t", u"s", u"r"});
        assigned = source;
        EXPECT_EQ(assigned.GetCapacity(), expected) << count;
        EXPECT_EQ(Texts(assigned), Texts(source));
    }
    YStringArray self = ArrayOf({u"a", u"b", u"c"});
    // Releasing the old elements before copying would destroy the source here, because both are
    // the same array.
    self.Assign(self);
    EXPECT_EQ(Texts(self), (Texts16{u"a", u"b", u"c"}));
}

TEST(YStringArray, AddingAndInsertingItsOwnElementSurvivesGrowth) {
    YStringArray array;
    array.Add(HeapText(u'h'));
    array.Add(array[0]); // growth from 1 to 2 moves the source element
    array.Add(array[1]); // and from 2 to 4
    // The index is clamped to 0. The source is an element of the array being shifted, so its value
    // must survive the move.
    EXPECT_EQ(array.InsertAt(-5, array[2]), 0);
    // This is the fifth element, one more than a capacity of 4 can hold.
    EXPECT_EQ(array.InsertAt(100, YString("end")), 4); // clamped to the count
    array.Add(array[4]);                               // 5 elements: growth from 4 to 8
    ASSERT_EQ(array.GetCount(), 6);
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(Text(array[i]), Text(HeapText(u'h')));
    EXPECT_EQ(Text(array[5]), u"end");
    // Four elements share one block. The temporaries built for the comparison above have blocks of
    // their own and do not count.
    EXPECT_EQ(array[0].GetReferenceCount(), 4);
}

TEST(YStringArray, JoinPutsTheSeparatorBetweenElements) {
    EXPECT_EQ(Text(ArrayOf({u"a", u"b", u"c"}).Join(", ")), u"a, b, c");
    EXPECT_EQ(Text(ArrayOf({u"only"}).Join(", ")), u"only");
    EXPECT_EQ(Text(YStringArray().Join(", ")), u"");
    // Three empty elements still have two gaps between them, so two separators appear.
    EXPECT_EQ(Text(ArrayOf({u"", u"", u""}).Join("-")), u"--");
    // Three texts of 300 characters make a result of 900. Their different first letters would
    // reveal a wrong order.
    YStringArray long300;
    std::u16string expected;
    for (char16_t first : {u'x', u'y', u'z'}) {
        YString text = Letters(300);
        text.MakeWritable();
        text.GetWritableText()[0] = first;
        long300.Add(text);
        expected += Text(text);
    }
    EXPECT_EQ(Text(long300.Join("")), expected);
}

TEST(YStringArraySort, SortsStablyIgnoringCaseAndAccents) {
    YStringArray array = ArrayOf({u"b", u"A", u"a", u"B"});
    array.Sort();
    // "A" was added before "a" and "b" before "B"; each pair compares equal and keeps that order.
    EXPECT_EQ(Texts(array), (Texts16{u"A", u"a", u"b", u"B"}));

    YStringArray accented = ArrayOf({u"été", u"Etat", u"_x", u"ete", u"eta", u""});
    accented.Sort();
    // Letters compare as lower case, so "_" (95) comes before "e" (101). "été" and "ete" fold to
    // the same text and stay in the order they were added.
    EXPECT_EQ(Texts(accented), (Texts16{u"", u"_x", u"eta", u"Etat", u"été", u"ete"}));
}

TEST(YStringArraySort, MovesRecordsWithoutTouchingReferenceCounts) {
    const YString shared = HeapText(u'm');
    YStringArray array;
    array.Add(shared);
    array.Add("literal");
    array.Add(YString(u"inline"));
    array.Add(shared);
    array.Sort();
    // The local variable and two elements make three, the same as before the sort.
    EXPECT_EQ(shared.GetReferenceCount(), 3);
    EXPECT_EQ(Texts(array), (Texts16{u"inline", u"literal", Text(shared), Text(shared)}));
    // The literal is still borrowed after changing its position, so its record was moved rather
    // than its text copied.
    EXPECT_EQ(array[1].GetStorageKind(), YString::kBorrowed);
}

// Checked against std::stable_sort with the same comparison, on both sides of the size at
// which the scratch area moves to the heap.
TEST(YStringArraySort, LargeSortsMatchAStableReference) {
    // A fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int32_t count : {2, 3, 17, 1599, 1600, 5000}) {
        std::vector<std::u16string> reference;
        YStringArray array;
        for (int32_t i = 0; i < count; ++i) {
            std::u16string text;
            const int32_t length = static_cast<int32_t>(random() % 6);
            // Up to five characters from a set of nine, with both cases of each letter, produce
            // many texts that differ but compare equal.
            for (int32_t k = 0; k < length; ++k) text.push_back(u"aAbBéÉ_1 "[random() % 9]);
            reference.push_back(text);
            array.Add(YString(text.c_str()));
        }
        std::stable_sort(reference.begin(), reference.end(), [](const auto& a, const auto& b) {
            return CompareTextNoCase(a.c_str(), b.c_str(), INT32_MAX) < 0;
        });
        array.Sort();
        EXPECT_EQ(Texts(array), reference) << count;
    }
}

TEST(YStringArraySort, EqualKeysKeepTheirOrderInLargeSorts) {
    // Identity rides on the exact case of the text, which the comparison ignores.
    for (int32_t count : {1599, 1600}) {
        YStringArray array;
        std::vector<std::u16string> expected[2];
        for (int32_t i = 0; i < count; ++i) {
            std::u16string text = (i % 3 == 0) ? u"b" : u"a";
            // Eleven bits number up to 2048 texts, enough for 1600, with "X" for a set bit and "x"
            // for a clear one. For i = 3 the text is "b", then "XX", then nine "x".
            for (int32_t bit = 0; bit < 11; ++bit) text.push_back((i >> bit) & 1 ? u'X' : u'x');
            array.Add(YString(text.c_str()));
            // The comparison gives index 0 for "a" texts and 1 for "b" texts, so each list records
            // the order of insertion within its key.
            expected[text[0] == u'b'].push_back(text);
        }
        array.Sort();
        std::vector<std::u16string> all = expected[0];
        all.insert(all.end(), expected[1].begin(), expected[1].end());
        EXPECT_EQ(Texts(array), all) << count;
    }
}

TEST(YStringArrayInsertSorted, InsertsBeforeTheFirstElementNotLess) {
    YStringArray array = ArrayOf({u"a", u"k", u"z"});
    EXPECT_EQ(array.InsertSorted("p"), 2);
    // The result is the position before the equal "k", not after it, so a later equal text goes in
    // front.
    EXPECT_EQ(array.InsertSorted("K"), 1); // equal to 'k': before it
    EXPECT_EQ(array.InsertSorted("zz"), 5);
    EXPECT_EQ(Texts(array), (Texts16{u"a", u"K", u"k", u"p", u"z", u"zz"}));
    YStringArray empty;
    EXPECT_EQ(empty.InsertSorted("x"), 0);
    EXPECT_EQ(empty.GetCount(), 1);
}

TEST(YStringArrayInsertSorted, BisectsFromEightElementsAndKeepsTheOrder) {
    std::mt19937 random(11);
    YStringArray array;
    std::vector<std::u16string> model;
    for (int32_t i = 0; i < 300; ++i) {
        std::u16string text;
        // Three letters from six give 216 texts when case is ignored, so 300 insertions are
        // certain to include equal ones.
        for (int32_t k = 0; k < 3; ++k) text.push_back(static_cast<char16_t>(u'a' + random() % 6));
        if (random() % 2) text[0] -= 32; // upper case
        const YString y(text.c_str());
        // Without equal elements the position is the number of smaller elements.
        const auto less = std::count_if(model.begin(), model.end(), [&](const std::u16string& s) {
            return CompareTextNoCase(s.c_str(), text.c_str(), INT32_MAX) < 0;
        });
        const bool hasEqual = std::any_of(model.begin(), model.end(), [&](const std::u16string& s) {
            return CompareTextNoCase(s.c_str(), text.c_str(), INT32_MAX) == 0;
        });
        const int32_t index = array.InsertSorted(y);
        // Among equal elements the exact position is not checked here; the text at the returned
        // index and the order of the whole array still are.
        if (!hasEqual) {
            EXPECT_EQ(index, less) << i;
        }
        EXPECT_EQ(Text(array[index]), text);
        model.insert(model.begin() + index, text);
        for (int32_t k = 1; k < array.GetCount(); ++k) ASSERT_LE(array[k - 1].CompareNoCase(array[k]), 0);
    }
}

TEST(FindInsertPosition, EndsAndBisection) {
    const YStringArray array = ArrayOf({u"b", u"d", u"f", u"h", u"j"});
    struct Case {
        int32_t start, end;
        const char* text;
        bool atEnd;
        int32_t position;
    };
    // A text between two neighbours gets the upper index when atEnd is true and the lower one when
    // it is false: "e" lies between 1 and 2. In the range 0 to 4, "z" gives 4, the last index, not
    // one past it.
    const std::vector<Case> cases = {
        {2, 2, "x", true, 0},  {0, 4, "a", true, 0},  {0, 4, "B", false, 0}, {0, 4, "j", true, 4},
        {0, 4, "z", false, 4}, {0, 4, "e", true, 2},  {0, 4, "e", false, 1}, {0, 4, "f", false, 2},
        {0, 4, "i", true, 4},  {0, 4, "i", false, 3}, {1, 3, "e", true, 2},  {1, 3, "c", false, 1},
    };
    for (const Case& c : cases) {
        const YString text = YString::FromLiteral(c.text);
        EXPECT_EQ(FindInsertPosition(c.start, c.end, array, text, c.atEnd), c.position)
            << c.start << ".." << c.end << " " << c.text << " " << c.atEnd;
    }
    // A reversed range, as for an empty array, reads no element.
    EXPECT_EQ(FindInsertPosition(0, -1, YStringArray(), YString::FromLiteral("a"), true), -1);
    EXPECT_EQ(FindInsertPosition(3, 1, array, YString::FromLiteral("a"), false), -1);
}

TEST(YStringSplit, CutsAtEverySeparatorIgnoringCase) {
    struct Case {
        const char* text;
        const char* separator;
        Texts16 pieces;
    };
    // Each separator ends a piece, even an empty one, while the text after the last separator
    // counts only if it is not empty. So ",a" gives two pieces and "a," gives one.
    const std::vector<Case> cases = {
        {"a,,b", ",", {u"a", u"", u"b"}},
        {"a,", ",", {u"a"}},
        {",a", ",", {u"", u"a"}},
        {"", ",", {}},
        {",", ",", {u""}},
        {"oneANDtwoandthree", "and", {u"one", u"two", u"three"}},
        {"no separator", ";", {u"no separator"}},
        // An empty separator cuts nothing: the whole text is the one piece.
        {"abc", "", {u"abc"}},
    };
    for (const Case& c : cases) {
        YStringArray pieces;
        YString::FromLiteral(c.text).Split(YString::FromLiteral(c.separator), pieces);
        EXPECT_EQ(Texts(pieces), c.pieces) << c.text << " / " << c.separator;
    }
}

TEST(YStringSplit, AppendsToExistingElementsAndMaySplitOneOfThem) {
    // A single element leaves no spare capacity, so the first piece appended already forces the
    // storage to grow.
    YStringArray pieces = ArrayOf({u"x;y;z"});
    pieces[0].Split(";", pieces); // appending grows the storage that holds the text being split
    EXPECT_EQ(Texts(pieces), (Texts16{u"x;y;z", u"x", u"y", u"z"}));
}

TEST(YStringSplit, KeepEmptyFillsEmptyPieces) {
    struct Case {
        const char* text;
        Texts16 pieces;
    };
    // The filler replaces empty pieces but adds none: in "a,," the first comma ends "a", the
    // second ends an empty piece that becomes "-", and the empty rest is dropped.
    const std::vector<Case> cases = {
        {"a,,b", {u"a", u"-", u"b"}},
        {"a,,", {u"a", u"-"}},
        {",a", {u"-", u"a"}},
        {"", {}},
        {"abc", {u"abc"}},
        {"A,a", {u"A", u"a"}},
    };
    for (const Case& c : cases) {
        YStringArray pieces;
        YString::FromLiteral(c.text).SplitKeepEmpty(u',', pieces, "-");
        EXPECT_EQ(Texts(pieces), c.pieces) << c.text;
    }
    YStringArray exact;
    YString("aXbxc").SplitKeepEmpty(u'x', exact, "-"); // the character is compared exactly
    EXPECT_EQ(Texts(exact), (Texts16{u"aXb", u"c"}));
}

} // namespace
