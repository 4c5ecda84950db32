// Knob and rotator elements: the reader's keys and defaults, the scaling of their frame strips, the
// frame a value (and so an angle of the pointer's travel) shows, the pointer's place, and values out
// of range or not numbers.

#include "StyleTestSupport.h"

#include "gui/control/YControl.h"
#include "gui/softdraw/drawer/YDrawerToYBitmap.h"
#include "gui/style/YStyledControls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

using namespace styletest;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A strip of frames 8 pixels square, each a colour of its own.
constexpr uint32_t kFrameColors[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u, 0xFF00FFFFu};

// The frames are stacked downwards in one 8 by 40 image. As the strip is 8 wide, 64 pixels in a
// row of the data fill one whole frame, and any pixel of a painted knob tells by its colour which
// frame was used.
std::vector<uint8_t> FrameStrip() {
    std::vector<uint32_t> pixels;
    for (uint32_t color : kFrameColors) pixels.insert(pixels.end(), 8 * 8, color);
    return MakeTGA(8, 8 * static_cast<int32_t>(std::size(kFrameColors)), pixels);
}

class KnobControl final : public YControl, public YStyledValues {
public:
    // The value is passed on as given, even when it is outside 0 to 1 or not a number, so the
    // style has to cope with it.
    KnobControl(int32_t code, double value) : YControl(&YControl::GetRoot(), YString("knob")), m_value(value) {
        SetControlType(code);
    }
    int32_t GetValueCount() const override { return 1; }
    double GetNormalizedValue(int32_t) const override { return m_value; }

private:
    double m_value;
};

// The zero borders leave the whole control to the frame, so an 8 by 8 knob matches a frame of the
// strip in size.
std::unique_ptr<YTexturedStyle> StyleWithStrip(const std::string& rootAttributes = "") {
    return ReadStyle(MakeLibrary(
        Definition(rootAttributes, "<knob><image borderx=\"0\" bordery=\"0\"><normal><image id=\"strip\"/></normal>"
                                   "</image></knob>"),
        {{"strip", FrameStrip()}}));
}

} // namespace

// The index is value * (frames - 1), rounded and held between 0 and the last frame. With 16 frames
// 0.34 gives 5.1 and so frame 5, while 0.5 / 15 gives 0.5, which goes to the even 0. The
// infinities and 1e308 check that the limits hold for values too large for an integer, and a value
// that is not a number shows frame 0.
TEST(KnobFrames, AValueShowsTheFrameOfItsPlaceOnTheStripAndStaysAtTheEndsOutsideIt) {
    struct Case {
        double value;
        int32_t frame;
    } cases[] = {{0, 0},     {0.5, 8},  {1, 15},    {0.34, 5}, {-0.2, 0},    {1.7, 15},
                 {kNaN, 0},  {kInf, 15}, {-kInf, 0}, {1e308, 15}, {-1e308, 0}, {0.5 / 15, 0}};
    for (const Case& c : cases) EXPECT_EQ(FrameIndexForValue(16, c.value), c.frame) << c.value;
    // 7.5 goes to the even neighbour; a strip without frames has no index.
    EXPECT_EQ(FrameIndexForValue(16, 0.5), 8);
    EXPECT_EQ(FrameIndexForValue(0, 0.5), -1);
    // With a single frame the factor is 0, so even the full value stays at index 0.
    EXPECT_EQ(FrameIndexForValue(1, 1.0), 0);
}

TEST(KnobFrames, TheAngleOfThePointersTravelPicksTheFrame) {
    // The travel runs from the base angle to a full turn less it: value = (angle - base) / span.
    const double base = std::numbers::pi / 4;
    // With a base of an eighth of a turn the span is three quarters of a turn, 2 * pi - pi / 2.
    // Angles in the gap between end and start give values outside 0 to 1: angle 0 gives -1/6 and
    // shows frame 0, a full turn gives 7/6 and shows frame 15.
    const double span = 2 * std::numbers::pi - 2 * base;
    struct Case {
        double angle;
        int32_t frame;
    } cases[] = {{base, 0},          {base + span / 2, 8}, {base + span, 15}, {0, 0},
                 {2 * std::numbers::pi, 15}, {base + span / 15, 1}, {base + span * 14 / 15, 14}};
    for (const Case& c : cases) EXPECT_EQ(FrameIndexForValue(16, (c.angle - base) / span), c.frame) << c.angle;
}

