/*
 * Checks the operations that cut, change and search a YString, and the appender that gathers
 * single characters before writing them. Most cases come from tables of inputs and compare the
 * result as UTF-16 through Text(), while storage kind, reference count and block size show how the
 * text is held. Edits start from borrowed literals, inline texts and shared blocks, and must leave
 * the literal or the other owner unchanged. Some calls pass a string to its own method.
 */
#include "core/text/YString.h"

#include "support/TextTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A negative start still gives text from the beginning, and a count past the end is cut, so (4,
// 100) on six characters gives "ef". A start at or behind the end, or a count of zero or less,
// gives the empty text.
TEST(YStringEdit, MidClampsItsRange) {
    const YString text = "abcdef";
    const struct {
        int32_t start, count;
        const char16_t* expected;
    } cases[] = {{-3, 100, u"abcdef"}, {6, 1, u""},  {2, 2, u"cd"}, {4, 100, u"ef"},
                 {1, 0, u""},          {1, -4, u""}, {100, 1, u""}};
    for (const auto& c : cases) EXPECT_EQ(Text(text.Mid(c.start, c.count)), c.expected) << c.start;

    YString longText = Letters(100);
    YString whole = longText.Mid(0, 100);
    EXPECT_EQ(whole.GetWideText(), longText.GetWideText()); // the whole text shares the block
    EXPECT_EQ(longText.Mid(10, 70).GetStorageKind(), YString::kHeap);
    EXPECT_EQ(longText.Mid(10, 59).GetStorageKind(), YString::kInline);
}

TEST(YStringEdit, AppendWidensSharesNothingAndDoublesItself) {
    YString text = "ab";
    text.Append(YString(u"\u00E9"));
    text.Append(YString("cd"));
    text.Append(u'!');
    text.AppendRepeated(u'-', 3);
    text.AppendRepeated(u'x', 0);
    EXPECT_EQ(Text(text), u"ab\u00E9cd!---");
    text.Append(text);
    EXPECT_EQ(Text(text), u"ab\u00E9cd!---ab\u00E9cd!---");

    YString empty = "literal";
    empty.Append(YString());
    EXPECT_EQ(empty.GetStorageKind(), YString::kBorrowed); // nothing appended, nothing changed

    YString shared = Letters(70);
    YString other = shared;
    other.Append(YString("z"));
    EXPECT_EQ(shared.GetLength(), 70);
    EXPECT_EQ(shared.GetReferenceCount(), 1);
    EXPECT_EQ(other.GetLength(), 71);

    YString self = Letters(50); // appending its own characters across a growth step
    // 50 + 40 = 90 characters no longer fit inline, so the text moves to the heap while the source
    // pointer still refers to the old storage. The characters must be read before that storage is
    // reused.
    self.Append(self.GetWideText() + 10, 40);
    EXPECT_EQ(Text(self), Text(Letters(50)) + Text(Letters(50)).substr(10));
}

TEST(YStringEdit, AppendLatin1TakesEveryByteAsItsOwnCode) {
    YString text = "x"; // an 8-bit constant, which the append must copy, not change
    // The array has no terminator and holds a zero byte, so only the count tells where it ends.
    // Bytes from 0x80 up must widen as unsigned values: where char is signed, \xE9 would otherwise
    // become U+FFE9.
    const char bytes[] = {'a', '\0', '\xE9', '\xFF'};
    text.AppendLatin1(bytes, 4);
    EXPECT_EQ(Text(text), std::u16string(u"xa\0\u00E9\u00FF", 5));
    text.AppendLatin1(bytes, 0);
    EXPECT_EQ(text.GetLength(), 5);
    YString shared = text;
    shared.AppendLatin1("yz", 2);
    EXPECT_EQ(text.GetLength(), 5);
    EXPECT_EQ(Text(shared).substr(5), u"yz");
}

TEST(YStringEdit, RepeatedAppendsGrowTheBlockLogarithmically) {
    YString text;
    int32_t growths = 0;
    int32_t lastSize = 0;
    // A 256-byte block holds 123 characters, and the 124th brings 512. For 10000 characters 2 *
    // 10000 + 10 = 20010 rounds up to 32768, the eighth size counted from 256, so the limit of 9
    // leaves one spare.
    for (int32_t i = 0; i < 10000; ++i) {
        text.Append(u'a');
        if (text.GetBlockSize() != lastSize) {
            lastSize = text.GetBlockSize();
            ++growths;
        }
    }
    EXPECT_EQ(text.GetLength(), 10000);
    EXPECT_EQ(lastSize, 32768);
    EXPECT_LE(growths, 9); // 256 ... 32768
}

