// Element state sets and images: reading (defaults, oversampling, variants), the state rule, the
// element table, painting through the software drawer, recoloured copies, and the safe reading of
// damaged values.

#include "StyleTestSupport.h"

#include "gui/control/YControl.h"
#include "gui/softdraw/drawer/YDrawerToYBitmap.h"
#include "xml/YXMLItem.h"

#include <gtest/gtest.h>

using namespace styletest;

namespace {

// Blending and resampling may move a channel by a few steps.
::testing::AssertionResult Near(uint32_t actual, uint32_t expected) {
    // Compares the four bytes of an ARGB value one by one, alpha at shift 24 included. A
    // difference of 6 passes and 7 fails. The shift binds tighter than the mask, so 0xFF800000 at
    // shift 16 gives 0x80 = 128.
    for (int shift : {0, 8, 16, 24}) {
        // The bytes become signed ints before the subtraction; as unsigned values 3 - 5 would wrap
        // to a huge number.
        const int a = static_cast<int>(actual >> shift & 255), e = static_cast<int>(expected >> shift & 255);
        if (std::abs(a - e) > 6)
            return ::testing::AssertionFailure() << std::hex << actual << " is not near " << expected;
    }
    return ::testing::AssertionSuccess();
}

// Gives a named sub-item of the library's definition to write test attributes into. The reference
// points into the library, which has to outlive its use. A name of its own for each group of
// attributes keeps one group from being read with another.
YXMLItem& Item(YResourceLibrary& library, const char* name) {
    return library.GetDefinition().GetOrAddSubItem(YString::FromCString(name));
}

} // namespace

// The three images present are told apart by their blue value and the seven alphas by their tens,
// so one lookup shows exactly what the rule took. Image and alpha are chosen separately: a state
// whose image is missing borrows another image but keeps the alpha of its own state.
TEST(StateRule, ImageAndAlphaFollowTheStateWithFallbacks) {
    // focused and clickedhl images present, the others missing.
    auto library = MakeLibrary(Definition(
        "", "<value normalalpha=\"10\" Focusedalpha=\"20\" HLalpha=\"30\" FocusedHLalpha=\"40\" Clickedalpha=\"50\" "
            "ClickedHLalpha=\"60\" Disabledalpha=\"70\"><normal color=\"000001\"/><focused color=\"000002\"/>"
            "<clickedhl color=\"000006\"/></value>"));
    auto style = ReadStyle(library);
    const YStyleElementStates& states = style->valueStates;
    struct Case {
        // Bit 1 stands for enabled, 2 for focused, 4 for hl and 8 for clicked. For 1 | 8 | 2 there
        // is no clicked image, so the focused one (blue 2) is taken with the clicked alpha 50.
        // Adding 4 finds the clickedhl image, blue 6 with alpha 60, and the focus no longer
        // matters.
        uint8_t state;
        uint8_t blue;
        uint8_t alpha;
    } cases[] = {
        {0, 1, 70},           // disabled without its image: normal, disabled alpha
        {1, 1, 10},           {1 | 2, 2, 20},     {1 | 4, 1, 30},     {1 | 2 | 4, 2, 40},
        {1 | 8, 1, 50},       // clicked without clicked image: as not clicked, clicked alpha
        {1 | 8 | 4, 6, 60},   {1 | 8 | 2, 2, 50}, {1 | 8 | 2 | 4, 6, 60},
    };
    for (const Case& c : cases) {
        // The cast to int makes the message show the state as a number; a uint8_t would be printed
        // as a character.
        EXPECT_EQ(states.ChooseImage(c.state).drawing.color.blue, c.blue) << int(c.state);
        EXPECT_EQ(states.ChooseAlpha(c.state), c.alpha) << int(c.state);
    }
}

// The value element has no normal child, yet state 0 is expected to be present with the element's
// own colour and no bitmap. The hl child inherits the triangle corner (9) and replaces just the
// gradient. Its 0 must not leak back into the normal state, which keeps the reader's 16.
TEST(StateSets, ElementAttributesAreTheDefaultsOfEveryStateAndMissingNormalIsPresent) {
    auto style = ReadStyle(MakeLibrary(Definition(
        "", "<value color=\"102030\" cornertype=\"Triangle\" borderx=\"5\"><hl gradient=\"0\"/></value>")));
    const YStyleElementStates& states = style->valueStates;
    EXPECT_EQ(states.images[0].present, 1);
    EXPECT_TRUE(states.images[0].variants.empty());
    EXPECT_EQ(states.images[0].drawing.color.ToArgb(), 0xFF102030u);
    EXPECT_EQ(states.images[2].drawing.cornerType, 9);
    EXPECT_EQ(states.images[2].drawing.gradient, 0);
    EXPECT_EQ(states.images[0].drawing.gradient, 16);
    EXPECT_EQ(states.images[1].present, 0);
    EXPECT_EQ(states.borderX, 5);
    EXPECT_EQ(states.borderY, 2) << "the reader's default";
}

