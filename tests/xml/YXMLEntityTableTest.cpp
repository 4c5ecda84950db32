/*
 * Checks YXMLEntityTable in both directions through two helpers that build a fresh table for each
 * call and hand the result back as UTF-16. Escaping runs with and without BuildLookup and must
 * give the same text either way, while unescaping is tried without it. The last test covers the
 * free function EscapeXMLText, which needs no table from its caller.
 */
#include "xml/YXMLEntityTable.h"

#include "XMLTestSupport.h"
#include "support/TextTestSupport.h"

#include <gtest/gtest.h>

namespace {

std::u16string Escaped(const YString& text, bool lookup) {
    YXMLEntityTable table;
    if (lookup) table.BuildLookup();
    YString out;
    table.Escape(out, text);
    return Text(out);
}

std::u16string Unescaped(const YString& text) {
    YXMLEntityTable table;
    YString out;
    table.Unescape(out, text);
    return Text(out);
}

TEST(YXMLEntityTable, EscapesTheSixCharactersAloneWithAndWithoutLookup) {
    const struct {
        std::u16string text;
        std::u16string escaped;
    } cases[] = {
        {u"", u""},
        {u"plain text\tand\rcontrol", u"plain text\tand\rcontrol"},
        {u"a<b>&'\"\nz", u"a&lt;b&gt;&amp;&apos;&quot;&#10;z"},
        {u"&amp;", u"&amp;amp;"},
        {u"\u00e9\u4e2d&\u4e2d", u"\u00e9\u4e2d&amp;\u4e2d"},
        // U+013C shares its low byte with '<' and must stay as it is.
        {u"\u013c\u0126", u"\u013c\u0126"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Escaped(Wide(c.text), true), c.escaped);
        EXPECT_EQ(Escaped(Wide(c.text), false), c.escaped);
    }
    // 8-bit texts and texts longer than one output chunk.
    EXPECT_EQ(Escaped("x<y", true), u"x&lt;y");
    // 700 pairs give 1400 characters of input and, at six characters for each escaped pair, 4200
    // of output.
    std::u16string longText, longEscaped;
    for (int i = 0; i < 700; ++i) {
        longText += u"a&";
        longEscaped += u"a&amp;";
    }
    EXPECT_EQ(Escaped(Wide(longText), true), longEscaped);
    EXPECT_EQ(Escaped(Wide(longText), false), longEscaped);
}

// In "a&&lt;;" the first '&' starts no known reference and stays, the second one is replaced and
// the spare ';' is copied, which gives "a&<;".
TEST(YXMLEntityTable, UnescapesOnlyTheSixReferencesInAnyCase) {
    const struct {
        std::u16string text;
        std::u16string plain;
    } cases[] = {
        {u"&amp;lt;", u"&lt;"}, // scanning resumes after the inserted '&'
        {u"&LT;&Gt;&aPoS;&QUOT;&#10;&amp;", u"<>'\"\n&"},
        {u"&#100;&#65;&nbsp;&amp &", u"&#100;&#65;&nbsp;&amp &"},
        {u"&\u00e1mp;", u"&"}, // accents fold like everywhere else in names
        {u"&lt", u"&lt"},
        {u"a&&lt;;", u"a&<;"},
        {u"no references", u"no references"},
    };
    // The failure message narrows each UTF-16 unit to one char; the comparison itself uses the
    // full text.
    for (const auto& c : cases)
        EXPECT_EQ(Unescaped(Wide(c.text)), c.plain) << std::string(c.text.begin(), c.text.end());
    EXPECT_EQ(Unescaped("1 &gt; 0"), u"1 > 0");
}

TEST(YXMLEntityTable, EscapeXMLTextEscapesMarkupCharacters) {
    YString out;
    EscapeXMLText(out, "say \"<b> & co\"");
    EXPECT_EQ(Text(out), u"say &quot;&lt;b&gt; &amp; co&quot;");
}

} // namespace
