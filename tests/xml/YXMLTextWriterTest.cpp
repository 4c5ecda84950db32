/*
 * Compares the text that the writer produces with literal expectations, in an indented form, a
 * compact form and a deflated one, and loads much of it back to see that nothing was lost.
 * BuildSample supplies a small tree with escapes, a numeric value and empty elements to several
 * tests. Written gives the uncompressed text of a tree, which also serves as the reference for the
 * deflated output and for SaveToStream. The remaining tests cover the wrapping of long values, the
 * limit on indentation and elements without a name.
 */
#include "xml/YXMLItem.h"

#include "core/YException.h"
#include "core/streams/YMemoryStream.h"
#include "core/streams/YZLIBStream.h"
#include "xml/YXMLDocument.h"

#include "XMLTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

// Returns all the bytes of the stream, whatever its position. GetData may give null, and a
// std::string must not be built from a null pointer, so that case yields an empty string.
std::string StreamText(YMemoryStream& stream) {
    const uint8_t* data = stream.GetData();
    return data ? std::string(reinterpret_cast<const char*>(data), static_cast<std::size_t>(stream.GetSize()))
                : "";
}

std::string Written(const YXMLItem& item, bool compact) {
    YMemoryStream stream;
    item.WriteXML(stream, false, compact);
    return StreamText(stream);
}

// r[a="x<y"] with the value 0, a sub-item s holding text and t, and an empty u.
void BuildSample(YXMLItem& root) {
    root.SetName("r");
    root.SetAttribute(YHashedString("a"), TextValue("x<y"));
    // An integer 0 is still a value and has to be written as 0, not left out like the missing
    // value of u.
    root.GetValue().SetInt32(0);
    YXMLItem& s = root.AppendSubItem("s");
    // Holds the characters that need escaping in an attribute, including a line break. It is
    // written as &#10; because the reader drops a raw one inside a quoted value.
    s.SetAttribute(YHashedString("q"), TextValue("\"'&>\n"));
    s.GetValue().SetText("text");
    s.AppendSubItem("t");
    root.AppendSubItem("u");
}

TEST(YXMLTextWriter, IndentedFormHasOneElementPerLine) {
    YXMLItem empty("r");
    EXPECT_EQ(Written(empty, false), kDeclaration + "<r/>\n");
    YXMLItem root;
    BuildSample(root);
    // A value stands on a line of its own, one tab deeper than its tag. Elements with neither
    // value nor sub-items, here t and u, close in their own tag.
    EXPECT_EQ(Written(root, false), kDeclaration + "<r a=\"x&lt;y\">\n"
                                                   "\t0\n"
                                                   "\t<s q=\"&quot;&apos;&amp;&gt;&#10;\">\n"
                                                   "\t\ttext\n"
                                                   "\t\t<t/>\n"
                                                   "\t</s>\n"
                                                   "\t<u/>\n"
                                                   "</r>\n");
}

TEST(YXMLTextWriter, CompactFormHasALinePerChildOfTheRoot) {
    YXMLItem root;
    BuildSample(root);
    // The value 0 follows the root tag directly, and line breaks come only after s and u, the
    // children of the root; t, one level deeper, gets none.
    EXPECT_EQ(Written(root, true), kDeclaration +
                                       "<r a=\"x&lt;y\">0<s q=\"&quot;&apos;&amp;&gt;&#10;\">text<t/></s>\n"
                                       "<u/>\n"
                                       "</r>\n");
}

TEST(YXMLTextWriter, CompressedTextIsTheDeflatedCompactForm) {
    YXMLItem root;
    BuildSample(root);
    // The compact flag makes no difference once the text is compressed: both rounds must inflate
    // to the compact form.
    for (bool compact : {false, true}) {
        YMemoryStream stream;
        root.WriteXML(stream, true, compact);
        stream.Seek(0, YStream::kFromStart);
        YZLIBStream zlib;
        // With false the stream inflates on Read; the reader tests pass true to deflate on Write.
        zlib.Init(&stream, false, 100);
        std::string inflated(4096, '\0');
        // One read has to deliver the whole text, so the buffer is far larger than the sample; the
        // resize then cuts it to the length read.
        inflated.resize(static_cast<std::size_t>(zlib.Read(inflated.data(), 4096)));
        EXPECT_EQ(inflated, Written(root, true));
        stream.Seek(0, YStream::kFromStart);
        YXMLItem loaded;
        loaded.LoadXMLText(stream);
        EXPECT_EQ(Describe(loaded), "r[a=6:x<y]=6:0(s[q=6:\"'&>\n]=6:text(t),u)");
    }
}

TEST(YXMLTextWriter, LongValuesWrapAtSpacesAndReadBackUnchanged) {
    std::string words;
    // Gives "w0 w7 w14" and so on up to at least 150 characters. Each word starts with w, which is
    // how the value's lines are recognised below.
    for (int i = 0; words.size() < 150; ++i) words += (i ? " w" : "w") + std::to_string(i * 7);
    const std::string unbroken(100, 'x');
    YXMLItem root("r");
    YXMLItem& child = root.AppendSubItem("c");
    child.GetValue().SetText(FromUtf8(words));
    root.AppendSubItem("d").GetValue().SetText(FromUtf8(unbroken));
    const std::string text = Written(root, false);

    std::vector<std::string> valueLines;
    for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string line = text.substr(at, end - at);
        // Two tabs and a w occur only at the start of the lines of c: the value of d begins with
        // x.
        if (line.rfind("\t\tw", 0) == 0) valueLines.push_back(line.substr(2));
    }
    ASSERT_GE(valueLines.size(), 2u);
    std::string joined;
    for (std::size_t i = 0; i < valueLines.size(); ++i) {
        if (i + 1 < valueLines.size()) {
            // Every line but the last must reach 60 characters, since a break may not come
            // earlier.
            EXPECT_GE(valueLines[i].size(), 60u) << valueLines[i];
        }
        // A break replaces exactly one space, so joining the lines with single spaces must restore
        // the value.
        joined += (i ? " " : "") + valueLines[i];
    }
    EXPECT_EQ(joined, words);
    // Without a space there is nowhere to break, so all 100 characters stay on one line.
    EXPECT_NE(text.find("\t\t" + unbroken + "\n"), std::string::npos);

    YMemoryStream stream;
    root.WriteXML(stream, false, false);
    stream.Seek(0, YStream::kFromStart);
    YXMLItem loaded;
    loaded.LoadFromText(stream);
    EXPECT_EQ(Utf8(loaded.GetFirstSubItem()->GetValue().ToText()), words);
    EXPECT_EQ(Utf8(loaded.GetLastSubItem()->GetValue().ToText()), unbroken);
}