// The written sizes count pixels of the oversampled picture, so bitmap, corner and borders are
// multiplied by Resize / Oversampling. At 1.5 the factor is 0.75: 40 x 20 becomes 30 x 15, the
// corner 8 becomes 6, the border 4 becomes 3 and the content offset 6 * 0.75 = 4.5 ends as 4. At 2
// the factor is 1 and the numbers stay as written.
TEST(StateSets, OversampledImagesAreResampledAndTheirBordersDivided) {
    const std::string item = "<value borderx=\"4\" contentoffsetx=\"6\"><normal><image id=\"img\" Oversampling=\"2\" "
                             "hcorner=\"8\"/></normal></value>";
    struct Case {
        const char* resize;
        int32_t width, height, borderX, offsetX, hCorner;
    } cases[] = {{"1", 20, 10, 2, 3, 4}, {"1.5", 30, 15, 3, 4, 6}, {"2", 40, 20, 4, 6, 8}};
    for (const Case& c : cases) {
        auto style = ReadStyle(MakeLibrary(Definition(std::string("Resize=\"") + c.resize + "\"", item),
                                           {{"img", MakeTGA(40, 20, 0xFF808080u)}}));
        const YStyleElementStates& states = style->valueStates;
        // Asserted rather than expected, because the next line takes the first variant and an
        // empty list would be read out of bounds.
        ASSERT_EQ(states.images[0].variants.size(), 1u);
        const YStyleImageVariant& variant = *states.images[0].variants[0];
        EXPECT_EQ(variant.bitmap.GetWidth(), c.width) << c.resize;
        EXPECT_EQ(variant.bitmap.GetHeight(), c.height) << c.resize;
        EXPECT_EQ(variant.placement.hCorner, c.hCorner) << c.resize;
        EXPECT_EQ(states.borderX, c.borderX) << c.resize;
        EXPECT_EQ(states.contentOffsetX, c.offsetX) << c.resize;
    }
}

TEST(StateSets, DamagedOversamplingAndFrameStripsNeitherDivideByZeroNorLeaveTheBitmap) {
    // The image keeps a pointer to this number and not a copy, so it has to live until the
    // painting below is done.
    const double value = 0.8;
    auto style = ReadStyle(MakeLibrary(
        Definition("Resize=\"2\"", "<value><normal><image id=\"img\" Oversampling=\"0\"/></normal></value>"
                                   "<selector><normal><image id=\"wide\" Oversampling=\"-3\"/></normal></selector>"),
        {{"img", MakeTGA(8, 4, 0xFF00FF00u)}, {"wide", MakeTGA(16, 4, 0xFF0000FFu)}}));
    const YStyleImageVariant& variant = *style->valueStates.images[0].variants[0];
    EXPECT_EQ(variant.placement.oversampling, 1);
    EXPECT_EQ(variant.bitmap.GetWidth(), 8) << "scale mode 0 leaves an image that is not oversampled";
    // A strip lower than wide painted as frames holds no frame: nothing of it is drawn.
    YStyleImage& wide = style->selectorStates.images[0];
    // Setting a frame value makes the painting treat the bitmap as a column of square frames. This
    // one is 16 wide and 4 high, so 4 / 16 gives zero whole frames, and the painting has to stop
    // before it picks one. The black target then stays as filled.
    wide.frameValue = &value;
    YBitmap target(20, 20);
    target.Fill(YColor::FromArgb(0xFF000000u));
    YDrawerToYBitmap drawer(&target, false);
    wide.Paint(nullptr, drawer, YRect{0, 0, 19, 19}, 255, true);
    EXPECT_TRUE(Near(target.PixelAt(10, 10).ToArgb(), 0xFF000000u));
}

