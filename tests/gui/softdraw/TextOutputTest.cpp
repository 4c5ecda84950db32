// Text output: every glyph's coverage painted as the mask blit paints it, at the place the line
// layout gives, clipped only by the target's clip rectangle.

#include "core/text/YString.h"
#include "gui/drawing/fonts/YFont.h"
#include "gui/drawing/raster/YAlphaMask.h"
#include "gui/drawing/raster/YBitmap.h"
#include "gui/drawing/text/YLaidText.h"
#include "gui/drawing/text/YTextLineIterator.h"
#include "gui/softdraw/drawer/YDrawerToYBitmap.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

const std::string kRoboto = "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf";
constexpr YColor kGreyPaper{200, 200, 200, 255};

class TextOutput : public testing::Test {
protected:
    TextOutput() : m_face(YSystemFontDescriptor{"", 0, 0, YString::FromCString(kRoboto.c_str()), 0}, 16, 0) {
        font.SetFace(&m_face);
        target.Fill(kGreyPaper);
    }

    // The expected picture: each glyph's coverage c blends the colour in with a' = ((alpha + 1) x c)
    // >> 8, worked out here from the layout's records.
    std::unique_ptr<YBitmap> Expected(const char* text, const YRect& rect, uint8_t flags, const YColor& color, const YRect& clip) {
        auto picture = std::make_unique<YBitmap>(64, 32);
        YBitmap& expected = *picture;
        expected.Fill(kGreyPaper);
        YCharacterSource source(YString::FromCString(text), font);
        YTextLineIterator iterator(rect, source, flags);
        YGlyphRecord record;
        while (iterator.NextGlyph(record)) {
            if (!record.mask) continue;
            for (int32_t v = 0; v < record.mask->GetHeight(); ++v)
                for (int32_t u = 0; u < record.mask->GetWidth(); ++u) {
                    const int32_t x = record.x + u, y = record.y + v;
                    if (x < clip.left || x > clip.right || y < clip.top || y > clip.bottom) continue;
                    const int a = (color.alpha + 1) * record.mask->ByteAt(u, v) / 256;
                    YColor& p = expected.PixelAt(x, y);
                    if (a == 0) continue;
                    const auto mix = [a](int d, int s) { return static_cast<uint8_t>(a == 255 ? s : (d * (255 - a) + s * a) / 256); };
                    p = YColor{mix(p.blue, color.blue), mix(p.green, color.green), mix(p.red, color.red), p.alpha};
                }
        }
        return picture;
    }

    void ExpectSame(const std::unique_ptr<YBitmap>& picture) {
        const YBitmap& expected = *picture;
        int32_t painted = 0;
        for (int32_t y = 0; y < 32; ++y)
            for (int32_t x = 0; x < 64; ++x) {
                ASSERT_EQ(target.PixelAt(x, y), expected.PixelAt(x, y)) << x << "," << y;
                painted += !(target.PixelAt(x, y) == kGreyPaper);
            }
        EXPECT_GT(painted, 10);
    }

    YFontFace m_face;
    YFont font;
    YBitmap target{64, 32};
    YDrawerToYBitmap drawer{&target};
};

TEST_F(TextOutput, GlyphCoverageIsTheAlphaOfEachPixel) {
    const YRect whole{0, 0, 63, 31};
    for (const YColor& color : {YColor{10, 20, 240, 255}, YColor{10, 20, 240, 127}}) {
        target.Fill(kGreyPaper);
        YRect rect{2, 1, 60, 30};
        drawer.PaintAlignedText(font, rect, YString::FromCString("Wg!"), 0x01, color, kModeAlphaBlend);
        EXPECT_EQ(rect, (YRect{2, 1, 60, 30}));
        ExpectSame(Expected("Wg!", YRect{2, 1, 60, 30}, 0x01, color, whole));
    }
}

