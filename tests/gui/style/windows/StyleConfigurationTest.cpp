// The textured style's settings window: every change applied to the style at once, the colour
// schemes' choice of a style, Cancel back to the opening state, and the settings saved with the
// style read back by a fresh one.

#include "ColorHex.h"
#include "gui/dialogwindows/DialogTestSupport.h"

#include "core/values/YColor.h"
#include "gui/control/YCaptionButton.h"
#include "gui/controls/YButton.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/controls/selector/YItemSelector.h"
#include "gui/drawing/raster/YBitmap.h"
#include "gui/program/YProgramGUI.h"
#include "gui/style/windows/YColorSelectButton.h"
#include "gui/style/windows/YStyleConfiguration.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindows.h"
#include "presets/gui/YPresetBarButtons.h"
#include "support/GoldenPictures.h"
#include "xml/YXMLItem.h"
#include "support/WindowSystemTick.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// Drives a style's settings window against a live style and compares the two, colours as hex text.
// Make asks the fixture's style for its window. The tests then set that window's fields and call
// ApplyChanges, or send it mouse input, and read the outcome from the style. Part of the work is
// put off to a window system tick, so such tests run the tick before they check. The window is
// made for owner, which carries the same style, and it is destroyed before the base fixture is
// torn down.
class StyleSettings : public dlgtest::Dialogs {
protected:
    void SetUp() override {
        // The base runs first because MakeWindow and style, both used below, are inherited from
        // it.
        dlgtest::Dialogs::SetUp();
        // The settings window, its colour dialogs and the colour schemes' preset bar come from the
        // program's GUI start-up.
        InstallProgramGUI();
        owner = MakeWindow("owner", {200, 100}, false);
        owner->SetStyle(style.get());
    }
    void TearDown() override {
        // The settings window goes while its owner and the style that made it still stand. After
        // that the window maker and the preset controls are taken out again, so that they do not
        // stay installed for a later test.
        window.reset();
        SetStyleSettingsWindowMaker(nullptr);
        RemovePresetControls();
        dlgtest::Dialogs::TearDown();
    }
    // Keeps the new window in the fixture and returns a reference to it, which stays valid until
    // the next Make or TearDown. A test that wants the state file has to turn autoSaveState back
    // on itself.
    YColorSettingsWindow& Make() {
        window = style->CreateSettingsWindow(*owner);
        auto* settings = dynamic_cast<YColorSettingsWindow*>(window.get());
        EXPECT_NE(settings, nullptr);
        // The tests keep no window state files.
        settings->autoSaveState = false;
        return *settings;
    }
    // The layout comes before CreateWindow, which is handed the control's size. Pump at the end
    // works off the messages that showing and activating have queued.
    void Show(YControl& shown) {
        shown.LayoutWindow();
        shown.CreateWindow(shown.GetCaption(), shown.GetSize());
        shown.ShowWindow();
        shown.ActivateWindow();
        Pump();
    }
    // Turns a point inside a control into window coordinates, the form in which MoveTo and Press
    // take it here. For a control whose rectangle starts at 30, 40, the point 5, 6 becomes 35, 46.
    static YPoint At(YControl* control, YPoint point) {
        const YRect r = control->GetRectInWindow();
        return {r.left + point.x, r.top + point.y};
    }

    // A plain pointer that the fixture does not delete, unlike window below.
    YControl* owner = nullptr;
    std::unique_ptr<YControl> window;
};

} // namespace

TEST_F(StyleSettings, TheWindowShowsTheStyleAsItIs) {
    YColorSettingsWindow& settings = Make();
    EXPECT_EQ(::Narrow(settings.GetCaption()), "Style configuration");
    // An assertion that stops the test, because the next lines index both names.
    ASSERT_EQ(settings.styleNames.GetCount(), 2);
    EXPECT_EQ(::Narrow(settings.styleNames[0]), "Charcoal");
    EXPECT_EQ(::Narrow(settings.styleNames[1]), "Porcelain");
    EXPECT_EQ(settings.stylesSelector->columns, 1);
    EXPECT_EQ(settings.stylesSelector->GetItemCount(), 2);
    EXPECT_EQ(::Narrow(settings.GetChosenStyleName()), "Charcoal");
    // Entry 4 is the one for a factor of 1.0, see SizeFactorsSelectTheirEntries.
    EXPECT_EQ(settings.sizeIndex, 4);
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(Hex(settings.mainColors[i]), Hex(style->mainColors[i])) << i;
    EXPECT_EQ(settings.invertColors, style->invertColors);
    EXPECT_NE(settings.FindChild(YString("maincoloreditor4")), nullptr);
    // The preset type carries the name of the chosen style, so the type changes along with the
    // choice of a style.
    EXPECT_EQ(::Narrow(settings.GetPresets().GetTypeName()), "StyleSettings_Charcoal");
}