// A variant fits when the area is at least as wide as its minimum. Width 100 satisfies all three
// variants and gets v80 because it stands first; 50 fails v80 and takes v40; 20 is left with v0.
// The order in the file decides, so a variant without a minimum placed first would hide the
// others.
TEST(Variants, TheFirstVariantInFileOrderThatFitsIsUsed) {
    const std::string variants = "<value><normal>"
                                 "<image id=\"v80\" minw=\"80\"/><image id=\"v40\" minw=\"40\"/><image id=\"v0\"/>"
                                 "</normal></value>";
    auto style = ReadStyle(MakeLibrary(Definition("", variants), {{"v80", MakeTGA(4, 4, 0xFF800000u)},
                                                                  {"v40", MakeTGA(4, 4, 0xFF008000u)},
                                                                  {"v0", MakeTGA(4, 4, 0xFF000080u)}}));
    struct Case {
        int32_t width;
        uint32_t color;
    } cases[] = {{100, 0xFF800000u}, {50, 0xFF008000u}, {20, 0xFF000080u}};
    for (const Case& c : cases) {
        YBitmap target(c.width, 10);
        target.Fill(YColor::FromArgb(0xFF000000u));
        YDrawerToYBitmap drawer(&target, false);
        // Right and bottom belong to a YRect, hence width - 1: a target 100 wide is covered by 0
        // to 99.
        style->valueStates.Paint(nullptr, drawer, YRect{0, 0, c.width - 1, 9}, 1, true);
        EXPECT_TRUE(Near(target.PixelAt(c.width / 2, 5).ToArgb(), c.color)) << c.width;
    }
}

// Each paint with a new control colour adds a recoloured bitmap to the variant's cache. Forty
// different colours are enough to fill it, after which older copies have to give way instead of
// the cache growing on.
TEST(Variants, RecolouredCopiesAreCachedPerControlColourUpToTheLimit) {
    auto style = ReadStyle(MakeLibrary(
        Definition("", "<value><normal changecolorbycolorize=\"255\"><image id=\"img\"/></normal></value>"),
        {{"img", MakeTGA(4, 4, 0xFF808080u)}}));
    YControl control(nullptr, YString("c"));
    YBitmap target(4, 4);
    YDrawerToYBitmap drawer(&target, false);
    const YStyleImageVariant& variant = *style->valueStates.images[0].variants[0];
    for (uint32_t i = 0; i < 40; ++i) {
        // The red byte runs from 0 to 39 * 6 = 234 and so does not spill into alpha. The fixed
        // blue 0x20 and the full alpha keep the colour from being 0, which stands for a control
        // without a colour.
        control.colorize = 0xFF000000u | (i * 6) << 16 | 0x20;
        style->valueStates.Paint(&control, drawer, YRect{0, 0, 3, 3}, 1, true);
    }
    // The cache settles at one entry more than the limit, with the newest at the front: i = 39,
    // red 234.
    EXPECT_EQ(variant.cache.size(), YStyleImageVariant::kCacheLimit + 1);
    EXPECT_EQ(variant.cache.front().first, 0xFF000000u | (39u * 6) << 16 | 0x20);
    control.colorize = 0;
    // The bitmap is opaque and covers the whole target, so nothing of the last recoloured paint
    // can show through the comparison.
    style->valueStates.Paint(&control, drawer, YRect{0, 0, 3, 3}, 1, true);
    EXPECT_TRUE(Near(target.PixelAt(1, 1).ToArgb(), 0xFF808080u)) << "without a control colour the bitmap is drawn as it is";
}

// The readers' last argument applies when the attribute is missing, as in the 5 that comes back
// for "missing". A text that is present but unknown or empty gives the reader's own value instead:
// "sideways" reads as 2 although 0 was passed, and an empty corner type as 1 although 4 was
// passed.
TEST(Readers, EnumerationsAndColourChangesTakeTheirFallbacks) {
    auto library = MakeLibrary(Definition("", ""));
    YXMLItem& item = Item(*library, "probe");
    // Writes a text attribute to the item "probe", which the lambda holds by reference. The items
    // created further down need their own SetAttribute calls.
    auto set = [&item](const char* key, const char* value) {
        YVariant v;
        v.SetText(YString::FromCString(value));
        item.SetAttribute(YHashedString(key), v);
    };
    set("gradienttype", "sideways");
    set("cornertype", "");
    set("inversion", "NOT INVERTED");
    set("colorizationalgorithm", "");
    EXPECT_EQ(ReadGradientType(item, YString("gradienttype"), 0), 2);
    EXPECT_EQ(ReadGradientType(item, YString("missing"), 5), 5);
    EXPECT_EQ(ReadCornerType(item, YString("cornertype"), 4), 1);
    EXPECT_EQ(ReadInversionKind(item, YString("inversion"), 3), 0);
    EXPECT_EQ(ReadBrightnessMode(item, YString("colorizationalgorithm"), 2), 0);

    YColorChange change;
    YXMLItem& second = Item(*library, "second");
    YVariant v;
    v.SetInt32(200);
    second.SetAttribute(YHashedString("changecolortomain2"), v);
    YColorChange::Read(change, second, YColorChange{}, YString());
    EXPECT_EQ(change.controlAmount, 200);
    YXMLItem& fifth = Item(*library, "fifth");
    fifth.SetAttribute(YHashedString("changecolortomain4"), v);
    // The same object is read into again. The expected 0 also shows that the 200 of the previous
    // read does not survive: a read starts from the defaults passed in, not from what the target
    // held.
    YColorChange::Read(change, fifth, YColorChange{}, YString());
    EXPECT_EQ(change.controlAmount, 0) << "the fifth main colour does not raise the control amount";
    // With the prefix "label" the attribute names are looked up with the prefix in front. The
    // plain changecolortomain1 on the same item is therefore not taken, and its amount stays at
    // the default 0.
    YXMLItem& labelled = Item(*library, "labelled");
    labelled.SetAttribute(YHashedString("labelchangecolortomain0"), v);
    labelled.SetAttribute(YHashedString("changecolortomain1"), v);
    YColorChange::Read(change, labelled, YColorChange{}, YString("label"));
    EXPECT_EQ(change.mainAmount[0], 200);
    EXPECT_EQ(change.mainAmount[1], 0);

    YStyleDrawing drawing;
    YXMLItem& colors = Item(*library, "colors8");
    set("op", "alphablend");
    YVariant text;
    // Eight digits are read as red, green, blue and then alpha, while ToArgb puts the alpha first:
    // 11223380 becomes 0x80112233.
    text.SetText(YString("11223380"));
    colors.SetAttribute(YHashedString("color"), text);
    text.SetText(YString("Nonsense"));
    colors.SetAttribute(YHashedString("op"), text);
    auto style = ReadStyle(library);
    YStyleDrawing::Read(drawing, colors, *style, YStyleDrawing{});
    EXPECT_EQ(drawing.color.ToArgb(), 0x80112233u);
    EXPECT_EQ(drawing.mode, 1);
}