// The strip has five frames, so the index is the rounded value * 4: 0.74 gives 2.96 and so frame
// 3. This takes the same rule through the whole painting path, including values out of range.
TEST(KnobFrames, APaintedKnobShowsTheFrameOfItsValue) {
    auto style = StyleWithStrip();
    struct Case {
        double value;
        int32_t frame;
    } cases[] = {{0, 0}, {0.5, 2}, {0.74, 3}, {1, 4}, {-3, 0}, {3, 4}, {kNaN, 0}};
    for (const Case& c : cases) {
        KnobControl knob(14, c.value);
        knob.SetSize({8, 8});
        YBitmap target(8, 8);
        YDrawerToYBitmap drawer(&target, false);
        style->PaintElement(knob, drawer, 1);
        // One pixel near the middle is enough, because a frame has a single colour.
        EXPECT_EQ(target.PixelAt(4, 4).ToArgb(), kFrameColors[c.frame]) << c.value;
    }
}

TEST(KnobFrames, AZeroSizedKnobAndAStripWithoutFramesPaintNothing) {
    // The image is 16 wide but 4 high, less than one square frame, so the strip holds no frame at
    // all.
    auto style = ReadStyle(MakeLibrary(
        Definition("", "<knob><image><normal><image id=\"wide\"/></normal></image></knob>"),
        {{"wide", MakeTGA(16, 4, 0xFFFF0000u)}}));
    KnobControl knob(14, 0.5);
    knob.SetSize({16, 16});
    YBitmap target(16, 16);
    // The background is opaque black and the strip is red, so any painting by the knob would
    // change a pixel.
    target.Fill(YColor::FromArgb(0xFF000000u));
    YDrawerToYBitmap drawer(&target, false);
    style->PaintElement(knob, drawer, 1);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) ASSERT_EQ(target.PixelAt(x, y).ToArgb(), 0xFF000000u) << x << "," << y;
    // The second half swaps the conditions: the strip now has frames, but the knob has no area.
    // The target is still black from the first half, so it can be used again.
    knob.SetSize({0, 0});
    auto strip = StyleWithStrip();
    strip->PaintElement(knob, drawer, 1);
    EXPECT_EQ(target.PixelAt(0, 0).ToArgb(), 0xFF000000u);
}

TEST(KnobPointer, ThePointerTravelsFromTheLowerLeftOverTheTopToTheLowerRight) {
    const double base = std::numbers::pi / 4;
    const YSize frame{64, 64};
    // Half the travel points straight up. The radius is half the frame times the ratio, 32 * 0.5 =
    // 16, and y grows downwards, which makes it -16.
    EXPECT_EQ(KnobPointerOffset(0.5, base, 0.5, frame), (YPoint{0, -16})) << "a quarter of the frame above";
    // The ends lie an eighth of a turn to either side of straight down, at about 16 * 0.707 = 11.3
    // pixels along each axis. The test checks signs and symmetry instead of exact pixels, so it
    // does not depend on how the offset is rounded.
    const YPoint start = KnobPointerOffset(0, base, 0.5, frame);
    const YPoint end = KnobPointerOffset(1, base, 0.5, frame);
    EXPECT_LT(start.x, 0);
    EXPECT_GT(start.y, 0);
    EXPECT_EQ(end.x, -start.x);
    EXPECT_EQ(end.y, start.y);
}