// Besides exact entries, the cases fix what happens off the list. A factor of 0.6 goes down to
// entry 0 and 0.7 goes to entry 1. Too large a factor, 3.5, and a NaN both fall back to entry 4,
// which is 1.0, while a negative factor ends at entry 0.
TEST_F(StyleSettings, SizeFactorsSelectTheirEntries) {
    const struct {
        double resize;
        int32_t index;
    } cases[] = {{1.0, 4}, {1.15, 5}, {0.5, 0}, {0.6, 0}, {0.7, 1}, {2.0, 9}, {2.5, 10}, {3.0, 11}, {3.5, 4},
                 {std::numeric_limits<double>::quiet_NaN(), 4}, {-1.0, 0}};
    for (const auto& c : cases) EXPECT_EQ(YColorSettingsWindow::SizeIndexOf(c.resize), c.index) << c.resize;
}

TEST_F(StyleSettings, ChangesReachTheStyleAtOnceAndSurviveItsSavedSettings) {
    YColorSettingsWindow& settings = Make();
    // FromArgb takes alpha in the top byte while the hex text puts it last, so 0xFF204060 is
    // expected below as "204060FF".
    settings.mainColors[0] = YColor::FromArgb(0xFF204060);
    settings.mainColors[3] = YColor::FromArgb(0xFFE0A010);
    // Entry 11 stands for the factor 3.0 that the style must hold afterwards.
    settings.sizeIndex = 11;
    settings.enableUpperCase = false;
    settings.ApplyChanges(false, false);
    EXPECT_EQ(Hex(style->mainColors[0]), "204060FF");
    EXPECT_EQ(Hex(style->mainColors[3]), "E0A010FF");
    EXPECT_DOUBLE_EQ(style->resize, 3.0);
    EXPECT_FALSE(style->enableUpperCase);
    EXPECT_TRUE(settings.IsChanged());

    // What the style saves brings a fresh style to the same place.
    YXMLItem saved(YString("Style"));
    style->SaveSettings(saved);
    // A separate style object, so the values checked below can have come only from the saved item
    // and not from the style edited above.
    auto fresh = ctlb::MakeStyle(1);
    fresh->ApplySettings(saved);
    fresh->ReadDefinition(nullptr);
    EXPECT_EQ(Hex(fresh->mainColors[0]), "204060FF");
    EXPECT_EQ(Hex(fresh->mainColors[3]), "E0A010FF");
    EXPECT_DOUBLE_EQ(fresh->resize, 3.0);
    EXPECT_FALSE(fresh->enableUpperCase);
    EXPECT_EQ(::Narrow(fresh->GetStyleName()), "Charcoal");

    // Inverting goes the same way.
    settings.sizeIndex = 4;
    settings.invertColors = true;
    settings.ApplyChanges(false, false);
    EXPECT_TRUE(style->invertColors);
    // Going from entry 11 back to entry 4 takes the factor from 3.0 to 1.0, so a second
    // ApplyChanges replaces what the first one set.
    EXPECT_DOUBLE_EQ(style->resize, 1.0);
}