TEST(YXMLTextWriter, WrapBreaksOnlyAtASpaceAtLeastSixtyCharactersIntoTheLine) {
    const std::string a60(60, 'a');
    struct Case {
        std::string value;
        std::vector<std::string> lines;
    };
    // The first value is exactly 60 characters long, but its only space comes after 30, so it
    // stays whole. The last shows that counting starts anew after a break: its second space is
    // again 60 characters into its line.
    const std::vector<Case> cases = {
        {std::string(30, 'a') + " " + std::string(29, 'a'),
         {std::string(30, 'a') + " " + std::string(29, 'a')}},
        {a60 + " b", {a60, "b"}},                                       // the space right at the width breaks
        {std::string(59, 'a') + " bb", {std::string(59, 'a') + " bb"}}, // one before it does not
        {a60 + "a b", {a60 + "a", "b"}},                                // the first space after the width
        {a60 + " " + a60 + " c", {a60, a60, "c"}},
    };
    for (const Case& c : cases) {
        YXMLItem root("r");
        root.AppendSubItem("c").GetValue().SetText(FromUtf8(c.value));
        std::string expected = kDeclaration + "<r>\n\t<c>\n";
        for (const std::string& line : c.lines) expected += "\t\t" + line + "\n";
        expected += "\t</c>\n</r>\n";
        EXPECT_EQ(Written(root, false), expected) << c.value;
    }
}

TEST(YXMLTextWriter, IndentStopsGrowingAtThirtyTwoTabs) {
    YXMLItem root("r");
    YXMLItem* item = &root;
    // The root is at level 0, so the innermost of these items is at level 40, beyond the 32 tabs
    // at which the indent stops.
    for (int depth = 1; depth <= 40; ++depth) item = &item->AppendSubItem("i");
    item->GetValue().SetText("v");
    const std::string text = Written(root, false);
    const std::string tabs32(32, '\t');
    EXPECT_EQ(text.find("\t" + tabs32 + "<"), std::string::npos);
    // A value is still one tab deeper than its tag, so under a tag at the limit it gets 33, while
    // no tag has more than 32.
    EXPECT_NE(text.find("\n" + tabs32 + "\tv\n"), std::string::npos);
    EXPECT_NE(text.find("\n" + tabs32 + "<i>\n"), std::string::npos);
    EXPECT_NE(text.find("\n" + tabs32 + "</i>\n"), std::string::npos);
}

TEST(YXMLTextWriter, EmptyNamesOnlyTheCompactFormRefuses) {
    YXMLItem root("r");
    root.GetValue().SetText("before");
    // AppendSubItem returns the new item, so the attribute belongs to the nameless element and
    // shows what is written around the gap.
    root.AppendSubItem("").SetAttribute(YHashedString("a"), TextValue("1"));
    EXPECT_EQ(Written(root, false), kDeclaration + "<r>\n\tbefore\n\t< a=\"1\"/>\n</r>\n");
    YMemoryStream stream;
    EXPECT_EQ(ThrownBy([&] { root.WriteXML(stream, false, true); }),
              std::make_pair(std::string("XML entity cannot have empty name."), 0));
    // What was written before the failure reached the stream.
    EXPECT_EQ(StreamText(stream), kDeclaration + "<r>before");
}

// With YBX output switched off the savers write XML text, and the loader finds it in every form.
TEST(YXMLTextWriter, TextFormsOfTheSaversLoadThroughTheLoader) {
    YXMLItem root;
    BuildSample(root);
    std::vector<std::string> forms;
    // Stays in force until it is switched back below, after the last of the savers has run and
    // before anything is loaded.
    SetYBXDisabled(true);
    for (bool compress : {false, true}) {
        YMemoryStream stream;
        root.SaveToStream(stream, compress);
        forms.push_back(StreamText(stream));
    }
    YString line;
    root.SaveToText(line);
    SetYBXDisabled(false);
    forms.push_back(Utf8(line) + "\n");
    // The first form, saved without compression, is the indented one. The other two are checked
    // only by loading them.
    EXPECT_EQ(forms[0], Written(root, false));
    for (const std::string& form : forms) {
        YMemoryStream stream;
        // Four bytes in front, so loading must start from the stream's position and recognise the
        // form there.
        stream.Write("skip", 4);
        stream.Write(form.data(), static_cast<int64_t>(form.size()));
        stream.Seek(4, YStream::kFromStart);
        YXMLItem loaded;
        loaded.LoadFromStream(stream);
        EXPECT_EQ(Describe(loaded), "r[a=6:x<y]=6:0(s[q=6:\"'&>\n]=6:text(t),u)") << form;
    }
}

} // namespace
