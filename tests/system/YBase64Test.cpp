/*
 * Checks EncodeBase64 against fixed pairs of bytes and text, including empty input and both
 * lengths of padding; 0xFB 0xFF 0xFF, for example, splits into the values 62, 63, 63 and 63 and so
 * becomes +---.
 */
#include "core/streams/YBase64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(YBase64, EncodesWithPlusAndMinusForTheLastTwoValues) {
    struct Case {
        std::vector<uint8_t> bytes;
        std::u16string text;
    } cases[] = {
        {{0xFB, 0xFF, 0xFF}, u"+---"},
        {{0xFF}, u"-w=="},
        {{0xFF, 0xFF}, u"--8="},
        {{}, u""},
        {{'M', 'a', 'n', 'M'}, u"TWFuTQ=="},
        {{0x00, 0x10, 0x83, 0x10, 0x51, 0x87}, u"ABCDEFGH"},
    };
    for (const Case& c : cases) {
        char16_t out[16] = {};
        const int32_t written = EncodeBase64(c.bytes.data(), static_cast<int32_t>(c.bytes.size()), out);
        EXPECT_EQ(std::u16string(out, static_cast<std::size_t>(written)), c.text);
        EXPECT_EQ(out[written], 0); // nothing beyond the characters counted
    }
}

} // namespace
