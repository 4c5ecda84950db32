/*
 * Feeds XML text to the loading side and compares the resulting tree, or the message and code of
 * the failure, with literal strings. Most cases go through Load, which parses bytes into an item,
 * and Loaded, which returns Describe's one-line form: the name, attributes in square brackets, the
 * value after an equals sign, sub-items in parentheses. Other tests load deflated text through
 * LoadXMLText, drive the parser with a callback recorder, and look up lasting names directly.
 * Further ones edit, copy and destroy trees, also across threads, to see that names shared between
 * nodes stay whole.
 */
#include "xml/YXMLItem.h"
#include "xml/YXMLLastingNames.h"
#include "xml/YXMLParser.h"
#include "xml/YXMLTokenizer.h"

#include "core/streams/YMemoryStream.h"
#include "xml/YXMLDocument.h"
#include "core/streams/YZLIBStream.h"

#include "XMLTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Loads the bytes from a block of exactly their size, so that any read past them shows.
void Load(YXMLItem& item, const std::string& bytes) {
    const auto block = std::make_unique<char[]>(bytes.size() + 1);
    std::memcpy(block.get(), bytes.data(), bytes.size());
    // Declared after the block, so the stream is destroyed before the memory it was attached to is
    // freed.
    YMemoryStream stream;
    stream.AttachBuffer(block.get(), static_cast<int64_t>(bytes.size()));
    item.LoadFromText(stream);
}

// Parses into a fresh item. A YException from the parse passes through to the caller, which the
// mismatched closing tag in RepeatedNamesReadAsSpelled relies on.
std::string Loaded(const std::string& bytes) {
    YXMLItem item;
    Load(item, bytes);
    return Describe(item);
}

TEST(YXMLTextReader, BadDocumentsFailWithTheirMessages) {
    // 35 characters without a blank. The expected message holds only the first 32, which shows
    // where quoted text is cut.
    const std::string thirtyFive = "abcdefghijklmnopqrstuvwxyz012345678";
    const struct {
        std::string document;
        std::string message;
        // In this table 256 goes with the messages that begin with "Invalid file contents."; the
        // others carry 0.
        int32_t code;
    } cases[] = {
        {"<r>\n<", "Invalid file contents. No element name found. ' '", 256},
        {"<r/ a>", "Invalid file contents. Invalid element finishing sequence. ' '", 256},
        {"<r =x>", "Invalid file contents. Special character found where attribute was expected. '='", 256},
        {"<?xml version=\"1.0\" ?/>", "Invalid file contents. Invalid special element sequence. '/'", 256},
        {"<r a>", "Invalid file contents. Invalid character found where attribute was expected. '>'", 256},
        {"<r></r x>", "Invalid file contents. Invalid closing element syntax. 'r'", 256},
        {"<r><s></r>", "Invalid file contents. Invalid closing element name.", 256},
        {"<r a=\"open\n", "Invalid file contents. No ending delimiter found.", 256},
        {"  " + thirtyFive + " <r/>", "Text outside of any element. '" + thirtyFive.substr(0, 32) + "'", 0},
        {" \r\n\t ", "Error parsing a XML file.", 0},
        {"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- nothing -->\n",
         "The XML does not contain any elements.", 0},
        {"<?xml encoding=\"klingon\"?><r/>", "No codec found for encoding klingon.", 0},
    };
    for (const auto& c : cases) {
        // Only the message and the code are compared; what a failed load leaves in the item is not
        // checked.
        YXMLItem item("kept?");
        EXPECT_EQ(ThrownBy([&] { Load(item, c.document); }), std::make_pair(c.message, c.code)) << c.document;
    }
}

