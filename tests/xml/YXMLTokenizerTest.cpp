/*
 * Runs the tokenizer over short texts and checks what each read returns and, through the reads
 * that follow, how far it went. All reads on a tokenizer share one position, so the order of calls
 * within a test matters. Token and MessageOf reduce a read or a failing call to a string that can
 * be compared. Most tests hand over a string; the last one reads from a stream by way of
 * YTextStreamReader, where line ends follow rules of their own.
 */
#include "xml/YXMLTokenizer.h"

#include "core/codecs/YCodec.h"
#include "core/YException.h"
#include "core/streams/YMemoryStream.h"
#include "xml/YTextStreamReader.h"

#include "XMLTestSupport.h"
#include "support/TextTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

std::u16string Token(YXMLTokenizer& tokenizer) {
    YString out;
    tokenizer.ReadToken(out);
    return Text(out);
}

// The message of the exception that the call throws, or "none".
std::string MessageOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const YException& e) {
        const std::u16string text = Text(e.GetMessage());
        return std::string(text.begin(), text.end()) + " (" + std::to_string(e.GetCode()) + ")";
    }
    return "none";
}

TEST(YXMLTokenizer, TokensStopAtWhiteSpaceAndSpecialCharacters) {
    // Inside a word ?, single quotes, & and brackets are ordinary characters; the first token ends
    // only at the slash.
    YXMLTokenizer tokenizer(Wide(u"  name?x'1'&[-]\u00e9\u4e2d/> next"));
    EXPECT_EQ(Token(tokenizer), u"name?x'1'&[-]\u00e9\u4e2d");
    EXPECT_EQ(Token(tokenizer), u"/"); // a special character is shown, not consumed
    EXPECT_EQ(tokenizer.ReadSpecial(), u'/');
    EXPECT_EQ(tokenizer.ReadSpecial(), u'>');
    EXPECT_EQ(tokenizer.ReadSpecial(), 0); // a word follows: nothing consumed
    EXPECT_EQ(Token(tokenizer), u"next");
    // The last word is taken, but the end shows only after a further read has found nothing.
    EXPECT_FALSE(tokenizer.IsAtEnd());
    EXPECT_EQ(Token(tokenizer), u"");
    EXPECT_TRUE(tokenizer.IsAtEnd());
    EXPECT_EQ(tokenizer.ReadSpecial(), 0);
}

TEST(YXMLTokenizer, TextUntilCollapsesWhiteSpaceRuns) {
    YXMLTokenizer tokenizer(Wide(u"\t one \r\n  two\t<three<  <"));
    YString out;
    // Each call also takes the < it stops at, so the next one starts behind it. White space at
    // either end of the text becomes one blank and is not trimmed away.
    tokenizer.ReadTextUntil(out, u'<');
    EXPECT_EQ(Text(out), u" one two ");
    tokenizer.ReadTextUntil(out, u'<');
    EXPECT_EQ(Text(out), u"three");
    tokenizer.ReadTextUntil(out, u'<');
    EXPECT_EQ(Text(out), u" ");
    tokenizer.ReadTextUntil(out, u'<'); // only the end of the text is left
    EXPECT_EQ(Text(out), u" ");
    EXPECT_TRUE(tokenizer.IsAtEnd());
}

// Text is collapsed a run of single-spaced words at a time, eight units at a time where it is long
// enough: every kind of white-space run, at every place in a group, gives what joining the words
// one by one gives.
TEST(YXMLTokenizer, CollapsedRunsEndAtEveryOtherWhiteSpace) {
    const std::u16string cases[] = {
        u"a b c d e f g h i j k l m n o p",
        u"seven c  two spaces at seven, then a b c d e f g h",
        u"eight cc\ta tab at eight, ab  cd\u00a0ef\u8000 \u8000x",
        u"word\u0001control and space at a group's end        ",
        u" lead  and trail ",
        u"abcdefgh ijklmnop qrstuvwx\r\nyz",
        u"x \t y",
    };
    for (const std::u16string& text : cases) {
        std::u16string expected;
        // Remembers that white space was passed; the single blank is added only when the next
        // character, or the end, comes.
        bool blank = false;
        for (const char16_t c : text) {
            // Everything up to 32 is white space, control characters such as U+0001 included,
            // while U+00A0 and U+8000 are ordinary. U+8000 would be negative in a signed 16-bit
            // comparison and wrongly count as blank.
            if (c <= 32) {
                blank = true;
                continue;
            }
            if (blank) expected += u' ';
            blank = false;
            expected += c;
        }
        if (blank) expected += u' ';
        YXMLTokenizer tokenizer(Wide(text + u"<"));
        YString out;
        tokenizer.ReadTextUntil(out, u'<');
        EXPECT_EQ(Text(out), expected);
    }
}

