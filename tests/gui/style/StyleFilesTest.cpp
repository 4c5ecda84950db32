// Style files: which file a textured style loads for its settings, the fallbacks, the settings it
// writes back and compares, and the listing of a style folder.

#include "StyleTestSupport.h"

#include "core/text/YStringArray.h"
#include "xml/YXMLItem.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

using namespace styletest;

namespace {

// The lines are shared by all tests of the process, because the log sink is a plain function and
// has no object to store them in. A test must clear them before it counts.
std::vector<std::string>& LogLines() {
    static std::vector<std::string> lines;
    return lines;
}

void Collect(const YString& line) {
    LogLines().push_back(Utf8(line));
}

// A style file whose definition names itself by its text shadow of buttons, so tests can tell
// which file was loaded.
void WriteMarkedStyle(const std::string& folder, const std::string& name, int marker) {
    // The marker travels as the button's textshadowalpha and comes back in Load as
    // textShadowAlphas[8]. A file written with marker 3 must therefore give 3, whatever name the
    // style reports.
    auto library = MakeLibrary(Definition("MainColor1=\"112233\"", "<contentrendering><button textshadowalpha=\"" +
                                                                        std::to_string(marker) + "\"/></contentrendering>"));
    WriteStyleFile(folder, name, *library);
}

// Has the right extension but unreadable content, so it counts as a style file when the folder is
// searched and fails only when it is opened.
void WriteDamaged(const std::string& folder, const std::string& name) {
    std::ofstream(folder + "/" + name + ".ystyle") << "this is no style";
}

// An empty name adds no Style attribute at all, so "" in a test means that no style was asked for.
// The caller's own item is returned to allow use inside a call, and it must outlive that use.
YXMLItem& Settings(YXMLItem& item, const char* style) {
    YVariant value;
    value.SetText(YString::FromCString(style));
    if (*style) item.SetAttribute(YHashedString("Style"), value);
    return item;
}

struct Loaded {
    std::string name;
    int marker;
};

// Runs the normal loading sequence and returns copies of the two results, since the style is gone
// when the function ends. Name and marker are kept apart so that a right name over the wrong file
// is noticed.
Loaded Load(const std::string& folder, const char* requested) {
    YTexturedStyle style;
    style.styleFolder = Text(folder);
    YXMLItem settings;
    style.ApplySettings(Settings(settings, requested));
    style.ReadDefinition(nullptr);
    return {Utf8(style.GetStyleName()), style.textShadowAlphas[8]};
}

} // namespace

TEST(StyleFiles, TheNamedStyleLoadsElseCharcoalElseTheFirstReadableOne) {
    YTempFolder folder;
    WriteMarkedStyle(folder.Path(), "Charcoal", 1);
    WriteMarkedStyle(folder.Path(), "Alpha", 2);
    WriteMarkedStyle(folder.Path(), "Beta", 3);
    struct Case {
        const char* requested;
        std::string name;
        int marker;
    } cases[] = {{"Beta", "Beta", 3},         {"", "Charcoal", 1},         {"Missing", "Charcoal", 1},
                 {"../Beta", "Charcoal", 1},  {"sub/Beta", "Charcoal", 1}, {"..", "Charcoal", 1},
                 {"/tmp/Beta", "Charcoal", 1}};
    for (const Case& c : cases) {
        const Loaded loaded = Load(folder.Path(), c.requested);
        EXPECT_EQ(loaded.name, c.name) << c.requested;
        EXPECT_EQ(loaded.marker, c.marker) << c.requested;
    }
}

TEST(StyleFiles, DamagedFilesArePassedOverForTheNextThenTheMinimalLookWithOneLogLine) {
    // The sink is global, so it is set back to null at the end of the test. Otherwise later tests
    // would go on adding to these lines.
    SetStyleLogSink(&Collect);
    {
        YTempFolder folder;
        WriteDamaged(folder.Path(), "Charcoal");
        WriteDamaged(folder.Path(), "Alpha");
        WriteMarkedStyle(folder.Path(), "Beta", 3);
        LogLines().clear();
        // The requested Alpha is damaged and so is the default Charcoal, which leaves Beta. As a
        // readable style was found, nothing may be logged.
        const Loaded loaded = Load(folder.Path(), "Alpha");
        EXPECT_EQ(loaded.name, "Beta");
        EXPECT_EQ(loaded.marker, 3);
        EXPECT_TRUE(LogLines().empty());
    }
    {
        YTempFolder folder;
        WriteDamaged(folder.Path(), "Charcoal");
        WriteDamaged(folder.Path(), "Alpha");
        LogLines().clear();
        YTexturedStyle style;
        style.styleFolder = Text(folder.Path());
        YXMLItem settings;
        style.ApplySettings(settings);
        style.ReadDefinition(nullptr);
        // Two files are damaged but one line is expected: the message belongs to giving up and
        // taking the minimal look, not to each file.
        EXPECT_EQ(LogLines().size(), 1u);
        EXPECT_NE(style.GetElementEntry(2).states, nullptr) << "the minimal look still has a window element";
        EXPECT_EQ(style.window.states.Normal().drawing.color.ToArgb(), 0xFF3A3D42u);
    }
    SetStyleLogSink(nullptr);
}

