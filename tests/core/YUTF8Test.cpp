/*
 * Checks the UTF-8 codec in both directions against fixed tables. UTF8Bytes encodes a text and
 * UTF8Text decodes bytes, and both return standard containers that gtest can compare and print.
 * The tables pin what gets lost on the way, such as unpaired surrogates, a leading mark, stray
 * continuation bytes and whatever follows a zero byte.
 */
#include "core/codecs/YUTF8.h"

#include "support/TextTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<uint8_t> UTF8Bytes(const std::u16string& text) {
    // False leaves out the closing zero byte; with true, as in the narrow case below, the result
    // ends in 0x00 and its size counts that byte.
    const YBuffer bytes = EncodeUTF8(YString(text.data(), static_cast<int32_t>(text.size())), false);
    return std::vector<uint8_t>(bytes.GetData(), bytes.GetData() + bytes.GetSize());
}

std::u16string UTF8Text(const std::vector<uint8_t>& bytes) {
    return Text(DecodeUTF8(bytes.data(), static_cast<int64_t>(bytes.size())));
}

TEST(YUTF8, EncodesPairsAndDropsUnpairedSurrogates) {
    // A high surrogate takes the unit after it along, so D83D followed by "a" gives no bytes at
    // all.
    const struct {
        std::u16string text;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {u"\u00e9", {0xC3, 0xA9}},
        {u"\u20ac", {0xE2, 0x82, 0xAC}},
        {u"\xD83D\xDE00"
         u"a",
         {0xF0, 0x9F, 0x98, 0x80, 0x61}},
        {u"\xD83D"
         u"a",
         {}},
        {u"\xDC00", {}},
        {u"\xDBFF\xDE41", {0x41}}, // a raw byte carried in a private-use character
        {u"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(UTF8Bytes(c.text), c.bytes);

    const YBuffer narrow = EncodeUTF8(YString("\xe9"), true); // an 8-bit constant reads as Latin-1
    EXPECT_EQ(std::vector<uint8_t>(narrow.GetData(), narrow.GetData() + narrow.GetSize()),
              (std::vector<uint8_t>{0xC3, 0xA9, 0x00}));
}

TEST(YUTF8, DecodesMarksBrokenSequencesAndStopsAtZero) {
    const struct {
        std::vector<uint8_t> bytes;
        std::u16string text;
    } cases[] = {
        {{0xEF, 0xBB, 0xBF, 0x61}, u"a"},
        {{0xC3, 0xA9}, u"\u00e9"},
        {{0xF0, 0x9F, 0x98, 0x80}, u"\xD83D\xDE00"},
        {{0xC3, 0x41}, u"\x01"},
        {{0x80, 0x41}, u"A"},
        {{0x61, 0x00, 0x62}, u"a"},
        {{0x61, 0xE2, 0x82}, u"a"}, // unfinished at the end
    };
    for (const auto& c : cases) EXPECT_EQ(UTF8Text(c.bytes), c.text);
}

} // namespace