// The brightest channel b becomes 255 - b and the others shrink or grow in proportion, so the hue
// stays. Red FF turns into 0, which is black. For 804000 the 0x80 gives 127 = 0x7F and the half as
// bright 0x40 gives 0x3F; its alpha 0x40 is not touched. Black has no hue to keep and becomes
// white.
TEST(InvertedReading, ColoursAreBrightnessInvertedUnderInvertColors) {
    auto style = ReadStyle(MakeLibrary(Definition(
        "InvertColors=\"1\"", "<value><normal color=\"FF0000\" rectanglecolor=\"80400040\"/><hl color=\"000000\"/></value>")));
    EXPECT_EQ(style->valueStates.images[0].drawing.color.ToArgb(), 0xFF000000u);
    EXPECT_EQ(style->valueStates.images[0].drawing.rectangleColor.ToArgb(), 0x407F3F00u);
    EXPECT_EQ(style->valueStates.images[2].drawing.color.ToArgb(), 0xFFFFFFFFu);
}

// The table maps element codes to states, borders and offsets. At Resize 2 the image borders and
// the content offset keep their written numbers, while the default layout border is scaled: 3
// becomes 6 for the button.
TEST(ElementTable, RowsComeFromTheirElementsAndLooksFallBack) {
    auto style = ReadStyle(MakeLibrary(Definition(
        "Resize=\"2\"", "<control><image borderx=\"3\" bordery=\"1\"/></control>"
                        "<edit><image borderx=\"6\" invertclicked=\"1\"/></edit>"
                        "<button><image borderx=\"1\" contentoffsetx=\"2\" deflayoutborderx=\"3\"/></button>")));
    for (int32_t code : {0, 1, 7}) EXPECT_EQ(style->GetElementEntry(code).states, nullptr) << code;
    // Backgrounds grow by ScaleX(8) - 8 at factor 2; display and editor show the control element.
    EXPECT_EQ(style->GetElementEntry(4).borderX, 3 + 8);
    EXPECT_EQ(style->GetElementEntry(5).borderX, 3 + 8);
    // The address is compared, not the content: the row has to refer to the style's own control
    // states, not to a copy of them.
    EXPECT_EQ(style->GetElementEntry(6).states, &style->control.states);
    // Value and selector fall back to the edit element.
    EXPECT_EQ(style->GetElementEntry(19).states, &style->edit.states);
    EXPECT_EQ(style->GetElementEntry(20).borderX, 6 + 8 * 0) << "the edit is no background";
    EXPECT_EQ(style->GetElementEntry(8).contentOffsetX, 2);
    YControl control(nullptr, YString("b"));
    control.SetControlType(YControl::kButton);
    int32_t x = 0, y = 0;
    // The borders come back through the two reference arguments, chosen by the type the control
    // has at this moment. The same control is turned into an edit afterwards and then answers for
    // that element.
    style->GetDefLayoutBorderOf(control, x, y);
    EXPECT_EQ(x, 6);
    control.SetControlType(YControl::kEdit);
    EXPECT_FALSE(style->IsInverted(control, 1));
    EXPECT_TRUE(style->IsInverted(control, 1 | 8)) << "invertclicked";
}

