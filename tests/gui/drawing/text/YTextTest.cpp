#include "gui/drawing/fonts/FontTestSupport.h"
#include "gui/drawing/support/YRecordingDrawer.h"

#include "core/values/YVariant.h"
#include "gui/drawing/drawer/YStandardImages.h"
#include "gui/drawing/fonts/YFont.h"
#include "gui/drawing/text/YFormattedText.h"
#include "gui/drawing/raster/YBitmap.h"
#include "gui/drawing/text/YText.h"
#include "gui/drawing/text/YTextLineIterator.h"
#include "xml/YXMLItem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <utility>

using namespace fonttest;

namespace {

// A recording drawer whose style gives one real font and fixed borders.
class FontDrawer : public YRecordingDrawer {
public:
    FontDrawer() : face(YSystemFontDescriptor{"", 0, 0, fonttest::Text(kRoboto), 0}, 16, 0) {
        font.SetFace(&face);
        metrics[2] = 2;
        metrics[3] = 3;
        metrics[18] = 24;
    }
    YFont* GetFont(int32_t) override { return &font; }
    YAlphaMask* GetIcon(int32_t index) override { return index >= 0 ? &icon : nullptr; }

    YFontFace face;
    YFont font;
    YAlphaMask icon;
};

} // namespace

TEST(YSharedText, CopiesShareTheTextUntilOneChangesIt) {
    YSharedText a("first", 24);
    EXPECT_EQ(a.GetReferenceCount(), 1);
    EXPECT_EQ(a.Get()->alignmentFlags, 24);
    {
        YSharedText b = a;
        EXPECT_EQ(a.GetReferenceCount(), 2);
        EXPECT_EQ(b.Get(), a.Get());
        b.Edit().SetText("second");
        EXPECT_NE(b.Get(), a.Get());
        EXPECT_EQ(a.GetReferenceCount(), 1);
        EXPECT_EQ(b.GetReferenceCount(), 1);
        YString text;
        a.GetText(text);
        EXPECT_EQ(text.CompareNoCase("first"), 0);
        b.GetText(text);
        EXPECT_EQ(text.CompareNoCase("second"), 0);
        EXPECT_EQ(b.Get()->alignmentFlags, 24); // the copy keeps every setting
        b = b;                                  // self-assignment keeps the block
        EXPECT_EQ(b.GetReferenceCount(), 1);
    }
    // An empty handle makes a cleared text when it is changed.
    YSharedText empty;
    EXPECT_TRUE(empty.IsEmpty());
    YString text = "x";
    empty.GetText(text);
    EXPECT_TRUE(text.IsEmpty());
    YText& made = empty.Edit();
    EXPECT_EQ(made.alignmentFlags, 8);
    EXPECT_EQ(made.fontIndex, -1);
    EXPECT_EQ(made.iconColorIndex, 1);
    EXPECT_EQ(empty.GetReferenceCount(), 1);

    // The provider's text wins over the plain one.
    made.textProvider = [](void*) { return YString("provided"); };
    empty.GetText(text);
    EXPECT_EQ(text.CompareNoCase("provided"), 0);
}

TEST(YSharedText, HelpersSetPictureKindsAndMarkup) {
    YAlphaMask mask;
    YBitmap bitmap(4, 4);
    YSharedText t;
    MakeSharedIconText(t, 7, 0);
    EXPECT_EQ(t.Get()->iconKind, YText::kIconStyle);
    EXPECT_EQ(t.Get()->iconIndex, 7);
    YSharedText::CreateWithBitmap(t, "pic", &bitmap, 3);
    EXPECT_EQ(t.Get()->iconKind, YText::kIconBitmap);
    EXPECT_EQ(t.Get()->icon, &bitmap);
    EXPECT_EQ(t.Get()->iconAlignment, 3);
    EXPECT_EQ(t.Get()->attachment, nullptr); // referred to, not owned
    YSharedText masked(&mask, 4, 2);
    EXPECT_EQ(masked.Get()->iconKind, YText::kIconMask);
    EXPECT_TRUE(masked.Get()->hasIcon);
    EXPECT_EQ(masked.Get()->iconColorIndex, 4);
    YSharedText::CreateFromXMLValue(t, "<b>bold</b>", 24);
    EXPECT_TRUE(t.Get()->markup);
    ASSERT_NE(t.Get()->formatted, nullptr);
    EXPECT_TRUE(t.Get()->formatted->HasContent());

    YSharedTextArray array;
    array.Add(t);
    array.Add(t);
    EXPECT_EQ(t.GetReferenceCount(), 3);
    array.Clear(false, true);
    EXPECT_EQ(array.GetCount(), 0);
    EXPECT_EQ(t.GetReferenceCount(), 1);
}

