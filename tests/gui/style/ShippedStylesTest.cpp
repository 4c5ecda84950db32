// The project's own styles (tools/gen_styles.py): each loads, every element and state the controls
// use resolves to a picture, and the shared icons, cursors and colour schemes are complete.

#include "StyleTestSupport.h"

#include "gui/control/YControl.h"
#include "gui/control/names/YNameTables.h"
#include "gui/drawing/fonts/YFont.h"
#include "gui/drawing/raster/YBitmap.h"
#include "gui/drawing/text/YText.h"
#include "gui/style/YStyleAssets.h"
#include "gui/style/YStyleInstallation.h"
#include "gui/style/YStyleSettingsPresets.h"
#include "system/files/YFile.h"
#include "system/module/YModule.h"
#include "xml/YXMLItem.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>

using namespace styletest;

namespace {

// Builds a style from the shipped folder in the order the class needs: folder first, then the
// settings that name the file, then the definition. Resize goes in as text, so a caller can pass
// "2" to get the pictures at double size. The caller owns the style, and pointers taken from it
// are good only while it lives.
std::unique_ptr<YTexturedStyle> LoadShipped(const char* name, const char* resize = "1") {
    auto style = std::make_unique<YTexturedStyle>();
    style->styleFolder = YString::FromCString(ShippedStylesFolder().c_str());
    YXMLItem settings;
    YVariant v;
    v.SetText(YString::FromCString(name));
    settings.SetAttribute(YHashedString("Style"), v);
    v.SetText(YString::FromCString(resize));
    settings.SetAttribute(YHashedString("Resize"), v);
    style->ApplySettings(settings);
    style->ReadDefinition(nullptr);
    return style;
}

// Looks at the normal state alone. A state that is present but has neither an image variant nor a
// drawing colour with some alpha counts as having no picture, so an entry that would paint nothing
// fails here.
bool HasPicture(const YStyleElementStates& states) {
    const YStyleImage& normal = states.Normal();
    return normal.present && (!normal.variants.empty() || normal.drawing.color.alpha != 0);
}

} // namespace

class ShippedStyle : public ::testing::TestWithParam<const char*> {};

TEST_P(ShippedStyle, LoadsAndEveryElementTheControlsUseHasAPicture) {
    auto style = LoadShipped(GetParam());
    EXPECT_EQ(Utf8(style->GetStyleName()), GetParam());
    // Codes 0, 1 and 7 are left out, so nothing is claimed about them. The null check is an ASSERT
    // because the next line dereferences the states; a missing picture is only an EXPECT, so one
    // run reports all such elements.
    for (int32_t code = 2; code < YStyle::kElementCount; ++code) {
        if (code == 7) continue;
        const YStyleElementEntry& row = style->GetElementEntry(code);
        ASSERT_NE(row.states, nullptr) << code;
        EXPECT_TRUE(HasPicture(*row.states)) << "element " << code;
    }
    // These parts are read straight from the style's members, where the loop above went through
    // GetElementEntry by code. The table holds plain pointers into the style, which must outlive
    // it.
    const std::pair<const char*, const YStyleElementStates*> parts[] = {
        {"checkbox on", &style->checkBox.on},           {"radio on", &style->radioButton.on},
        {"tracker selector", &style->tracker.selector}, {"progress selector", &style->progressBar.selector},
        {"scroll locator", &style->vScrollBar.locator}, {"tab item", &style->tabSet.item},
        {"menu bar item", &style->menuBar.item},         {"list selector", &style->listSelector},
        {"list selected", &style->listSelectedItem},     {"splitter", &style->splitterVImage},
        {"vertical tracker", &style->vTracker.track},    {"window caption", &style->window.captions[1].states},
    };
    for (const auto& [name, states] : parts) EXPECT_TRUE(HasPicture(*states)) << name;
    // Buttons answer every state with an image of their own.
    for (int32_t i = 0; i < YStyleElementStates::kStateCount; ++i)
        EXPECT_EQ(style->button.states.images[i].present, 1) << "button state " << i;
    EXPECT_GT(style->GetCaptionHeight(2, 2, false), 0);
    EXPECT_GT(style->checkIcons.on.GetWidth(), 0);
    // The 48 pixel width belongs to the Resize of 1 that LoadShipped uses by default; at another
    // Resize this number would have to be worked out anew.
    for (int32_t i = 0; i < YStyle::kStdBitmapCount; ++i)
        EXPECT_EQ(style->GetStdBitmap(i, nullptr, 0).GetWidth(), 48) << "bitmap " << i;
    for (int32_t i = 0; i < YStyle::kFontCount; ++i)
        EXPECT_NE(style->GetFont(i, nullptr, 0).GetFace(), nullptr) << "font " << i;
}

