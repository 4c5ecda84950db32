#include "core/text/YTextFilter.h"

#include "core/text/YStringCompare.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

TEST(YTextFilter, QueriesMatchWhenOneAlternativeHasAllItsWords) {
    const struct {
        const char* query;
        const char* text;
        bool matches;
    } cases[] = {
        {"", "anything", true},
        {"|", "anything", true},
        {"||", "", true},
        {"piano&grand", "Grand Piano", true},
        {"piano&grand", "pianoforte grande", true},
        {"piano&grand", "grandfather", false},
        {"piano|grand", "grandfather", true},
        {"piano|grand", "organ", false},
        {"|organ", "Organ", true},
        // An empty alternative adds no group, so it does not make every text match.
        {"|organ", "Piano", false},
        {"lead|", "bass", false},
        {"lead||pad", "bass", false},
        {"piano &grand", "Grand Piano", false}, // the blank belongs to "piano "
        {"piano &grand", "piano grand", true},
        {"a&&b", "ab", true}, // the empty word is in every text
        {"&", "", true},
        {"soft pad", "Soft Pad 2", true},
        {"soft pad", "soft  pad", false},
    };
    for (const auto& c : cases) {
        const YTextFilter filter(YString::FromLiteral(c.query));
        EXPECT_EQ(filter.Matches(YString::FromLiteral(c.text)), c.matches) << c.query << " / " << c.text;
        EXPECT_EQ(filter.Matches(YString::FromCString(c.text)), c.matches) << c.query << " / " << c.text;
    }
}

TEST(YTextFilter, AccentsFoldOnBothSides) {
    EXPECT_TRUE(YTextFilter(YString(u"R\u00E9sum\u00C9")).Matches("my resume"));
    EXPECT_TRUE(YTextFilter("resume").Matches(YString(u"Mon R\u00C9SUM\u00E9")));
    EXPECT_TRUE(YTextFilter("resume").Matches("R\xC9SUM\xE9")); // Latin-1 bytes fold too
    EXPECT_FALSE(YTextFilter("resume").Matches(YString(u"r\u00E6sume")));
}

TEST(YTextFilter, ParseReplacesAndClearEmpties) {
    YTextFilter filter("bass");
    EXPECT_FALSE(filter.Matches("lead"));
    filter.Parse("lead|pad");
    EXPECT_TRUE(filter.Matches("lead"));
    EXPECT_FALSE(filter.Matches("bass"));
    filter.Clear(false, false);
    EXPECT_TRUE(filter.Matches("bass"));
    filter.Parse("pad");
    filter.Clear(false, true);
    EXPECT_TRUE(filter.Matches("bass"));
}

TEST(YTextSearchTerm, FindHandlesShortTextsEmptyTermsAndStarts) {
    const YTextSearchTerm three("abc", false);
    EXPECT_EQ(three.Find("ab", 0), -1);
    EXPECT_EQ(three.Find("xxABCabc", 0), 2);
    EXPECT_EQ(three.Find("xxABCabc", 3), 5);
    EXPECT_EQ(three.Find("xxABCabc", 6), -1);
    EXPECT_EQ(three.Find("abc", -5), 0);
    const YTextSearchTerm empty("", false);
    EXPECT_EQ(empty.Find("abc", 2), 2);
    EXPECT_EQ(empty.Find("abc", 3), 3);
    EXPECT_EQ(empty.Find("abc", 4), -1);

    const YTextSearchTerm exact(YString(u"\u00C1b"), true); // accents still fold, case does not
    EXPECT_EQ(exact.Find("xAb", 0), 1);
    EXPECT_EQ(exact.Find("xab", 0), -1);
    EXPECT_EQ(exact.Find(YString(u"\u00C0b"), 0), 0);
}

TEST(YTextSearchTerm, CharactersAbove255MatchOnlyThemselves) {
    // U+0167 and U+4E67 share their low 8 bits with "g"; U+0439 folds to U+0438, whose low 8 bits
    // are "8". None of them may meet a character that merely shares those bits.
    const struct {
        const char16_t* word;
        const char16_t* text;
        int32_t found;
    } cases[] = {
        {u"\u0167", u"g", -1},
        {u"\u0167", u"xg\u0167", 2},
        {u"g", u"\u0167\u4E67", -1},
        {u"\u0439", u"8", -1},
        {u"\u0439", u"\u0438", 0},
        {u"\u0439", u"\u0419", -1},
        {u"\u65E5\u672C", u"\u65E5\u672C\u8A9E", 0},
        {u"a\u4E67", u"aga\u4E67", 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(YTextSearchTerm(YString(c.word), false).Find(YString(c.text), 0), c.found)
            << std::u16string(c.text).size();
    }
}

// The skip table may only shorten the search, never miss an occurrence: a plain search over
// folded characters gives the same answer, also where characters share their low 8 bits.
TEST(YTextSearchTerm, FindAgreesWithAPlainSearch) {
    const char16_t alphabet[] = {u'a', u'b', u'A', u'\u00E1', u'g', u'\u0167', u'\u0161', u's', u'\u0261'};
    auto fold = [](char16_t c) {
        c = FoldAccentedCharacter(c);
        return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
    };
    std::mt19937 random(7);
    auto pick = [&](int32_t count) {
        std::u16string text;
        for (int32_t i = 0; i < count; ++i) text.push_back(alphabet[random() % std::size(alphabet)]);
        return text;
    };
    for (int round = 0; round < 3000; ++round) {
        const std::u16string word = pick(1 + static_cast<int32_t>(random() % 4));
        const std::u16string text = pick(static_cast<int32_t>(random() % 24));
        std::u16string foldedWord, foldedText;
        for (char16_t c : word) foldedWord.push_back(fold(c));
        for (char16_t c : text) foldedText.push_back(fold(c));
        const std::size_t plain = foldedText.find(foldedWord);
        const int32_t expected = plain == std::u16string::npos ? -1 : static_cast<int32_t>(plain);
        ASSERT_EQ(YTextSearchTerm(YString(word.c_str()), false).Find(YString(text.c_str()), 0), expected)
            << "round " << round;
    }
}

} // namespace
