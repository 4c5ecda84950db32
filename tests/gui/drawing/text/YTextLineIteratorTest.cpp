#include "gui/drawing/fonts/FontTestSupport.h"

#include "gui/drawing/fonts/YFont.h"
#include "gui/drawing/raster/YAlphaMask.h"
#include "gui/drawing/text/YTextLineIterator.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

using namespace fonttest;

namespace {

struct Placed {
    char32_t code;
    int32_t left;
    int32_t top;
};

class TextLayout : public testing::Test {
protected:
    TextLayout() : m_face(YSystemFontDescriptor{"", 0, 0, Text(kRoboto), 0}, 16, 0) { font.SetFace(&m_face); }

    std::vector<Placed> Layout(const char* text, const YRect& rect, uint8_t flags) {
        YCharacterSource source(Text(text), font);
        YTextLineIterator iterator(rect, source, flags);
        std::vector<Placed> out;
        YGlyphRecord record;
        while (iterator.NextGlyph(record)) out.push_back(Placed{record.code, record.cell.left, record.cell.top});
        return out;
    }
    int32_t Width(const char* text) { return m_face.GetTextWidth(Text(text)); }
    int32_t Advance(char c) { return m_face.GetAdvance(static_cast<char16_t>(c)); }
    std::string Codes(const std::vector<Placed>& placed) {
        std::string out;
        for (const Placed& p : placed) out += static_cast<char>(p.code);
        return out;
    }
    int32_t LineHeight() const { return m_face.GetLineHeight(); }

    YFontFace m_face;
    YFont font;
};

} // namespace

TEST_F(TextLayout, HorizontalAlignmentOfOneLine) {
    const int32_t w = Width("Hi");
    struct Case {
        uint8_t flags;
        int32_t rectWidth;
        int32_t start;
    };
    const Case cases[] = {
        {0, 100, 10},
        {YTextLineIterator::kRight, 100, 10 + 100 - w},
        {YTextLineIterator::kCenter, 100, 10 + ((100 - w + 1) >> 1)},
        {YTextLineIterator::kCenter, 5, 10 + ((5 - w + 1) >> 1)}, // wider than the rectangle: starts left of it
        {YTextLineIterator::kJustify, 100, 10},                     // an unwrapped line stays as it is
    };
    for (const Case& c : cases) {
        const auto placed = Layout("Hi", YRect{10, 20, 10 + c.rectWidth - 1, 80}, c.flags | YTextLineIterator::kSingleLine);
        ASSERT_EQ(Codes(placed), "Hi");
        EXPECT_EQ(placed[0].left, c.start) << int(c.flags) << " " << c.rectWidth;
        EXPECT_EQ(placed[1].left, c.start + Advance('H'));
        EXPECT_EQ(placed[0].top, 20);
    }
    EXPECT_LT(cases[3].start, 10);
}

TEST_F(TextLayout, WrapsAtBlanksBreaksWordsAndEndsLinesAtLineFeeds) {
    const int32_t lh = LineHeight();
    // "aa bb" fits, "aa bb cc" does not: the blank before "cc" is consumed, "cc" goes down.
    auto placed = Layout("aa bb cc", YRect{0, 0, Width("aa bb c") - 1, 500}, 0);
    ASSERT_EQ(Codes(placed), "aa bbcc");
    EXPECT_EQ(placed[5].left, 0);
    EXPECT_EQ(placed[5].top, lh);
    // No blank on the line: the word is cut before the character that passes the width.
    placed = Layout("abcdef", YRect{0, 0, Width("abc") - 1, 500}, 0);
    ASSERT_EQ(Codes(placed), "abcdef");
    EXPECT_EQ(placed[3].left, 0);
    EXPECT_EQ(placed[3].top, lh);
    // A character wider than the rectangle still makes a line of its own.
    placed = Layout("WW", YRect{0, 0, 2, 500}, 0);
    ASSERT_EQ(Codes(placed), "WW");
    EXPECT_EQ(placed[1].top, lh);
    // Line feeds end lines; control characters other than tab are skipped; the single-line
    // flag keeps the first line only.
    placed = Layout("a\x01" "b\n\nc", YRect{0, 0, 500, 500}, 0);
    ASSERT_EQ(Codes(placed), "abc");
    EXPECT_EQ(placed[1].left, Advance('a'));
    EXPECT_EQ(placed[2].top, 2 * lh);
    EXPECT_EQ(Codes(Layout("ab\ncd", YRect{0, 0, 500, 500}, YTextLineIterator::kSingleLine)), "ab");
}