TEST_P(ShippedStyle, ScaledCopiesReadEveryImageAtTheirSize) {
    auto style = LoadShipped(GetParam());
    // The style is loaded at Resize 1, so each factor is the copy's whole scale. The master keeps
    // its copies, which is why the raw pointer isn't deleted here.
    for (double factor : {1.5, 2.0}) {
        YTexturedStyle* copy = style->GetScaledStyleFor(factor);
        // A factor other than 1 must give a style of its own. If the master came back, the size
        // checks below would measure the unscaled pictures.
        ASSERT_NE(copy, style.get()) << factor;
        const YStyleImageVariant& button = *copy->button.states.Normal().variants.front();
        // The button picture is 24 wide at scale 1, so the copies must hold 36 and 48. Both
        // products are exact, so the cast to an integer cuts nothing off.
        EXPECT_EQ(button.bitmap.GetWidth(), static_cast<int32_t>(24 * factor)) << factor;
        // The expected border comes from the copy's own ScaleX and is halved after scaling, so the
        // entry is held to the copy's scale and not to the master's.
        EXPECT_EQ(copy->GetElementEntry(8).borderX, copy->ScaleX(12) / 2) << factor;
    }
}

// The element images are oversampled, so the file's caption heights are halved on reading: the
// bands must come out at their screen size, each tall enough for its caption font's line.
TEST_P(ShippedStyle, CaptionBandsHoldTheirFontsLine) {
    auto style = LoadShipped(GetParam());
    const int32_t codes[] = {YControl::kWindow, YControl::kPanel, YControl::kControl, YControl::kMenu};
    // Indexed by kind less one: kind 1 is 14 high, kind 2 is 20 and kind 3 is 26. The same three
    // heights are expected for all four control codes and for both styles.
    const int32_t heights[] = {14, 20, 26};
    for (int32_t code : codes) {
        for (int32_t kind = 1; kind <= 3; ++kind) {
            const YStyleCaption* caption = style->GetCaptionRecord(code, kind);
            ASSERT_NE(caption, nullptr) << code << " " << kind;
            EXPECT_EQ(caption->captionHeight, heights[kind - 1]) << code << " " << kind;
            // The height the style reports is 2 more than the one in the record, so kind 2 has 20
            // in its record and 22 here. Code that lays out a caption must not mix up the two.
            EXPECT_EQ(style->GetCaptionHeight(code, kind, false), heights[kind - 1] + 2) << code << " " << kind;
            // The record holds a font number, not a font, so the face has to be fetched through
            // GetFont. It is checked for null before its line height is read.
            const YFontFace* face = style->GetFont(caption->captionFont, nullptr, 0).GetFace();
            ASSERT_NE(face, nullptr);
            {
                // The line is measured against the height of the caption's image, a separate field
                // from the captionHeight tested above. A larger caption font therefore needs a
                // taller band in the style file, or this fails.
                EXPECT_LE(face->GetLineHeight(), caption->captionImageHeight) << code << " " << kind;
            }
        }
    }
}

// Every TEST_P above runs once for each name listed here, and GetParam hands the name to
// LoadShipped as the Style setting. A new shipped style gets the same checks by adding its name.
INSTANTIATE_TEST_SUITE_P(Styles, ShippedStyle, ::testing::Values("Charcoal", "Porcelain"));