// Cancel brings back every setting the window applied: each of the five main colours (the last as
// well as the first), the size, the letter case and the inversion, and the saved settings as a whole.
TEST_F(StyleSettings, CancelRestoresEverySettingTheWindowApplied) {
    YColorSettingsWindow& settings = Make();
    // Renders the style's saved settings as one text, so that a single comparison also covers
    // settings that the checks below do not name.
    auto saved = [this] {
        YXMLItem item(YString("Style"));
        style->SaveSettings(item);
        YString text;
        item.SaveToText(text);
        return ::Narrow(text);
    };
    const std::string before = saved();
    std::vector<std::string> colours;
    for (size_t i = 0; i < 5; ++i) colours.push_back(Hex(style->mainColors[i]));
    const double resize = style->resize;
    const bool upperCase = style->enableUpperCase, inverted = style->invertColors;
    // Gives five distinct opaque colours: 102030 for the first, 213141 for the second, up to
    // 546474 for the fifth. No byte overflows, so alpha stays FF.
    for (size_t i = 0; i < 5; ++i) settings.mainColors[i] = YColor::FromArgb(0xFF102030u + 0x111111u * i);
    settings.sizeIndex = 9;
    // Flipping the present values, here and for the inversion, makes sure that both differ from
    // what Cancel has to bring back.
    settings.enableUpperCase = !upperCase;
    settings.invertColors = !inverted;
    settings.ApplyChanges(false, false);
    // Without a real change, the comparisons after Cancel would pass even if it restored nothing.
    ASSERT_NE(saved(), before);
    settings.Cancel();
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(Hex(style->mainColors[i]), colours[i]) << i;
    EXPECT_DOUBLE_EQ(style->resize, resize);
    EXPECT_EQ(style->enableUpperCase, upperCase);
    EXPECT_EQ(style->invertColors, inverted);
    EXPECT_EQ(saved(), before);
}

TEST_F(StyleSettings, ChoosingAStyleByMouseTakesItsSchemeAndCancelRestoresEverything) {
    YColorSettingsWindow& settings = Make();
    const std::string charcoal0 = Hex(style->mainColors[0]);
    settings.mainColors[1] = YColor::FromArgb(0xFF123456);
    settings.ApplyChanges(false, false);

    // The steps have to be queued before ExecuteDialog, which returns only once the dialog has
    // ended. They run inside that call, the last one clicking Cancel.
    Script({[&](YControl&) {
                // "Porcelain" in the "Styles" list.
                YItemSelector* list = settings.stylesSelector;
                const YRect item = list->GetItem(1).rect;
                // The middle of the item: one from 0 to 100 across and 20 to 40 down is hit at 50,
                // 30, counted from the list's own corner.
                const YPoint point = At(list, {(item.left + item.right) / 2, (item.top + item.bottom) / 2});
                MoveTo(&settings, point);
                platform::window::InjectMouseButton(0, true);
                platform::window::InjectMouseButton(0, false);
                Pump();
                // The queued input and two ticks are worked off before the first check, so that
                // what the click has put off is done by then.
                kwtest::RunWindowSystemTick();
                kwtest::RunWindowSystemTick();
                EXPECT_EQ(::Narrow(style->GetStyleName()), "Porcelain");
                EXPECT_EQ(::Narrow(settings.GetPresets().GetTypeName()), "StyleSettings_Porcelain");
                // The window shows the colours the new style took from its scheme.
                for (size_t i = 0; i < 5; ++i)
                    EXPECT_EQ(Hex(settings.mainColors[i]), Hex(style->mainColors[i])) << i;
                // The colour edited under Charcoal must not be carried over into the newly chosen
                // style.
                EXPECT_NE(Hex(style->mainColors[1]), "123456FF");
            },
            ClickOn("cancel")});
    EXPECT_EQ(ExecuteDialog(settings), YControl::kModalCancel);
    EXPECT_EQ(::Narrow(style->GetStyleName()), "Charcoal");
    EXPECT_EQ(Hex(style->mainColors[0]), charcoal0);
    // The edit was applied after Make but before ExecuteDialog, and it is gone too. Cancel
    // therefore goes back to the state at the window's creation, not to the one at the start of
    // the modal run.
    EXPECT_NE(Hex(style->mainColors[1]), "123456FF");
}

TEST_F(StyleSettings, TheInvertSwitchInTheCaptionBarAppliesAtOnce) {
    YColorSettingsWindow& settings = Make();
    Show(settings);
    YControl* colors = settings.FindChild(YString("colors"));
    ASSERT_NE(colors, nullptr);
    YControl* invert = nullptr;
    // The list holds records rather than controls; the style supplies the control that belongs to
    // a record. If no name matches, invert stays null and the assertion below ends the test.
    for (const auto& record : colors->GetCaptionButtonList())
        if (::Narrow(record->name) == "InvertColors") invert = style->GetCaptionButtonControl(*colors, *record);
    ASSERT_NE(invert, nullptr);
    const bool before = style->invertColors;
    // The style refresh that the click starts rebuilds the bar, the button included, while its
    // click runs.
    Press(&settings, At(invert, {invert->GetSize().width / 2, invert->GetSize().height / 2}));
    // After the click, invert may point to a button that the rebuild has replaced, so from here on
    // only the settings and the style are read.
    Release();
    kwtest::RunWindowSystemTick();
    EXPECT_EQ(settings.invertColors, !before);
    EXPECT_EQ(style->invertColors, !before);
}

