/*
 * Exercises item trees, their attribute lists and iterators, and the record store beneath, mostly
 * by building a small tree, changing it and comparing a one-line description. In a description
 * such as r[a=1:2](b), brackets hold attributes, parentheses hold subitems, and a value reads as
 * its kind number, a colon and its text. Searches leave their find in a cache that a later call
 * reads, so the order of calls matters in those tests. The later tests compare compactly kept
 * values with full variants; asking for a variant reference switches a value to the full form for
 * good, so compact checks have to come first.
 */
#include "xml/YXMLItem.h"

#include "core/streams/YMemoryStream.h"
#include "xml/YXMLIterator.h"
#include "xml/YXMLRecordPool.h"

#include "XMLTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// r(a(item, x(item)), item(item), b)
void BuildCountingTree(YXMLItem& root) {
    YXMLItem& a = root.AppendSubItem("a");
    a.AppendSubItem("item");
    // The upper-case name lets the counts and searches show that they ignore case.
    a.AppendSubItem("x").AppendSubItem("ITEM");
    root.AppendSubItem("item").AppendSubItem("item");
    root.AppendSubItem("b");
}

// Adds one to a counter when it is deleted, which shows whether a slot released its object. The
// counter belongs to the test and must outlive the object.
class YCountedObject : public YSlotObject {
public:
    explicit YCountedObject(int* deleted) : m_deleted(deleted) {}
    ~YCountedObject() override { ++*m_deleted; }

private:
    int* m_deleted;
};

TEST(YRecordStore, LargeBlocksReuseTheLastFreedRecordAndAreTakenOnlyWhenFull) {
    YRecordStore pool(64, YRecordBlocks::kLarge);
    // Records start eight record sizes into the 1 MiB block and must end inside it.
    const int32_t perBlock = (pool.GetBlockSize() - 8 * 64) / 64;
    std::vector<void*> records;
    // For a block of 1,048,576 bytes this makes 16,384 - 8 = 16,376 records, which fill the first
    // block exactly.
    for (int32_t i = 0; i < perBlock; ++i) records.push_back(pool.Allocate());
    EXPECT_EQ(pool.GetBlockCount(), 1);
    EXPECT_EQ(static_cast<char*>(records[1]) - static_cast<char*>(records[0]), 64);
    // Freed records come back last in, first out: 20 was freed after 10, so it is handed out
    // first.
    pool.Free(records[10]);
    pool.Free(records[20]);
    EXPECT_EQ(pool.Allocate(), records[20]);
    EXPECT_EQ(pool.Allocate(), records[10]);
    EXPECT_EQ(pool.GetBlockCount(), 1);
    // Both freed records are in use again and the block is full, so this request has to open a
    // second block.
    pool.Allocate();
    EXPECT_EQ(pool.GetBlockCount(), 2);
}

TEST(YXMLItem, AttributeCacheFollowsTheLastSearch) {
    YXMLItem item("r");
    item.SetAttribute("Name", TextValue("first"));
    ASSERT_TRUE(item.HasAttribute("nAME"));
    EXPECT_EQ(Utf8(item.GetCachedAttribute().ToText()), "first");
    // A failed search must also empty the cache; otherwise the next call would still return
    // "first" from the earlier one.
    EXPECT_FALSE(item.HasAttribute("missing"));
    EXPECT_EQ(ThrownBy([&] { item.GetCachedAttribute(); }),
              std::make_pair(
                  std::string("There is no attribute in the cache. Previous call to HasAttribute probably "
                              "did not succeed."),
                  0));
    // Removing the cached attribute empties the cache rather than leaving it on a freed node.
    ASSERT_TRUE(item.HasAttribute("name"));
    item.RemoveAttribute("NAME");
    EXPECT_EQ(ThrownBy([&] { item.GetCachedAttribute(); }).second, 0);
    EXPECT_EQ(item.GetAttributes().GetCount(), 0);
}

TEST(YXMLItem, SetAttributeReplacesInPlaceAndAppendsNewNames) {
    YXMLItem item("r");
    item.SetAttribute("a", Int32Value(1));
    item.SetAttribute("b", Int32Value(2));
    // "A" matches the stored "a", so the attribute keeps its place and its spelling and only the
    // value changes. The returned reference is the stored value itself, which is why the SetInt8
    // below shows up as a=3:5.
    YVariant& stored = item.SetAttribute("A", TextValue("x"));
    stored.SetInt8(5);
    item.SetAttribute("c", Int32Value(3));
    EXPECT_EQ(Describe(item), "r[a=3:5,b=1:2,c=1:3]");
}