TEST(YXMLTokenizer, UntilCharacterRawOrCollapsedAndItsMissingDelimiter) {
    YXMLTokenizer tokenizer(Wide(u"a  b\"rest  of >x"));
    YString out;
    // With false the text comes back as it stands, both blanks kept; with true, as in the next
    // call, runs are collapsed.
    tokenizer.ReadUntilCharacter(out, u'"', false);
    EXPECT_EQ(Text(out), u"a  b");
    tokenizer.ReadUntilCharacter(out, u'>', true);
    EXPECT_EQ(Text(out), u"rest of ");
    EXPECT_EQ(MessageOf([&] { tokenizer.ReadUntilCharacter(out, u'"', false); }),
              "Invalid file contents. No ending delimiter found. (256)");
    EXPECT_TRUE(tokenizer.IsAtEnd());
    // The failed call has used up the text, and at the end the same call gives an empty string
    // without throwing.
    EXPECT_EQ(MessageOf([&] { tokenizer.ReadUntilCharacter(out, u'"', false); }), "none");
    EXPECT_EQ(Text(out), u"");
    YXMLTokenizer collapsed(Wide(u"no end"));
    EXPECT_EQ(MessageOf([&] { collapsed.ReadUntilCharacter(out, u'>', true); }),
              "Invalid file contents. No ending delimiter found. (256)");
}

TEST(YXMLTokenizer, UntilSequenceJoinsWordsAndLeavesTheRestOfTheLastWord) {
    YXMLTokenizer tokenizer(Wide(u"  a   &lt;  b]]>tail  x]]>"));
    YString out;
    // Words are joined by single blanks, with none at the start, and &lt; is not decoded.
    tokenizer.ReadUntilSequence(out, "]]>");
    EXPECT_EQ(Text(out), u"a &lt; b");
    // The sequence ended inside the word "b]]>tail", and what follows it is left for the next
    // read.
    EXPECT_EQ(Token(tokenizer), u"tail");
    tokenizer.ReadUntilSequence(out, "]]>");
    EXPECT_EQ(Text(out), u"x");
    YXMLTokenizer comment(Wide(u"-- note --> <r/>"));
    comment.ReadUntilSequence(out, "-->");
    EXPECT_EQ(Text(out), u"-- note");
    YXMLTokenizer caseless(Wide(u"abcXYZdef"));
    // The sequence is found regardless of case: "xyz" matches XYZ.
    caseless.ReadUntilSequence(out, "xyz");
    EXPECT_EQ(Text(out), u"abc");
    EXPECT_EQ(Token(caseless), u"def");
    YXMLTokenizer open(Wide(u"never closed"));
    EXPECT_EQ(MessageOf([&] { open.ReadUntilSequence(out, "-->"); }),
              "Invalid file contents. No ending delimiter found. (256)");
    // As with a single delimiter, the second call is already at the end and returns quietly.
    EXPECT_EQ(MessageOf([&] { open.ReadUntilSequence(out, "-->"); }), "none");
}

TEST(YXMLTokenizer, LineEndsEndWordsCountAsWhiteSpaceAndVanishInRawText) {
    const char document[] = "one\ntwo\r\n\"raw\nvalue\"  spaced\n\n  text <x\n-- a\nb -->";
    YMemoryStream stream;
    // Leaves out the terminating zero of the literal, which is not part of the document.
    stream.AttachBuffer(document, sizeof(document) - 1);
    YTextStreamReader reader(&stream, YCodec::FindByName("utf-8"), 4);
    YXMLTokenizer tokenizer(&reader);
    EXPECT_EQ(tokenizer.GetSource(), &reader);
    EXPECT_EQ(Token(tokenizer), u"one");
    EXPECT_EQ(Token(tokenizer), u"two");
    EXPECT_EQ(tokenizer.ReadSpecial(), u'"');
    YString out;
    // Raw reading joins the two lines with nothing between them, whereas the collapsed reads below
    // turn line ends into a blank.
    tokenizer.ReadUntilCharacter(out, u'"', false);
    EXPECT_EQ(Text(out), u"rawvalue");
    tokenizer.ReadTextUntil(out, u'<');
    EXPECT_EQ(Text(out), u" spaced text ");
    EXPECT_EQ(Token(tokenizer), u"x");
    // The line break between a and b counts as white space between words, giving "a b".
    tokenizer.ReadUntilSequence(out, "-->");
    EXPECT_EQ(Text(out), u"-- a b");
    // Nothing follows the sequence, yet the end is reported only after the next read comes back
    // empty.
    EXPECT_FALSE(tokenizer.IsAtEnd());
    EXPECT_EQ(Token(tokenizer), u"");
    EXPECT_TRUE(tokenizer.IsAtEnd());
}

} // namespace
