// The colour editor's and the colour settings window's preset bars: the buttons are there, and a
// colour or a colour scheme chosen from the bar reaches the editor or the style.

#include "ColorHex.h"
#include "gui/dialogwindows/DialogTestSupport.h"

#include "core/values/YColor.h"
#include "gui/control/YCaptionButton.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/style/windows/YColorEditor.h"
#include "gui/style/windows/YStyleConfiguration.h"
#include "gui/drawing/raster/YBitmap.h"
#include "gui/drawing/text/YText.h"
#include "presets/YPresetCaptionTarget.h"
#include "presets/YPresetManager.h"
#include "support/WindowSystemTick.h"
#include "presets/gui/YPresetBarButtons.h"
#include "xml/YXMLItem.h"
#include "support/WindowSystemTick.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace {

// Returning a set drops order and duplicates, so callers can test that a name is present but not
// how many buttons carry it.
std::set<std::string> ButtonNames(YControl& owner) {
    std::set<std::string> names;
    for (const auto& button : owner.GetCaptionButtonList()) names.insert(::Narrow(button->name));
    return names;
}

// Fires the named button's first event directly, without pointer input, then runs one window
// system tick so that queued notifications arrive before the caller checks anything. An unknown
// name is a fatal failure, but FAIL leaves just this helper and the calling test goes on.
void PressCaptionButton(YControl& owner, const char* name) {
    for (const auto& button : owner.GetCaptionButtonList()) {
        if (::Narrow(button->name) != name) continue;
        // The callbacks are copied before firing, and the loop is left right afterwards, so a
        // handler that changes the button list does not disturb this code.
        const YControlCallbacks event = button->events[0];
        event.Fire(owner);
        kwtest::RunWindowSystemTick();
        return;
    }
    FAIL() << name;
}

// The returned reference is the item inside the document, so attributes set on it afterwards
// become part of the preset.
YXMLItem& AddPreset(YXMLItem& document, const char* name) {
    YXMLItem& preset = document.AppendSubItem(YString("preset"));
    YVariant text;
    text.SetText(YString::FromCString(name));
    preset.SetAttribute(YHashedString("name"), text);
    return preset;
}

void SetText(YXMLItem& item, const YString& key, const char* value) {
    YVariant text;
    text.SetText(YString::FromCString(value));
    item.SetAttribute(YHashedString(key), text);
}

class ColorPresetBars : public dlgtest::Dialogs {
protected:
    void SetUp() override {
        dlgtest::Dialogs::SetUp();
        InstallPresetControls(false);
    }
    // Undoes the set-up in reverse: the settings window goes first, while the preset controls and
    // the base fixture it was built on are still in place. The window maker is global and is
    // cleared so that it does not carry over into the next test.
    void TearDown() override {
        window.reset();
        SetStyleSettingsWindowMaker(nullptr);
        RemovePresetControls();
        dlgtest::Dialogs::TearDown();
    }
    // Filled by the settings window test alone; in the others it stays empty and the reset in
    // TearDown does nothing.
    std::unique_ptr<YControl> window;
};

TEST_F(ColorPresetBars, TheEditorsBarStepsThroughColourPresetsAndHasTheClipboardButtons) {
    YControl* host = MakeWindow("host", {800, 700}, false);
    host->SetStyle(style.get());
    new YStackLayout(host, YStackLayout::kVertical);
    auto* editor = new YColorEditor(host, YString("editor"), YBinding<YColor>());
    host->GetCurrentLayout()->AddChild(editor);
    Open(host);
    const std::set<std::string> names = ButtonNames(*editor);
    for (const char* name : {"Presets", "Previous", "Next", "Copy", "Paste", "Random"})
        EXPECT_EQ(names.count(name), 1u) << name;

    YPresetManager& presets = editor->GetPresets();
    YXMLItem& document = presets.GetDocument();
    SetText(AddPreset(document, "Red"), YString("value"), "FF0000FF");
    SetText(AddPreset(document, "Green"), YString("value"), "00FF00FF");
    // Black matches neither preset, so the colours read after the two steps must come from the
    // presets.
    editor->SetColor(YBinding<YColor>(YColor::FromArgb(0xFF000000)), true, true);
    int32_t changes = 0;
    editor->GetNotifyEvent(YControl::kOnChange).Add([&changes](YControl&) { ++changes; });
    PressCaptionButton(*editor, "Next");
    const std::string first = Hex(editor->GetColor());
    PressCaptionButton(*editor, "Next");
    const std::string second = Hex(editor->GetColor());
    // Comparing sets leaves open which preset comes first, yet still demands both: if the second
    // step stayed on the same preset, the left set would hold one colour and the comparison would
    // fail.
    EXPECT_EQ((std::set<std::string>{first, second}), (std::set<std::string>{"FF0000FF", "00FF00FF"}));
    EXPECT_GE(changes, 2) << "a loaded preset is announced as the editor's change";
}