TEST(YXMLAttributeList, CopiesAreDeepAndDetachedNodesMoveToAnotherItem) {
    YXMLItem item("r");
    item.SetAttribute("a", Int32Value(1));
    item.SetAttribute("b", Int32Value(2));
    YXMLAttributeList copy(item.GetAttributes());
    ASSERT_EQ(copy.GetCount(), 2);
    // Changing the copy must leave the item's own attribute at 1.
    copy.GetFirst()->GetValue().SetInt32(10);
    EXPECT_EQ(Describe(item), "r[a=1:1,b=1:2]");
    EXPECT_EQ(copy.GetFirst()->GetKey().GetHash(), item.GetAttributes().GetFirst()->GetKey().GetHash());

    YXMLAttributeNode* first = copy.GetFirst();
    // Has to be fetched before Clear, which resets the links between the nodes.
    YXMLAttributeNode* second = first->GetNext();
    // With true the nodes are detached and not freed, so both pointers stay valid and can be
    // appended to another item.
    copy.Clear(true);
    EXPECT_EQ(copy.GetCount(), 0);
    EXPECT_EQ(copy.GetFirst(), nullptr);
    EXPECT_EQ(first->GetNext(), nullptr);
    YXMLItem other("o");
    // Appending a node does not look for an equal name, and neither does TakeAttributes. The
    // detached nodes go in as b, a, and the two moved ones follow as a, b, which leaves four
    // attributes with each name twice.
    other.AppendAttributeNode(second);
    other.AppendAttributeNode(first);
    YXMLAttributeList moved(item.GetAttributes());
    other.TakeAttributes(moved);
    EXPECT_EQ(moved.GetCount(), 0);
    EXPECT_EQ(Describe(other), "o[b=1:2,a=1:10,a=1:1,b=1:2]");
    // Two steps back from the last b lie the a with value 1 and then the a with value 10, which is
    // the very node detached above.
    EXPECT_EQ(other.GetAttributes().GetLast()->GetPrevious()->GetPrevious(), first);
    // Of equal names, Find gives the first and FindLast the last, ignoring case either way.
    const YXMLAttributeList& nodes = other.GetAttributes();
    EXPECT_EQ(nodes.Find(YHashedString("A")), first);
    EXPECT_EQ(nodes.FindLast(YHashedString("A")), nodes.GetLast()->GetPrevious());
    EXPECT_EQ(nodes.FindLast(YHashedString("b")), nodes.GetLast());
    EXPECT_EQ(nodes.FindLast(YHashedString("c")), nullptr);
}

TEST(YXMLItem, RequiredLookUpsNameWhatIsMissing) {
    YXMLItem item("r");
    item.AppendSubItem("present").SetAttribute("k", Int32Value(1));
    EXPECT_EQ(ThrownBy([&] { item.GetRequiredAttribute("size"); }),
              std::make_pair(std::string("Could not find required attribute (size)."), 0));
    EXPECT_EQ(ThrownBy([&] { item.GetRequiredSubItem("files"); }),
              std::make_pair(std::string("Could not find required subitem (files)."), 0));
    // No search for a subitem has succeeded on this item yet, so there is nothing to hand out.
    EXPECT_EQ(ThrownBy([&] { item.GetCachedSubItem(); }),
              std::make_pair(
                  std::string("There is no subitem in the cache. Previous call to HasSubItem probably did "
                              "not succeed."),
                  0));
    EXPECT_EQ(item.GetRequiredSubItem("PRESENT").GetRequiredAttribute("K").ToInt32(), 1);
    YString text;
    // The attribute is missing, so the default is returned where GetRequiredAttribute would throw.
    EXPECT_EQ(Utf8(item.GetRequiredSubItem("present").GetAttributeText(text, "none", "dflt")), "dflt");
}

