// The common style's tables: scale rounding, metrics with their scaling, the colour table and its
// inversion, state alphas, main colours.

#include "StyleTestSupport.h"

#include "gui/control/YControl.h"

#include "gui/settings/YGlobalSettings.h"

#include <gtest/gtest.h>

using namespace styletest;

namespace {
uint32_t Argb(const YColor& c) { return c.ToArgb(); }
} // namespace

TEST(StyleScale, HalvesGoToTheEvenNeighbourAndFactorsNearOneChangeNothing) {
    struct Case {
        double resize;
        int32_t value;
        int32_t expected;
    } cases[] = {{1.005, 3, 3}, {1.5, 3, 4}, {1.25, 3, 4}, {1.5, 5, 8}, {1.5, 1, 2}, {2.5, 1, 2},
                 {0.5, 3, 2},   {0.5, 5, 2}, {2.0, 7, 14}, {1.5, -3, -4}};
    for (const Case& c : cases) {
        auto style = ReadStyle(MakeLibrary(Definition("Resize=\"" + std::to_string(c.resize) + "\"", "")));
        EXPECT_EQ(style->ScaleX(c.value), c.expected) << c.resize << " x " << c.value;
        EXPECT_EQ(style->ScaleY(c.value), c.expected) << c.resize << " x " << c.value;
    }
}

TEST(StyleScale, ResizeBelowATenthCountsAsOne) {
    auto style = ReadStyle(MakeLibrary(Definition("Resize=\"0.05\"", "")));
    EXPECT_DOUBLE_EQ(style->resize, 1.0);
    EXPECT_DOUBLE_EQ(style->GetScaleFactor(), 1.0);
}

// The scaled metrics at 100, 150 and 200 % with the defaults, and an unscaled one beside them.
TEST(StyleMetrics, ScaledMetricsFollowTheFactorAndOthersKeepTheirValue) {
    struct Row {
        int32_t index;
        int32_t at100, at150, at200;
    } rows[] = {
        {0, 4, 6, 8},      // XSpaceInYContent
        {1, 2, 2, 2},      // YSpaceInYContent, not scaled
        {4, 1, 2, 3},      // DefLayoutSpace: 1 + ScaleX(2) - 2
        {5, 8, 12, 16},    // DefGridLayoutSpace
        {18, 16, 24, 32},  // MaxStdIconSizeX
        {21, 48, 72, 96},  // MaxStdBitmapSizeY
        {22, 6, 9, 12},    // HSplitterSize
        {24, 3, 4, 6},     // WindowBorderSizeX: 4.5 goes to 4
        {27, 128, 128, 128},
        {35, 200, 200, 200},
    };
    const char* resizes[3] = {"1", "1.5", "2"};
    for (int32_t r = 0; r < 3; ++r) {
        auto style = ReadStyle(MakeLibrary(Definition(std::string("Resize=\"") + resizes[r] + "\"", "")));
        for (const Row& row : rows) {
            const int32_t expected = r == 0 ? row.at100 : r == 1 ? row.at150 : row.at200;
            EXPECT_EQ(style->GetMetric(row.index), expected) << "metric " << row.index << " at " << resizes[r];
        }
    }
}

TEST(StyleMetrics, DefinitionValuesReplaceDefaultsAndAZeroInvertLimitBecomes128) {
    auto style = ReadStyle(
        MakeLibrary(Definition("Resize=\"2\" XSpaceInYContent=\"5\" SelectorAlpha=\"99\" AutoColorInvertLimit=\"0\"", "")));
    EXPECT_EQ(style->GetMetric(0), 10);
    EXPECT_EQ(style->GetMetric(35), 99);
    EXPECT_EQ(style->GetMetric(27), 128);
}

