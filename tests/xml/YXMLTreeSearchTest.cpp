/*
 * Checks how a YXMLItem tree is searched, sorted and randomly merged. The search and sort tests
 * build small fixed trees and compare them with results written out by hand. The first merge test
 * grows random trees from a seed, copies them, then runs RandomMerge on one pair and
 * ReferenceMerge on the other; the trees and the final random state must agree. RandomMerge draws
 * from the state behind GetRandomState, so the tests that set it put the old value back, while the
 * reference advances a plain integer.
 */
#include "xml/YXMLItem.h"

#include "core/containers/YPointerArray.h"
#include "core/values/YRandomState.h"
#include "core/text/YTextFilter.h"

#include "XMLTestSupport.h"

#include <gtest/gtest.h>

#include <random>

namespace {

TEST(YXMLTreeSearch, FindAllByNameGathersInDocumentOrder) {
    YXMLItem root("r");
    YXMLItem& outer = root.AppendSubItem("file");
    YXMLItem& inner = outer.AppendSubItem("FILE");
    YXMLItem& dir = root.AppendSubItem("dir");
    YXMLItem& third = dir.AppendSubItem("file");
    root.AppendSubItem("files");
    YPointerArray found;
    // The array already holds root, so matches must be added behind it: one entry plus three
    // matches makes 4.
    found.Add(&root);
    // Case is ignored but the whole name has to match, so FILE counts and files does not. The
    // search goes on below a match, which puts inner between outer and third.
    root.FindAllByName("file", found);
    ASSERT_EQ(found.GetCount(), 4);
    EXPECT_EQ(found[1], &outer);
    EXPECT_EQ(found[2], &inner);
    EXPECT_EQ(found[3], &third);
}

TEST(YXMLTreeSearch, CountSubItemsMatchingSearchesNameAndInformation) {
    YXMLItem root("presets");
    root.AppendSubItem("preset").SetAttribute("name", TextValue("Bass"));
    YXMLItem& folder = root.AppendSubItem("folder");
    YXMLItem& pad = folder.AppendSubItem("Preset");
    pad.SetAttribute("name", TextValue("Pad"));
    pad.SetAttribute("info", TextValue("warm bass"));
    folder.AppendSubItem("preset").AppendSubItem("preset").SetAttribute("info", Int32Value(17));

    const YTextFilter everything;
    EXPECT_EQ(root.CountSubItemsMatching("preset", "name", "info", everything), 4u);
    EXPECT_EQ(root.CountSubItems("preset"), 4);
    struct Case {
        const char* query;
        uint32_t count;
    };
    // The counts fit a search in the name, one space, then the information, with a missing
    // attribute as empty text. So "s " finds only "Bass ", as "Pad warm bass" has no s before a
    // space, and " 17" finds the item without a name.
    const Case cases[] = {
        {"bass", 2},     {"s ", 1},      {"pad&warm", 1}, {"warm|bass", 2}, {"17", 1},
        {"BASS&pad", 1}, {"bass&17", 0}, {" 17", 1},      {"Bass ", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const YTextFilter filter(YString::FromCString(c.query));
        EXPECT_EQ(root.CountSubItemsMatching("preset", "name", "info", filter), c.count);
    }
}

TEST(YXMLTreeSearch, SortByAttributeIsStableAndPutsMissingFirst) {
    YXMLItem root("r");
    YXMLItem& b = root.AppendSubItem("b");
    b.SetAttribute("name", TextValue("b"));
    root.AppendSubItem("upperA").SetAttribute("NAME", TextValue("A"));
    root.AppendSubItem("lowerA").SetAttribute("name", TextValue("a"));
    root.AppendSubItem("accentA").SetAttribute("name", TextValue(u"\u00E1"));
    root.AppendSubItem("none");
    root.AppendSubItem("number").SetAttribute("name", Int32Value(5));
    ASSERT_TRUE(root.HasSubItem("b"));
    // b starts as the first sub-item and must end as the last, so the links at both ends change.
    // upperA stays ahead of lowerA because the two tie and were added in that order.
    root.SortSubItemsByAttribute("Name");
    EXPECT_EQ(SubItemNames(root), "none,number,upperA,lowerA,accentA,b");
    // This must still be the item that HasSubItem found before the sort.
    EXPECT_EQ(&root.GetCachedSubItem(), &b);
    EXPECT_EQ(root.GetLastSubItem(), &b);
    EXPECT_EQ(root.GetFirstSubItem()->GetPrevious(), nullptr);
    EXPECT_EQ(b.GetPrevious()->GetNext(), &b);
    EXPECT_EQ(b.GetParent(), &root);
}

// The merge as a straightforward recursion over the described steps, drawing from its own copy
// of the state, to check the order of the draws and the outcome.
uint32_t ReferenceDraw(uint64_t& state) {
    // The 64-bit product may wrap, but its low 48 bits stay correct and the mask keeps just those.
    // From 12345 the state becomes 29803012144720 and the draw, its upper 32 bits, 454757875.
    state = (state * 0x5DEECE66Dull + 11) & ((uint64_t{1} << 48) - 1);
    return static_cast<uint32_t>(state >> 16);
}

void ReferenceMerge(YXMLItem& item, YXMLItem& source, bool recursive, uint64_t& state) {
    if (ReferenceDraw(state) & 1) item.GetValue() = source.GetValue();
    for (YXMLItem* sub = item.GetFirstSubItem(); sub;) {
        const bool sameNamedNext =
            sub->GetNext() && sub->GetNext()->GetName().CompareNoCase(sub->GetName()) == 0;
        // An item without a partner is passed over before any number is drawn for it.
        YXMLItem* partner = source.FindSubItem(sub->GetName());
        if (!partner) {
            sub = sub->GetNext();
            continue;
        }
        YXMLItem* next = nullptr;
        // 0 leaves the item alone, 1 overwrites it with the partner, and 2 removes it or appends a
        // copy if a same-named sibling follows directly. The rest, and a 2 without such a sibling,
        // descend when recursive is set.
        const uint32_t choice = ReferenceDraw(state) % 8;
        if (choice == 1) {
            sub->Assign(*partner);
        } else if (choice == 2 && sameNamedNext) {
            if (ReferenceDraw(state) & 1) {
                // The successor is fetched while sub is still linked into the list.
                next = sub->GetNext();
                item.RemoveSubItem(sub, false);
                sub = nullptr;
            } else {
                // The copy lands at the end of the list being walked, so the loop reaches it later
                // and may pair it with another source item.
                item.AppendSubItem("").Assign(*partner);
            }
        } else if (choice != 0 && recursive) {
            ReferenceMerge(*sub, *partner, recursive, state);
        }
        // The partner is used up whatever the choice was, even 0. This also ends the walk, since
        // an append costs a source item.
        source.RemoveSubItem(partner, false);
        sub = sub ? sub->GetNext() : next;
    }
    // Only unpaired items are left here. A copy takes name, value and attributes but no sub-items,
    // and the original stays in the source.
    for (YXMLItem* left = source.GetFirstSubItem(); left; left = left->GetNext()) {
        if (ReferenceDraw(state) & 1) {
            YXMLItem& copy = item.AppendSubItem(left->GetName());
            copy.GetValue() = left->GetValue();
            for (const YXMLAttributeNode* node = left->GetAttributes().GetFirst(); node;
                 node = node->GetNext())
                copy.SetAttribute(node->GetKey(), node->GetValue());
        }
    }
    for (const YXMLAttributeNode* node = source.GetAttributes().GetFirst(); node; node = node->GetNext()) {
        if (ReferenceDraw(state) % 3 == 0) item.SetAttribute(node->GetKey(), node->GetValue());
    }
}

// Few names, so that items pair up and same-named siblings are common.
void FillForMerge(YXMLItem& item, std::mt19937& random, int32_t depth) {
    // CompareNoCase treats a and A as equal, so half of the picks share one name.
    static const char* const kNames[] = {"a", "b", "A", "c"};
    if (random() % 2) item.GetValue().SetInt32(static_cast<int32_t>(random() % 1000));
    for (uint32_t i = random() % 3; i > 0; --i)
        item.SetAttribute(YHashedString(YString::FromLiteral(kNames[random() % 4])),
                          Int32Value(static_cast<int32_t>(random() % 100)));
    // Items at depth 3 get no sub-items, so a tree has at most four levels.
    if (depth >= 3) return;
    for (uint32_t i = random() % 5; i > 0; --i)
        FillForMerge(item.AppendSubItem(YString::FromLiteral(kNames[random() % 4])), random, depth + 1);
}

TEST(YXMLRandomMerge, DrawsInTheDescribedOrder) {
    YRandomState& random = GetRandomState();
    const uint64_t saved = random.GetState();
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(seed);
        const bool recursive = seed % 3 != 0;
        std::mt19937 shapes(seed);
        YXMLItem item("item");
        YXMLItem source("source");
        FillForMerge(item, shapes, 0);
        FillForMerge(source, shapes, 0);
        YXMLItem expectedItem;
        YXMLItem expectedSource;
        // The copies come first because the merge changes item and also takes partners out of
        // source.
        expectedItem.Assign(item);
        expectedSource.Assign(source);
        uint64_t expectedState = seed * 7919ull;
        random.SetState(expectedState);

        item.RandomMerge(source, recursive);
        ReferenceMerge(expectedItem, expectedSource, recursive, expectedState);
        EXPECT_EQ(Describe(item), Describe(expectedItem));
        EXPECT_EQ(Describe(source), Describe(expectedSource));
        // Comparing the states catches a surplus or missing draw that left no mark on the trees.
        EXPECT_EQ(random.GetState(), expectedState);
    }
    random.SetState(saved);
}

TEST(YXMLRandomMerge, EmptySourceDrawsOnceAndUnpairedItemsStayInTheSource) {
    YRandomState& random = GetRandomState();
    const uint64_t saved = random.GetState();
    YXMLItem item("item");
    item.AppendSubItem("keep").SetAttribute("k", Int32Value(1));
    const std::string before = Describe(item);
    YXMLItem empty("source");
    empty.GetValue().SetInt32(5);
    random.SetState(12345);
    item.RandomMerge(empty, true);
    uint64_t once = 12345;
    // The single draw is the one for the value, because keep has no partner and the source has no
    // sub-items or attributes. For 12345 it is odd, so the 5 is copied.
    const bool odd = ReferenceDraw(once) & 1;
    EXPECT_EQ(random.GetState(), once);
    EXPECT_EQ(Describe(item), odd ? "item=1:5(keep[k=1:1])" : before);

    // A source item without a partner costs no draw in the walk, one in the copying step, and stays.
    YXMLItem source("source");
    source.AppendSubItem("keep");
    source.AppendSubItem("alone").AppendSubItem("deep");
    random.SetState(99);
    item.RandomMerge(source, true);
    EXPECT_EQ(SubItemNames(source), "alone");
    EXPECT_EQ(Describe(*source.GetFirstSubItem()), "alone(deep)");
    const YXMLItem* last = item.GetLastSubItem();
    // Either the draw for alone was even and keep is still last, or it was odd and the copy came
    // without deep.
    EXPECT_TRUE(last->GetName().CompareNoCase("keep") == 0 || Describe(*last) == "alone");
    random.SetState(saved);
}

TEST(YXMLRandomMerge, DeepDocumentsMerge) {
    constexpr int32_t kDepth = 100000;
    YXMLItem item("r");
    YXMLItem source("r");
    YXMLItem* a = &item;
    YXMLItem* b = &source;
    for (int32_t i = 0; i < kDepth; ++i) {
        a = &a->AppendSubItem("n");
        b = &b->AppendSubItem("n");
    }
    item.RandomMerge(source, true);
    // The draws are not fixed in this test, yet the count is: the source's one sub-item pairs with
    // its namesake and is removed for any choice.
    EXPECT_EQ(source.GetSubItemCount(), 0);
}

} // namespace