TEST(YXMLItem, SubItemLookUpsFindTheFirstOfTheName) {
    YXMLItem item("r");
    YXMLItem& first = item.AppendSubItem("Dup");
    item.AppendSubItem("dup").GetValue().SetInt32(17);
    // Two subitems match when case is ignored; the first is returned and nothing is added.
    EXPECT_EQ(&item.GetOrAddSubItem("DUP"), &first);
    YXMLItem& added = item.GetOrAddSubItem("new");
    EXPECT_EQ(item.GetLastSubItem(), &added);
    EXPECT_EQ(added.GetParent(), &item);
    EXPECT_EQ(item.GetSubItemCount(), 3);

    // The first "Dup" has no value and is passed over. The second holds the integer 17, which
    // matches the text "17".
    EXPECT_EQ(item.FindSubItemWithValue("dup", "17"), first.GetNext());
    EXPECT_EQ(item.FindSubItemWithValue("dup", "18"), nullptr);

    first.SetAttribute("id", Int32Value(7));
    first.GetNext()->SetAttribute("id", TextValue("8"));
    // The first item has the attribute with the value 7, so the search looks at it and moves on to
    // the second.
    EXPECT_EQ(item.FindSubItemWithAttribute("dup", "ID", TextValue("8")), first.GetNext());
    // Each same-named item examined has its attribute cache set to the attribute.
    EXPECT_EQ(first.GetCachedAttribute().ToInt32(), 7);
    // No "dup" has the id 9, so a new item is appended with the name as spelled here and the
    // attribute already set.
    YXMLItem& made = item.GetOrAddSubItemWithAttribute("dup", "id", Int32Value(9));
    EXPECT_EQ(Describe(made), "dup[id=1:9]");
    EXPECT_EQ(item.GetSubItemCount(), 4);
}

TEST(YXMLItem, CountSubItemsCountsAtEveryDepth) {
    YXMLItem root("r");
    BuildCountingTree(root);
    // The four are the item below a, the ITEM below x, the item below the root and the one inside
    // that.
    EXPECT_EQ(root.CountSubItems("item"), 4);
    EXPECT_EQ(root.CountSubItems("r"), 0);
}

TEST(YXMLItem, HasSubItemRecursiveCachesTheFindOnTheWayDown) {
    YXMLItem root("r");
    BuildCountingTree(root);
    YXMLItem& a = *root.GetFirstSubItem();
    YXMLItem& x = *a.FindSubItem("x");
    // The search goes down into a before it looks at the root's later subitems, so it finds the
    // item below a and not the one directly below the root.
    ASSERT_TRUE(root.HasSubItemRecursive("ITEM"));
    EXPECT_EQ(&root.GetCachedSubItem(), a.GetFirstSubItem());
    // Fills the cache of x as well, so that the failed search further down has something to empty
    // there.
    ASSERT_TRUE(root.HasSubItemRecursive("item") && x.HasSubItem("item"));
    ASSERT_TRUE(x.HasSubItemRecursive("item"));
    // A failed recursive search has to empty the caches of the items it passes through, that of x
    // included, or they would go on showing an old find.
    EXPECT_FALSE(root.HasSubItemRecursive("none"));
    EXPECT_EQ(ThrownBy([&] { x.GetCachedSubItem(); }).second, 0);

    // Removing a subtree empties every cache that pointed into it, also of the ancestors.
    ASSERT_TRUE(root.HasSubItemRecursive("x"));
    EXPECT_EQ(&a.GetCachedSubItem(), &x);
    // This deletes a with everything below it, so a and x must not be used from here on.
    root.RemoveSubItem(&a, false);
    EXPECT_EQ(ThrownBy([&] { root.GetCachedSubItem(); }).second, 0);
    EXPECT_EQ(SubItemNames(root), "item,b");
}

TEST(YXMLItem, MergeSetsAttributesAndAppendsCopies) {
    YXMLItem target("t");
    target.SetAttribute("k", Int32Value(1));
    target.AppendSubItem("a");
    YXMLItem source("s");
    source.SetAttribute("K", Int32Value(2));
    source.SetAttribute("n", TextValue("new"));
    source.AppendSubItem("a").AppendSubItem("deep").GetValue().SetDouble(0.5);
    target.Merge(source);
    // K sets the value of the existing k, whose spelling stays. The source's a is appended as a
    // second a and not merged into the first, and it brings its own subitems along.
    EXPECT_EQ(Describe(target), "t[k=1:2,n=6:new](a,a(deep=5:0.5))");
    EXPECT_EQ(Describe(source), "s[K=1:2,n=6:new](a(deep=5:0.5))");
}

