/*
 * Fixes the colour arithmetic to exact byte values: the layout in memory, hex text and HSV in both
 * directions, tinting one colour with another, and the default palette. Rgba builds colours from
 * arguments in red, green, blue order, and SameColor prints both colours as ARGB numbers when they
 * differ. Many expected values are slightly off the ideal ones because the integer steps cut
 * fractions, so a change in rounding shows up here.
 */
#include "core/values/YColor.h"
#include "core/text/YString.h"

#include "support/TextTestSupport.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// YColor lists blue first, so the arguments are put in reverse order here.
YColor Rgba(int red, int green, int blue, int alpha = 255) {
    return {static_cast<uint8_t>(blue), static_cast<uint8_t>(green), static_cast<uint8_t>(red),
            static_cast<uint8_t>(alpha)};
}

::testing::AssertionResult SameColor(const YColor& actual, const YColor& expected) {
    if (actual == expected) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "0x" << std::hex << actual.ToArgb() << " != 0x" << expected.ToArgb();
}

TEST(YColor, BytesInMemoryAreBlueGreenRedAlpha) {
    const YColor color = YColor::FromArgb(0x80FF4010u);
    // Looks at the object's bytes instead of its members, so a reordering of the members would be
    // noticed. The lowest byte of the ARGB number, blue 0x10, comes first.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&color);
    EXPECT_EQ(bytes[0], 0x10);
    EXPECT_EQ(bytes[1], 0x40);
    EXPECT_EQ(bytes[2], 0xFF);
    EXPECT_EQ(bytes[3], 0x80);
    EXPECT_EQ(color.ToArgb(), 0x80FF4010u);
}

TEST(YColor, HexTextIsRedGreenBlueAlphaAndReadsBack) {
    const YColor colors[] = {Rgba(0x30, 0x20, 0x10, 0xFF), Rgba(0, 0, 0, 0), Rgba(0xAB, 0xCD, 0xEF, 0x0A)};
    const char16_t* texts[] = {u"302010FF", u"00000000", u"ABCDEF0A"};
    for (int i = 0; i < 3; ++i) {
        // The old content shows that ColorToHexText replaces the text and does not append to it.
        YString text("stale");
        ColorToHexText(colors[i], text);
        EXPECT_EQ(Text(text), texts[i]);
        YColor back;
        HexTextToColor(back, text);
        EXPECT_TRUE(SameColor(back, colors[i]));
    }
}

TEST(YColor, HexTextLayoutDependsOnTheWholeLength) {
    // Eight characters are read as RRGGBBAA, other lengths as RRGGBB with alpha 255. In 12345xyz
    // reading stops at the x with the value 0x00012345, hence red 00, green 01, blue 23 and alpha
    // 45. Of FF8000FF00 the low 24 bits 00FF00 remain, which is pure green.
    const struct {
        YString text;
        YColor expected;
    } cases[] = {
        {"302010FF", Rgba(0x30, 0x20, 0x10, 0xFF)},
        {"302010", Rgba(0x30, 0x20, 0x10)},
        {"ff800080", Rgba(0xFF, 0x80, 0x00, 0x80)},
        {"FF8000", Rgba(0xFF, 0x80, 0x00)},
        {"", Rgba(0, 0, 0)},
        // No digit before the first other character: black, and length 7 means RRGGBB.
        {"#FF8000", Rgba(0, 0, 0)},
        // Eight characters with fewer digits still read as RRGGBBAA of the digits' value.
        {"12345xyz", Rgba(0x00, 0x01, 0x23, 0x45)},
        // Longer runs keep only the low 24 bits.
        {"FF8000FF00", Rgba(0x00, 0xFF, 0x00)},
        {"0000ff ", Rgba(0, 0, 0xFF)},
    };
    for (const auto& c : cases) {
        // Starts from a colour that no case expects, so a member left unwritten would fail the
        // comparison.
        YColor color = Rgba(1, 2, 3, 4);
        HexTextToColor(color, c.text);
        EXPECT_TRUE(SameColor(color, c.expected)) << c.text.GetNarrowText();
    }
}

TEST(YColor, HsvOfPrimariesGreysAndNegativeHue) {
    const struct {
        YColor color;
        uint8_t hue, saturation, value;
    } cases[] = {
        {Rgba(255, 0, 0), 0, 255, 255},     {Rgba(0, 255, 0), 85, 255, 255},
        {Rgba(0, 0, 255), 170, 255, 255},   {Rgba(128, 128, 128, 0), 0, 0, 128},
        {Rgba(0, 0, 0), 0, 0, 0},           {Rgba(255, 0, 64), 246, 255, 255},
        {Rgba(200, 100, 100), 0, 127, 200}, {Rgba(100, 200, 50), 71, 191, 200},
    };
    // Saturation is 255 * (max - min) / max, cut down: for (100, 200, 50) that is 255 * 150 / 200
    // = 191.25, so 191. Black, whose maximum is 0, gets saturation 0. The hue circle fills one
    // byte with green at 85 and blue at 170, and a hue just below red wraps round, so -10 becomes
    // 246.
    for (const auto& c : cases) {
        uint8_t hue = 9, saturation = 9, value = 9;
        ColorToHSV(c.color, hue, saturation, value);
        EXPECT_EQ(hue, c.hue) << std::hex << c.color.ToArgb();
        EXPECT_EQ(saturation, c.saturation) << std::hex << c.color.ToArgb();
        EXPECT_EQ(value, c.value) << std::hex << c.color.ToArgb();
    }
}