TEST_F(TextOutput, GlyphsAreCutByTheClipNotByTheLayoutRectangle) {
    const YRect clip{0, 0, 20, 12};
    drawer.SetClipRectangle(clip);
    YRect narrow{4, 2, 10, 6};
    drawer.PaintAlignedText(font, narrow, YString::FromCString("MM"), 0x10, YColor{0, 0, 0, 255}, kModeAlphaBlend);
    ExpectSame(Expected("MM", YRect{4, 2, 10, 6}, 0x10, YColor{0, 0, 0, 255}, clip));
}

// Glyphs that share no pixel are blended as one mask, glyphs that overlap one after the other,
// and a long text in runs: each way must give the pixels of blending glyph after glyph.
TEST_F(TextOutput, TouchingOverlappingAndLongTextsBlendAsGlyphAfterGlyph) {
    const YRect whole{0, 0, 63, 31};
    struct Case {
        const char* text;
        int32_t letterSpacing;
        uint8_t flags;
    };
    for (const Case& c : {Case{"Hello", 0, 0x00}, Case{"AVAWAV", -3 * 64, 0x01},
                          Case{"iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii", -2 * 64, 0x00},
                          Case{"ab cd ef gh ij kl mn op qr st uv wx yz ab cd ef", 0, 0x00}}) {
        SCOPED_TRACE(c.text);
        font.letterSpacing = c.letterSpacing;
        target.Fill(kGreyPaper);
        YRect rect{1, 0, 62, 31};
        drawer.PaintAlignedText(font, rect, YString::FromCString(c.text), c.flags, YColor{30, 60, 90, 200},
                                kModeAlphaBlend);
        ExpectSame(Expected(c.text, YRect{1, 0, 62, 31}, c.flags, YColor{30, 60, 90, 200}, whole));
    }
}

TEST_F(TextOutput, CopyReplacesWholeMaskRectanglesAndNothingDrawsForSpacesNoFaceOrNoMode) {
    YRect rect{0, 0, 63, 31};
    drawer.PaintAlignedText(font, rect, YString::FromCString("   "), 0, YColor{0, 0, 0, 255}, kModeCopy);
    drawer.PaintAlignedText(font, rect, YString::FromCString("A"), 0, YColor{0, 0, 0, 255}, kModeNone);
    YFont faceless;
    drawer.PaintAlignedText(faceless, rect, YString::FromCString("A"), 0, YColor{0, 0, 0, 255}, kModeCopy);
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 64; ++x) ASSERT_EQ(target.PixelAt(x, y), kGreyPaper);

    drawer.PaintAlignedText(font, rect, YString::FromCString("o"), 0, YColor{9, 9, 9, 255}, kModeCopy);
    YCharacterSource source(YString::FromCString("o"), font);
    YTextLineIterator iterator(rect, source, 0);
    YGlyphRecord record;
    ASSERT_TRUE(iterator.NextGlyph(record));
    ASSERT_NE(record.mask, nullptr);
    // The letter's hole and the corners of its box are background, yet written: alpha a' = coverage.
    for (int32_t v = 0; v < record.mask->GetHeight(); ++v)
        for (int32_t u = 0; u < record.mask->GetWidth(); ++u)
            ASSERT_EQ(target.PixelAt(record.x + u, record.y + v), (YColor{9, 9, 9, record.mask->ByteAt(u, v)}));
}

// A face whose line metrics a test changes in place.
class ReshapedFace : public YFontFace {
public:
    ReshapedFace() : YFontFace(YSystemFontDescriptor{"", 0, 0, YString::FromCString(kRoboto.c_str()), 0}, 16, 0) {}
    void Reshape(int32_t lineHeight) { SetMetrics(GetAscent(), GetDescent(), lineHeight); }
};