TEST(SharedPictures, EveryIconDecodesAtBothSetsAndEveryNamedIconHasAPicture) {
    // Icons are read at Resize 1 and again at Resize 2, each time through a newly loaded style, so
    // a gap in the pictures used for either size shows up under that size.
    for (const char* resize : {"1", "2"}) {
        auto style = LoadShipped("Charcoal", resize);
        // The expected width is taken from the style's own scaling of 13, so it follows the Resize
        // of the round without a second table of sizes.
        const int32_t size = style->ScaleY(13);
        for (int32_t i = 0; i < YStyle::kIconCount; ++i) {
            const YAlphaMask& icon = style->GetIcon(i, nullptr, 0);
            ASSERT_EQ(icon.GetWidth(), size) << "icon " << i << " at " << resize;
            int32_t covered = 0;
            // Counts the pixels whose mask byte is above 128; the comparison adds 1 or 0. More
            // than three are needed, so an icon that decodes to the right size but is blank or
            // very faint still fails.
            for (int32_t y = 0; y < icon.GetHeight(); ++y)
                for (int32_t x = 0; x < icon.GetWidth(); ++x) covered += icon.ByteAt(x, y) > 128;
            EXPECT_GT(covered, 3) << "icon " << i << " (" << (YStdIconNames::GetName(i)) << ") is empty";
        }
    }
    // A name that isn't in the table makes Find return a negative number. Renaming an icon breaks
    // this list even when its picture is still there.
    for (const char* name : {"downtriangle", "delete", "help", "selector", "eraser", "lock", "clipboardcopy",
                             "clipboardpaste", "zoomin", "zoomout", "zoomdefault", "reset"})
        EXPECT_GE(YStdIconNames::Find(YString::FromCString(name)), 0) << name;
}

TEST(SharedPictures, CursorsAre64PixelPicturesAtTwiceTheResolutionWithTheirHotSpots) {
    YTexturedStyle style;
    // One row per cursor number, x before y. The table has 16 rows, so kCursorCount may not grow
    // past 16 without a new row, or the loop reads beyond the end. Values such as 36 exceed half
    // of 64, so hot spots are counted in the picture's own pixels and not in the halved screen
    // size.
    const int16_t expected[16][2] = {{1, 1},   {14, 22}, {25, 22}, {13, 19}, {19, 1},  {25, 18}, {8, 0},  {14, 5},
                                     {10, 0},  {35, 33}, {30, 18}, {30, 23}, {36, 16}, {10, 0},  {1, 1},  {1, 1}};
    for (int32_t i = 0; i < YStyle::kCursorCount; ++i) {
        YStyleCursor& cursor = style.GetCursor(i, nullptr, 0);
        // An ASSERT, since the size checks that follow go through this pointer.
        ASSERT_NE(cursor.image, nullptr) << i;
        EXPECT_EQ(cursor.image->GetWidth(), 64);
        EXPECT_EQ(cursor.image->GetHeight(), 64);
        EXPECT_EQ(cursor.image->GetOversampling(), 2);
        EXPECT_EQ(cursor.hotSpotX, expected[i][0]) << i;
        EXPECT_EQ(cursor.hotSpotY, expected[i][1]) << i;
        EXPECT_EQ(cursor.alphaThreshold, 50);
    }
}