TEST(ElementTable, PlacedKnobsNeedEnabledAnEmptyVerticalTrackerIsTheTurnedTrackerAndCheckMarksWidenTheBox) {
    auto style = ReadStyle(MakeLibrary(Definition(
        "", "<knob><image borderx=\"5\"/></knob><knobincontrol><image borderx=\"7\"/></knobincontrol>"
            "<knobindisplay enabled=\"0\"/><knobineditor enabled=\"1\"><image borderx=\"9\"/></knobineditor>"
            "<tracker><image borderx=\"4\" bordery=\"1\"/></tracker><vtracker/>"
            "<checkbox contentspace=\"3\"><image borderx=\"2\"/><on><normal width=\"12\"/></on></checkbox>")));
    // Each entry of knobInLook points either at the shared knob or at the knob read for that
    // place. Having an item of its own is not enough: knobincontrol brings a border of 7 but no
    // enabled attribute, so the shared knob stays in use.
    EXPECT_EQ(style->knobInLook[0], &style->knob) << "present without enabled";
    EXPECT_EQ(style->knobInLook[1], &style->knob) << "enabled 0";
    EXPECT_EQ(style->knobInLook[2], &style->knobIn[2]);
    EXPECT_EQ(style->knobIn[2].image.borderX, 9);
    // The vtracker item is empty, so the tracker's borders are taken over with the axes exchanged:
    // 4 and 1 become 1 and 4.
    EXPECT_EQ(style->vTracker.track.borderX, 1);
    EXPECT_EQ(style->vTracker.track.borderY, 4);
    // The mark's width 12 and the space 3 give (12 + 3 + 1) / 2 = 8 more room at the side.
    EXPECT_EQ(style->GetElementEntry(10).borderX, 2 + 8);
    EXPECT_EQ(style->GetElementEntry(10).contentOffsetX, 8);
}

// The same style object is read twice, first with a complete definition and then with one that
// fails halfway. The different borders, 6 and 3, show afterwards which parts had already been
// replaced when the exception came.
TEST(ElementTable, AMissingCheckIconStopsTheReadingBeforeTheTableIsBuilt) {
    std::string fonts = BasicDefinitionItems();
    // Cuts the basic items off before their check-box icons, so that the incomplete entry added
    // below is the one the reader finds.
    fonts = fonts.substr(0, fonts.find("<controlcheckbox"));
    YTexturedStyle style;
    style.SetResources(MakeLibrary(Definition("", "<control><image borderx=\"6\"/></control>")));
    style.ReadDefinition(nullptr);
    style.SetResources(MakeLibrary("<style>" + fonts +
                                   "<controlcheckbox iconon=\"a\" icongrayed=\"c\"/>"
                                   "<control><image borderx=\"3\"/></control></style>"));
    try {
        style.ReadDefinition(nullptr);
        // FAIL leaves the test at once, so the checks after the try block run just when the
        // expected exception was caught.
        FAIL() << "no exception";
    } catch (const YException& e) {
        EXPECT_EQ(Utf8(e.GetMessage()), "Could not find required attribute (iconoff).");
    }
    EXPECT_EQ(style.control.states.borderX, 3) << "elements read before keep their content";
    // A row carries its own copy of the border, which is why it can still say 6 while the element
    // it belongs to already says 3.
    EXPECT_EQ(style.GetElementEntry(4).borderX, 6) << "the table keeps its old rows";
}