TEST(YXMLItem, AssignKeepsPlaceAndSlotsAndClearsMarks) {
    YXMLItem root("root");
    root.AppendSubItem("before");
    YXMLItem& target = root.AppendSubItem("target");
    target.AppendSubItem("old");
    root.AppendSubItem("after");
    int deleted = 0;
    // The three fields belong together: kind says that the slot holds an object, object points to
    // it, and owned makes the item delete it.
    target.GetItemObject().kind = YTaggedSlot::kObject;
    target.GetItemObject().object = new YCountedObject(&deleted);
    target.GetItemObject().owned = true;
    target.SetMarks(3);

    YXMLItem source("src");
    source.GetValue().SetInt16(300);
    source.SetAttribute("k", TextValue("v"));
    source.AppendSubItem("s1").AppendSubItem("s2");
    // Replaces name, value, attributes and subitems, so "old" disappears. The position between
    // before and after, the parent and the object slot belong to the target and stay, while the
    // marks go back to 0.
    target.Assign(source);

    EXPECT_EQ(Describe(root), "root(before,src[k=6:v]=2:300(s1(s2)),after)");
    EXPECT_EQ(target.GetParent(), &root);
    EXPECT_EQ(target.GetMarks(), 0);
    EXPECT_EQ(target.GetItemObject().kind, YTaggedSlot::kObject);
    EXPECT_EQ(deleted, 0);
    // The owned object goes only now, together with its item.
    root.RemoveSubItem(&target, false);
    EXPECT_EQ(deleted, 1);
}

TEST(YXMLItem, CopyingFromInsideItselfCopiesTheTreeAsItWas) {
    YXMLItem root("r");
    root.AppendSubItem("a").AppendSubItem("b");
    // The tree grows while it is being copied, so the copy has to stop at the subitems present at
    // the start. Following the new ones as well would never end.
    root.CopySubItems(root, nullptr);
    EXPECT_EQ(Describe(root), "r(a(b),a(b))");
    YXMLItem& inner = *root.GetFirstSubItem()->GetFirstSubItem();
    inner.GetValue().SetInt32(1);
    // The source lies inside the content being replaced, so it has to be copied before the old
    // subitems are freed. Afterwards inner refers to a deleted item.
    root.Assign(inner);
    EXPECT_EQ(Describe(root), "b=1:1");
    YXMLItem deep("d");
    YXMLItem& child = deep.AppendSubItem("c");
    child.AppendSubItem("e");
    // Here the source is the parent of the target. The copy of c must show it as it was, with e
    // alone, and not with the copy that is just being added to it.
    child.Merge(deep);
    EXPECT_EQ(Describe(deep), "d(c(e,c(e)))");
}

TEST(YXMLItem, ClearKeepsNameAndSlotsAndDestroyReleasesOwnedObjects) {
    int deleted = 0;
    auto* root = new YXMLItem("heap");
    root->GetValue().SetInt64(1);
    root->SetAttribute("k", Int32Value(1));
    root->SetMarks(0xFF);
    // Only the two lowest bits are kept: 0xFF becomes 3.
    EXPECT_EQ(root->GetMarks(), 3);
    YXMLItem& sub = root->AppendSubItem("s");
    sub.GetListObject().kind = YTaggedSlot::kObject;
    sub.GetListObject().object = new YCountedObject(&deleted);
    sub.GetListObject().owned = true;
    root->GetItemObject().kind = YTaggedSlot::kObject;
    root->GetItemObject().object = new YCountedObject(&deleted);
    root->GetItemObject().owned = false; // borrowed: never deleted by the item
    YCountedObject* borrowed = static_cast<YCountedObject*>(root->GetItemObject().object);

    // Deletes the subitem and with it the object its list slot owns, hence one deletion. The root
    // keeps its name and its own slot.
    root->Clear();
    EXPECT_EQ(Describe(*root), "heap");
    EXPECT_EQ(root->GetMarks(), 0);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(root->GetItemObject().object, borrowed);
    // Destroying a subitem also unlinks it from its parent, as the count below shows.
    root->AppendSubItem("x").Destroy();
    EXPECT_EQ(root->GetSubItemCount(), 0);
    // The root came from new and deletes itself here, so it must not be touched afterwards. Its
    // slot only borrowed the object, which the test therefore deletes itself.
    root->Destroy();
    EXPECT_EQ(deleted, 1);
    delete borrowed;
}