TEST(StyleColors, TextAndShapeColoursFollowMainColourTwoOrStayWhite) {
    struct Case {
        std::string attributes;
        uint32_t text, invertedText;
    } cases[] = {
        {"", 0xFFFFFFFF, 0xFF000000},
        {"NoColor2ForTextAndShapes=\"0\" MainColor2=\"404040\"", 0xFFFFFFFF, 0xFF404040},
        {"NoColor2ForTextAndShapes=\"0\" MainColor2=\"C08040\"", 0xFFC08040, 0xFF000000},
        {"NoColor2ForTextAndShapes=\"0\" MainColor2=\"00000080\"", 0x80FFFFFF, 0x80000000},
    };
    for (const Case& c : cases) {
        auto style = ReadStyle(MakeLibrary(Definition(c.attributes, "")));
        EXPECT_EQ(Argb(style->colors[0]), c.text) << c.attributes;
        EXPECT_EQ(Argb(style->colors[1]), c.text) << c.attributes;
        EXPECT_EQ(Argb(style->invertedColors[0]), c.invertedText) << c.attributes;
    }
}

TEST(StyleColors, SignalColoursTakeTheTextValueAndInvertedOnesValue128) {
    auto style = ReadStyle(MakeLibrary(Definition("", "<colors red=\"FF0000\" green=\"00FF0080\"/>")));
    EXPECT_EQ(Argb(style->colors[2]), 0xFFFF0000u);
    // The framework's 8-bit HSV round trip of pure green is not exact; the value and alpha are.
    EXPECT_EQ(style->colors[3].green, 255);
    EXPECT_EQ(style->colors[3].alpha, 0x80);
    EXPECT_EQ(Argb(style->invertedColors[2]), 0xFF800000u);
    // Missing "blue": black, no hue or saturation, so grey of the text value.
    EXPECT_EQ(Argb(style->colors[4]), 0xFFFFFFFFu);
    EXPECT_EQ(Argb(style->invertedColors[4]), 0xFF808080u);
}

TEST(StyleColors, StateAlphasScaleTheColourOfAControlByItsState) {
    auto style = ReadStyle(MakeLibrary(
        Definition("", "<colors disabledalpha=\"0.5\" focusedalpha=\"0.8\" highlightedalpha=\"2\" clickedalpha=\"0.25\"/>")));
    YControl control(nullptr, YString("c"));
    struct Case {
        uint8_t state;
        uint8_t alpha;
    } cases[] = {{1, 255}, {0, 127}, {1 | 2, 204}, {1 | 4, 255}, {1 | 8, 63}, {1 | 2 | 8, 51}, {2 | 4, 204}};
    for (const Case& c : cases) {
        YColor out;
        style->GetColor(out, 0, &control, c.state);
        EXPECT_EQ(out.alpha, c.alpha) << int(c.state);
    }
    YColor plain;
    style->GetColor(plain, 0, nullptr, 0);
    EXPECT_EQ(plain.alpha, 255) << "without a control the state is not used";
}

TEST(StyleColors, MainColoursDefaultToGreyAndTheOverlayToColourThreeWithoutAlpha) {
    auto style = ReadStyle(MakeLibrary(Definition("MainColor3=\"123456\"", "")));
    EXPECT_EQ(Argb(style->mainColors[0]), 0xFF7F7F7Fu);
    EXPECT_EQ(Argb(style->mainColors[3]), 0xFF123456u);
    EXPECT_EQ(Argb(style->mainColors[4]), 0x00123456u);
    auto inverted = ReadStyle(MakeLibrary(Definition("InvertColors=\"1\" MainColor0=\"804000\" MainColor1=\"000000\"", "")));
    EXPECT_EQ(Argb(inverted->mainColors[0]), 0xFF804000u) << "as set";
    EXPECT_EQ(Argb(inverted->activeMainColors[0]), 0xFF7F3F00u) << "value-inverted in use";
    EXPECT_EQ(Argb(inverted->activeMainColors[1]), 0xFFFFFFFFu);
}

TEST(StyleColors, AdjustColorBrightensColoursTooDarkForALightPolarity) {
    auto style = ReadStyle(MakeLibrary(Definition("", "")));
    YControl control(nullptr, YString("c"));
    YColor out;
    style->AdjustColor(out, YColor::FromArgb(0xFF200000u), &control, 1);
    EXPECT_EQ(std::max({out.red, out.green, out.blue}), 255);
    style->AdjustColor(out, YColor::FromArgb(0xFFE0E0E0u), &control, 1);
    EXPECT_EQ(Argb(out), 0xFFE0E0E0u) << "light enough already";
}