TEST(YText, ClearAndDescriptionReader) {
    YText text;
    text.alignmentFlags = 1;
    text.textAlpha = 3;
    text.colorIndex = 5;
    text.Clear();
    EXPECT_EQ(text.alignmentFlags, 8);
    EXPECT_EQ(text.textAlpha, 255);
    EXPECT_EQ(text.colorIndex, 0);
    EXPECT_EQ(text.fontIndex, -1);
    EXPECT_EQ(text.iconKind, 0);

    YXMLItem item("static");
    const char* attributes[][2] = {{"text", "Hello"},    {"icon", GetStdIconName(5)}, {"font", "large2"},
                                   {"alignment", "right,bottom"}, {"borderx", "7"},  {"bordery", "9"},
                                   {"spacebetweentextandbitmap", "11"}};
    for (const auto& pair : attributes) {
        YVariant value;
        value.SetText(YString::FromCString(pair[1]));
        item.SetAttribute(YHashedString(YString::FromCString(pair[0])), value);
    }
    text.LoadDescription(item);
    EXPECT_EQ(text.text.CompareNoCase("Hello"), 0);
    EXPECT_EQ(text.iconKind, YText::kIconStyle);
    EXPECT_EQ(text.iconIndex, 5);
    EXPECT_EQ(text.fontIndex, 5);
    EXPECT_EQ(text.alignment, 10);
    EXPECT_EQ(text.borderX, 7);
    EXPECT_EQ(text.borderY, 9);
    EXPECT_EQ(text.spaceBetweenTextAndBitmap, 11);
    EXPECT_EQ(YText::FindAlignment("yyy"), 3);
    EXPECT_EQ(YText::FindAlignment("middle"), -1);
}

// Every alignment and font name reads as its index, the last of each table as well as the first.
TEST(YText, EveryAlignmentAndFontNameReadsAsItsIndex) {
    const char* const alignments[] = {"center,center", "left,center", "right,center", "yyy",
                                      "center,top",    "left,top",    "right,top",    "xxx",
                                      "center,bottom", "left,bottom", "RIGHT,BOTTOM"};
    for (int32_t i = 0; i < 11; ++i) EXPECT_EQ(YText::FindAlignment(YString::FromCString(alignments[i])), i) << alignments[i];
    const char* const fonts[] = {"normal", "bold", "italic", "small", "large1", "large2", "large3", "Large4"};
    for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(YText::FindFont(YString::FromCString(fonts[i])), i) << fonts[i];
    EXPECT_EQ(YText::FindFont("large5"), -1);
}

TEST(YText, SizesAndPaintPlaceTheContentBox) {
    FontDrawer d;
    d.colors[0] = YColor{0, 0, 0, 255};
    YText text;
    text.SetText("Hi");
    const int32_t w = d.face.GetTextWidth("Hi");
    const int32_t lh = d.face.GetLineHeight();
    int32_t width = 0, height = 0;
    text.GetSize(nullptr, d, width, height);
    EXPECT_EQ(width, w + 4);
    EXPECT_EQ(height, lh + 6);
    EXPECT_EQ(text.GetOneLineHeight(nullptr, d), lh + 6);

    // A picture left of the text, with the gap between them.
    d.icon.SetSize(YSize{10, 40});
    text.SetIcon(1);
    text.GetSize(nullptr, d, width, height);
    EXPECT_EQ(width, w + 10 + 4 + 4);
    EXPECT_EQ(height, 40 + 6);
    text.hasIcon = false;

    // Alignment index 5 (left, top) and the override 10 (right, bottom).
    d.calls.clear();
    text.Paint(nullptr, d, YRect{0, 0, 99, 49}, -1, 255);
    ASSERT_FALSE(d.calls.empty());
    EXPECT_NE(d.calls.back().find("(2,3," + std::to_string(2 + w - 1) + "," + std::to_string(3 + lh - 1) + ")"),
              std::string::npos)
        << d.calls.back();
    d.calls.clear();
    text.Paint(nullptr, d, YRect{0, 0, 99, 49}, 10, 255);
    EXPECT_NE(d.calls.back().find("(" + std::to_string(97 - w + 1) + "," + std::to_string(46 - lh + 1) + ",97,46)"),
              std::string::npos)
        << d.calls.back();

    // Wrapping: a width that holds one word gives two lines.
    text.SetText("aaa aaa");
    int32_t used = 0;
    EXPECT_EQ(text.GetHeightForWidth(nullptr, d, d.face.GetTextWidth("aaa") + 4 + 2, used), 2 * lh + 6);
    EXPECT_EQ(used, d.face.GetTextWidth("aaa") + 4);
}