TEST(KnobReader, KeysAndDefaults) {
    // Each item leaves out something different: the knob has no image, the rotator sets no keys,
    // the control variant has an image but no centre image, and the display variant turns on arc
    // and rotation. The editor variant is missing altogether.
    auto style = ReadStyle(MakeLibrary(
        Definition("", "<knob hascenterimage=\"1\" fontunits=\"Small\"/>"
                       "<rotator><image><normal><image id=\"strip\"/></normal></image></rotator>"
                       "<knobincontrol enabled=\"1\" fontlabel=\"\" hascenterimage=\"1\"><image><normal>"
                       "<image id=\"strip\"/></normal></image></knobincontrol>"
                       "<knobindisplay enabled=\"1\" fontlabel=\"Large3\" hasarc=\"1\" enablerotation=\"1\">"
                       "<image><normal><image id=\"strip\"/></normal></image></knobindisplay>"),
        {{"strip", FrameStrip()}}));
    EXPECT_EQ(style->knob.image.Normal().variants.size(), 0u) << "no image sub-item";
    EXPECT_EQ(style->knob.hasCentre, 0) << "hascenterimage is not looked at without an image";
    // No fontlabel is given, so 1 is the knob's default. The rotator's default below is 4, so the
    // two elements do not share one.
    EXPECT_EQ(style->knob.fontLabel, 1);
    EXPECT_EQ(style->knob.fontUnits, 3);
    EXPECT_DOUBLE_EQ(style->knob.baseAngle, std::numbers::pi / 4);
    EXPECT_DOUBLE_EQ(style->knob.selectorRatio, 0.5);
    EXPECT_EQ(style->knob.valueAlpha, 255);
    EXPECT_EQ(style->rotator.fontLabel, 4);
    // These compare addresses: the image must point at the fields of its own rotator, not at equal
    // values elsewhere. The selector has no such link and holds null.
    EXPECT_EQ(style->rotator.image.Normal().frameValue, &style->rotator.value);
    EXPECT_EQ(style->rotator.image.Normal().arcStartValue, &style->rotator.arcOrigin);
    EXPECT_EQ(style->rotator.selector.Normal().frameValue, nullptr);
    // Index 0 is the variant for controls, 1 the one for displays and 2 the one for editors.
    const YStyleKnob& inControl = style->knobIn[0];
    EXPECT_EQ(inControl.hasCentre, 0) << "hascenterimage without an imagecenter sub-item";
    EXPECT_EQ(inControl.fontLabel, 0) << "an empty font name";
    const YStyleKnob& inDisplay = style->knobIn[1];
    EXPECT_EQ(inDisplay.fontLabel, 6);
    EXPECT_EQ(inDisplay.hasArc, 1);
    EXPECT_TRUE(inDisplay.arc.Normal().present) << "an arc read from an empty item";
    EXPECT_EQ(inDisplay.arc.Normal().variants.size(), 0u);
    // The two flags go to different images: arc is set on the arc image, while enablerotation
    // reaches the knob's image and leaves the arc's rotation at 0.
    EXPECT_EQ(inDisplay.arc.Normal().arc, 1);
    EXPECT_EQ(inDisplay.image.Normal().rotation, 1);
    EXPECT_EQ(inDisplay.arc.Normal().rotation, 0);
    // The look table points at the general knob where a variant is not enabled, so a lookup there
    // still finds a style.
    EXPECT_EQ(style->knobInLook[2], &style->knob) << "an editor variant that is not enabled";
}

// The strip is 16 by 160 and stored at twice its size. Multi-image at scale 1 halves it to 8 by
// 80, and at 1.5 it is left as stored. A single image at scale 3 becomes 16 * 3 / 2 = 24 wide and
// 240 high. In every case the height stays ten times the width, so the ten square frames survive
// the scaling.
TEST(KnobReader, FrameStripsFollowTheStyleScale) {
    struct Case {
        const char* resize;
        const char* multi;
        int32_t width, height;
    } cases[] = {
        {"1", "1", 8, 80},     // several resolutions at scale 1: the oversampling is taken out
        {"1.5", "1", 16, 160}, // at larger scales the painter scales the chosen frame
        {"1", "0", 16, 160},   // a single image at scale 1 stays as it is
        {"2", "0", 16, 160},   // at scale 2 an image oversampled by 2 is at its size already
        {"3", "0", 24, 240},
    };
    for (const Case& c : cases) {
        // The scale is a root attribute taken in while reading, so each case reads a style of its
        // own.
        auto style = ReadStyle(MakeLibrary(
            Definition(std::string("Resize=\"") + c.resize + "\"",
                       std::string("<knob enablemultiimage=\"") + c.multi +
                           "\"><image><normal><image id=\"strip\" Oversampling=\"2\"/></normal></image></knob>"),
            {{"strip", MakeTGA(16, 160, 0xFF808080u)}}));
        const YBitmap& bitmap = style->knob.image.Normal().variants.front()->bitmap;
        EXPECT_EQ(bitmap.GetWidth(), c.width) << c.resize << " " << c.multi;
        EXPECT_EQ(bitmap.GetHeight(), c.height) << c.resize << " " << c.multi;
    }
}