TEST_F(ColorPresetBars, TheEditorListsItsPresetsBySwatchesAndAnnouncesCollapsing) {
    YControl* host = MakeWindow("host", {800, 700}, false);
    host->SetStyle(style.get());
    new YStackLayout(host, YStackLayout::kVertical);
    auto* editor = new YColorEditor(host, YString("editor"), YBinding<YColor>());
    host->GetCurrentLayout()->AddChild(editor);
    Open(host);

    // What the presets lists ask of the target for each row.
    auto* dressing = dynamic_cast<YPresetCaptionTarget*>(editor->GetPresets().GetTarget());
    // The cast gives null when the presets' target does not implement the caption interface, and
    // the assertion stops the test before it is used.
    ASSERT_NE(dressing, nullptr);
    YXMLItem preset(YString("preset"));
    // The text is red, green, blue, alpha, while ToArgb puts alpha on top, so "10C02080" is
    // expected below as 0x8010C020.
    SetText(preset, YString("value"), "10C02080");
    YSharedText caption(YString("Mine"), 1);
    ASSERT_TRUE(dressing->GetPresetCaption(preset, caption, host));
    const auto* swatch = static_cast<const YBitmap*>(caption.Get()->icon);
    ASSERT_NE(swatch, nullptr);
    EXPECT_EQ(swatch->GetWidth(), 48);
    EXPECT_EQ(swatch->GetHeight(), 24);
    EXPECT_EQ(swatch->PixelAt(0, 0).ToArgb(), 0x8010C020u);
    // The last pixel of the 48 by 24 swatch; together with the first one it shows that the fill
    // reaches opposite corners.
    EXPECT_EQ(swatch->PixelAt(47, 23).ToArgb(), 0x8010C020u);
    YString text;
    caption.GetText(text);
    EXPECT_EQ(::Narrow(text), "Mine");

    // Collapsing is reported through the same change event as a new colour. The counter stays at 0
    // right after the call, because the notification waits for the tick, and then rises by one for
    // collapsing and one for expanding.
    int32_t changes = 0;
    editor->GetNotifyEvent(YControl::kOnChange).Add([&changes](YControl&) { ++changes; });
    editor->collapsable = true;
    editor->SetCollapsed({true, nullptr, true});
    EXPECT_EQ(changes, 0) << "queued";
    kwtest::RunWindowSystemTick();
    EXPECT_EQ(changes, 1);
    editor->SetCollapsed({false, nullptr, true});
    kwtest::RunWindowSystemTick();
    EXPECT_EQ(changes, 2);
}

TEST_F(ColorPresetBars, TheSettingsWindowsBarLoadsAColourScheme) {
    // Done before the style is asked for its settings window; TearDown clears the maker again.
    InstallStyleWindows();
    YControl* owner = MakeWindow("owner", {200, 100}, false);
    owner->SetStyle(style.get());
    window = style->CreateSettingsWindow(*owner);
    auto* settings = dynamic_cast<YColorSettingsWindow*>(window.get());
    ASSERT_NE(settings, nullptr);
    settings->autoSaveState = false;
    // The preset buttons sit on this child, while the presets themselves belong to the settings
    // window.
    YControl* colors = settings->FindChild(YString("colors"));
    ASSERT_NE(colors, nullptr);
    const std::set<std::string> names = ButtonNames(*colors);
    for (const char* name : {"Presets", "Previous", "Next"}) EXPECT_EQ(names.count(name), 1u) << name;

    YXMLItem& document = settings->GetPresets().GetDocument();
    // With the document emptied, "Lime" is the one scheme that "Next" can load.
    document.Clear();
    YXMLItem& scheme = AddPreset(document, "Lime");
    // Writes the keys MainColor0 to MainColor4. Entry 2 alone is green and the rest are dark grey,
    // so a scheme loaded into the wrong index would not pass the checks below.
    for (int32_t i = 0; i < 5; ++i) {
        YString key("MainColor");
        key.Append(YString::FromInteger(i));
        SetText(scheme, key, i == 2 ? "00FF00FF" : "202020FF");
    }
    PressCaptionButton(*colors, "Next");
    // Loading has to reach both the style in use and the window's own copy of the colours, so both
    // are compared.
    EXPECT_EQ(Hex(style->mainColors[2]), "00FF00FF");
    EXPECT_EQ(Hex(settings->mainColors[2]), "00FF00FF");
}

} // namespace