// Insert moves a position outside the text to the nearer end. Delete does not: a negative start,
// or one at or behind the end, changes nothing. Its count is cut, so (3, 1000) leaves "abc".
TEST(YStringEdit, InsertAndDeleteClamp) {
    const struct {
        int32_t position;
        const char16_t* expected;
    } inserts[] = {{-5, u"XYabc"}, {0, u"XYabc"}, {1, u"aXYbc"}, {3, u"abcXY"}, {99, u"abcXY"}};
    for (const auto& c : inserts) {
        YString text = "abc";
        text.Insert(c.position, YString("XY"));
        EXPECT_EQ(Text(text), c.expected) << c.position;
    }
    YString self = "abc";
    // The source is the text being opened up: "a" + "abc" + "bc". The inserted part must be the
    // text as it was before "bc" moved.
    self.Insert(1, self);
    EXPECT_EQ(Text(self), u"aabcbc");

    const struct {
        int32_t start, count;
        const char16_t* expected;
    } deletes[] = {
        {3, 0, u"abcdef"}, {-1, 5, u"abcdef"}, {3, 1000, u"abc"}, {1, 2, u"adef"}, {6, 1, u"abcdef"}};
    for (const auto& c : deletes) {
        YString text = "abcdef";
        text.Delete(c.start, c.count);
        EXPECT_EQ(Text(text), c.expected) << c.start << "," << c.count;
    }
}

TEST(YStringEdit, SearchExactAndIgnoringAsciiCase) {
    const YString text = "ABC abc \u00C9";
    EXPECT_EQ(YString("ABC").FindNoCase("b", 0), 1);
    EXPECT_EQ(text.Find("abc", 0), 4);
    EXPECT_EQ(text.Find("abc", 5), -1);
    EXPECT_EQ(text.FindNoCase("abc", 1), 4);
    EXPECT_EQ(text.Find("A", 99), -1);
    EXPECT_EQ(text.Find("A", text.GetLength()), -1);
    // Only A-Z fold: an accented capital does not match its small letter.
    EXPECT_EQ(YString(u"\u00C9").FindNoCase(YString(u"\u00E9")), -1);
    // 8-bit and UTF-16 texts search each other.
    EXPECT_EQ(YString(u"xx\u00E9t\u00E9").Find(YString::FromCString("\xE9t")), 2);

    // Matches lie at 0, 3 and 6. A limit of 5 leaves out the one at 6 and gives 3, a limit of 2
    // gives 0, and -1 leaves no place to look. A needle longer than the text must not lead to a
    // negative position.
    const YString repeated = "ab-AB-ab";
    EXPECT_EQ(repeated.FindLastNoCase("ab"), 6);
    EXPECT_EQ(repeated.FindLastNoCase("ab", 5), 3);
    EXPECT_EQ(repeated.FindLastNoCase("ab", 2), 0);
    EXPECT_EQ(repeated.FindLastNoCase("ab", -1), -1);
    EXPECT_EQ(repeated.FindLastNoCase("abcdefghijk"), -1);
}

// An empty needle would match everywhere and give Replace nothing to step over, so these methods
// report it as not found. YTextSearchTerm differs: it finds an empty term at the start position.
TEST(YStringEdit, EmptyNeedleIsNeverFoundAndReplacesNothing) {
    YString text = "abc";
    EXPECT_EQ(text.Find(YString(), 0), -1);
    EXPECT_EQ(text.FindNoCase(YString(), 0), -1);
    EXPECT_EQ(text.FindLastNoCase(YString()), -1);
    EXPECT_EQ(text.Replace(YString(), "x", true), 0);
    EXPECT_EQ(text.Replace(YString(), "x", false), 0);
    EXPECT_EQ(Text(text), u"abc");
}

// "aaaa" with "aa" to "a" gives two replacements, at the old positions 0 and 2. Searching again
// from the front would find a third match and leave a single "a".
TEST(YStringEdit, ReplaceResumesBehindTheReplacement) {
    const struct {
        const char* text;
        const char* needle;
        const char* replacement;
        bool caseSensitive;
        int32_t count;
        const char16_t* expected;
    } cases[] = {
        {"aaaa", "aa", "a", true, 2, u"aa"},
        {"ab AB", "Ab", "x", false, 2, u"x x"},
        {"ab AB", "Ab", "x", true, 0, u"ab AB"},
        {"a.b.c", ".", "..", true, 2, u"a..b..c"}, // a replacement holding the needle is left alone
        {"xyz", "xyz", "", true, 1, u""},
        {"abc", "abcd", "q", true, 0, u"abc"},
    };
    for (const auto& c : cases) {
        YString text = YString::FromLiteral(c.text);
        EXPECT_EQ(text.Replace(YString::FromLiteral(c.needle), YString::FromLiteral(c.replacement),
                               c.caseSensitive),
                  c.count)
            << c.text;
        EXPECT_EQ(Text(text), c.expected) << c.text;
    }
    YString self = "ab";
    EXPECT_EQ(self.Replace(self, "[ab]", true), 1);
    EXPECT_EQ(Text(self), u"[ab]");

    YString text = Letters(100);
    YString copy = text;
    text.Replace("a", "A", true);
    EXPECT_EQ(copy.GetAt(0), u'a'); // the shared copy keeps its text
}