TEST(Variants, ReadingAppliesCornersMinimumsAndPixelChanges) {
    // Two frames of 2 x 2: the second stored as differences to the first, biased by 128.
    std::vector<uint32_t> strip = {0x80102030u, 0x80102030u, 0x80102030u, 0x80102030u,
                                   0x80808081u, 0x80808081u, 0x80808081u, 0x80808081u};
    auto style = ReadStyle(MakeLibrary(
        Definition("", "<value><normal>"
                       "<image id=\"grey\" hcorner=\"10\" minw=\"5\" vcorner=\"2\" minh=\"25\"/>"
                       "<image id=\"grey\" changebrightness=\"1\"/>"
                       "<image id=\"grey\" changecontrast=\"1\" changebrightness=\"0\"/>"
                       "<image id=\"strip\" knobcompression=\"1\"/>"
                       "</normal></value>"),
        {{"grey", MakeTGA(2, 2, 0xFF404040u)}, {"strip", MakeTGA(2, 4, strip)}}));
    const auto& variants = style->valueStates.images[0].variants;
    ASSERT_EQ(variants.size(), 4u);
    // Two corners of 10 and one pixel between them need 21, more than the written minimum of 5. In
    // the other direction 2 * 2 + 1 = 5 is less than the written 25, so the larger number wins
    // each time.
    EXPECT_EQ(variants[0]->placement.minWidth, 21);
    EXPECT_EQ(variants[0]->placement.minHeight, 25);
    // Full brightness turns the grey into white. In the next variant the full contrast change
    // comes with a brightness of 0, and the grey stays as it was.
    EXPECT_EQ(variants[1]->bitmap.PixelAt(0, 0).ToArgb(), 0xFFFFFFFFu);
    EXPECT_EQ(variants[2]->bitmap.PixelAt(0, 0).ToArgb(), 0xFF404040u);
    // Second frame: byte above + byte - 128 (modulo 256).
    EXPECT_EQ(variants[3]->bitmap.PixelAt(1, 3).ToArgb(), 0x80102031u);
    // Without "Oversampling" a variant is not oversampled, whatever its state says.
    EXPECT_EQ(variants[0]->placement.oversampling, 1);
}

TEST(Painting, AnImageWithoutVariantsStillPaintsItsRectangleWithItsStateAlpha) {
    auto style = ReadStyle(MakeLibrary(Definition(
        "", "<value Disabledalpha=\"128\"><normal color=\"FF0000\" gradient=\"0\" cornertype=\"Normal\"/></value>")));
    YBitmap target(10, 10);
    target.Fill(YColor::FromArgb(0xFF000000u));
    YDrawerToYBitmap drawer(&target, false);
    style->valueStates.Paint(nullptr, drawer, YRect{0, 0, 9, 9}, 1, true);
    EXPECT_TRUE(Near(target.PixelAt(5, 5).ToArgb(), 0xFFFF0000u));
    // The target is made black again, because half-transparent red over the red of the first paint
    // would be red at any alpha.
    target.Fill(YColor::FromArgb(0xFF000000u));
    style->valueStates.Paint(nullptr, drawer, YRect{0, 0, 9, 9}, 0, true);
    EXPECT_TRUE(Near(target.PixelAt(5, 5).ToArgb(), 0xFF800000u)) << "disabled: half the alpha";
}