// The last argument of ReadValueData decides what happens when there are fewer bytes than asked
// for. With 0 a short value throws, while an empty one returns 0 and leaves the buffer alone. With
// 1 an empty value clears the buffer, but a short one leaves the rest untouched. With 2 the rest
// is cleared too, and a value that cannot be read gives 0 and zeros in place of an exception.
TEST(YXMLItem, ValueDataModes) {
    YXMLItem item("v");
    // A size of 0 stores an empty text and not an empty data block.
    item.SetValueData("abc", 0, false);
    EXPECT_TRUE(item.GetValue().GetKind() == YVariant::kText && item.GetValue().IsEmpty());
    uint8_t buffer[6];
    // The filler occurs in none of the values read, so a byte still holding it was not written.
    std::memset(buffer, 0x55, sizeof(buffer));
    EXPECT_EQ(item.ReadValueData(buffer, 6, false, 0), 0);
    EXPECT_EQ(buffer[0], 0x55);
    EXPECT_EQ(item.ReadValueData(buffer, 6, false, 1), 0);
    EXPECT_EQ(buffer[5], 0);

    item.SetValueData("abcd", 4, true);
    EXPECT_TRUE(item.GetValue().IsPacked());
    std::memset(buffer, 0x55, sizeof(buffer));
    // Asking for fewer bytes than stored is no error: three of the four are copied and the fourth
    // place stays as it was.
    EXPECT_EQ(item.ReadValueData(buffer, 3, true, 0), 3);
    EXPECT_EQ(std::memcmp(buffer, "abc", 3), 0);
    EXPECT_EQ(buffer[3], 0x55);
    // Six bytes are wanted and four are stored, which mode 0 rejects.
    EXPECT_EQ(ThrownBy([&] { item.ReadValueData(buffer, 6, true, 0); }),
              std::make_pair(std::string("Value doesn't have correct format."), 0));
    EXPECT_EQ(item.ReadValueData(buffer, 6, true, 1), 4);
    EXPECT_EQ(buffer[4], 0x55);
    EXPECT_EQ(item.ReadValueData(buffer, 6, true, 2), 4);
    EXPECT_EQ(buffer[4], 0);

    // A text value holds its bytes as hexadecimal digits; a bad digit fails the read.
    item.GetValue().SetText("6162zz");
    EXPECT_EQ(ThrownBy([&] { item.ReadValueData(buffer, 3, false, 0); }).first,
              "Invalid character to be converted to a number.");
    // The same bad digits no longer throw in mode 2. The bytes of the two good pairs are not
    // delivered either: the result is 0 and the buffer starts with zero.
    std::memset(buffer, 0x55, sizeof(buffer));
    EXPECT_EQ(item.ReadValueData(buffer, 3, false, 2), 0);
    EXPECT_EQ(buffer[0], 0);
    item.GetValue().SetInt32(5);
    EXPECT_EQ(ThrownBy([&] { item.ReadValueData(buffer, 3, false, 0); }).first, "Not a buffer variant.");
}

TEST(YXMLSubItemIterator, VisitsMatchingNamesAndStaysAtTheEnd) {
    YXMLItem root("r");
    for (const char* name : {"file", "resources", "File", "dir", "resource", ""})
        root.AppendSubItem(YString::FromCString(name));
    std::string seen;
    // The iterator starts in front of the first match, so Next has to succeed before GetCurrent is
    // used.
    for (YXMLSubItemIterator it(root, "FILE"); it.Next();) seen += Utf8(it.GetCurrent()->GetName()) + ";";
    EXPECT_EQ(seen, "file;File;");
    YXMLSubItemIterator none(root, "nothing");
    // A finished iterator must stay finished: a second Next must not start over from the first
    // subitem.
    EXPECT_FALSE(none.Next());
    EXPECT_FALSE(none.Next());
    EXPECT_EQ(none.GetCurrent(), nullptr);
    YXMLSubItemIterator empty(root, "");
    ASSERT_TRUE(empty.Next());
    EXPECT_EQ(empty.GetCurrent(), root.GetLastSubItem());
    seen.clear();
    YXMLSubItemIterator prefix(root, "resource");
    while (prefix.NextWithPrefix()) seen += Utf8(prefix.GetCurrent()->GetName()) + ";";
    EXPECT_EQ(seen, "resources;resource;");
    // The rewind keeps the name, and Next compares whole names again, so it passes over
    // "resources" and stops at "resource".
    prefix.Rewind(root, true);
    EXPECT_TRUE(prefix.Next());
    EXPECT_EQ(Utf8(prefix.GetCurrent()->GetName()), "resource");
}