TEST(StyleColors, TextShadowAlphaComesFromTheElementOfTheControl) {
    auto style = ReadStyle(MakeLibrary(Definition("", "<contentrendering><button textshadowalpha=\"90\"/></contentrendering>")));
    YControl control(nullptr, YString("b"));
    control.SetControlType(YControl::kButton);
    EXPECT_EQ(style->GetTextShadowAlpha(control), 90);
    control.SetControlType(YControl::kPanel);
    EXPECT_EQ(style->GetTextShadowAlpha(control), 0);
}

// The tints of value buttons, item selectors and bar meters, worked out apart from the code with
// the 8-bit HSV rules: the shape colour (here orange, from main colour 2) is tinted by the
// highlight colour with the colourise amount (negative: the style's metric; only its low byte
// counts), then by the control's own colour; the alpha setting scales the alpha (negative: the
// metric; 0 keeps it for a value button and clears it for a selector).
TEST(StyleColors, ValueButtonsSelectorsAndBarMetersTintTheShapeColour) {
    auto style = ReadStyle(MakeLibrary(Definition(
        "NoColor2ForTextAndShapes=\"0\" MainColor2=\"FF8000\" MainColor3=\"203040\" MainColor0=\"203040\" "
        "ValueButtonColorize=\"77\" BarMeterColorize=\"90\" BarMeterMinLightness=\"100\"",
        "")));
    const struct {
        uint32_t own;
        int16_t colorize, alpha;
        uint32_t valueButton, selector;
    } cases[] = {
        {0, 0, 0, 0xFFFF8000u, 0x00FF8000u},
        {0, -1, -1, 0x32D7914Cu, 0x32D7914Cu},
        {0, 300, 256, 0x00E8882Bu, 0x00E8882Bu},
        {0xFF00FF00u, 128, 100, 0x647FBE7Fu, 0x647FBE7Fu},
        {0x80102030u, 1, 1, 0x01A7927Eu, 0x01A7927Eu},
    };
    for (const auto& c : cases) {
        YControl control(nullptr, YString("c"));
        control.colorize = c.own;
        YColor out;
        style->GetValueButtonColor(out, control, 1, c.colorize, c.alpha);
        EXPECT_EQ(Argb(out), c.valueButton) << c.colorize << " " << c.alpha;
        style->GetItemSelectorColor(out, control, 1, c.colorize, c.alpha);
        EXPECT_EQ(Argb(out), c.selector) << c.colorize << " " << c.alpha;
    }
    YControl control(nullptr, YString("c"));
    YColor bar;
    style->GetBarMeterColor(bar, control);
    EXPECT_EQ(Argb(bar), 0xFFD19459u);
    auto plain = ReadStyle(MakeLibrary(Definition("", "")));
    plain->GetBarMeterColor(bar, control);
    EXPECT_EQ(Argb(bar), 0xFFFFFFFFu) << "without colourising a bar meter takes the shape colour";
}

// With "Colorize" off a button's own colour no longer tints what the style gives it; a panel keeps
// its tint until "ColorizePanels" is off as well.
TEST(StyleColors, TheColorizeSwitchesDropTheControlsOwnTint) {
    auto style = ReadStyle(MakeLibrary(Definition("NoColor2ForTextAndShapes=\"0\" MainColor2=\"FF8000\"", "")));
    const auto tinted = [&style](int32_t type, uint32_t own) {
        YControl control(nullptr, YString("c"));
        control.SetControlType(type);
        control.colorize = own;
        YColor out;
        style->GetValueButtonColor(out, control, 1, 0, 0);
        return Argb(out);
    };
    const uint32_t plain = tinted(YControl::kButton, 0);
    ASSERT_NE(tinted(YControl::kButton, 0xFF00FF00u), plain);
    GetGlobalSettings().colorize = 0;
    EXPECT_EQ(tinted(YControl::kButton, 0xFF00FF00u), plain);
    EXPECT_NE(tinted(YControl::kPanel, 0xFF00FF00u), plain);
    GetGlobalSettings().colorizePanels = 0;
    EXPECT_EQ(tinted(YControl::kPanel, 0xFF00FF00u), plain);
    ResetGlobalSettingsForTesting();
}