TEST(ColourSchemes, TheEightSchemesLoadAndAChosenSchemeGivesItsColours) {
    // The presets file lies where the installation puts it: the all-users data folder.
    const std::string common = Utf8(YModule::GetDataPath_Global(YString()));
    // Overwriting is needed because an earlier run or another test may have left the file there;
    // without that option copy_file fails on an existing target.
    std::filesystem::copy_file(ShippedStylesFolder() + "/StyleSettings_Charcoal.presets",
                               common + "/StyleSettings_Charcoal.presets",
                               std::filesystem::copy_options::overwrite_existing);
    YStyleSettingsPresets presets;
    // The hyphen is dropped when the type name is formed, so "Char-coal" leads to the same presets
    // file as "Charcoal". The name has to be set before LoadPresets.
    presets.SetStyleName(YString("Char-coal"));
    EXPECT_EQ(Utf8(presets.GetTypeName()), "StyleSettings_Charcoal");
    presets.LoadPresets();
    YXMLItem preset;
    // Eight presets are numbered 0 to 7. Asking for 7 must work and asking for 8 must throw, which
    // together fix the count.
    presets.GetPresetByIndex(7, preset);
    EXPECT_THROW(presets.GetPresetByIndex(8, preset), YException);

    auto style = LoadShipped("Charcoal");
    YXMLItem settings;
    YVariant v;
    // SetDefaultColors asks for the scheme's colours to be used, and ColorScheme picks one
    // counting from 0, so 2 is the third. The definition is read again afterwards, and the colours
    // are checked only after that.
    v.SetInt32(1);
    settings.SetAttribute(YHashedString("SetDefaultColors"), v);
    v.SetInt32(2);
    settings.SetAttribute(YHashedString("ColorScheme"), v);
    style->ApplySettings(settings);
    style->ReadDefinition(nullptr);
    EXPECT_EQ(style->mainColors[3].ToArgb(), 0xFF8CC152u) << "the third scheme's highlight";
    EXPECT_EQ(style->colorScheme, 2);

    // Number 12 lies past the last scheme, 7. ApplyDefaultColors puts colours into the item it is
    // given, so it works on a copy, and the absence of MainColor3 shows that nothing was filled
    // in.
    v.SetInt32(12);
    settings.SetAttribute(YHashedString("ColorScheme"), v);
    YXMLItem copy;
    copy.Assign(settings);
    style->ApplyDefaultColors(copy);
    EXPECT_FALSE(copy.HasAttribute(YHashedString("MainColor3"))) << "an unknown scheme leaves the file's colours";

    YBitmap strip;
    presets.MakePreviewStrip(preset, strip);
    EXPECT_EQ(strip.GetWidth(), 120);
    EXPECT_EQ(strip.GetHeight(), 24);

    // The lists show a preset by its strip, under its name.
    YPresetCaptionTarget& dressing = presets;
    presets.GetPresetByIndex(1, preset);
    // The caption starts with text alone. GetPresetCaption must add the strip as its icon and
    // leave the text "Slate" as it was.
    YSharedText caption(YString("Slate"), 1);
    ASSERT_TRUE(dressing.GetPresetCaption(preset, caption, nullptr));
    YString text;
    caption.GetText(text);
    EXPECT_EQ(Utf8(text), "Slate");
    // The cast isn't checked at run time: it relies on the icon that GetPresetCaption sets being a
    // YBitmap. If another kind of picture is ever put there, this line has to change with it.
    const auto* shown = static_cast<const YBitmap*>(caption.Get()->icon);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetWidth(), 120);
    // Five fields share the 120 pixels, 24 each. Pixel 30 falls in field 30 / 24 = 1, the second,
    // and pixel 119 in field 4, the last.
    EXPECT_EQ(shown->PixelAt(30, 12).ToArgb(), 0xFF29303Au) << "the second field: the scheme's colour 1";
    EXPECT_EQ(shown->PixelAt(119, 23).alpha, 0) << "the fifth: the transparent frame tint";
}

TEST(ColourSchemes, NoShippedSchemeTintsTheFramesOfGPUWindows) {
    const std::string common = Utf8(YModule::GetDataPath_Global(YString()));
    std::filesystem::copy_file(ShippedStylesFolder() + "/StyleSettings_Charcoal.presets",
                               common + "/StyleSettings_Charcoal.presets",
                               std::filesystem::copy_options::overwrite_existing);
    YStyleSettingsPresets presets;
    presets.SetStyleName(YString("Charcoal"));
    presets.LoadPresets();
    // Goes through the same eight presets, with a new item each round so that no colour is carried
    // over from the scheme before. Entry 4 of the main colours is the frame tint and must have no
    // alpha.
    for (int32_t i = 0; i < 8; ++i) {
        YXMLItem preset;
        presets.GetPresetByIndex(i, preset);
        std::array<YColor, 5> colors;
        YStyle::ReadMainColors(preset, colors);
        EXPECT_EQ(colors[4].alpha, 0) << "scheme " << i;
    }
    for (const char* name : {"Charcoal", "Porcelain"}) {
        YColor tint;
        // The loaded style lives only to the end of this statement. That is enough, because the
        // tint is written into a local variable.
        LoadShipped(name)->GetOverlayColor(tint, nullptr);
        EXPECT_EQ(tint.alpha, 0) << name;
    }
}