TEST_F(StyleSettings, APresetLoadedTakesTheStylesValuesBack) {
    YColorSettingsWindow& settings = Make();
    // A colour scheme changes the style's settings itself; the window then shows them.
    YXMLItem preset(YString("Preset"));
    YVariant value;
    // Writes MainColor0 to MainColor4 with alpha last. Only number 2 differs, so a mix-up of the
    // indexes would show.
    for (int32_t i = 0; i < 5; ++i) {
        YString key("MainColor");
        key.Append(YString::FromInteger(i));
        value.SetText(YString(i == 2 ? "00FF00FF" : "202020FF"));
        preset.SetAttribute(YHashedString(key), value);
    }
    value.SetInt8(1);
    preset.SetAttribute(YHashedString("InvertColors"), value);
    // Blue is set in the window but not applied. The preset's green has to win, which shows that
    // the window reads the style again rather than keeping its own value.
    settings.mainColors[2] = YColor::FromArgb(0xFF0000FF);
    int32_t changes = 0;
    settings.GetNotifyEvent(YControl::kOnChange).Add([&changes](YControl&) { ++changes; });
    ASSERT_TRUE(settings.GetPresets().ApplyPreset(preset, &settings));
    // ApplyPreset does not notify from within the call. The change is told in the next tick, and
    // once for the whole preset, not once per attribute.
    EXPECT_EQ(changes, 0);
    kwtest::RunWindowSystemTick();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Hex(style->mainColors[2]), "00FF00FF");
    EXPECT_EQ(Hex(settings.mainColors[2]), "00FF00FF");
    EXPECT_TRUE(style->invertColors);
    EXPECT_TRUE(settings.invertColors);
}

TEST_F(StyleSettings, TheWindowLooksAsKeptAtBothScales) {
    for (const int32_t scale : {1, 2}) {
        // The window shows itself in the style it configures.
        auto scaled = ctlb::MakeStyle(scale);
        std::unique_ptr<YControl> made = scaled->CreateSettingsWindow(*owner);
        made->autoSaveState = false;
        Show(*made);
        YBitmap shot;
        // Marks the whole window for painting, so the picture does not depend on which parts were
        // painted earlier.
        made->SetFullRepaint();
        made->InvalidateWholeWindow();
        YControl::PerformPaintDispatch(made.get());
        ASSERT_TRUE(BackEnd()->TakeScreenshot(made.get(), &shot));
        // Each scale has its own kept picture, StyleSettings1x.png and StyleSettings2x.png.
        kwtest::ExpectGoldenPicture(shot, std::string(KW_SOURCE_DIR) + "/tests/gui/style/windows/data/StyleSettings" +
                                              std::to_string(scale) + "x.png");
        made.reset();
    }
}

// As it hides, however it ends, the window keeps its place but neither its size nor the state of
// its controls.
TEST_F(StyleSettings, HidingKeepsThePlaceOfTheWindowOnly) {
    YColorSettingsWindow& settings = Make();
    // Turns on again the saving that Make switches off.
    settings.autoSaveState = true;
    const YString path = settings.GetWindowStatePath();
    // Takes away a file left by an earlier run, so that the one loaded below was written by this
    // hiding. A file that does not exist is no error here.
    std::filesystem::remove(::Narrow(path));
    Show(settings);
    settings.Cancel();
    EXPECT_FALSE(settings.IsShownInTree());
    YXMLItem state;
    ASSERT_NO_THROW(state.LoadFromFile(path));
    EXPECT_TRUE(state.HasAttribute(YHashedString(YString("WindowPos"))));
    EXPECT_FALSE(state.HasAttribute(YHashedString(YString("WindowSize"))));
    // The states of controls would be stored as sub-items, so none may be present.
    EXPECT_EQ(state.GetSubItemCount(), 0);
}