// Structure is read loosely: a closing tag may differ in case from its start tag, missing closing
// tags are accepted at the end of the text, and what follows the root element is ignored. Text on
// both sides of a sub-item forms one value, so "one two" before s and "three" after it give "one
// two three". A CDATA section has its white space collapsed too, but its &lt; stays as written.
TEST(YXMLTextReader, LenientDocumentsLoadAsTheReaderReadsThem) {
    const struct {
        // Only double quotes delimit an attribute value: q='x' keeps its single quotes as part of
        // the value. A raw line break inside double quotes vanishes, so "a\nb" reads as ab, while
        // &#10; gives a real one. Attributes of the same name are both kept, in order. Entity
        // names match in any case, as &AMP; shows, but &#65;, &nbsp; and an &amp without its
        // semicolon stay as text.
        std::string document;
        // A byte order mark is dropped at the start and also in the middle of text. The encoding
        // in the declaration governs the bytes: under windows-1252 the byte 0x80 becomes the euro
        // sign.
        std::string tree;
    } cases[] = {
        {"<a/>", "a"},
        {"<a></a>", "a"},
        {"<A></a>", "A"},
        {"<r>  one\n   two  <s/> three </r>", "r=6:one two three(s)"},
        {"<r v=x w=\"x\" q='x'/>", "r[v=6:x,w=6:x,q=6:'x']"},
        {"<r v=\"a\nb\" w=\"1&#10;2\" d=\"1\" d=\"2\"/>", "r[v=6:ab,w=6:1\n2,d=6:1,d=6:2]"},
        {"<r>&AMP;&Lt;&#10;&#65;&nbsp;&amp x</r>", "r=6:&<\n&#65;&nbsp;&amp x"},
        {"<r><![CDATA[  a  &lt;  b  ]]>c</r>", "r=6:a &lt; b c"},
        {"<r/>trailing<second/>", "r"},
        {"<r>text", "r=6:text"},
        {"<r>\n<s>deep", "r(s=6:deep)"},
        {"<!DOCTYPE r [ x ]><r/>", "r"},
        {"<r><!-- <s/> --><!--x--><![OTHER[ <s/> ]]></r>", "r"},
        {"<r>a<\"<=<>b</r>", "r=6:a b"},
        {"<r\n  a\n  =\n  \"1\"\n  /\n  >", "r[a=6:1]"},
        {"<r a= =b/>", "r[a=6:b]"}, // a special character after "=" is dropped, the next token taken
        // Tags of one kind whose attributes differ from the ones before only a little.
        {"<r><a x=\"1\" y=\"2\"/><a x=\"1\" yy=\"2\"/><a x=\"1\" y =\"3\"/><a x=\"1\" Y=\"4\"/>"
         "<a x=\"1\" y=\"a&amp;b\"/><a x=\"1\"\ny=\"5\"/></r>",
         "r(a[x=6:1,y=6:2],a[x=6:1,yy=6:2],a[x=6:1,y=6:3],a[x=6:1,Y=6:4],a[x=6:1,y=6:a&b],a[x=6:1,y=6:5])"},
        // A unit beyond Latin-1 in the last of a group of eight.
        {"<r a=\"abcdefgh\xe4\xb8\xad\" b=\"abcdefg\xc3\xa9\" c=\"abcdefg\xe4\xb8\xad\"/>",
         "r[a=6:abcdefgh\xe4\xb8\xad,b=6:abcdefg\xc3\xa9,c=6:abcdefg\xe4\xb8\xad]"},
        // Values around the lengths a node keeps in itself, in a record of its own and in a text block.
        {"<r a=\"" + std::string(23, 'm') + "\" b=\"" + std::string(64, 'n') + "\" c=\"" + std::string(65, 'o') +
             "\" d=\"\xc3\xa9" + std::string(40, 'p') + "\" e=\"\xe4\xb8\xad" + std::string(30, 'q') + "\"/>",
         "r[a=6:" + std::string(23, 'm') + ",b=6:" + std::string(64, 'n') + ",c=6:" + std::string(65, 'o') +
             ",d=6:\xc3\xa9" + std::string(40, 'p') + ",e=6:\xe4\xb8\xad" + std::string(30, 'q') + "]"},
        {"\xef\xbb\xbf<r>\xc3\xa9\xef\xbb\xbf\xe4\xb8\xad</r>", "r=6:\xc3\xa9\xe4\xb8\xad"},
        {"<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<r>\xe9\x80</r>", "r=6:\xc3\xa9\xe2\x82\xac"},
    };
    for (const auto& c : cases) EXPECT_EQ(Loaded(c.document), c.tree) << c.document;
}