TEST(YStringEdit, ReplaceCharacters) {
    YString text = "xX";
    // Both x and X are replaced, so this method ignores ASCII case, unlike ReplaceCharacter below.
    EXPECT_EQ(text.ReplaceCharacterWithText(u'x', "--"), 2);
    EXPECT_EQ(Text(text), u"----");

    YString path = "a\\b\\c";
    EXPECT_EQ(path.ReplaceCharacter(u'\\', u'/'), 2);
    EXPECT_EQ(Text(path), u"a/b/c");
    YString upper = "aA";
    EXPECT_EQ(upper.ReplaceCharacter(u'a', u'b'), 1); // exact comparison
    EXPECT_EQ(Text(upper), u"bA");
    YString empty;
    EXPECT_EQ(empty.ReplaceCharacter(u'a', u'b'), 0);
    EXPECT_EQ(empty.GetNarrowText(), ytext::kEmptyText);
}

// A filter in the shape of the edit fields' character filters.
struct DigitFilter {
    // Reads just the one character behind the pointer. KeepAccepted takes this form as well as the
    // by-value form used further down.
    virtual bool IsAccepted(const char16_t* character) const {
        return *character >= u'0' && *character <= u'9';
    }
    virtual ~DigitFilter() = default;
};

TEST(YStringEdit, CleaningFiltersInPlace) {
    using Clean = void (*)(YString&);
    // Lambdas without captures convert to the plain function pointer, so each row carries its own
    // operation. The character classes have exact edges: removing whitespace drops \x1F but keeps
    // U+00A0, and removing control characters drops \r but keeps \n, tab and \x7F.
    const struct {
        const char16_t* text;
        Clean clean;
        const char16_t* expected;
    } cases[] = {
        {u"  \t x ", [](YString& s) { s.TrimLeft(); }, u"x "},
        {u"   ", [](YString& s) { s.TrimLeft(); }, u""},
        {u" x \r\n\x01", [](YString& s) { s.TrimRight(); }, u" x"},
        {u"   ", [](YString& s) { s.TrimRight(); }, u""},
        {u" a b\tc\x1F\u00A0", [](YString& s) { s.RemoveWhitespace(); }, u"abc\u00A0"},
        {u"a\r\nb\tc\x01\x1F\x7F", [](YString& s) { s.RemoveControlCharacters(); }, u"a\nb\tc\x7F"},
        {u"a-Z_9 \u00E9", [](YString& s) { s.KeepAlphanumeric(); }, u"aZ9"},
        {u"ABC xyz \u00C9", [](YString& s) { s.MakeLowerCase(); }, u"abc xyz \u00C9"},
        {u"1a2-3", [](YString& s) { s.KeepAccepted(DigitFilter()); }, u"123"},
        // Base letters as Python's unicodedata decomposes them; letters without a decomposition stay.
        {u"R\u00E9sum\u00E9 \u01FA\u00F1\u2260\u0439", [](YString& s) { s.FoldAccents(); }, u"Resume An=\u0438"},
        {u"\u00C6\u00D8\u00DF\u00D7\u00F7\u20AC\u00BF", [](YString& s) { s.FoldAccents(); },
         u"\u00C6\u00D8\u00DF\u00D7\u00F7\u20AC\u00BF"},
    };
    for (const auto& c : cases) {
        YString text(c.text);
        c.clean(text);
        EXPECT_EQ(Text(text), c.expected) << std::u16string(c.text).size();
    }

    struct ByValueFilter {
        bool IsAccepted(char16_t c) const { return c != u'x'; }
    };
    YString text = "axbx";
    text.KeepAccepted(ByValueFilter());
    EXPECT_EQ(Text(text), u"ab");

    YString literal = "keep";
    literal.TrimLeft(); // every modifying operation makes the text its own
    EXPECT_EQ(literal.GetStorageKind(), YString::kInline);
}

// Until 255 characters have gathered or Flush is called, target lacks what was added. After the
// automatic flush the buffer starts again with "c", and the second Flush finds it empty and must
// not write "c" twice.
TEST(YStringAppender, BuffersAndFlushesInSteps) {
    YString target = "start:";
    YStringAppender appender(target);
    for (int32_t i = 0; i < 254; ++i) appender.Add(u'a');
    EXPECT_EQ(target.GetLength(), 6); // still buffered
    appender.Add(u'b');               // the 255th character flushes
    EXPECT_EQ(target.GetLength(), 6 + 255);
    appender.Add(u'c');
    appender.Flush();
    appender.Flush();
    EXPECT_EQ(Text(target), u"start:" + std::u16string(254, u'a') + u"bc");
}

} // namespace
