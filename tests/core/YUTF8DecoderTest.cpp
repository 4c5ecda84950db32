#include "core/codecs/YUTF8.h"
#include "core/codecs/YUTF8Decoder.h"

#include "support/TextTestSupport.h"

#include "ByteTestSupport.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <vector>

namespace {

// Through the block decoder, from an owned block of exactly the bytes' size so that the sanitizer
// sees any read past the end.
std::u16string DecodeBlock(const Bytes& bytes) {
    YBuffer block;
    block.AssignCopy(bytes.data(), static_cast<int64_t>(bytes.size()));
    return Text(DecodeUTF8(block.GetData(), block.GetSize()));
}

// Byte by byte, up to the first zero unit.
std::u16string DecodeByteWise(const Bytes& bytes) {
    std::u16string text;
    YUTF8Decoder decoder;
    bool ended = false;
    for (uint8_t byte : bytes) {
        decoder.Feed(byte, [&](char16_t c) {
            if (c == 0) ended = true;
            if (!ended) text.push_back(c);
        });
        if (ended) break;
    }
    return text;
}

TEST(YUTF8Decoder, ForbiddenFormsBecomeReplacementCharacters) {
    const struct {
        Bytes bytes;
        std::u16string text;
    } cases[] = {
        {{0xC0, 0x80, 0x62},
         u"\uFFFD"
         u"b"}, // an overlong zero must not cut the text
        {{0xC1, 0xBF}, u"\uFFFD"},
        {{0xE0, 0x80, 0xAF}, u"\uFFFD"},       // overlong "/"
        {{0xE0, 0x9F, 0xBF}, u"\uFFFD"},       // overlong U+07FF
        {{0xF0, 0x8F, 0xBF, 0xBF}, u"\uFFFD"}, // overlong U+FFFF
        {{0xED, 0xA0, 0x80}, u"\uFFFD"},       // encoded surrogates
        {{0xED, 0xBF, 0xBF}, u"\uFFFD"},
        {{0xF4, 0x90, 0x80, 0x80}, u"\uFFFD"}, // above U+10FFFF
        {{0xF7, 0xBF, 0xBF, 0xBF}, u"\uFFFD"},
        {{0xF4, 0x8F, 0xBF, 0xBF}, u"\xDBFF\xDFFF"}, // the limits themselves are characters
        {{0xEF, 0xBF, 0xBF}, u"\uFFFF"},
        {{0xE0, 0xA0, 0x80}, u"\u0800"},
        {{0xC2, 0x80}, u"\u0080"},
        {{0xF0, 0x90, 0x80, 0x80}, u"\xD800\xDC00"},
        {{0xEE, 0x80, 0x80, 0xEF, 0xBB, 0xBF, 0x7A}, u"\uE000z"}, // a mark inside the text is dropped too
        {{0xF8, 0x88, 0x80, 0x80, 0x80, 0x61}, u"a"},             // lead bytes above F7 are skipped
        {{0xE2, 0x82, 0x41, 0x42},
         u"\x01"
         u"B"}, // a broken sequence takes its breaker
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodeBlock(c.bytes), c.text);
        EXPECT_EQ(DecodeByteWise(c.bytes), c.text);
    }
}

TEST(YUTF8Decoder, SequencesCutOffAtTheEndAddNothing) {
    const struct {
        Bytes bytes;
        std::u16string text;
    } cases[] = {
        {{0xC3}, u""},
        {{0xE2, 0x82}, u""},
        {{0xF0, 0x9F, 0x98}, u""},
        {{0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0xF4, 0x8F, 0xBF}, u"abcdefghi"},
    };
    for (const auto& c : cases) EXPECT_EQ(DecodeBlock(c.bytes), c.text);
}

TEST(YUTF8Decoder, BlockDecodingAgreesWithTheByteWiseDecoder) {
    // Block decoding takes ASCII runs and well-formed sequences without the byte-wise decoder;
    // on any mixture of bytes both must give the same text.
    static constexpr uint8_t kAlphabet[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x9F, 0xA0, 0xBB,
                                            0xBF, 0xC0, 0xC1, 0xC2, 0xC3, 0xDF, 0xE0, 0xED,
                                            0xEF, 0xF0, 0xF4, 0xF5, 0xF7, 0xF8, 0xFF};
    std::mt19937 random(7);
    for (int round = 0; round < 5000; ++round) {
        Bytes bytes(random() % 40);
        for (uint8_t& byte : bytes) byte = random() % 3 ? kAlphabet[random() % std::size(kAlphabet)] : 0x61;
        ASSERT_EQ(DecodeBlock(bytes), DecodeByteWise(bytes)) << round;
    }
}

} // namespace
