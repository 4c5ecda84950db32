#include "core/text/YStringCompare.h"

#include "support/TextTestSupport.h"

#include "TextConversions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

int Sign(int32_t value) { return (value > 0) - (value < 0); }

// Runs one comparison family in all four width pairings of the same two Latin-1 texts and
// checks that they agree before returning the result.
template <class Compare>
int32_t InAllWidths(Compare compare, const std::string& a, const std::string& b, int32_t maxCount) {
    const std::u16string wa = Widen(a);
    const std::u16string wb = Widen(b);
    const int32_t narrow = compare(a.c_str(), b.c_str(), maxCount);
    EXPECT_EQ(compare(a.c_str(), wb.c_str(), maxCount), narrow) << a << " / " << b;
    EXPECT_EQ(compare(wa.c_str(), b.c_str(), maxCount), narrow) << a << " / " << b;
    EXPECT_EQ(compare(wa.c_str(), wb.c_str(), maxCount), narrow) << a << " / " << b;
    return narrow;
}

int32_t NoCase(const std::string& a, const std::string& b, int32_t maxCount = INT32_MAX) {
    return InAllWidths([](auto x, auto y, int32_t n) { return CompareTextNoCase(x, y, n); }, a, b, maxCount);
}
int32_t Accent(const std::string& a, const std::string& b, int32_t maxCount = INT32_MAX) {
    return InAllWidths([](auto x, auto y, int32_t n) { return CompareTextAccent(x, y, n); }, a, b, maxCount);
}
int32_t Natural(const std::string& a, const std::string& b, int32_t maxCount = INT32_MAX) {
    return InAllWidths([](auto x, auto y, int32_t n) { return CompareTextNatural(x, y, n); }, a, b, maxCount);
}

TEST(AccentFold, TableIsSortedAndEachReplacementIsFinal) {
    const auto* table = ytext::kAccentFoldTable;
    for (int32_t i = 0; i < ytext::kAccentFoldCount; ++i) {
        const char16_t c = table[i].character;
        if (i > 0) {
            EXPECT_LT(table[i - 1].character, c);
        }
        EXPECT_GE(c, 0xC0);
        EXPECT_FALSE(c >= 0xAC00 && c <= 0xD7A3) << int(c);
        EXPECT_FALSE((c >= 0x1B06 && c <= 0x1B43) || c == 0x0344) << int(c);
        // A base character above a blank, which folds no further: folding twice changes nothing
        // and never ends a text or turns a letter into a blank.
        EXPECT_GT(table[i].replacement, 32);
        EXPECT_EQ(FoldAccentedCharacter(table[i].replacement), table[i].replacement) << int(c);
    }
}

TEST(AccentFold, FoldsAccentedLettersToTheirBase) {
    const std::u16string accented = u"ÀÁÂÃÄÅǺÇéñǖÿ≠йǕ";
    const std::u16string base = u"AAAAAAACenuy=иU";
    for (size_t i = 0; i < accented.size(); ++i) EXPECT_EQ(FoldAccentedCharacter(accented[i]), base[i]) << i;
    for (char16_t kept : std::u16string(u"ÆØß×÷abcZ_0\u00BF\uAC00\u1B06\u0344\uFFFF"))
        EXPECT_EQ(FoldAccentedCharacter(kept), kept) << int(kept);
}