TEST(YColor, HsvToColorBySectorKeepsAlpha) {
    const struct {
        uint8_t hue, saturation, value;
        YColor expected;
    } cases[] = {
        {0, 255, 255, Rgba(255, 0, 0, 7)},   {85, 255, 255, Rgba(1, 255, 0, 7)},
        {170, 255, 255, Rgba(0, 3, 255, 7)}, {43, 255, 255, Rgba(253, 255, 0, 7)},
        {200, 0, 77, Rgba(77, 77, 77, 7)},   {0, 128, 200, Rgba(200, 99, 99, 7)},
        {255, 255, 255, Rgba(255, 0, 5, 7)},
    };
    for (const auto& c : cases) {
        YColor color = Rgba(9, 9, 9, 7);
        // A byte of hue does not divide evenly into six sectors, so the way back is not exact: hue
        // 85, taken from pure green, returns with red 1. At saturation 0 the hue has no effect and
        // all three channels equal the value.
        HSVToColor(color, c.hue, c.saturation, c.value);
        EXPECT_TRUE(SameColor(color, c.expected))
            << int(c.hue) << " " << int(c.saturation) << " " << int(c.value);
    }
}

TEST(YColor, ColorizeWithTransparentTintLeavesTheColour) {
    YColor color = Rgba(10, 20, 30, 40);
    YColor tint = Rgba(255, 0, 0, 0);
    color.Colorize(tint, true, true, 0);
    EXPECT_TRUE(SameColor(color, Rgba(10, 20, 30, 40)));
}

TEST(YColor, ColorizeTakesTintHueAndSaturationWithOwnValue) {
    YColor color = Rgba(100, 100, 100, 77);
    YColor tint = Rgba(255, 0, 0, 255);
    color.Colorize(tint, true, false, 0);
    EXPECT_TRUE(SameColor(color, Rgba(100, 0, 0, 77)));
    // The tint now holds the recoloured colour; its alpha stays.
    EXPECT_TRUE(SameColor(tint, Rgba(100, 0, 0, 255)));

    // Without keeping the tint's saturation it is scaled by the colour's own: grey stays grey.
    color = Rgba(100, 100, 100, 77);
    // The tint has to be set again because the call above changed it.
    tint = Rgba(255, 0, 0, 255);
    color.Colorize(tint, false, false, 0);
    EXPECT_TRUE(SameColor(color, Rgba(100, 100, 100, 77)));
}

TEST(YColor, ColorizeBlendsByTintAlpha) {
    YColor color = Rgba(100, 100, 100, 5);
    // The tint weighs 128 and the old colour the remaining 127. Shifting by 8 divides by 256 while
    // the weights add up to 255, so even the unchanged red falls from 100 to 99.
    YColor tint = Rgba(255, 0, 0, 128);
    color.Colorize(tint, true, false, 0);
    // (100 * 127 + 100 * 128) >> 8 and (100 * 127 + 0 * 128) >> 8.
    EXPECT_TRUE(SameColor(color, Rgba(99, 49, 49, 5)));
}

TEST(YColor, ColorizeBrightnessModes) {
    // The colour has value 200 and saturation 127; a grey tint of value vT recolours it to the grey
    // of the adjusted value, so the red channel shows the value.
    const struct {
        int tintValue;
        bool adjust;
        int mode;
        int expected;
    } cases[] = {
        {64, true, 0, 101}, {192, true, 0, 228}, {192, true, 1, 255}, {0, true, 1, 72},   {255, true, 2, 255},
        {0, true, 2, 137},  {128, true, 2, 200}, {0, true, 3, 200},   {0, false, 1, 200},
    };
    // Mode 1 adds the tint value's distance from 128: 200 + 64 is limited to 255, and 200 - 128
    // gives 72. In mode 2 a tint value of 128 leaves the 200 as it is. With adjust off the mode
    // has no effect, so the black tint of the last case keeps the 200.
    for (const auto& c : cases) {
        YColor color = Rgba(200, 100, 100);
        YColor tint = Rgba(c.tintValue, c.tintValue, c.tintValue);
        color.Colorize(tint, true, c.adjust, c.mode);
        EXPECT_TRUE(SameColor(color, Rgba(c.expected, c.expected, c.expected)))
            << c.tintValue << " mode " << c.mode;
    }
    // Mode 1 clamps from below as well: a dark colour and a black tint give black.
    YColor dark = Rgba(50, 50, 50);
    YColor black = Rgba(0, 0, 0);
    dark.Colorize(black, true, true, 1);
    EXPECT_TRUE(SameColor(dark, Rgba(0, 0, 0)));
}

TEST(YColor, DefaultPaletteIsTheColourCubeThenWhite) {
    std::array<YColor, 256> palette{};
    // Blue counts fastest, then green, then red, in six steps of 51 each. The index is 36 * red +
    // 6 * green + blue in steps, so 215 is 5, 5, 5 and already white, as are the checked entries
    // behind the cube.
    FillDefaultPalette(palette);
    EXPECT_TRUE(SameColor(palette[0], Rgba(0, 0, 0)));
    EXPECT_TRUE(SameColor(palette[5], Rgba(0, 0, 255)));
    EXPECT_TRUE(SameColor(palette[6], Rgba(0, 51, 0)));
    EXPECT_TRUE(SameColor(palette[36], Rgba(51, 0, 0)));
    EXPECT_TRUE(SameColor(palette[215], Rgba(255, 255, 255)));
    EXPECT_TRUE(SameColor(palette[216], Rgba(255, 255, 255)));
    EXPECT_TRUE(SameColor(palette[255], Rgba(255, 255, 255)));
}

} // namespace