TEST(StyleFiles, AFolderWithoutStylesFailsWithItsMessage) {
    YTempFolder folder;
    YTexturedStyle style;
    style.styleFolder = Text(folder.Path());
    YXMLItem settings;
    try {
        // The failure comes from ApplySettings, before any definition is read. FAIL ends the test
        // by returning, not by throwing, so it can't land in the catch below.
        style.ApplySettings(settings);
        FAIL() << "no exception";
    } catch (const YException& e) {
        EXPECT_EQ(Utf8(e.GetMessage()), "No styles are available. Please reinstall the software.");
    }
}

TEST(StyleFiles, ListStylesGivesTheSortedNamesOfStyleFilesOnly) {
    YTempFolder folder;
    // Written in reverse order, so the sorted result can't come from the order of creation. The
    // names are listed without their extension, and notes.txt is passed over.
    WriteMarkedStyle(folder.Path(), "beta", 1);
    WriteMarkedStyle(folder.Path(), "Alpha", 2);
    std::ofstream(folder / "notes.txt") << "x";
    YTexturedStyle style;
    style.styleFolder = Text(folder.Path());
    YStringArray names;
    style.ListStyles(names);
    ASSERT_EQ(names.GetCount(), 2);
    EXPECT_EQ(Utf8(names[0]), "Alpha");
    EXPECT_EQ(Utf8(names[1]), "beta");
}

TEST(StyleSettings, SavedSettingsMatchAndRoundTripThroughAFreshStyle) {
    YTempFolder folder;
    WriteMarkedStyle(folder.Path(), "Charcoal", 1);
    YTexturedStyle style;
    style.styleFolder = Text(folder.Path());
    YXMLItem settings;
    Settings(settings, "charcoal");
    YVariant v;
    v.SetText(YString("1.5"));
    settings.SetAttribute(YHashedString("Resize"), v);
    v.SetText(YString("C0FFEE"));
    settings.SetAttribute(YHashedString("MainColor3"), v);
    v.SetInt32(1);
    settings.SetAttribute(YHashedString("InvertColors"), v);
    style.ApplySettings(settings);
    style.ReadDefinition(nullptr);
    EXPECT_TRUE(style.SettingsMatch(settings)) << "the name compares without regard to case";

    YXMLItem saved;
    style.SaveSettings(saved);
    YString text;
    // Colours are saved with alpha last: C0FFEE comes back as C0FFEEFF. ToArgb puts alpha first,
    // so the same colour reads 0xFFC0FFEE further down.
    EXPECT_EQ(Utf8(saved.GetAttributeText(text, YHashedString("MainColor3"), YString())), "C0FFEEFF");
    // No scheme was given in the settings, yet 0 is written, so a saved item states its scheme
    // explicitly.
    EXPECT_EQ(Utf8(saved.GetAttributeText(text, YHashedString("ColorScheme"), YString())), "0");

    YTexturedStyle again;
    again.styleFolder = Text(folder.Path());
    again.ApplySettings(saved);
    again.ReadDefinition(nullptr);
    EXPECT_TRUE(again.SettingsMatch(saved));
    EXPECT_DOUBLE_EQ(again.resize, 1.5);
    EXPECT_TRUE(again.invertColors);
    EXPECT_EQ(again.mainColors[3].ToArgb(), 0xFFC0FFEEu);

    // One changed value, 1.25 against the loaded 1.5, must be enough to end the match.
    v.SetText(YString("1.25"));
    saved.SetAttribute(YHashedString("Resize"), v);
    EXPECT_FALSE(again.SettingsMatch(saved));
}

// The scheme number is the text's leading integer: a fraction is cut off, never rounded.
TEST(StyleSettings, TheSchemeNumberIsTheLeadingIntegerOfItsText) {
    auto library = MakeLibrary(Definition("", ""));
    const struct {
        const char* text;
        int32_t scheme;
    } cases[] = {{"2.7", 2}, {"3", 3}, {"0.9", 0}, {"-1.5", -1}, {"12abc", 12}, {"x", 0}, {"", 0},
                 {"99999999999", INT32_MAX}};
    for (const auto& c : cases) {
        YTexturedStyle style;
        style.SetResources(library);
        YXMLItem settings;
        YVariant v;
        v.SetText(YString::FromCString(c.text));
        settings.SetAttribute(YHashedString("ColorScheme"), v);
        // The qualified call runs the base class's version, so no style folder is searched and the
        // library given to SetResources stays in use. The textured version would look for style
        // files and throw if it found none.
        style.YStyle::ApplySettings(settings);
        EXPECT_EQ(style.colorScheme, c.scheme) << c.text;
    }
}

TEST(StyleSettings, SettingsWithoutResizeResetTheDefinitionsResize) {
    auto library = MakeLibrary(Definition("Resize=\"2\"", ""));
    YTexturedStyle style;
    style.SetResources(library);
    // The settings are empty, so Resize must end at 1 and not at the definition's 2. The temporary
    // item lives until the call returns.
    style.YStyle::ApplySettings(*std::make_unique<YXMLItem>());
    style.ReadDefinition(nullptr);
    EXPECT_DOUBLE_EQ(style.resize, 1.0);
    YXMLItem saved;
    style.SaveSettings(saved);
    YString text;
    EXPECT_EQ(Utf8(saved.GetAttributeText(text, YHashedString("ColorScheme"), YString())), "0");
    YTexturedStyle fresh;
    fresh.SetResources(library);
    YXMLItem none;
    // This style never had settings applied, unlike the one above, whose empty settings were
    // enough to make it save scheme 0.
    fresh.SaveSettings(none);
    EXPECT_FALSE(none.HasAttribute(YHashedString("ColorScheme"))) << "a fresh style has no scheme";
}
