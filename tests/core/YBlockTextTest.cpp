/*
 * Checks the conversion between byte blocks and their text form in both directions. The text is
 * base 64 with "-" in the place of "/", and in the Dollar form a leading "$" marks it. The helpers
 * pass bytes through memory streams, so that each test compares plain vectors and strings.
 * Expected results come from fixed tables, from Python's encoder and from decoding the encoded
 * text again.
 */
#include "core/values/YBlockText.h"

#include "core/YException.h"
#include "core/streams/YMemoryStream.h"

#include "support/TextTestSupport.h"
#include "support/StreamTestSupport.h"

#include "ByteTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Hex(const std::vector<uint8_t>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (uint8_t b : bytes) {
        hex.push_back(digits[b >> 4]);
        hex.push_back(digits[b & 15]);
    }
    return hex;
}

std::u16string BlockText(const std::vector<uint8_t>& bytes) {
    YMemoryStream stream;
    stream.AttachBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    YString text;
    StreamToBase64Text(stream, text, YStreamFrom::Start, YBlockTextMark::Dollar);
    return Text(text);
}

// The target starts empty, so the returned count must equal its final size.
std::vector<uint8_t> DecodedBytes(const YString& text, bool dollar) {
    YMemoryStream target;
    const int64_t written =
        DecodeTextToStream(target, text, dollar ? YBlockTextMark::Dollar : YBlockTextMark::Plain);
    EXPECT_EQ(written, target.GetSize());
    return BytesOf(target);
}

TEST(YBlockText, EncodesWithTheFrameworkAlphabet) {
    // The bytes FB FF split into the six-bit values 62, 63 and 60, written "+", "-" and "8"; one
    // "=" fills the group of four.
    const struct {
        std::vector<uint8_t> bytes;
        const char16_t* text;
    } cases[] = {
        {BytesOfText("abc"), u"$YWJj"},
        {{0xFB, 0xFF}, u"$+-8="},
        {{0xFF, 0xFF, 0xFF}, u"$----"},
        {{0xFF}, u"$-w=="},
        {{}, u"$"},
    };
    for (const auto& c : cases) EXPECT_EQ(BlockText(c.bytes), c.text);
}

// Python's base 64, with "/" turned into "-", is an independent encoder of the same text.
TEST(YBlockText, MatchesPythonBase64WithTheAlphabetTranslated) {
    std::vector<std::vector<uint8_t>> inputs;
    // The sizes cover all three remainders of division by 3, and thus no, one and two padding
    // characters. The longest, 1000 bytes, gives 1336 characters, which fits in the line buffer.
    for (std::size_t size : {1u, 2u, 3u, 4u, 5u, 191u, 192u, 193u, 194u, 383u, 384u, 1000u})
        inputs.push_back(NoisyBytes(size, static_cast<uint32_t>(size)));
    std::string command = "python3 -c 'import base64,sys\nfor h in sys.argv[1:]: "
                          "print(base64.b64encode(bytes.fromhex(h)).decode().replace(\"/\", \"-\"))'";
    for (const auto& bytes : inputs) command += " " + Hex(bytes);
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) GTEST_SKIP() << "python3 is not available";
    std::vector<std::string> expected;
    char line[4096];
    while (std::fgets(line, sizeof(line), pipe)) {
        std::string text(line);
        if (!text.empty() && text.back() == '\n') text.pop_back();
        expected.push_back(text);
    }
    // The shell starts even where python3 is missing, so that case shows up only here, as a failed
    // exit status. pclose stands first in the condition so that the pipe is closed either way.
    if (pclose(pipe) != 0 || expected.size() != inputs.size()) GTEST_SKIP() << "python3 did not answer";
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const std::u16string text = BlockText(inputs[i]);
        EXPECT_EQ(std::string(text.begin(), text.end()), "$" + expected[i]) << inputs[i].size();
        EXPECT_EQ(DecodedBytes(YString(text.c_str()), true), inputs[i]);
    }
}