// A caption made with its text flags sits in a larger rectangle where the flags say: across by the
// low bits (left, centred, right; justified lines start at the left), down by 8 (centred) or 4
// (bottom); texts made without flags keep the default place, left and top.
TEST(YSharedText, ACaptionMadeWithFlagsIsPlacedByThem) {
    FontDrawer d;
    d.colors[0] = YColor{0, 0, 0, 255};
    const int32_t w = d.face.GetTextWidth("Hi");
    const int32_t lh = d.face.GetLineHeight();
    // The rectangle (0, 0, 99, 49) less the borders 2 and 3: 96 by 44 from (2, 3).
    const int32_t left = 2, centred = 2 + (96 - w) / 2, right = 2 + 96 - w;
    const int32_t top = 3, middle = 3 + (44 - lh) / 2, bottom = 3 + 44 - lh;
    const struct {
        int flags;
        int32_t x, y;
    } cases[] = {{24, left, middle}, {25, centred, middle}, {26, right, middle}, {27, left, middle},
                 {8, left, middle},  {9, centred, middle},  {16, left, top},     {17, centred, top},
                 {20, left, bottom}, {6, right, bottom},    {0, left, top}};
    for (const auto& c : cases) {
        YSharedText caption("Hi", c.flags);
        d.calls.clear();
        const_cast<YText*>(caption.Get())->Paint(nullptr, d, YRect{0, 0, 99, 49}, -1, 255);
        ASSERT_FALSE(d.calls.empty()) << c.flags;
        EXPECT_NE(d.calls.back().find(YRecordingDrawer::Text(YRect{c.x, c.y, c.x + w - 1, c.y + lh - 1})),
                  std::string::npos)
            << "flags " << c.flags << ": " << d.calls.back();
    }
    // Flags changed later move the caption; an alignment given to it or made without flags (with or
    // without a picture) places it by itself: left and top here.
    YSharedText changed("Hi", 24);
    changed.Edit().alignmentFlags = 25;
    YSharedText given("Hi", 25);
    given.Edit().alignment = 5;
    YSharedText plain;
    plain.Edit().SetText("Hi");
    YSharedText withIcon;
    MakeSharedTextWithIcon(withIcon, YString("Hi"), -1, 0);
    const struct {
        YSharedText* caption;
        int32_t x, y;
    } later[] = {{&changed, centred, middle}, {&given, left, top}, {&plain, left, top}, {&withIcon, left, top}};
    for (const auto& c : later) {
        d.calls.clear();
        const_cast<YText*>(c.caption->Get())->Paint(nullptr, d, YRect{0, 0, 99, 49}, -1, 255);
        ASSERT_FALSE(d.calls.empty());
        EXPECT_NE(d.calls.back().find(YRecordingDrawer::Text(YRect{c.x, c.y, c.x + w - 1, c.y + lh - 1})),
                  std::string::npos)
            << d.calls.back();
    }
}

namespace {

// A face whose line metrics a test changes in place.
class ReshapedFace : public YFontFace {
public:
    explicit ReshapedFace(const YString& path) : YFontFace(YSystemFontDescriptor{"", 0, 0, path, 0}, 16, 0) {}
    void Reshape(int32_t lineHeight) { SetMetrics(GetAscent(), GetDescent(), lineHeight); }
};

} // namespace