TEST(Variants, LaidOutCopiesGiveThePixelsOfAFreshPaintAlsoWhenClipped) {
    // An image with a gradient in both directions, so that every sampled pixel tells where it came from.
    std::vector<uint32_t> pixels;
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x) pixels.push_back(0xC0000000u | (x * 30) << 16 | (y * 30) << 8 | 0x40);
    auto style = ReadStyle(MakeLibrary(
        Definition("", "<value><normal><image id=\"g\" hcorner=\"2\" vcorner=\"2\"/></normal></value>"),
        {{"g", MakeTGA(8, 8, pixels)}}));
    const YStyleImage& image = style->valueStates.Normal();
    // Paints into a fresh target of the same colour each time, so two results differ only through
    // the paint itself. The pixels come back row by row, 48 to a row, which is the order that the
    // lambda below indexes.
    auto paint = [&](const YRect& clip, const YRect& rect) {
        YBitmap target(48, 24);
        target.Fill(YColor::FromArgb(0xFF102030u));
        YDrawerToYBitmap drawer(&target, false);
        drawer.SetClipRectangle(clip);
        image.Paint(nullptr, drawer, rect, 200, true);
        std::vector<uint32_t> argb;
        for (int32_t y = 0; y < 24; ++y)
            for (int32_t x = 0; x < 48; ++x) argb.push_back(target.PixelAt(x, y).ToArgb());
        return argb;
    };
    auto at = [](const std::vector<uint32_t>& argb, int32_t x, int32_t y) { return argb[size_t(y) * 48 + size_t(x)]; };
    // The first paint lays the copy out; the second puts it down.
    const YRect rect{3, 2, 42, 21};
    const std::vector<uint32_t> first = paint(YRect{0, 0, 47, 23}, rect);
    EXPECT_EQ(image.variants.front()->sliced.size(), 1u);
    const std::vector<uint32_t> second = paint(YRect{0, 0, 47, 23}, rect);
    // A repaint of a part shows that part's pixels of the whole paint, and nothing outside it.
    const YRect part{10, 5, 29, 14};
    const std::vector<uint32_t> clipped = paint(part, rect);
    // Mismatches are counted and checked once after the loops, which gives one failure instead of
    // one for each pixel.
    int32_t different = 0, outside = 0;
    for (int32_t y = 0; y < 24; ++y)
        for (int32_t x = 0; x < 48; ++x) {
            different += at(first, x, y) != at(second, x, y);
            const bool inside = x >= part.left && x <= part.right && y >= part.top && y <= part.bottom;
            if (inside)
                different += at(clipped, x, y) != at(first, x, y);
            else
                outside += at(clipped, x, y) != 0xFF102030u;
        }
    EXPECT_EQ(different, 0);
    EXPECT_EQ(outside, 0);
    // Without the copy (a size seen for the first time) the pixels are the drawer's own.
    YBitmap direct(48, 24);
    direct.Fill(YColor::FromArgb(0xFF102030u));
    YDrawerToYBitmap drawer(&direct, false);
    // Draws past the image's copies to get the reference pixels. The alpha follows the image's own
    // calculation: with a drawing alpha of 255 it is 200 * 256 >> 8 = 200, so the added 1 makes
    // full alpha change nothing. The counter goes on from the comparison above.
    drawer.StretchNineSlice(rect, image.variants.front()->bitmap, YRect{0, 0, 7, 7}, YSize{2, 2}, 0, 0, 0,
                            static_cast<uint8_t>((200 * (image.drawing.alpha + 1)) >> 8), 1, 1.0);
    for (int32_t y = 0; y < 24; ++y)
        for (int32_t x = 0; x < 48; ++x) different += direct.PixelAt(x, y).ToArgb() != at(first, x, y);
    EXPECT_EQ(different, 0);
    (void)paint(YRect{0, 0, 47, 23}, YRect{0, 0, 20, 20});
    // Copies are kept by size: 21 x 21 is new, so it stands beside the 40 x 20 one.
    EXPECT_EQ(image.variants.front()->sliced.size(), 2u);
    // Large sizes (a window being resized) keep the copies within their pixel budget.
    YBitmap large(1024, 1024);
    YDrawerToYBitmap largeDrawer(&large, false);
    // Each size is painted once and laid out at once, 1024 x 1020 = 1044480 pixels being the
    // largest. Older copies have to go when the sum would pass the budget, and the newest stands
    // at the front.
    for (int32_t height : {1000, 1010, 1020}) image.Paint(nullptr, largeDrawer, YRect{0, 0, 1023, height - 1}, 255, true);
    int64_t held = 0;
    for (const auto& entry : image.variants.front()->sliced) held += int64_t{entry.size.width} * entry.size.height;
    EXPECT_LE(held, YStyleImageVariant::kSlicedPixelBudget);
    EXPECT_EQ(image.variants.front()->sliced.front().size, (YSize{1024, 1020}));
    // A size above the lay-out-at-once limit is laid out when it is painted a second time running,
    // and both paints give the sampled pixels.
    YBitmap wide(1100, 1000);
    YDrawerToYBitmap wideDrawer(&wide, false);
    // At 1100 x 1000 = 1100000 pixels the first paint must leave no copy behind. The second must
    // follow without another size in between, since the rule asks for the same size twice running.
    const YRect whole{0, 0, 1099, 999};
    std::vector<uint32_t> paints[2];
    for (std::vector<uint32_t>& argb : paints) {
        wide.Fill(YColor::FromArgb(0xFF102030u));
        image.Paint(nullptr, wideDrawer, whole, 200, true);
        for (int32_t y = 0; y < 1000; y += 7)
            for (int32_t x = 0; x < 1100; x += 3) argb.push_back(wide.PixelAt(x, y).ToArgb());
        // The right side is false in the first round and true in the second, so one line checks
        // both that the copy is absent and that it then appears.
        EXPECT_EQ(image.variants.front()->sliced.front().size == (YSize{1100, 1000}), &argb == &paints[1]);
    }
    EXPECT_EQ(paints[0], paints[1]);
}