TEST_F(TextLayout, ExtraLineSpacingUpperCaseAndLetterSpacing) {
    font.lineSpacing = 3;
    font.upperCase = 1;
    font.letterSpacing = 64 * 2 + 10; // 2 whole pixels plus a fraction that truncates away
    const auto placed = Layout("ab\nc", YRect{0, 0, 500, 500}, 0);
    ASSERT_EQ(Codes(placed), "ABC");
    EXPECT_EQ(placed[1].left, (m_face.GetGlyph('A').advance + 138) / 64);
    EXPECT_EQ(placed[2].top, LineHeight() + 3);
}

TEST_F(TextLayout, VerticalPlacementAndStopBelowTheRectangle) {
    const int32_t lh = LineHeight();
    struct Case {
        uint8_t flags;
        int32_t height;
        int32_t top;
    };
    const Case cases[] = {
        {0, 100, 5},
        {YTextLineIterator::kVerticalCenter, 100, 5 + (100 - 2 * lh) / 2},
        {YTextLineIterator::kBottom, 100, 5 + 100 - 2 * lh},
        {YTextLineIterator::kVerticalCenter | YTextLineIterator::kBottom, 100, 5 + (100 - 2 * lh) / 2},
        {YTextLineIterator::kBottom, lh, 5}, // never above the rectangle's top
    };
    for (const Case& c : cases) {
        const auto placed = Layout("a\nb", YRect{0, 5, 200, 5 + c.height - 1}, c.flags);
        ASSERT_FALSE(placed.empty());
        EXPECT_EQ(placed[0].top, c.top) << int(c.flags);
    }
    // The second line starts at lh: drawn when its top is on the rectangle's last row, not below.
    EXPECT_EQ(Codes(Layout("a\nb\nc", YRect{0, 0, 200, lh}, 0)), "ab");
    EXPECT_EQ(Codes(Layout("a\nb\nc", YRect{0, 0, 200, lh - 1}, 0)), "a");
}

TEST_F(TextLayout, JustifiedWrappedLinesFillTheWidth) {
    const int32_t width = Width("aa bb cc") + 17;
    const auto placed = Layout("aa bb cc dddddddddddd", YRect{0, 0, width - 1, 500}, YTextLineIterator::kJustify);
    ASSERT_EQ(Codes(placed), "aa bb ccdddddddddddd");
    // The first line: 8 drawn elements plus the breaking blank, n = 9.
    const int32_t spare = width - Width("aa bb cc");
    const int32_t d = spare / 8;
    EXPECT_EQ(placed[1].left, Advance('a') + d);
    // The breaking blank counts among the elements, so the last glyph ends d short of the edge.
    EXPECT_EQ(placed[7].left + Advance('c') - 1 + d, width - 1);
    // The last line is not stretched.
    EXPECT_EQ(placed[9].left, Advance('d'));
}

TEST_F(TextLayout, DrawGlyphsMatchesTheImagingLibraryAndRenderTrims) {
    // Glyphs that do not overlap: the mask equals the imaging library's rendering of the string.
    const char* text = "Hello";
    YAlphaMask mask;
    RenderTextToAlphaMask(m_face, Text(text), mask, false);
    ASSERT_EQ(mask.GetWidth(), Width(text));
    ASSERT_EQ(mask.GetHeight(), LineHeight());
    const std::string script =
        "from PIL import ImageFont, Image\n"
        "import sys\n"
        "f = ImageFont.truetype(sys.argv[1], 16, layout_engine=ImageFont.Layout.BASIC)\n"
        "m, (ox, oy) = f.getmask2(sys.argv[2], mode='L')\n"
        "w, h = int(sys.argv[3]), int(sys.argv[4])\n"
        "img = Image.new('L', (w, h))\n"
        "img.paste(Image.frombytes('L', m.size, bytes(m)), (ox, oy))\n"
        "print(img.tobytes().hex())\n";
    const std::string out = Capture(std::string(KW_PYTHON) + " -c \"" + script + "\" " + kRoboto + " " + text + " " +
                                    std::to_string(mask.GetWidth()) + " " + std::to_string(mask.GetHeight()));
    std::ostringstream ours;
    for (int32_t i = 0; i < mask.GetWidth() * mask.GetHeight(); ++i) {
        static const char digits[] = "0123456789abcdef";
        ours << digits[mask.GetBytes()[i] >> 4] << digits[mask.GetBytes()[i] & 15];
    }
    EXPECT_EQ(ours.str() + "\n", out);

    YAlphaMask trimmed;
    RenderTextToAlphaMask(m_face, Text("."), trimmed, true);
    ASSERT_GT(trimmed.GetWidth(), 0);
    EXPECT_LT(trimmed.GetHeight(), LineHeight());
    for (int32_t x = 0; x < trimmed.GetWidth(); ++x) EXPECT_EQ(trimmed.ByteAt(x, trimmed.GetHeight() - 1) > 0 || x > 0, true);
    RenderTextToAlphaMask(m_face, Text("   "), trimmed, true);
    EXPECT_EQ(trimmed.GetWidth(), 0);
}