// A caption painted with a kept measure lands where a fresh measurement puts it, after each change
// that moves it: the text, the width, the font's spacing and case, another face, a face's metrics.
TEST(YText, AKeptMeasurePaintsAsAFreshOneAfterEveryChange) {
    FontDrawer d;
    d.colors[0] = YColor{0, 0, 0, 255};
    ReshapedFace reshaped(fonttest::Text(kRoboto));
    YFontFace larger(YSystemFontDescriptor{"", 0, 0, fonttest::Text(kRoboto), 0}, 24, 0);
    YText text;
    YTextMeasure measure;
    YRect rect{0, 0, 199, 99};
    struct Change {
        const char* name;
        std::function<void()> apply;
        bool moves = true;
    };
    const Change changes[] = {
        {"first paint", [] {}},
        {"same again", [] {}, false},
        {"text", [&] { text.SetText("Hello"); }},
        {"wrapped at a narrower width", [&] { text.SetText("aaa aaa");
             rect.right = 60; }},
        {"letter spacing", [&] { d.font.letterSpacing = 3 * 64; }},
        {"line spacing", [&] { d.font.lineSpacing = 5; }},
        {"upper case", [&] { d.font.upperCase = 1; }},
        {"another face", [&] { d.font.SetFace(&larger); }},
        {"a reshaped face", [&] { d.font.SetFace(&reshaped); }},
        {"the face's metrics in place", [&] { reshaped.Reshape(reshaped.GetLineHeight() + 7); }},
    };
    text.SetText("Hi");
    std::string kept;
    for (const auto& [name, apply, moves] : changes) {
        apply();
        d.calls.clear();
        text.Paint(nullptr, d, rect, 10, 255);
        ASSERT_FALSE(d.calls.empty()) << name;
        const std::string fresh = d.calls.back();
        d.calls.clear();
        text.Paint(nullptr, d, rect, 10, 255, &measure);
        ASSERT_FALSE(d.calls.empty()) << name;
        EXPECT_EQ(d.calls.back(), fresh) << name;
        // A change that moves nothing would show no fault of the measure.
        if (moves) {
            EXPECT_NE(fresh, kept) << name;
        }
        kept = fresh;
    }
}

namespace {

// The element tree as a compact text: kinds, settings that differ from the defaults, children.
std::string Describe(const YFormattedTextElement& e) {
    static const char* kNames[] = {"C", "P", "R", "D", "T", "I", "G", "N", "S", "X", "_", "L", "B", "Q"};
    std::string out = kNames[e.GetKind()];
    if (e.GetKind() == YFormattedTextElement::kText) {
        out += "'";
        const YString& t = static_cast<const YFormattedTextRun&>(e).text;
        for (int32_t i = 0; i < t.GetLength(); ++i) out += static_cast<char>(t.GetAt(i));
        out += "'";
    }
    if (e.fontIndex) out += "f" + std::to_string(e.fontIndex);
    if (e.colorIndex) out += "c" + std::to_string(e.colorIndex);
    if (e.alpha != 255) out += "a" + std::to_string(e.alpha);
    if (e.alignment) out += "v" + std::to_string(e.alignment);
    if (e.value) out += "=" + std::to_string(e.value);
    if (e.flags) out += "#" + std::to_string(e.flags);
    if (const auto* c = dynamic_cast<const YFormattedTextContainer*>(&e)) {
        out += "[";
        for (size_t i = 0; i < c->Children().size(); ++i) out += (i ? " " : "") + Describe(*c->Children()[i]);
        out += "]";
    }
    return out;
}

std::string Parse(const char* markup) {
    YFormattedText text;
    text.SetText(YString::FromCString(markup));
    const std::string all = Describe(text);
    return all.substr(2, all.size() - 3); // without the root's own brackets
}

} // namespace