TEST(YBlockText, ShortReadsInTheMiddlePutNoPaddingInside) {
    const std::vector<uint8_t> bytes = NoisyBytes(500);
    // A piece of 100 bytes is 33 groups of three and one byte over. Encoded by itself it would end
    // in "==", which a decoder takes for the end of the text, so leftover bytes must be carried
    // into the next read.
    YTrickleStream trickle(bytes, 100);
    YString text;
    StreamToBase64Text(trickle, text, YStreamFrom::Position, YBlockTextMark::Dollar);
    EXPECT_EQ(Text(text), BlockText(bytes));
    EXPECT_EQ(DecodedBytes(text, true), bytes);
}

TEST(YBlockText, DecodesBase64AndHexForms) {
    // In the Dollar form, text without the "$" is read as hex digit pairs; the Plain form is base
    // 64 throughout. A line break inside a group is skipped, while other foreign characters end
    // the decoding. A group cut short gives what its bits allow: "YWI" holds two bytes, but "Y"
    // has only six bits and gives none.
    const struct {
        YString text;
        bool dollar;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"$YWJj", true, BytesOfText("abc")},
        {"616263", true, BytesOfText("abc")},
        {"61626", true, BytesOfText("ab")}, // the unpaired digit is ignored
        {"YWJj", false, BytesOfText("abc")},
        {"YW\nJj", false, BytesOfText("abc")},
        {"YW*Jj", false, {}}, // a foreign character drops the unfinished group
        {"YWI=", false, BytesOfText("ab")},
        {"YWI=YWJj", false, BytesOfText("ab")}, // "=" ends the text
        {"YWI", false, BytesOfText("ab")},      // the end finishes a pending group
        {"Y", false, {}},
        {"$", true, {}},
        {"", true, {}},
        {"$+-8=", true, {0xFB, 0xFF}},
        {"+/8=", false, {}}, // "/" is not in the alphabet
        {YString(u"YWJj\u00e9YWJj"), false, BytesOfText("abc")},
        {YString(u"YW\u0141Jj"), false, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodedBytes(c.text, c.dollar), c.bytes)
            << std::string(Text(c.text).begin(), Text(c.text).end());
}

TEST(YBlockText, HexDigitsOutsideTheAlphabetThrow) {
    EXPECT_EQ(HexDigitValue(u'0'), 0);
    EXPECT_EQ(HexDigitValue(u'f'), 15);
    EXPECT_EQ(HexDigitValue(u'A'), 10);
    // U+0660 is a decimal digit in Unicode, yet only the ASCII digits and letters count here.
    for (char16_t c : {u'g', u'G', u' ', u'\u0660'}) EXPECT_THROW(HexDigitValue(c), YException);
    YMemoryStream target;
    EXPECT_THROW(DecodeTextToStream(target, "61zz", YBlockTextMark::Dollar), YException);
    EXPECT_EQ(BytesOf(target), BytesOfText("a")); // written byte by byte up to the bad pair
}

TEST(YBlockText, CopyStreamStopsAtTheEndOfTheSource) {
    const std::vector<uint8_t> bytes = NoisyBytes(70000);
    YMemoryStream source;
    source.AttachBuffer(bytes.data(), 70000);
    YMemoryStream target;
    // Asking for more than the source holds is no error; the result is the number of bytes copied.
    EXPECT_EQ(CopyStream(source, target, 100000), 70000);
    EXPECT_EQ(BytesOf(target), bytes);
    // The first copy left the source at its end, so it must be rewound.
    source.Seek(0, YStream::kFromStart);
    YMemoryStream part;
    EXPECT_EQ(CopyStream(source, part, 65537), 65537);
    // There are still 4463 bytes left in the source, so a count of 0 really means nothing and not
    // "the rest".
    EXPECT_EQ(CopyStream(source, part, 0), 0);
}

} // namespace