// The reader keeps the names it has met; each repetition must still read as spelled: more
// distinct names than are kept, names alike at both ends, a name used for elements and for
// attributes, names outside ASCII, a closing tag that must match its own start tag's name.
TEST(YXMLTextReader, RepeatedNamesReadAsSpelled) {
    // The first two are both seven characters long and differ only in the middle one. N3 is also
    // among the numbered element names built below, so it occurs in both roles.
    const std::string alike[] = {"ab_x_yz", "ab_q_yz", "ab_xyz", "N3", "\xc3\xa9t\xc3\xa9"};
    std::string text = "<Root>";
    std::string expected = "Root(";
    for (int32_t round = 0; round < 3; ++round) {
        for (int32_t i = 0; i < 40; ++i) {
            // Every ninth element takes a name from alike: i = 0, 9, 18, 27, 36 picks entries 0,
            // 4, 3, 2, 1, so all five serve as element names. The other 35 get distinct numbers
            // within a round, because 7 and 40 have no common factor; in round 0, i = 1 gives N7
            // and i = 2 gives N14.
            const std::string name = i % 9 == 0 ? alike[i % 5] : "N" + std::to_string((i * 7 + round) % 40);
            text += "<" + name;
            expected += name + "[";
            for (int32_t a = 0; a < 5; ++a) {
                // Starts the five attributes one place further on for each element, so the same
                // names come in a changing order: with i = 1 in round 0 the order is 1, 2, 3, 4,
                // 0.
                const int32_t which = (a + i + round) % 5;
                text += " " + alike[which] + "=\"" + std::to_string(which) + "\"";
                expected += alike[which] + "=6:" + std::to_string(which) + (a < 4 ? "," : "]");
            }
            text += i % 2 ? "/>" : "></" + name + ">";
            expected += ",";
        }
    }
    // Every element appended a comma, so the last character is a surplus one and can become the
    // closing parenthesis.
    expected.back() = ')';
    EXPECT_EQ(Loaded(text + "</Root>"), expected);
    // Comparing only the length or the ends of the two names would let this closing tag pass.
    EXPECT_THROW(Loaded(text + "<ab_x_yz></ab_q_yz></Root>"), YException);
}

TEST(YXMLTextReader, LoadingReplacesTheItemsContentAndName) {
    YXMLItem item("old");
    // Attribute, sub-item and value are all filled beforehand, so anything left over from them
    // would show in the description.
    item.SetAttribute(YHashedString("gone"), TextValue("1"));
    item.AppendSubItem("gone");
    item.GetValue().SetInt32(5);
    Load(item, "<new a=\"1\"/>");
    EXPECT_EQ(Describe(item), "new[a=6:1]");
}

TEST(YXMLTextReader, EveryPrefixOfADocumentLoadsOrFailsWithAYException) {
    const std::string document =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<r a=\"1 &amp; 2\">\n\t<s>t\xc3\xa9xt &lt;</s>"
        "<!-- c --><![CDATA[ d ]]><!DOCTYPE x><e/>\n</r>";
    // Runs from the empty text up to and including the whole document, cutting once inside the
    // two-byte character as well.
    for (std::size_t size = 0; size <= document.size(); ++size) {
        YXMLItem item;
        // Either outcome is fine for a prefix: some load because missing closing tags are
        // accepted, others throw a YException. An exception of another type escapes and fails the
        // test.
        try {
            Load(item, document.substr(0, size));
        } catch (const YException&) {
        }
    }
    // The line breaks and tabs between the tags add nothing to the value of r, which is just the d
    // of the CDATA section.
    EXPECT_EQ(Loaded(document), "r[a=6:1 & 2]=6:d(s=6:t\xc3\xa9xt <,e)");
}