TEST(YFormattedText, MarkupBuildsTheElementTree) {
    const std::string presets = std::to_string(FindStdIcon("presets"));
    struct Case {
        const char* markup;
        std::string tree;
    };
    const Case cases[] = {
        {"plain", "T'plain'"},
        {"<b>bold</b> <i>it</i>", "T'bold'f1 T' ' T'it'f2"},
        {"<l2><cred>big red</cred></l2>", "T'big red'f5c2"},
        {"<alpha value=128>half</alpha>", "T'half'a128"},
        {"<p singleline=1>a<br/>b</p><p>c", "P#1[T'a' B T'b'] P[T'c']"},
        {"<center>x<br>y</center><left>z", "T'x'v1 Bv1 T'y'v1 T'z'"},
        {"<hline><spacer><img icon=presets />", "L _=8 I=" + presets},
        {"<tr height=100%><td valign=center width=24><img number=0><td valign=fill>text",
         "R#4[Dv1=24[G] Dv2#2[T'text']]"},
        {"<tr padding=2 cellspaces=3><td width=MaxStdIconSizeX autosize>a</td></tr>", "R[D=18#10[T'a']]"},
        {"a &lt;b&gt; &amp; &#65;&#x42; &bogus; &", "T'a <b> & AB &bogus; &'"},
        {"<name>n</name><header1>h</header1>", "T'n'f1 T'h'f4"},
        {"<b unclosed", "T'<b unclosed'"},
        {"<unknown>x</unknown> 1 < 2", "T'x' T' 1 < 2'"},
        {"<rectangle><indicator value=3>", "Q X=3"},
        // Names in any case; a closing tag closes the innermost style of its own name only.
        {"<B>a</b>b<L1>c</l1>", "T'a'f1 T'b' T'c'f4"},
        {"<b><name>a</b>b</name>c", "T'a'f1 T'b' T'c'"},
        {"<averyveryverylongname>x</averyveryverylongname>y", "T'x' T'y'"},
        // Line breaks and tabs in a run read as blanks, up to the next tag or entity.
        {"a\tb\r\nc<b>d\ne</b>&amp;\tf", "T'a b  c' T'd e'f1 T'& f'"},
        // Every other style name; near misses of known names are unknown tags.
        {"<control>a</control><shortcut>b</shortcut><shortcutnop>c</shortcutnop><value>d</value><range>e</range>"
         "<reference>f</reference><symbol>g</symbol><example>h</example><module>i</module>",
         "T'a'f1 T'b'f1 T'c'f1 T'd'f1 T'e'f1 T'f'f1 T'g'f1 T'h'f1 T'i'f1"},
        {"<cgreen>a</cgreen><cblue>b</cblue><l4>c</l4><header2>d</header2><l5>e</l5><cre>f</cre><spacers>g",
         "T'a'c3 T'b'c4 T'c'f7 T'd'f5 T'e' T'f' T'g'"},
        {"<center><l1>Plugin 7 Synth</l1><spacer><spacer><i><cgreen>(new)</cgreen></i>",
         "T'Plugin 7 Synth'f4v1 _v1=8 _v1=8 T'(new)'f2c3v1"},
    };
    for (const Case& c : cases) EXPECT_EQ(Parse(c.markup), c.tree) << c.markup;
    // Wide text reads the same way.
    YFormattedText wide;
    wide.SetText(YString(u"\u03a9\tx<b>y</b>"));
    ASSERT_EQ(wide.Children().size(), 2u);
    const YString& run = static_cast<const YFormattedTextRun&>(*wide.Children()[0]).text;
    ASSERT_NE(run.GetWideText(), nullptr);
    EXPECT_EQ(std::u16string(run.GetWideText(), static_cast<size_t>(run.GetLength())), u"\u03a9 x");
}

TEST(YFormattedText, HostileMarkupStaysBounded) {
    std::string deep;
    for (int i = 0; i < 5000; ++i) deep += "<td><p><b>";
    deep += "x";
    YFormattedText text;
    text.SetText(YString::FromCString(deep.c_str()));
    EXPECT_TRUE(text.HasContent());
    std::string broken = "<tr";
    for (int i = 0; i < 2000; ++i) broken += " a=\"";
    text.SetText(YString::FromCString(broken.c_str()));
    EXPECT_TRUE(text.HasContent()); // shown as text
}

TEST(YFormattedText, CopiesAreDeepAndCloneGivesAContainer) {
    YFormattedText text;
    text.SetText("<tr><td>a<td><b>b</b>");
    YFormattedText copy(text);
    EXPECT_EQ(Describe(copy), Describe(text));
    EXPECT_NE(copy.Children()[0].get(), text.Children()[0].get());
    text.SetText("");
    EXPECT_FALSE(text.HasContent());
    EXPECT_TRUE(copy.HasContent());
    const auto clone = copy.Clone();
    EXPECT_EQ(clone->GetKind(), YFormattedTextElement::kContainer);
    EXPECT_EQ(Describe(*clone), Describe(copy));
    YFormattedText onlyBreaks;
    onlyBreaks.SetText("<br><br>");
    EXPECT_FALSE(onlyBreaks.HasContent());
}