TEST(YXMLTreeIterator, WalksInDocumentOrderStartingWithTheStartItem) {
    YXMLItem single("only");
    YXMLTreeIterator it;
    // Start only sets the position; the first Next yields the start item itself.
    it.Start(single);
    EXPECT_TRUE(it.Next());
    EXPECT_EQ(it.GetCurrent(), &single);
    EXPECT_FALSE(it.Next());
    EXPECT_EQ(it.GetCurrent(), nullptr);

    YXMLItem root("r");
    BuildCountingTree(root);
    std::string seen;
    // Start also resets an iterator that has already run to its end, so the same one serves for
    // the second tree. Each item comes before its subitems.
    for (it.Start(root); it.Next();) seen += Utf8(it.GetCurrent()->GetName()) + " ";
    EXPECT_EQ(seen, "r a item x ITEM item item b ");
}

TEST(YXMLItem, DeepTreesAreCopiedCountedAndDestroyedWithoutRecursion) {
    // Deep enough that a walk with one stack frame per level would overflow the stack.
    constexpr int32_t kDepth = 300000;
    YXMLItem root("r");
    YXMLItem* tip = &root;
    // tip follows the newest item, which makes one chain with a single subitem on each level.
    for (int32_t i = 0; i < kDepth; ++i) tip = &tip->AppendSubItem("n");
    tip->GetValue().SetInt32(42);
    EXPECT_EQ(root.CountSubItems("n"), kDepth);
    EXPECT_TRUE(root.HasSubItemRecursive("missing") == false);
    YXMLItem copy;
    copy.Assign(root);
    EXPECT_EQ(copy.CountSubItems("N"), kDepth);
    int32_t seen = 0;
    YXMLTreeIterator it;
    for (it.Start(copy); it.Next();) ++seen;
    // The iterator counts the start item too, while CountSubItems leaves it out.
    EXPECT_EQ(seen, kDepth + 1);
    // root is emptied by this call and copy by its destructor at the end of the test, so both ways
    // have to cope with the depth.
    root.RemoveAllSubItems();
    EXPECT_EQ(root.GetSubItemCount(), 0);
}

} // namespace

namespace {

// Values of every form an attribute keeps compactly, and the ones it keeps as full variants.
std::vector<YVariant> CompactFormValues() {
    // The first value is left as constructed, so a variant that was never set is covered too.
    std::vector<YVariant> values(15);
    values[1].SetText(FromUtf8("M\xC3\xBCller & Sons 123456")); // 22 Latin-1 characters: the longest kept inline
    values[2].SetText(FromUtf8("M\xC3\xBCller & Sons 1234567")); // one more
    // The literal is split because 'd' is a hexadecimal digit and would otherwise be read as part
    // of the escape in front of it.
    values[3].SetText(FromUtf8("\xC5\x81\xC3\xB3" "d\xC5\xBA"));   // outside Latin-1
    values[4].SetText(YString::FromLiteral("a borrowed constant"));
    values[5].SetText(FromUtf8(std::string(300, 'x')));
    // Too large for 32 bits, so it has to be kept at its full width.
    values[6].SetInt64(-0x123456789AB);
    values[7].SetInt32(-7);
    values[8].SetInt16(-300);
    values[9].SetInt8(-5);
    values[10].SetFloat(-1.25f);
    values[11].SetDouble(3.0e300);
    // The data begins with a zero byte, so its length has to be passed along.
    values[12].SetData("\0\1\2\3", 4, false);
    values[13].SetText(FromUtf8("\xC3\xA9" + std::string(63, 'x'))); // 64 Latin-1 characters: the longest in a record
    values[14].SetText(FromUtf8(std::string(65, 'y')));
    return values;
}

} // namespace