TEST(CompareText, NoCaseFoldsAsciiCaseAndAccents) {
    struct Case {
        std::string a, b;
        int sign;
    };
    const std::vector<Case> cases = {
        {"abc", "ABC", 0},       {"R\xE9sum\xE9", "resume", 0}, // 'Résumé'
        {"\xC9T\xC9", "ete", 0},                                // 'ÉTÉ'
        {"\xDF", "ss", 1},                                      // 'ß' has no decomposition
        {"abc", "abcd", -1},     {"abcd", "abc", 1},
        {"", "a", -1},           {"", "", 0},
        {"_", "A", -1}, // letters compare as lower case, after '_'
        {"_", "a", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(Sign(NoCase(c.a, c.b)), c.sign) << c.a << " / " << c.b;
    EXPECT_EQ(NoCase("Z", "a"), 25); // the difference of the folded codes
    EXPECT_EQ(NoCase("abcX", "abcY", 3), 0);
    EXPECT_EQ(NoCase("abcX", "abcY", 4), -1);
    EXPECT_EQ(NoCase("a", "b", 0), 0);
    EXPECT_EQ(NoCase("a", "b", -5), 0);
}

TEST(CompareText, MixedWidthsFoldTheLatin1Byte) {
    EXPECT_EQ(CompareTextNoCase("\xE9", u"E", INT32_MAX), 0);
    // 'Й' folds to 'И'; only ASCII letters change case.
    EXPECT_EQ(CompareTextNoCase(u"\u0419", u"\u0418", INT32_MAX), 0);
    EXPECT_NE(CompareTextNoCase(u"\u0419", u"\u0438", INT32_MAX), 0);
}

TEST(CompareText, AccentKeepsCase) {
    EXPECT_EQ(Accent("\xE9", "e"), 0);
    EXPECT_NE(Accent("\xC9", "e"), 0);
    EXPECT_EQ(Accent("\xC9", "E"), 0);
    EXPECT_LT(Accent("A", "a"), 0);
    EXPECT_LT(Accent("abc", "abcd"), 0);
    EXPECT_EQ(Accent("abX", "abY", 2), 0);
}

TEST(YStringCompareNoCase, WorksAcrossStorageKindsAndStartPositions) {
    const YString borrowed = "R\xE9sum\xE9 file";
    const YString inlineText(u"RESUME FILE");
    YString longText(u"résumé file, and then some more text to push the copy onto the heap....");
    YString longOther(u"RESUME FILE, AND THEN SOME MORE TEXT TO PUSH THE COPY ONTO THE HEAP....");
    ASSERT_EQ(longText.GetStorageKind(), YString::kHeap);
    EXPECT_EQ(borrowed.CompareNoCase(inlineText), 0);
    EXPECT_EQ(inlineText.CompareNoCase(borrowed), 0);
    EXPECT_EQ(longText.CompareNoCase(longOther), 0);
    EXPECT_GT(longText.CompareNoCase(inlineText), 0);
    EXPECT_EQ(borrowed.CompareNoCase(7, YString("FILE"), 0, INT32_MAX), 0);
    EXPECT_EQ(borrowed.CompareNoCase(0, inlineText, 0, 6), 0);
    EXPECT_EQ(borrowed.CompareNoCase(0, YString("x"), 0, 0), 0);
    // Start positions outside the texts are clamped: at the end a text is empty.
    EXPECT_EQ(borrowed.CompareNoCase(100, YString(""), -3, INT32_MAX), 0);
    EXPECT_LT(borrowed.CompareNoCase(100, inlineText, -3, INT32_MAX), 0);
}

TEST(YHashedStringCompare, EqualKeysInEitherWidthAndCase) {
    const YHashedString constant("Name");
    const YHashedString wide(YString(u"NAME"));
    EXPECT_EQ(constant.GetText().GetStorageKind(), YString::kBorrowed);
    EXPECT_EQ(wide.GetText().GetStorageKind(), YString::kInline);
    EXPECT_EQ(constant.Compare(wide), 0);
    EXPECT_EQ(wide.Compare(constant), 0);
    EXPECT_NE(constant.Compare(YHashedString("Names")), 0);
    EXPECT_NE(constant.Compare(YHashedString("N\xE1me")), 0); // the hash folds ASCII case only
}

TEST(HashTextNoCase, FoldsExactlyTheLettersAToZ) {
    for (char upper = 'A'; upper <= 'Z'; ++upper) {
        const char lower = static_cast<char>(upper + 32);
        const char16_t wide[] = {u'x', static_cast<char16_t>(upper)};
        const char narrow[] = {'x', lower};
        EXPECT_EQ(HashTextNoCase(wide, 2), HashTextNoCase(narrow, 2)) << upper;
    }
    // The neighbours of the range are not letters: '@' and '[' keep their codes, so they differ from
    // '`' and '{' (their codes plus 32).
    for (const auto& [below, above] : {std::pair{'@', '`'}, std::pair{'[', '{'}})
        EXPECT_NE(HashTextNoCase(&below, 1), HashTextNoCase(&above, 1)) << below;
}

TEST(CompareText, AccentFoldingStartsAtTheFirstAccentedLetter) {
    struct Case {
        std::u16string a, b;
        int sign;
    };
    const std::vector<Case> cases = {
        {u"\u00C0", u"a", 0},      // 'À', the first folded character
        {u"\u00C1", u"A", 0},      // 'Á'
        {u"\u00BF", u"\u00BF", 0}, // '¿' stays itself...
        {u"\u00BF", u"?", 1},      // ...and is no question mark
        {u"\u00BF", u"\u00C0", 1}, // '¿' (191) orders after 'À' folded to 'a' (97)
        {u"\u00BE", u"\u00BF", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Sign(CompareTextNoCase(c.a.c_str(), c.b.c_str(), INT32_MAX)), c.sign) << int(c.a[0]);
        EXPECT_EQ(Sign(CompareTextAccent(c.a.c_str(), c.b.c_str(), INT32_MAX)),
                  c.b == u"a" ? -1 : c.sign) // with case kept, 'À' folds to 'A', before 'a'
            << int(c.a[0]);
    }
}

TEST(CompareNaturalOrder, NumbersAfterBlanksCompareByValue) {
    struct Case {
        std::string a, b;
        int sign;
    };
    const std::vector<Case> cases = {
        {"file 9", "file 10", -1},
        {"10 apples", "9 apples", 1},
        {"007", "7", 0},
        {"x 2", "x 2b", -1},
        {"file9", "file10", 1}, // no blank before the number: character order
        {"File 2", "file 2", 0},
        {"r\xE9sum\xE9 3", "resume 12", -1},
        {"2 b", "2b", 0},        // a blank right after a number goes with it
        {"a 1 2", "a 1 10", -1}, // a number after another number
        {"", "1", -1},
        {"1", "", 1},
        {"abc", "abd", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(Sign(Natural(c.a, c.b)), c.sign) << c.a << " / " << c.b;
    EXPECT_EQ(Natural("123", "124", 2), 0);
    EXPECT_EQ(Natural("x 5", "x 6", 2), 0);
    EXPECT_EQ(Natural("a", "b", 0), 0);
}

TEST(CompareNaturalOrder, LongDigitRunsCompareByValueWithoutOverflow) {
    // 2^63 and more would wrap a 64-bit value; 20 nines are above 2^64.
    const std::string nines(20, '9');
    const std::string big = "1" + std::string(20, '0');
    const std::string zeros(40, '0');
    EXPECT_LT(Natural("n " + nines, "n " + big), 0);
    EXPECT_GT(Natural("n " + big, "n " + nines), 0);
    EXPECT_LT(Natural("9223372036854775807", "9223372036854775808"), 0);
    EXPECT_LT(Natural("18446744073709551616", "18446744073709551617"), 0); // 2^64 and one more
    EXPECT_EQ(Natural(zeros + "1 x", "1 x"), 0);
    EXPECT_GT(Natural(zeros + "2", "1"), 0);
    EXPECT_EQ(Natural(std::string(1000, '7'), std::string(1000, '7')), 0);
}

TEST(CompareNaturalOrder, SignsBelongToTheRun) {
    struct Case {
        std::string a, b;
        int sign;
    };
    const std::vector<Case> cases = {
        {"2024-3-9", "2024-03-10", -1}, // digit groups compare one by one
        {"2024-10-1", "2024-9-30", 1},
        {"1-2", "1-2", 0},
        {"1+2", "1-2", -1},     // '+' before '-'
        {"-5", "5", -1},        // a sign before a digit group
        {"5", "5-1", -1},       // a run that starts the other orders first
        {"a - b", "a - c", -1}, // a lone dash between blanks is a run too
        {"a - b", "a 1", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(Sign(Natural(c.a, c.b)), c.sign) << c.a << " / " << c.b;
}

TEST(CompareNaturalOrder, WholeYStringsInEitherStorage) {
    EXPECT_LT(CompareNatural(YString("file 9"), YString(u"FILE 10")), 0);
    EXPECT_GT(CompareNatural(YString(u"file 10"), YString("file 9")), 0);
    EXPECT_EQ(CompareNatural(YString(u"Résumé 007"), YString("resume 7")), 0);
}

} // namespace