TEST(YFormattedText, LayoutWrapsWordsAndPaintsThroughTheDrawer) {
    FontDrawer d;
    const int32_t lh = d.face.GetLineHeight();
    YFormattedText text;
    text.SetText("aa bb");
    EXPECT_EQ(text.GetSize(d, 1000), (YSize{d.face.GetTextWidth("aa bb"), lh}));
    EXPECT_EQ(text.GetSize(d, d.face.GetTextWidth("aa b")).height, 2 * lh);
    text.SetText("<p singleline=1>aa bb</p>");
    EXPECT_EQ(text.GetSize(d, 5).height, lh);
    text.SetText("<tr><td width=30>x<td>y");
    EXPECT_EQ(text.GetSize(d, 100), (YSize{100, lh}));

    text.SetText("<cred>a</cred><hline>");
    d.colors[2] = YColor{0, 0, 255, 255};
    d.calls.clear();
    text.Paint(d, YRect{10, 20, 109, 99}, 255);
    std::string all;
    for (const std::string& call : d.calls) all += call + "\n";
    EXPECT_NE(all.find("PaintAlignedText (10,20,"), std::string::npos) << all;
    EXPECT_NE(all.find("FillRectangle (10," + std::to_string(20 + lh + 1) + ",109,"), std::string::npos) << all;
}

// The natural size of a markup text is what its content needs: a rule and a cell that takes the
// rest of its row ask for no more than that, where at a given width they take all of it.
TEST(YFormattedText, TheNaturalWidthIsTheContentsWidth) {
    FontDrawer d;
    const auto w = [&](const char* s) { return d.face.GetTextWidth(YString::FromCString(s)); };
    const struct {
        const char* markup;
        int32_t natural;
    } cases[] = {
        {"aa<hline>", w("aa")},
        {"<hline>", 0},
        {"<tr><td width=30>x<td>yy", 30 + w("yy")},
        {"<tr><td>ab<td>c", w("ab") + w("c")},
        {"<tr cellspaces=4><td>ab<td width=10>c", w("ab") + 4 + 10},
    };
    for (const auto& c : cases) {
        YText text;
        text.SetMarkup(YString::FromCString(c.markup));
        int32_t width = 0, height = 0;
        text.GetSize(nullptr, d, width, height);
        EXPECT_EQ(width, c.natural + 4) << c.markup;
        // Within a width the rule and the row take all of it.
        EXPECT_EQ(text.formatted->GetSize(d, 100).width, 100) << c.markup;
    }
}

// Centred lines of a markup caption centre in the caption's rectangle wherever the caption is placed
// across; the lines that are not centred stay at its left.
TEST(YFormattedText, CentredLinesCentreInTheCaptionsRectangle) {
    FontDrawer d;
    d.colors[0] = YColor{0, 0, 0, 255};
    d.colors[2] = YColor{0, 0, 255, 255};
    const int32_t ab = d.face.GetTextWidth(YString("ab "));
    // The rectangle (0, 0, 99, 49) less the borders: 96 pixels from x = 2.
    const struct {
        const char* markup;
        int32_t alignment;
        const char* word;
        int32_t left;
    } cases[] = {
        {"<center>ab <cred>c</cred>", 5, "\"ab \"", 2 + (96 - ab - d.face.GetTextWidth(YString("c"))) / 2},
        {"<center>ab <cred>c</cred>", 0, "\"ab \"", 2 + (96 - ab - d.face.GetTextWidth(YString("c"))) / 2},
        {"ab <cred>c</cred>", 5, "\"ab \"", 2},
    };
    for (const auto& c : cases) {
        YText text;
        text.SetMarkup(YString::FromCString(c.markup));
        text.alignment = c.alignment;
        d.calls.clear();
        text.Paint(nullptr, d, YRect{0, 0, 99, 49}, -1, 255);
        std::string found;
        for (const std::string& call : d.calls)
            if (call.find(c.word) != std::string::npos) found = call;
        EXPECT_EQ(found.rfind("PaintAlignedText (" + std::to_string(c.left) + ",", 0), 0u)
            << c.markup << " " << c.alignment << ": " << found;
    }
}