TEST(YXMLAttributeNode, CompactValuesReadBackAsTheVariantsTheyWere) {
    for (const YVariant& value : CompactFormValues()) {
        const std::string expected = DescribeValue(value);
        // The owner returns the node to its pool at the end of each round, even when a check
        // fails.
        YAttributeNodePool::Owned node(YXMLAttributeNode::Create(YHashedString("a"), value),
                                       {&GetAttributeNodePool()});
        // CopyValue, GetValueText and GetValueInteger read the compact form without changing it,
        // so they have to be checked before GetValue turns the value into a variant.
        EXPECT_EQ(DescribeValue(node->CopyValue()), expected);
        EXPECT_EQ(Utf8(node->GetValueText()), Utf8(value.ToText())) << expected;
        EXPECT_EQ(node->GetValueInteger(), value.ToInt64()) << expected;
        // Copied while the node is still compact, so this covers the copying of that form.
        YAttributeNodePool::Owned copy(YXMLAttributeNode::CreateCopy(*node), {&GetAttributeNodePool()});
        EXPECT_EQ(DescribeValue(copy->GetValue()), expected);
        // Once asked for as a variant the value stays that variant, and later writes go into it.
        YVariant& full = node->GetValue();
        EXPECT_EQ(DescribeValue(full), expected);
        node->SetValueText("later");
        // An equal address shows that the text was written into the existing variant, so
        // references handed out earlier stay valid.
        EXPECT_EQ(&node->GetValue(), &full);
        EXPECT_EQ(DescribeValue(full), "6:later");
        // The copy shares nothing that the later write to the node could change.
        EXPECT_EQ(DescribeValue(copy->CopyValue()), expected);
    }
}

TEST(YXMLAttributeNode, IntegersOfTextsReadAsTheVariantsReadThem) {
    // Inline, pooled (23 to 64 characters), wide, borrowed and block-sharing texts.
    const char* const texts[] = {"", "17", "-42", "12ab", "+5", " 7", "-", "99999999999999999999", "00000000000000000000000000123",
                                 "-0000000000000000000000000000000000000000000000000000000000000000000009"};
    std::vector<YString> values;
    for (const char* text : texts) values.push_back(FromUtf8(text));
    values.push_back(FromUtf8("12\xC5\x81"));
    values.push_back(YString::FromLiteral("-34x"));
    for (const YString& text : values) {
        YVariant value;
        value.SetText(text);
        YAttributeNodePool::Owned node(YXMLAttributeNode::Create(YHashedString("a"), value), {&GetAttributeNodePool()});
        // The expected number comes from the variant, so the test demands agreement on odd texts
        // such as "12ab" or digits beyond 64 bits without fixing what they yield.
        EXPECT_EQ(node->GetValueInteger(), value.ToInt64()) << Utf8(text);
        YAttributeNodePool::Owned copy(YXMLAttributeNode::CreateCopy(*node), {&GetAttributeNodePool()});
        EXPECT_EQ(copy->GetValueInteger(), value.ToInt64()) << Utf8(text);
    }
}