TEST(StyleInstallation, TheShippedFilesAreCopiedWhereMissingAndNeverOverwritten) {
    YTempFolder target;
    const std::string styles = target / "YTexturedStyles";
    std::filesystem::create_directories(styles);
    // The stream is a temporary, so the file is closed and complete before the installation runs.
    std::ofstream(styles + "/Porcelain.ystyle") << "the user's own";
    const YString source = YString::FromCString(ShippedStylesFolder().c_str());
    // Porcelain.ystyle already exists, so two files are left to copy: Charcoal.ystyle into the
    // style folder and the presets file into the second folder. The return value counts files
    // copied, not files looked at.
    EXPECT_EQ(InstallShippedStyles(source, YString::FromCString(styles.c_str()),
                                   YString::FromCString(target.Path().c_str())),
              2);
    EXPECT_TRUE(std::filesystem::exists(styles + "/Charcoal.ystyle"));
    EXPECT_TRUE(std::filesystem::exists(target / "StyleSettings_Charcoal.presets"));
    // The text written above is 14 characters long, so an unchanged size shows that the user's
    // file was kept.
    EXPECT_EQ(std::filesystem::file_size(styles + "/Porcelain.ystyle"), 14u);
    // With everything in place a second run copies nothing, so the installation can be repeated at
    // will.
    EXPECT_EQ(InstallShippedStyles(source, YString::FromCString(styles.c_str()),
                                   YString::FromCString(target.Path().c_str())),
              0);
    // The installed folder is the folder a style looks in.
    YTexturedStyle style;
    YString folder;
    style.GetStyleFolder(folder);
    EXPECT_EQ(Utf8(folder), DataRoot() + "/common/Tovarine/YTexturedStyles");
}

TEST(SharedPictures, TheControlsMasksAndTheProgramPictureDecode) {
    struct Case {
        const YBuiltInBlob* blob;
        bool compressed;
        int32_t width, height;
        // A storedSize of 0 means the size isn't checked, as for the compressed mask. The other
        // two are each 20 bytes longer than their pixel count: 24 * 12 + 20 = 308 and 20 * 5 + 20
        // = 120.
        uint32_t storedSize;
    } cases[] = {{&kKeyboardIconMask, true, 16, 14, 0}, {&kEnterIconMask, false, 24, 12, 308},
                 {&kBackspaceIconMask, false, 20, 5, 120}};
    for (const Case& c : cases) {
        if (c.storedSize) {
            EXPECT_EQ(c.blob->size, c.storedSize);
        }
        YAlphaMask mask;
        mask.LoadFromMemory(c.blob->data, c.blob->size, c.compressed);
        EXPECT_EQ(mask.GetWidth(), c.width);
        EXPECT_EQ(mask.GetHeight(), c.height);
    }
    YBitmap icon;
    icon.LoadFromFile(YString::FromCString((ShippedStylesFolder() + "/ico.tga").c_str()));
    EXPECT_EQ(icon.GetWidth(), 88);
    EXPECT_EQ(icon.GetHeight(), 88);
    // The corner must be clear and the centre solid, so a picture that lost its alpha channel on
    // loading would fail one of the two checks.
    EXPECT_EQ(icon.PixelAt(0, 0).alpha, 0) << "rounded corners are transparent";
    EXPECT_EQ(icon.PixelAt(44, 44).alpha, 255);
}