// A markup caption on a single line (flag 16) is not wrapped at its width, when measured or painted;
// without the flag it wraps.
TEST(YFormattedText, ASingleLineCaptionIsNotWrapped) {
    FontDrawer d;
    d.colors[0] = YColor{0, 0, 0, 255};
    const int32_t lh = d.face.GetLineHeight();
    const int32_t narrow = d.face.GetTextWidth(YString("aaa")) + 4;
    for (const int flags : {24, 8}) {
        YSharedText caption;
        YSharedText::CreateFromXMLValue(caption, YString("aaa bbb"), flags);
        YText& text = caption.Edit();
        int32_t used = 0;
        const int32_t lines = flags == 24 ? 1 : 2;
        EXPECT_EQ(text.GetHeightForWidth(nullptr, d, narrow, used), lines * lh + 6) << flags;
        d.calls.clear();
        text.Paint(nullptr, d, YRect{0, 0, narrow - 1, 99}, 5, 255);
        // The tops of the two words painted: one row or two.
        int32_t painted = 0;
        std::set<std::string> rows;
        for (const std::string& call : d.calls)
            if (call.rfind("PaintAlignedText", 0) == 0) {
                ++painted;
                const size_t first = call.find(',');
                rows.insert(call.substr(first + 1, call.find(',', first + 1) - first - 1));
            }
        EXPECT_EQ(painted, 2) << flags;
        EXPECT_EQ(static_cast<int32_t>(rows.size()), lines) << flags;
    }
}

namespace {

// Paints text and rectangles into a white bitmap, to look at a laid-out help text as a picture.
class PaintingDrawer : public FontDrawer {
public:
    PaintingDrawer() : bitmap(320, 200) {
        colors[0] = YColor{0, 0, 0, 255};
        colors[1] = YColor{128, 128, 128, 255};
        colors[2] = YColor{0, 0, 220, 255};
    }
    void Blend(int32_t x, int32_t y, const YColor& color, int32_t coverage) {
        if (x < 0 || y < 0 || x >= bitmap.GetWidth() || y >= bitmap.GetHeight()) return;
        YColor& p = bitmap.PixelAt(x, y);
        const int32_t a = coverage * color.alpha / 255;
        p.red = static_cast<uint8_t>((color.red * a + p.red * (255 - a)) / 255);
        p.green = static_cast<uint8_t>((color.green * a + p.green * (255 - a)) / 255);
        p.blue = static_cast<uint8_t>((color.blue * a + p.blue * (255 - a)) / 255);
    }
    void PaintAlignedText(const YFont& f, YRect& rect, const YString& text, uint8_t flags, const YColor& color,
                          int32_t mode) override {
        YRecordingDrawer::PaintAlignedText(f, rect, text, flags, color, mode);
        YCharacterSource source(text, const_cast<YFont&>(f));
        YTextLineIterator layout(rect, source, flags);
        YGlyphRecord record;
        while (layout.NextGlyph(record))
            if (record.mask)
                for (int32_t y = 0; y < record.mask->GetHeight(); ++y)
                    for (int32_t x = 0; x < record.mask->GetWidth(); ++x)
                        Blend(record.x + x, record.y + y, color, record.mask->ByteAt(x, y));
    }
    void FillRectangle(YRect& rect, const YColor& color, int32_t mode) override {
        YRecordingDrawer::FillRectangle(rect, color, mode);
        for (int32_t y = rect.top; y <= rect.bottom; ++y)
            for (int32_t x = rect.left; x <= rect.right; ++x) Blend(x, y, color, 255);
    }
    YBitmap bitmap;
};

} // namespace

TEST(YFormattedText, HelpTextLaysOutLineByLine) {
    PaintingDrawer d;
    YFormattedText text;
    text.SetText("<header1>Preset list</header1><p>Shows the <name>presets</name> of the <cred>selected</cred> "
                 "plug-in; double-click one to load it.</p><hline><p>Press <shortcut>Ctrl+F</shortcut> to search."
                 "</p>");
    text.Paint(d, YRect{8, 8, 311, 191}, 255);
    // Every word is drawn once, the lines from top to bottom, none beyond the width.
    int32_t words = 0, lastTop = -1, lines = 0;
    for (const std::string& call : d.calls) {
        if (call.rfind("PaintAlignedText (", 0) != 0) continue;
        ++words;
        const int32_t left = std::stoi(call.substr(18));
        const int32_t top = std::stoi(call.substr(call.find(',') + 1));
        EXPECT_GE(left, 8) << call;
        EXPECT_GE(top, lastTop) << call;
        if (top > lastTop) ++lines;
        lastTop = top;
    }
    EXPECT_EQ(words, 21);
    EXPECT_EQ(lines, 4); // the header, two wrapped lines, the line after the rule
    if (const char* out = std::getenv("KW_KEEP_RENDER")) YBitmap::SaveToPNGFile(d.bitmap, YString::FromCString(out));
}