TEST(YXMLItem, DirectStoresMatchTheVariantStores) {
    static const YXMLSharedKey kFlag{YHashedString("flag")}, kText{YHashedString("text")};
    // The first round keeps the attributes compact, the second turns them into variants before
    // anything is stored.
    for (const bool full : {false, true}) {
        YXMLItem direct("d"), viaVariant("v");
        for (YXMLItem* item : {&direct, &viaVariant}) {
            // Puts another attribute in front, so the stores must find theirs further along the
            // list.
            item->StoreAttribute(YHashedString("first"), YVariant());
            if (full) {
                // An attribute asked for as a variant keeps it through the stores.
                item->SetAttribute(kFlag.Get(), YVariant());
                item->SetAttribute(kText.Get(), YVariant());
            }
        }
        // Taken only in the second round, because calling GetValue in the first would itself turn
        // the compact attribute into a variant.
        const YVariant* flagVariant = full ? &direct.FindAttribute(kFlag.Get())->GetValue() : nullptr;
        // In the compact round the first flag adds the two attributes and the later ones replace
        // their values, so both paths of a store are run.
        for (const int8_t flag : {int8_t{1}, int8_t{0}, int8_t{-3}}) {
            direct.StoreAttributeInt8(kFlag, flag);
            YVariant number;
            number.SetInt8(flag);
            viaVariant.StoreAttribute(kFlag, number);
            direct.StoreAttributeText(kText, FromUtf8("17.03." + std::to_string(flag)));
            YVariant text;
            text.SetText(FromUtf8("17.03." + std::to_string(flag)));
            viaVariant.StoreAttribute(kText, text);
            ASSERT_EQ(direct.GetAttributes().GetCount(), viaVariant.GetAttributes().GetCount());
            // The lists are walked in step, and the counts compared above make sure that neither
            // ends before the other.
            for (const YXMLAttributeNode *a = direct.GetAttributes().GetFirst(), *b = viaVariant.GetAttributes().GetFirst();
                 a && b; a = a->GetNext(), b = b->GetNext()) {
                EXPECT_EQ(Utf8(YString(a->GetName())), Utf8(YString(b->GetName())));
                EXPECT_EQ(DescribeValue(a->CopyValue()), DescribeValue(b->CopyValue()));
            }
        }
        if (flagVariant) {
            // The same address means that the stores wrote into the variant already handed out and
            // did not put a new one in its place.
            EXPECT_EQ(&direct.FindAttribute(kFlag.Get())->GetValue(), flagVariant);
        }
    }
}

namespace {

// Saves an item and loads it into a new one that the caller owns. Writing leaves the stream at its
// end, so it has to go back to the start before the load.
std::unique_ptr<YXMLItem> Reloaded(const YXMLItem& item) {
    YMemoryStream stream;
    item.SaveToStream(stream, false);
    stream.Seek(0, YStream::kFromStart);
    auto back = std::make_unique<YXMLItem>();
    back->LoadFromStream(stream);
    return back;
}

} // namespace

TEST(YXMLItem, CompactValuesReadBackAndSurviveCopiesAndYBX) {
    for (const YVariant& value : CompactFormValues()) {
        const std::string expected = DescribeValue(value);
        YXMLItem item("v");
        item.SetValue(value);
        // These reads and the copy below come before GetValue, so they test the compact form.
        EXPECT_EQ(DescribeValue(item.CopyValue()), expected);
        EXPECT_EQ(Utf8(item.GetValueText()), Utf8(value.ToText())) << expected;
        EXPECT_EQ(item.IsValueEmpty(), value.IsEmpty()) << expected;
        YXMLItem copy;
        copy.Assign(item);
        EXPECT_EQ(DescribeValue(copy.CopyValue()), expected);
        // YBX keeps integers in their narrowest kind: the compact value reads back as the full
        // variant's does.
        YXMLItem asFull("v");
        // Assigning through GetValue makes this item hold a full variant from the start, for
        // comparison with the compact one.
        asFull.GetValue() = value;
        EXPECT_EQ(DescribeValue(Reloaded(item)->CopyValue()), DescribeValue(Reloaded(asFull)->GetValue()));
        // Once asked for as a variant the value stays that variant, through writes and a clear.
        YVariant& full = item.GetValue();
        EXPECT_EQ(DescribeValue(full), expected);
        item.SetValueText("later");
        item.AppendValueText(" on");
        // Clear empties the variant but does not replace it: the reference stays good, and the
        // kind is still text, which gives "6:".
        item.Clear();
        EXPECT_EQ(&item.GetValue(), &full);
        EXPECT_EQ(DescribeValue(full), "6:");
    }
}

TEST(YXMLItem, AppendedValueTextJoinsTextsAndReplacesNumbers) {
    YXMLItem item("v");
    item.AppendValueText("one");
    // The joined text has 3 + 6 + 60 = 69 characters, so appending takes a short text past the 64
    // that a record can hold.
    item.AppendValueText(FromUtf8(" two \xC3\xBC" + std::string(60, 'x')));
    EXPECT_EQ(Utf8(item.GetValueText()), "one two \xC3\xBC" + std::string(60, 'x'));
    YVariant number;
    number.SetInt32(5);
    item.SetValue(number);
    // A number is not turned into text first: the result is "six" and not "5six".
    item.AppendValueText("six");
    EXPECT_EQ(DescribeValue(item.CopyValue()), "6:six");
}