TEST(KnobReader, TheValueButtonIsAtLeastSixtyPixelsWide) {
    // The first pair lies below the limit and is raised to 60, the second lies above it and is
    // kept.
    for (auto [minw, expected] : {std::pair{40, 60}, std::pair{80, 80}}) {
        auto style = ReadStyle(MakeLibrary(
            Definition("", "<knob enablevaluebutton=\"1\"><valuebutton><normal><image id=\"vb\" minw=\"" +
                               std::to_string(minw) + "\"/></normal></valuebutton></knob>"),
            {{"vb", MakeTGA(10, 10, 0xFF808080u)}}));
        EXPECT_EQ(style->knob.valueButton.Normal().variants.front()->placement.minWidth, expected);
    }
}

namespace {

// A knob whose name and value text the test sets.
class TextKnob final : public YControl, public YStyledValues {
public:
    explicit TextKnob(YTexturedStyle& style) : YControl(&YControl::GetRoot(), YString("knob")) {
        SetControlType(14);
        SetStyle(&style);
    }
    // The knob lets go of the style before its base class is destroyed. The style is not owned by
    // the knob and has to outlive it.
    ~TextKnob() override { SetStyle(nullptr); }
    int32_t GetValueCount() const override { return 1; }
    double GetNormalizedValue(int32_t) const override { return 0.5; }
    void GetNameText(YString& out) const override { out = name; }
    void GetValueText(YString& out) const override { out = value; }

    YString name;
    YString value;
};

// Each call paints on a new bitmap filled with the same opaque colour, so two results differ only
// through what the knobs painted. Pixels are listed row by row, and the list's length follows the
// knob's size.
std::vector<uint32_t> PaintedPixels(TextKnob& knob, YTexturedStyle& style) {
    YBitmap target(knob.GetSize().width, knob.GetSize().height);
    target.Fill(YColor::FromArgb(0xFF405060u));
    YControlDrawerToYBitmap drawer(&target, &knob, 1, dynamic_cast<YDrawerStyle*>(&style), false, 0);
    style.PaintElement(knob, drawer, 1);
    std::vector<uint32_t> pixels;
    for (int32_t y = 0; y < target.GetHeight(); ++y)
        for (int32_t x = 0; x < target.GetWidth(); ++x) pixels.push_back(target.PixelAt(x, y).ToArgb());
    return pixels;
}

} // namespace

// A knob keeps the layouts of its name and value text from one paint to the next; after each change
// (texts, size, the name's case) it paints what a knob painted for the first time paints.
TEST(KnobTexts, KeptLayoutsPaintAsFreshOnesAfterEveryChange) {
    auto style = StyleWithStrip();
    // The second step repeats the first, so the kept layouts are used unchanged. The next ones
    // change the value, the name, the case and the size one at a time, then empty one text after
    // the other, and the last changes everything at once.
    struct Step {
        const char* name;
        const char* value;
        YSize size;
        bool upperCase;
    } steps[] = {{"Gain", "-3.5 dB", {72, 48}, true},  {"Gain", "-3.5 dB", {72, 48}, true},
                 {"Gain", "-4.0 dB", {72, 48}, true},  {"Pan", "-4.0 dB", {72, 48}, true},
                 {"Pan", "-4.0 dB", {72, 48}, false},  {"Pan", "-4.0 dB", {90, 40}, false},
                 {"Pan", "", {90, 40}, false},         {"", "12 %", {90, 40}, false},
                 {"Frequency", "1.25 kHz", {90, 60}, true}};
    // This knob lives through all the steps and so carries its layouts along, while the fresh one
    // is made anew in each step.
    TextKnob kept(*style);
    bool textShown = false;
    for (const Step& step : steps) {
        // The texts and the case flag are plain fields, written without any call that could tell
        // the knob of a change. The next paint has to notice by itself that its layouts are out of
        // date.
        const auto apply = [&](TextKnob& knob) {
            knob.name = Text(step.name);
            knob.value = Text(step.value);
            knob.SetSize(step.size);
            knob.enableUpperCase = step.upperCase;
        };
        apply(kept);
        TextKnob fresh(*style);
        apply(fresh);
        const std::vector<uint32_t> expected = PaintedPixels(fresh, *style);
        EXPECT_EQ(PaintedPixels(kept, *style), expected) << step.name << " " << step.value;
        // A knob without texts is painted for comparison. If texts never reached the bitmap, the
        // kept and the fresh knob would match in every step and the test would show nothing.
        TextKnob blank(*style);
        blank.SetSize(step.size);
        // One step in which the texts leave a mark is enough, so the result is gathered over the
        // loop and checked once after it.
        textShown = textShown || PaintedPixels(blank, *style) != expected;
    }
    EXPECT_TRUE(textShown);
}