TEST(YXMLTextReader, CompressedOrPlainTextFromTheStreamsPosition) {
    const std::string document = "<r a=\"1\"><s>x</s></r>";
    for (bool compress : {false, true}) {
        YMemoryStream stream;
        // Four bytes that belong to neither form. Loading has to begin at position 4, where the
        // seek below puts the stream, and not at 0.
        stream.Write("junk", 4);
        if (compress) {
            YZLIBStream zlib;
            zlib.Init(&stream, true, 100);
            zlib.Write(document.data(), static_cast<int64_t>(document.size()));
            // The deflated data must be finished before the seek, or the loader would meet an
            // incomplete stream.
            zlib.FinishDeflate();
            zlib.End();
        } else {
            stream.Write(document.data(), static_cast<int64_t>(document.size()));
        }
        stream.Seek(4, YStream::kFromStart);
        YXMLItem item;
        item.LoadXMLText(stream);
        EXPECT_EQ(Describe(item), "r[a=6:1](s=6:x)") << compress;
    }
    YMemoryStream empty;
    YXMLItem item;
    // An empty stream fails with the same message and code as a document of nothing but white
    // space.
    EXPECT_EQ(ThrownBy([&] { item.LoadXMLText(empty); }),
              std::make_pair(std::string("Error parsing a XML file."), 0));
}

TEST(YXMLTextReader, DocumentsBeyondTheLimitsFailWithoutTryingPlainText) {
    // The limits in force are 1000 decompressed bytes and 10 elements. Attributes count towards
    // the second: r, its attribute and eight s make exactly 10, which still loads, and one more s
    // makes 11 and fails.
    const ScopedLimits limits(1000, 10);
    const std::string tooMany = "Invalid file contents. The document has more than 10 elements.";
    std::string items = "<r a=\"1\">", attributes = "<r";
    for (int i = 0; i < 8; ++i) items += "<s/>"; // ten elements with r and its attribute
    for (int i = 0; i < 11; ++i) attributes += " a=\"" + std::to_string(i) + "\"";
    EXPECT_EQ(Loaded(items + "</r>"), "r[a=6:1](s,s,s,s,s,s,s,s)");
    YXMLItem item;
    EXPECT_EQ(ThrownBy([&] { Load(item, items + "<s/></r>"); }), std::make_pair(tooMany, 256));
    // Eleven attributes and the element r make 12, so attributes alone can exceed the limit.
    EXPECT_EQ(ThrownBy([&] { Load(item, attributes + "/>"); }), std::make_pair(tooMany, 256));

    // 3 + 1000 + 4 = 1007 bytes, just over the limit once inflated, though the deflated form is
    // far shorter. The expected message shows that the failure is reported as it is, instead of
    // the deflated bytes being parsed as text afterwards.
    const std::string large = "<r>" + std::string(1000, 'x') + "</r>";
    YMemoryStream stream;
    YZLIBStream zlib;
    zlib.Init(&stream, true, 100);
    zlib.Write(large.data(), static_cast<int64_t>(large.size()));
    zlib.FinishDeflate();
    zlib.End();
    stream.Seek(0, YStream::kFromStart);
    EXPECT_EQ(ThrownBy([&] { item.LoadXMLText(stream); }),
              std::make_pair(std::string("Invalid file contents. The document is larger than 1000 bytes when "
                                         "decompressed."),
                             256));
}

// The parser also serves markup that is not a document: text given directly, events to callbacks
// of the caller's own.
class YEventRecorder : public YXMLParserCallbacks {
public:
    // Records + for a start and / for an end, then the name and the number of attributes.
    // Returning true for "stop" ends the parse.
    bool OnElement(const YString& name, YXMLAttributeList& attributes, bool closing) override {
        events += (closing ? "/" : "+") + Utf8(name) + "(" + std::to_string(attributes.GetCount()) + ") ";
        return Utf8(name) == "stop";
    }
    bool OnText(const YString& text) override {
        events += "'" + Utf8(text) + "' ";
        return false;
    }
    std::string events;
};