// The first pixel where the two bitmaps of one size differ, as "x,y"; empty when none does.
std::string FirstTextPixelDifference(const YBitmap& a, const YBitmap& b) {
    for (int32_t y = 0; y < a.GetHeight(); ++y)
        for (int32_t x = 0; x < a.GetWidth(); ++x)
            if (!(a.PixelAt(x, y) == b.PixelAt(x, y))) return std::to_string(x) + "," + std::to_string(y);
    return {};
}

// A text painted through a kept layout gives the pixels of a fresh layout after every change, the
// kept one reused (a move, another colour, a clip) or laid out again (a change of what its key
// holds). Each step changes the page: a step that changed nothing would show no fault.
TEST_F(TextOutput, AKeptLayoutPaintsAsAFreshOneAfterEveryChange) {
    ReshapedFace reshaped;
    YFontFace larger(YSystemFontDescriptor{"", 0, 0, YString::FromCString(kRoboto.c_str()), 0}, 22, 0);
    YBitmap fresh(96, 64);
    YBitmap kept(96, 64);
    YDrawerToYBitmap freshDrawer(&fresh);
    YDrawerToYBitmap keptDrawer(&kept);
    YLaidText laid;
    std::string text = "Hi there";
    YRect rect{3, 2, 80, 40};
    uint8_t flags = 0x01 | 0x08;
    YColor color{30, 60, 90, 200};
    int32_t mode = kModeAlphaBlend;
    YRect clip{0, 0, 95, 63};
    struct Step {
        const char* name;
        std::function<void()> apply;
    };
    const Step steps[] = {
        {"first paint", [] {}},
        {"moved, same size", [&] { rect.Offset(5, 7); }},
        {"another colour", [&] { color = YColor{200, 10, 10, 255}; }},
        {"clipped", [&] { clip = YRect{10, 12, 40, 30}; }},
        {"unclipped again", [&] { clip = YRect{0, 0, 95, 63}; }},
        {"text", [&] { text = "Wg!"; }},
        {"wider", [&] { rect.right += 9; }},
        {"higher", [&] { rect.bottom += 6; }},
        {"flags", [&] { flags = 0x02 | 0x04; }},
        {"touching glyphs", [&] { text = "AVAWAV"; font.letterSpacing = -3 * 64; }},
        {"no spacing", [&] { font.letterSpacing = 0; }},
        {"wrapped lines", [&] { text = "ab cd ef gh ij kl mn"; }},
        {"line spacing", [&] { font.lineSpacing = 4; }},
        {"upper case", [&] { font.upperCase = 1; }},
        {"baseline shift", [&] { font.baselineShift = 3; }},
        {"one glyph", [&] { text = "M"; }},
        {"a long text in runs", [&] { text = "iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii"; flags = 0x10; }},
        {"another face", [&] { text = "Hello"; flags = 0x01 | 0x08; font.SetFace(&larger); }},
        {"a face of the same size", [&] { font.SetFace(&reshaped); }},
        {"the face's metrics in place", [&] { reshaped.Reshape(reshaped.GetLineHeight() + 9); }},
        {"copied, not blended", [&] { mode = kModeCopy; }},
        {"blended again", [&] { mode = kModeAlphaBlend; }},
    };
    YBitmap before(96, 64);
    before.Fill(kGreyPaper);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.apply();
        for (YBitmap* bitmap : {&fresh, &kept}) bitmap->Fill(kGreyPaper);
        freshDrawer.SetClipRectangle(clip);
        keptDrawer.SetClipRectangle(clip);
        YRect freshRect = rect;
        YRect keptRect = rect;
        const YString shown = YString::FromCString(text.c_str());
        freshDrawer.PaintAlignedText(font, freshRect, shown, flags, color, mode);
        keptDrawer.PaintLaidText(font, keptRect, shown, flags, color, mode, laid);
        ASSERT_EQ(FirstTextPixelDifference(kept, fresh), "");
        EXPECT_NE(FirstTextPixelDifference(fresh, before), "");
        before.CopyRectangle(YRect{0, 0, 95, 63}, fresh, YPoint{0, 0});
    }
}

} // namespace
