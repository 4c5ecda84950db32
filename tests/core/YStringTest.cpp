/*
 * Pins down how YString, YShortString and YHashedString hold their text: borrowed from a literal,
 * copied inline, or in a heap block that counts its owners. On a copy, the length decides between
 * the last two, with limits of 59 characters for YString and 23 for YShortString. MakeWritable()
 * and Reserve() give a string characters of its own before a change, so literals and other owners
 * stay as they were. The hash tests check that a key's hash depends on neither ASCII case nor
 * character width.
 */
#include "core/text/YString.h"

#include "support/TextTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <thread>
#include <vector>

namespace {

constexpr int32_t kBorrowed = YString::kBorrowed;
constexpr int32_t kInline = YString::kInline;
constexpr int32_t kHeap = YString::kHeap;

// Other code moves strings by byte copy and keys them by these sizes.
static_assert(sizeof(YString) == 128);
// The sizes are tied to the inline limits tested below: 59 UTF-16 units take 118 of the 128 bytes,
// and 23 units take 46 of these 56. A new member would cost inline characters or break the layout.
static_assert(sizeof(YShortString) == 56);
static_assert(sizeof(YHashedString) == 64);

// constinit demands that the constructor runs at compile time, so these globals hold their text
// and hash before any dynamic initialization starts.
constinit YString g_constantText = "constant";
constinit YHashedString g_constantKey = "Name";
static_assert(YHashedString("abc").GetHash() == 0xED131F5Bu);

TEST(YStringStorage, LiteralsAndTheEmptyTextAreBorrowed) {
    // The array is static and named so that its address can be compared: equal pointers prove that
    // nothing was copied. A borrowed text must outlive the strings that point to it.
    static constexpr char kLiteral[] = "hello";
    YString literal = kLiteral;
    EXPECT_EQ(literal.GetStorageKind(), kBorrowed);
    EXPECT_EQ(literal.GetNarrowText(), kLiteral);
    EXPECT_EQ(literal.GetLength(), 5);

    YString empty;
    YString reset = "x";
    reset.Clear();
    for (const YString* s : {&empty, &reset}) {
        EXPECT_EQ(s->GetStorageKind(), kBorrowed);
        EXPECT_EQ(s->GetLength(), 0);
        EXPECT_EQ(s->GetNarrowText(), ytext::kEmptyText);
    }
    EXPECT_EQ(g_constantText.GetNarrowText(), std::string("constant"));
    EXPECT_EQ(g_constantKey.GetHash(), HashTextNoCase(u"name", 4));

    YString fromPointer;
    fromPointer.AssignLiteral(kLiteral);
    EXPECT_EQ(fromPointer.GetNarrowText(), kLiteral);
    EXPECT_EQ(YString::FromLiteral(kLiteral).GetNarrowText(), kLiteral);
}

TEST(YStringStorage, CopiesFromCStringsAreInlineUpTo59Characters) {
    std::string source(59, 'q');
    YString inlineText = YString::FromCString(source.c_str());
    EXPECT_EQ(inlineText.GetStorageKind(), kInline);
    source.push_back('r');
    YString heapText = YString::FromCString(source.c_str());
    EXPECT_EQ(heapText.GetStorageKind(), kHeap);
    EXPECT_EQ(heapText.GetReferenceCount(), 1);
    EXPECT_EQ(heapText.GetBlockSize(), 256);
    EXPECT_EQ(Text(heapText), std::u16string(59, u'q') + u"r");
    // Latin-1 bytes widen to the characters of the same code.
    EXPECT_EQ(Text(YString::FromCString("\xE9t\xE9")), u"\u00E9t\u00E9");
}

TEST(YStringStorage, BlockSizeIsThePowerOfTwoAtOrAbove2nPlus10) {
    // The lengths sit on both sides of each step: 2 * 3 + 10 = 16 fits exactly, while 2 * 4 + 10 =
    // 18 needs 32. In the same way 59 gives 128 and 60 gives 256.
    const struct {
        int32_t length;
        int32_t size;
    } cases[] = {{0, 16},   {3, 16},    {4, 32},    {11, 32},   {59, 128},
                 {60, 256}, {123, 256}, {124, 512}, {251, 512}, {252, 1024}};
    for (const auto& c : cases) EXPECT_EQ(ytext::BlockSizeFor(c.length), c.size) << c.length;
    EXPECT_EQ(Letters(200).GetBlockSize(), 512);
    // Doubling this length overflows 32 bits. It has to end in an exception, since a wrapped
    // result would yield a block far too small for the text.
    EXPECT_THROW(ytext::BlockSizeFor(INT32_MAX), std::bad_alloc);
}

TEST(YStringStorage, ShortTextsCopyInlineLongOnesShareTheBlock) {
    YString short59 = Letters(59);
    YString copy59 = short59;
    EXPECT_EQ(copy59.GetStorageKind(), kInline);
    EXPECT_EQ(Text(copy59), Text(short59));

    YString long60 = Letters(60);
    {
        // Sharing adds an owner and no characters, hence the equal pointers. The inner scope ends
        // the copy's life, and its destructor must bring the count back to 1.
        YString copy60 = long60;
        EXPECT_EQ(copy60.GetStorageKind(), kHeap);
        EXPECT_EQ(copy60.GetWideText(), long60.GetWideText());
        EXPECT_EQ(long60.GetReferenceCount(), 2);
    }
    EXPECT_EQ(long60.GetReferenceCount(), 1);
}

TEST(YStringStorage, ShortenedHeapTextCopiesInline) {
    // A copy goes by the current length and not by where the source lives: the 10 characters left
    // are copied inline, and the block keeps its single owner. MakeWritable leaves the block in
    // place here because nobody shares it.
    YString text = Letters(100);
    const char16_t* block = text.GetWideText();
    text.MakeWritable();
    text.SetLength(10);
    YString copy = text;
    EXPECT_EQ(copy.GetStorageKind(), kInline);
    EXPECT_EQ(Text(copy), u"abcdefghij");
    EXPECT_EQ(text.GetStorageKind(), kHeap);
    EXPECT_EQ(text.GetWideText(), block);
    EXPECT_EQ(text.GetReferenceCount(), 1);
}

TEST(YStringStorage, ModifyingASharedTextCopiesItFirst) {
    YString first = Letters(80);
    YString second = first;
    ASSERT_EQ(first.GetReferenceCount(), 2);
    // This has to come before GetWritableText, or the write would show in first as well. The
    // private block follows the usual rule: 2 * 80 + 10 = 170 rounds up to 256.
    second.MakeWritable();
    second.GetWritableText()[0] = u'Z';
    EXPECT_EQ(first.GetAt(0), u'a');
    EXPECT_EQ(second.GetAt(0), u'Z');
    EXPECT_NE(first.GetWideText(), second.GetWideText());
    EXPECT_EQ(first.GetReferenceCount(), 1);
    EXPECT_EQ(second.GetReferenceCount(), 1);
    EXPECT_EQ(second.GetBlockSize(), 256);
}

TEST(YStringStorage, FirstModificationOfALiteralWidensIt) {
    static const char kLiteral[] = "literal";
    YString text = kLiteral;
    text.MakeWritable();
    EXPECT_EQ(text.GetStorageKind(), kInline);
    text.GetWritableText()[0] = u'L';
    EXPECT_EQ(Text(text), u"Literal");
    EXPECT_STREQ(kLiteral, "literal");
}

TEST(YStringStorage, ReserveGrowsByTheBlockRule) {
    YString text = Letters(5);
    text.Reserve(59);
    EXPECT_EQ(text.GetStorageKind(), kInline);
    text.Reserve(60);
    EXPECT_EQ(text.GetStorageKind(), kHeap);
    EXPECT_EQ(text.GetBlockSize(), 256);
    EXPECT_EQ(Text(text), u"abcde");
    text.Reserve(123); // still fits: the block stays
    EXPECT_EQ(text.GetBlockSize(), 256);
    text.Reserve(124);
    EXPECT_EQ(text.GetBlockSize(), 512);
    text.Reserve(10); // a block never shrinks
    EXPECT_EQ(text.GetBlockSize(), 512);
    EXPECT_EQ(Text(text), u"abcde");

    YString literal = "abc";
    literal.Reserve(100);
    EXPECT_EQ(literal.GetStorageKind(), kHeap);
    EXPECT_EQ(Text(literal), u"abc");

    YString shared = Letters(70);
    YString other = shared;
    other.Reserve(20); // room for fewer than its own length: the length wins, the copy is private
    EXPECT_EQ(other.GetReferenceCount(), 1);
    EXPECT_EQ(shared.GetReferenceCount(), 1);
    EXPECT_EQ(Text(other), Text(shared));
}

TEST(YStringStorage, SelfAssignmentChangesNothing) {
    YString inlineText = Letters(10);
    YString heapText = Letters(70);
    YString sharer = heapText;
    YString& inlineAlias = inlineText;
    YString& heapAlias = heapText;
    // The references reach the same object without the plain self-assignment that compilers warn
    // about. The count must stay 2, for heapText and sharer: a release or an added reference
    // without its counterpart would change it.
    inlineText = inlineAlias;
    heapText = heapAlias;
    EXPECT_EQ(Text(inlineText), Text(Letters(10)));
    EXPECT_EQ(Text(heapText), Text(Letters(70)));
    EXPECT_EQ(heapText.GetReferenceCount(), 2);
}

TEST(YStringStorage, AssignmentReleasesTheOldBlock) {
    YString a = Letters(70);
    YString b = a;
    YString c = Letters(90);
    b = c;
    EXPECT_EQ(a.GetReferenceCount(), 1);
    EXPECT_EQ(c.GetReferenceCount(), 2);
    b = "literal";
    EXPECT_EQ(c.GetReferenceCount(), 1);
    EXPECT_EQ(b.GetStorageKind(), kBorrowed);
}

TEST(YStringStorage, MovesByPlainByteCopy) {
    // Covers the empty text, an inline text and a heap text. The inline one would break if a
    // string kept a pointer into itself, as that would still lead to the source.
    for (int32_t length : {0, 20, 100}) {
        alignas(YString) unsigned char moved[sizeof(YString)];
        {
            YString source = Letters(length);
            std::memcpy(moved, static_cast<void*>(&source), sizeof(YString));
            // With length 100 both objects now name one block that was counted once. Building an
            // empty string over the source drops its claim without running the destructor, which
            // would release the block under the moved string. The moved string lives in a byte
            // array, so its destructor is called by hand below.
            new (&source) YString(); // the source has given up its text
        }
        YString* text = std::launder(reinterpret_cast<YString*>(moved));
        EXPECT_EQ(Text(*text), Text(Letters(length)));
        text->Reserve(200);
        EXPECT_EQ(Text(*text), Text(Letters(length)));
        text->~YString();
    }
}

TEST(YStringStorage, MovingTakesOverTheReference) {
    YString source = Letters(70);
    YString target = std::move(source);
    EXPECT_EQ(target.GetReferenceCount(), 1);
    EXPECT_EQ(source.GetLength(), 0); // NOLINT: a moved-from string is the empty text
    EXPECT_EQ(Text(target), Text(Letters(70)));
}

TEST(YStringStorage, UTF16ConstructionCopies) {
    const char16_t units[] = u"h\u00E9llo";
    YString text(units);
    EXPECT_EQ(text.GetStorageKind(), kInline);
    EXPECT_EQ(Text(text), u"h\u00E9llo");
    EXPECT_EQ(Text(YString(units, 2)), u"h\u00E9");
    EXPECT_EQ(YString(static_cast<const char16_t*>(nullptr)).GetLength(), 0);
    // Assigning a part of itself.
    YString self = Letters(80);
    // The source lies inside the text being replaced, one character in, so it must be read before
    // it is overwritten or its block released.
    self.AssignUnits(self.GetWideText() + 1, 70);
    EXPECT_EQ(Text(self), Text(Letters(71)).substr(1));
}

TEST(YStringStorage, SharedBlocksSurviveCopiesOnManyThreads) {
    // At 100 characters each copy shares the block, where a short text would be copied inline and
    // leave the count alone. The threads only read shared, yet all of them change its count, so
    // that must be atomic: a lost update would leave something other than 1 after the joins.
    YString shared = Letters(100);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&shared] {
            for (int i = 0; i < 2000; ++i) {
                YString copy = shared;
                if (i % 3 == 0) {
                    copy.MakeWritable();
                    copy.GetWritableText()[0] = u'#';
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(shared.GetReferenceCount(), 1);
    EXPECT_EQ(shared.GetAt(0), u'a');
}

TEST(YShortString, CopyRuleWithCapacity23) {
    YShortString inlineShort(Letters(23));
    EXPECT_EQ(inlineShort.GetStorageKind(), kInline);

    // A 40-character text is inline in YString but too long for the short form.
    YString medium = Letters(40);
    // The source is inline and has no block to share, so the short string gets a new one with a
    // single owner: 2 * 40 + 10 = 90 rounds up to 128.
    YShortString fromMedium(medium);
    EXPECT_EQ(fromMedium.GetStorageKind(), kHeap);
    EXPECT_EQ(fromMedium.GetReferenceCount(), 1);
    EXPECT_EQ(fromMedium.GetBlockSize(), 128);
    EXPECT_EQ(Text(fromMedium), Text(medium));

    // Long texts share one block across both types.
    YString longText = Letters(70);
    YShortString shortCopy(longText);
    YString back(shortCopy);
    EXPECT_EQ(longText.GetReferenceCount(), 3);
    EXPECT_EQ(back.GetWideText(), longText.GetWideText());

    // A 40-character heap short string copies inline into YString.
    YString fromShort(fromMedium);
    EXPECT_EQ(fromShort.GetStorageKind(), kInline);

    YShortString literal = "key";
    EXPECT_EQ(literal.GetStorageKind(), kBorrowed);
}

TEST(YHashedString, HashFoldsOnlyAsciiLettersAndIgnoresWidth) {
    // The first "abc" value is also asserted at compile time above, so both ways of computing the
    // hash must agree. In the last row T folds but the accented capitals do not, which is why it
    // differs from the row before.
    const struct {
        const char16_t* text;
        uint32_t hash;
    } cases[] = {{u"", 0u},
                 {u"abc", 0xED131F5Bu},
                 {u"ABC", 0xED131F5Bu},
                 {u"Name", 0xE6E17F14u},
                 {u"\u00E9t\u00E9", 0x9663648Bu},
                 {u"\u00C9T\u00C9", 0x6128DE72u}}; // only A-Z fold, not accented capitals
    for (const auto& c : cases) EXPECT_EQ(YHashedString(YString(c.text)).GetHash(), c.hash);

    YHashedString narrow = "Name";
    YHashedString wide(YString(u"NAME"));
    EXPECT_EQ(narrow.GetHash(), wide.GetHash());
    EXPECT_EQ(narrow.GetText().GetStorageKind(), kBorrowed);
    EXPECT_EQ(YHashedString(YString::FromCString("\xE9t\xE9")).GetHash(), 0x9663648Bu);
}

TEST(YHashedString, AssignKeepsTheHashWithTheText) {
    YHashedString key = "first";
    // Text and hash must change together, since a key with a stale hash would no longer match
    // equal keys. The 30 characters are inline in the source but over the key's inline limit, so
    // they move to a block.
    key.Assign(Letters(30));
    EXPECT_EQ(key.GetHash(), HashTextNoCase(Letters(30)));
    EXPECT_EQ(key.GetText().GetStorageKind(), kHeap);
    EXPECT_EQ(Text(key.GetText()), Text(Letters(30)));
}

} // namespace