// Each fill mode's laid-out copy, put down, gives the drawer's own pixels for the same cells: the
// copy is not cleared first where its cells cover it, and a disabled cell stays transparent (over
// the target's own colour) whatever the copy's fresh memory held.
TEST(Variants, LaidOutCopiesOfEveryFillModeGiveTheDrawersPixels) {
    struct Case {
        const char* name;
        const char* attributes;
        // The numbers are the drawer's codes for the texts beside them: 0 is stretched, 1
        // HPattern, 2 VPattern and 4 Disabled. Both columns have to be changed together, because
        // the texts go to the style and the codes to the direct drawing it is compared with.
        uint8_t fill, hFill, vFill;
    };
    const Case cases[] = {
        {"stretched", "", 0, 0, 0},
        {"repeated edges", " hfill=\"HPattern\" vfill=\"VPattern\"", 0, 1, 2},
        {"repeated middle", " fill=\"VPattern\"", 2, 0, 0},
        {"disabled middle", " fill=\"Disabled\"", 4, 0, 0},
        {"disabled edges", " hfill=\"Disabled\" vfill=\"HPattern\"", 0, 4, 1},
    };
    std::vector<uint32_t> pixels;
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x) pixels.push_back(0xC0000000u | (x * 30) << 16 | (y * 30) << 8 | 0x40);
    const YRect rect{2, 1, 29, 26};
    const auto pixelsOf = [](const YBitmap& bitmap) {
        std::vector<uint32_t> argb;
        for (int32_t y = 0; y < bitmap.GetHeight(); ++y)
            for (int32_t x = 0; x < bitmap.GetWidth(); ++x) argb.push_back(bitmap.PixelAt(x, y).ToArgb());
        return argb;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string image = std::string("<value><normal><image id=\"g\" hcorner=\"2\" vcorner=\"3\"") +
                                  c.attributes + "/></normal></value>";
        auto style = ReadStyle(MakeLibrary(Definition("", image), {{"g", MakeTGA(8, 8, pixels)}}));
        const YStyleImage& normal = style->valueStates.Normal();
        YBitmap expected(32, 28);
        expected.Fill(YColor::FromArgb(0xFF102030u));
        YDrawerToYBitmap direct(&expected, false);
        direct.StretchNineSlice(rect, normal.variants.front()->bitmap, YRect{0, 0, 7, 7}, YSize{2, 3}, c.fill, c.hFill,
                                c.vFill, 255, kModeAlphaBlend, 1.0);
        // The style is new for each case, so the first round lays the copy out and the second puts
        // it down. Both must match the reference.
        for (int32_t paint = 0; paint < 2; ++paint) {
            YBitmap target(32, 28);
            target.Fill(YColor::FromArgb(0xFF102030u));
            YDrawerToYBitmap drawer(&target, false);
            normal.Paint(nullptr, drawer, rect, 255, true);
            EXPECT_EQ(pixelsOf(target), pixelsOf(expected)) << "paint " << paint;
        }
        ASSERT_EQ(normal.variants.front()->sliced.size(), 1u);
    }
}

// A laid-out copy with nothing to show is not put down; one with a single visible pixel, at either
// end of its pixels, is. Each second paint puts the copy down over a fresh target.
TEST(Variants, OnlyLaidOutCopiesWithoutAVisiblePixelAreLeftOut) {
    struct Case {
        const char* name;
        int32_t visible; // index of the one pixel with alpha, or -1
    };
    for (const Case& c : {Case{"none", -1}, Case{"the first", 0}, Case{"the last", 63}}) {
        SCOPED_TRACE(c.name);
        // The pixels are white with alpha 0. The colour bytes are set on purpose, so that a test
        // for nonzero pixels instead of nonzero alpha would wrongly call the copy visible.
        std::vector<uint32_t> pixels(64, 0x00FFFFFFu);
        if (c.visible >= 0) pixels[size_t(c.visible)] = 0xFFFF0000u;
        auto style = ReadStyle(MakeLibrary(
            Definition("", "<value><normal><image id=\"g\" hcorner=\"2\" vcorner=\"2\"/></normal></value>"),
            {{"g", MakeTGA(8, 8, pixels)}}));
        const YStyleImage& image = style->valueStates.Normal();
        const YRect rect{3, 2, 26, 15};
        for (int32_t paint = 0; paint < 2; ++paint) {
            YBitmap target(32, 20);
            target.Fill(YColor::FromArgb(0xFF102030u));
            YDrawerToYBitmap drawer(&target, false);
            image.Paint(nullptr, drawer, rect, 255, true);
            int32_t changed = 0;
            for (int32_t y = 0; y < 20; ++y)
                for (int32_t x = 0; x < 32; ++x) changed += target.PixelAt(x, y).ToArgb() != 0xFF102030u;
            EXPECT_EQ(changed, c.visible >= 0 ? 1 : 0) << "paint " << paint;
            // Index 0 is the top left source pixel and 63 = 7 * 8 + 7 the bottom right one. Both
            // lie in the 2 x 2 corners, which are not stretched, so one source pixel becomes
            // exactly one target pixel in the matching corner of the area.
            const YPoint corner = c.visible == 0 ? YPoint{rect.left, rect.top} : YPoint{rect.right, rect.bottom};
            if (c.visible >= 0) {
                EXPECT_EQ(target.PixelAt(corner.x, corner.y).ToArgb(), 0xFFFF0000u);
            }
        }
        ASSERT_EQ(image.variants.front()->sliced.size(), 1u);
        EXPECT_EQ(image.variants.front()->sliced.front().transparent, c.visible < 0);
    }
}