TEST(YXMLParser, ReportsEventsOfGivenTextUntilACallbackStops) {
    YEventRecorder recorder;
    YXMLTokenizer tokenizer(FromUtf8("lead <b x=\"1\">bold &amp; <i/></b> tail <stop/> never"));
    // The result tells why parsing ended: true when a callback stopped it, false when the text ran
    // out. The element i, closed in its own tag, gives two events, while stop gives only its
    // start, and the text after it is not reported.
    EXPECT_TRUE(ParseXMLText(recorder, tokenizer));
    EXPECT_EQ(recorder.events, "'lead ' +b(1) 'bold & ' +i(0) /i(0) /b(0) ' tail ' +stop(0) ");
    YEventRecorder plain;
    YXMLTokenizer textOnly(FromUtf8("no markup"));
    EXPECT_FALSE(ParseXMLText(plain, textOnly));
    // The end of the text counts as white space, hence the blank after "markup".
    EXPECT_EQ(plain.events, "'no markup ' ");
}

// Items and attributes read under one name share it, so changing one must leave the others, and
// a copy, as they were; names that differ only in case stay as they were spelt.
TEST(YXMLTextReader, ItemsOfOneNameKeepTheirOwnNamesWhenOneChanges) {
    YXMLItem item;
    Load(item, "<a><b k=\"1\"/><b k=\"2\"/><B K=\"3\"/><b k=\"4\"/></a>");
    YXMLItem copy;
    // Taken before the edits, so an edit that reached shared data would show in the copy.
    copy.Assign(item);
    YXMLItem* second = item.GetFirstSubItem()->GetNext();
    second->SetName(FromUtf8("c"));
    second->RemoveAttribute(YHashedString(FromUtf8("k")));
    second->SetAttribute(YHashedString(FromUtf8("m")), TextValue(FromUtf8("5")));
    // An empty name is rendered as nothing, which leaves just [k=6:1] for the first sub-item.
    item.GetFirstSubItem()->SetName(YString());
    EXPECT_EQ(Describe(item), "a([k=6:1],c[m=6:5],B[K=6:3],b[k=6:4])");
    EXPECT_EQ(Describe(copy), "a(b[k=6:1],b[k=6:2],B[K=6:3],b[k=6:4])");
}

TEST(YXMLTextReader, TreesLoadedOnOneThreadAndDestroyedOnAnotherLeaveTheirNamesWhole) {
    // Values of every stored form: inline, of checksum length (pooled) and long (a text block).
    std::string text = "<Root>";
    std::string expected = "Root(";
    for (int32_t i = 0; i < 200; ++i) {
        // 32 equal characters. With 26 letters for 200 entries the same values come round again,
        // so equal ones occur many times in one tree.
        const std::string sum(32, static_cast<char>('a' + i % 26));
        const std::string note(80, 'z');
        text += "<Entry ID=\"" + std::to_string(i) + "\" MD5=\"" + sum + "\" Note=\"" + note + "\"/>";
        expected += "Entry[ID=6:" + std::to_string(i) + ",MD5=6:" + sum + ",Note=6:" + note + "],";
    }
    expected.back() = ')';
    text += "</Root>";
    for (int32_t round = 0; round < 3; ++round) {
        auto item = std::make_unique<YXMLItem>();
        // Joined at once, so the two threads take turns with the tree and do not touch it at the
        // same time.
        std::thread([&] { Load(*item, text); }).join();
        EXPECT_EQ(Describe(*item), expected);
        // Destroys on this thread what the finished one built; the next round then reads the same
        // names again.
        item.reset();
    }
    YXMLItem kept;
    Load(kept, text);
    // The other way round: the tree was loaded here, and its old content is replaced on the second
    // thread. Entry, an element name before, now names an attribute.
    std::thread([&] { Load(kept, "<Other Entry=\"1\"/>"); }).join();
    EXPECT_EQ(Describe(kept), "Other[Entry=6:1]");
}

TEST(YXMLLastingNames, OneEntryPerSpelling) {
    const YXMLLastingName* name = FindLastingName(FromUtf8("Vendor"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(FindLastingName(FromUtf8("Vendor")), name);
    // Names keep their case; keys still compare ignoring it.
    const YXMLLastingName* other = FindLastingName(FromUtf8("vendor"));
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, name);
    EXPECT_EQ(other->key.Get().Compare(name->key.Get()), 0);
    // An empty name has no entry, so callers of FindLastingName must be ready for null.
    EXPECT_EQ(FindLastingName(YString()), nullptr);
}

} // namespace
