#include "core/text/YNameIndex.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

template <int32_t N> std::vector<int32_t> SlotNames(const YNameIndex<N>& index) {
    std::vector<int32_t> names;
    for (int32_t slot = 0; slot < N; ++slot) names.push_back(index.GetSlotName(slot));
    return names;
}

template <int32_t N> std::vector<int32_t> NextSlots(const YNameIndex<N>& index) {
    std::vector<int32_t> next;
    for (int32_t slot = 0; slot < N; ++slot) next.push_back(index.GetNextSlot(slot));
    return next;
}

TEST(YNameIndex, EnvelopePointTypesBuildWithAnEightCharacterPrefix) {
    const YNameIndex13& index = GetEnvelopePointTypeIndex();
    EXPECT_EQ(index.GetPrefixLength(), 8);
    const int32_t homes[13] = {3, 12, 2, 2, 3, 9, 0, 7, 4, 5, 6, 9, 11};
    for (int32_t i = 0; i < 13; ++i)
        EXPECT_EQ(index.GetHomeSlot(YString::FromLiteral(kEnvelopePointTypeNames[i])), homes[i])
            << kEnvelopePointTypeNames[i];
    EXPECT_EQ(SlotNames(index), (std::vector<int32_t>{6, 3, 2, 0, 8, 9, 10, 7, 4, 5, 11, 12, 1}));
    // The chains 2 -> 1, 3 -> 8 and 9 -> 10; every other slot ends its chain.
    EXPECT_EQ(NextSlots(index), (std::vector<int32_t>{13, 13, 1, 8, 13, 13, 13, 13, 13, 10, 13, 13, 13}));
}

TEST(YNameIndex, FindIgnoresCaseAndAccentsButNeedsTheWholeName) {
    const YNameIndex13& index = GetEnvelopePointTypeIndex();
    for (int32_t i = 0; i < 13; ++i) {
        EXPECT_EQ(index.Find(YString::FromLiteral(kEnvelopePointTypeNames[i])), i);
        EXPECT_EQ(index.Find(YString::FromCString(kEnvelopePointTypeNames[i])), i); // as UTF-16
    }
    const struct {
        YString text;
        int32_t expected;
    } cases[] = {
        {"stairs", 8},  {"SMOOTH 2", 7},   {YString(u"Tr\u00EFangles"), 11},
        {"Sine", -1},   {"", -1},          {"Sines ", -1},
        {"Mode 4", -1}, {"Smooth 1x", -1}, {YString(u"Saw\u0000x", 5), -1},
        {"S\xE2w", 10}, // an 8-bit accented letter folds like its UTF-16 twin
    };
    for (const auto& c : cases) EXPECT_EQ(index.Find(c.text), c.expected) << c.expected;
}

TEST(YNameIndex, PrefixLengthIsTheFirstThatSpreadsTheNamesWell) {
    // At prefix length 1 no home holds three names: taken at once.
    static const char* const kThree[] = {"Normal", "Drawing", "Bells"};
    static constinit YNameIndex3 three(kThree);
    EXPECT_EQ(three.GetPrefixLength(), 1);
    EXPECT_EQ(three.Find("bells"), 2);

    // Three names crowd home 0 at lengths 1 and 2; length 2 costs less and is kept, and length 3,
    // though it crowds no home, does not beat it by enough.
    static const char* const kFive[] = {"bbbb", "a", "aaa", "bbb", "baa"};
    static constinit YNameIndex<5> five(kFive);
    EXPECT_EQ(five.GetPrefixLength(), 2);
    // Names 2 and 3 share the home of name 0 and are linked right after it, the later first.
    EXPECT_EQ(SlotNames(five), (std::vector<int32_t>{0, 4, 2, 3, 1}));
    EXPECT_EQ(NextSlots(five), (std::vector<int32_t>{3, 5, 5, 2, 5}));
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(five.Find(YString::FromLiteral(kFive[i])), i);
    EXPECT_EQ(five.Find("bb"), -1);
}

} // namespace
