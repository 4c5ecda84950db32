// The colour area, the colour editor, the colour buttons and the "Select a color" dialog, driven
// by scripted pointer and key input through the headless window system with the shipped style.

#include "ColorHex.h"
#include "gui/dialogwindows/DialogTestSupport.h"

#include "core/values/YColor.h"
#include "core/values/YRandomState.h"
#include "core/values/YVariant.h"
#include "gui/control/YGUITypeRegistry.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/controls/YEdit.h"
#include "gui/controls/YStatic.h"
#include "gui/drawing/raster/YBitmap.h"
#include "gui/program/YProgramGUI.h"
#include "gui/style/YColorArea.h"
#include "gui/style/windows/YColorEditor.h"
#include "gui/style/windows/YColorSelectButton.h"
#include "gui/style/windows/YStyleConfiguration.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindows.h"
#include "presets/gui/YPresetBarButtons.h"
#include "support/GoldenPictures.h"
#include "xml/YXMLItem.h"
#include "support/WindowSystemTick.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace pw = platform::window;

namespace {

std::string GoldenPath(const char* name) {
    return std::string(KW_SOURCE_DIR) + "/tests/gui/style/windows/data/" + name + ".png";
}

YColor Argb(uint32_t argb) { return YColor::FromArgb(argb); }

class ColorTools : public dlgtest::Dialogs {
protected:
    // The editor's preset bar and the colour dialog's makers come from the program's GUI start-up.
    void SetUp() override {
        dlgtest::Dialogs::SetUp();
        InstallProgramGUI();
    }
    void TearDown() override {
        SetStyleSettingsWindowMaker(nullptr);
        RemovePresetControls();
        dlgtest::Dialogs::TearDown();
    }
    // A window holding the control at its natural size, centred, shown.
    YControl* HostWindow(YSize size) {
        YControl* window = MakeWindow("host", size, false);
        window->SetStyle(style.get());
        new YStackLayout(window, YStackLayout::kVertical);
        return window;
    }
    void Place(YControl* window, YControl* control) {
        control->layoutRatioX = control->layoutRatioY = 0;
        window->GetCurrentLayout()->AddChild(control);
        Open(window);
    }
    // A point of a control in its window's coordinates.
    static YPoint At(YControl* control, int32_t x, int32_t y) {
        const YRect r = control->GetRectInWindow();
        return {r.left + x, r.top + y};
    }
    void Type(const std::string& text) {
        for (char c : text) {
            const auto upper = static_cast<uint32_t>(c >= 'a' && c <= 'z' ? c - 32 : c);
            pw::InjectKey(upper, true, static_cast<char16_t>(c));
            pw::InjectKey(upper, false, 0);
        }
        Pump();
    }
    void Keys(uint32_t key, int32_t times = 1) {
        for (int32_t i = 0; i < times; ++i) {
            pw::InjectKey(key, true, 0);
            pw::InjectKey(key, false, 0);
        }
        Pump();
    }
    void Shot(YControl* window, YBitmap& shot) {
        window->SetFullRepaint();
        window->InvalidateWholeWindow();
        YControl::PerformPaintDispatch(window);
        EXPECT_TRUE(BackEnd()->TakeScreenshot(window, &shot));
    }
};

int32_t CountChanges(YControl& control, int32_t& counter) {
    control.GetNotifyEvent(YControl::kOnChange).Add([&counter](YControl&) { ++counter; });
    return 0;
}

} // namespace

TEST_F(ColorTools, TheAreaTakesPressesAndDragsAsTheModeSaysAndClampsOutsideIt) {
    YControl* window = HostWindow({420, 340});
    auto* area = new YColorArea(window, YString("field"));
    Place(window, area);
    int32_t changes = 0;
    CountChanges(*area, changes);
    ASSERT_GT(area->GetRectInWindow().left, 20);

    struct Case {
        int32_t mode;
        YPoint from;
        YPoint to; // a drag ends here; the same point: a press alone
        uint8_t hue, saturation, value;
    };
    // The area starts at hue 0, saturation 128, value 128; each case goes on from the last.
    const Case cases[] = {
        {0, {100, 55}, {100, 55}, 0, 100, 200},
        // x 264 lies between field and strip and belongs to the strip: hue.
        {0, {264, 0}, {264, 0}, 255, 100, 200},
        // A drag out of the field to the left and above reads 0 and 255.
        {0, {10, 10}, {-20, -30}, 255, 0, 255},
        // Below the last row reads 0.
        {0, {40, 40}, {40, 300}, 255, 40, 0},
        {1, {290, 155}, {290, 155}, 255, 100, 0},
        {1, {30, 5}, {30, 5}, 30, 100, 250},
        {2, {60, 100}, {60, 100}, 60, 155, 250},
        {2, {300, 255}, {300, 255}, 60, 155, 0},
    };
    for (const Case& c : cases) {
        area->mode = c.mode;
        Drag(window, At(area, c.from.x, c.from.y), At(area, c.to.x, c.to.y));
        EXPECT_EQ(area->hue, c.hue) << c.from.x << "," << c.from.y;
        EXPECT_EQ(area->saturation, c.saturation) << c.from.x << "," << c.from.y;
        EXPECT_EQ(area->value, c.value) << c.from.x << "," << c.from.y;
    }
    // The notifications wait for the window system's tick.
    EXPECT_EQ(changes, 0);
    kwtest::RunWindowSystemTick();
    EXPECT_GT(changes, 0);

    // Moves without the button change nothing and are taken.
    changes = 0;
    MoveTo(window, At(area, 5, 5));
    Pump();
    MoveTo(window, At(area, 120, 120));
    Pump();
    kwtest::RunWindowSystemTick();
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(area->value, 0);
}

TEST_F(ColorTools, TheAreaPicturesFollowTheComponents) {
    YControl* window = HostWindow({420, 340});
    auto* area = new YColorArea(window, YString("field"));
    Place(window, area);
    // Hue strip: red at the bottom, the field's top right corner the full colour of the hue.
    EXPECT_EQ(Hex(area->GetStrip().PixelAt(0, 255)), "FF0000FF");
    EXPECT_EQ(Hex(area->GetField().PixelAt(255, 0)), "FF0000FF");
    EXPECT_EQ(Hex(area->GetField().PixelAt(0, 255)), "000000FF");
    // Value strip at value 0: a black field and a white marker on it.
    area->mode = YColorArea::kValueStrip;
    area->value = 0;
    area->FillStrip();
    area->FillField();
    int32_t notBlack = 0;
    for (int32_t y = 0; y < 256; ++y)
        for (int32_t x = 0; x < 256; ++x) notBlack += (area->GetField().PixelAt(x, y).ToArgb() & 0xFFFFFF) != 0;
    EXPECT_EQ(notBlack, 0);
    area->Invalidate();
    YBitmap shot;
    Shot(window, shot);
    // The marker: a circle of radius 4 around (hue, 255 - saturation) = (0, 127).
    const YPoint marker = At(area, 4, 127);
    EXPECT_EQ(shot.PixelAt(marker.x, marker.y).ToArgb() & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(ColorTools, SetColorBringsChannelsHsvHexAndBoxesIntoLine) {
    YControl* window = HostWindow({800, 700});
    auto* editor = new YColorEditor(window, YString("editor"), YBinding<YColor>());
    Place(window, editor);
    struct Case {
        uint32_t argb;
        int32_t h, s, v;
        const char* hex;
    };
    // In order: black and grey keep what they cannot tell (hue, saturation) from the colour before.
    const Case cases[] = {
        {0xFFFF0000, 0, 255, 255, "FF0000FF"},   {0xFF000000, 0, 255, 0, "000000FF"},
        {0xFF00FF00, 85, 255, 255, "00FF00FF"},  {0x800000FF, 170, 255, 255, "0000FF80"},
        {0xFF808080, 170, 0, 128, "808080FF"},   {0xFF000000, 170, 0, 0, "000000FF"},
        {0x00FFFFFF, 170, 0, 255, "FFFFFF00"},
    };
    for (const Case& c : cases) {
        editor->SetColor(YBinding<YColor>(Argb(c.argb)), true, false);
        const YColor color = Argb(c.argb);
        EXPECT_EQ(editor->GetComponent(YColorEditor::kRed), color.red) << c.hex;
        EXPECT_EQ(editor->GetComponent(YColorEditor::kGreen), color.green) << c.hex;
        EXPECT_EQ(editor->GetComponent(YColorEditor::kBlue), color.blue) << c.hex;
        EXPECT_EQ(editor->GetComponent(YColorEditor::kAlpha), color.alpha) << c.hex;
        EXPECT_EQ(editor->GetComponent(YColorEditor::kHue), c.h) << c.hex;
        EXPECT_EQ(editor->GetComponent(YColorEditor::kSaturation), c.s) << c.hex;
        EXPECT_EQ(editor->GetComponent(YColorEditor::kValue), c.v) << c.hex;
        EXPECT_EQ(::Narrow(static_cast<YEdit*>(editor->FindChild(YString("hex")))->GetText()), c.hex);
        EXPECT_EQ(Hex(static_cast<YColorLabel*>(editor->FindChild(YString("ColorBox")))->color), c.hex);
    }
    // Only a colour given with updatePrevious reaches the previous box.
    EXPECT_EQ(editor->GetPreviousBox()->color.alpha, 255);
    EXPECT_EQ(Hex(editor->GetPreviousBox()->color), "FFFFFFFF");
}

TEST_F(ColorTools, TheUserPicksByAreaTypedHexPaletteRandomAndThePreviousBox) {
    YControl* window = HostWindow({800, 700});
    auto* editor = new YColorEditor(window, YString("editor"), YBinding<YColor>());
    Place(window, editor);
    editor->SetColor(YBinding<YColor>(Argb(0x80102030)), true, true);
    int32_t changes = 0;
    CountChanges(*editor, changes);
    const auto settle = [&] {
        kwtest::RunWindowSystemTick();
        kwtest::RunWindowSystemTick();
    };

    // The area: a press in the field at saturation 255, value 255 of the area's hue, alpha kept.
    YColorArea* area = editor->GetArea();
    Press(window, At(area, 255, 0));
    Release();
    settle();
    YColor expected{0, 0, 0, 0x80};
    HSVToColor(expected, area->hue, 255, 255);
    EXPECT_EQ(Hex(editor->GetColor()), Hex(expected));
    EXPECT_EQ(changes, 1);

    // Six typed digits and Enter: that colour, opaque; the previous box stays.
    auto* hex = static_cast<YEdit*>(editor->FindChild(YString("hex")));
    Click(window, At(hex, 5, 5));
    Pump();
    Keys(35);
    Keys(8, 8);
    Type("00ff80");
    Keys(13);
    settle();
    EXPECT_EQ(Hex(editor->GetColor()), "00FF80FF");
    EXPECT_EQ(editor->GetComponent(YColorEditor::kGreen), 255);
    EXPECT_EQ(Hex(static_cast<YColorLabel*>(editor->FindChild(YString("ColorBox")))->color), "00FF80FF");
    EXPECT_EQ(Hex(editor->GetPreviousBox()->color), "10203080");
    EXPECT_EQ(area->value, 255);
    EXPECT_EQ(changes, 2);

    // The "Red" slider dragged past its end: full red, the rest kept.
    YControl* red = editor->FindChild(YString("Red"));
    ASSERT_NE(red, nullptr);
    const int32_t middle = red->GetSize().height / 2;
    Drag(window, At(red, red->GetSize().width / 2, middle), At(red, red->GetSize().width + 40, middle));
    settle();
    EXPECT_EQ(Hex(editor->GetColor()), "FFFF80FF");
    EXPECT_EQ(::Narrow(hex->GetText()), "FFFF80FF");
    EXPECT_GE(changes, 3);
    changes = 2;

    // Choosing "Saturation" switches the strip and changes no colour, without a notification.
    auto* saturation = editor->FindChild(YString("Saturationlabel"));
    ASSERT_NE(saturation, nullptr);
    Click(window, At(saturation, 4, saturation->GetSize().height / 2));
    Pump();
    settle();
    EXPECT_EQ(area->mode, YColorArea::kSaturationStrip);
    EXPECT_EQ(Hex(editor->GetColor()), "FFFF80FF");
    EXPECT_EQ(changes, 2);

    // "Random" keeps the alpha whatever it draws; "Random with alpha" uses the first draw for it.
    editor->SetColor(YBinding<YColor>(Argb(0x33445566)), true, false);
    for (int32_t i = 0; i < 20; ++i) {
        editor->Randomize(false);
        EXPECT_EQ(editor->GetColor().alpha, 0x33);
    }
    GetRandomState().SetState(12345);
    YRandomState copy(12345);
    const auto alpha = static_cast<uint8_t>(copy.Draw());
    editor->Randomize(true);
    EXPECT_EQ(editor->GetColor().alpha, alpha);

    // The previous box gives back the colour last given from outside.
    settle();
    changes = 0;
    Click(window, At(editor->GetPreviousBox(), 3, 3));
    Pump();
    settle();
    EXPECT_EQ(Hex(editor->GetColor()), "10203080");
    EXPECT_EQ(changes, 1);
}

TEST_F(ColorTools, TheColorPickButtonFollowsTheDialogAndKeepsOrRestores) {
    YControl* window = HostWindow({200, 120});
    YColor outside = Argb(0xFF336699);
    auto* button = new YColorPickButton(window, YString("pick"), YBinding<YColor>::To(outside));
    Place(window, button);
    int32_t changes = 0;
    CountChanges(*button, changes);

    // Cancel after a live change: the variable follows the editor while open, then goes back.
    std::string seenWhileOpen;
    Script({[&](YControl& dialog) {
                auto* editor = static_cast<YColorEditor*>(&dialog);
                EXPECT_EQ(windowTitle, "Select a color");
                EXPECT_EQ(Hex(editor->GetPreviousBox()->color), "336699FF");
                editor->SetColor(YBinding<YColor>(Argb(0xFF00FF00)), true, false);
                editor->PostChange();
                kwtest::RunWindowSystemTick();
                seenWhileOpen = Hex(outside);
            },
            ClickOn("Cancel")});
    ClickOn("pick")(*window);
    Pump();
    kwtest::RunWindowSystemTick();
    EXPECT_EQ(seenWhileOpen, "00FF00FF");
    EXPECT_EQ(Hex(outside), "336699FF");
    kwtest::RunWindowSystemTick();
    EXPECT_GT(changes, 0);

    // "Ok" keeps the editor's colour; without a change it leaves the colour as it was and still
    // notifies.
    Script({[&](YControl& dialog) { static_cast<YColorEditor&>(dialog).SetColor(YBinding<YColor>(Argb(0x80FF0000)), true, false); },
            ClickOn("Ok")});
    ClickOn("pick")(*window);
    Pump();
    kwtest::RunWindowSystemTick();
    EXPECT_EQ(Hex(outside), "FF000080");
    changes = 0;
    Script({ClickOn("Ok")});
    ClickOn("pick")(*window);
    Pump();
    kwtest::RunWindowSystemTick();
    EXPECT_EQ(Hex(outside), "FF000080");
    EXPECT_GT(changes, 0);
}

TEST_F(ColorTools, APlainColorButtonOnlyClicksAndItsStateKeepsTheColor) {
    YControl* window = HostWindow({200, 120});
    auto* button = new YColorSelectButton(window, YString("plain"), YBinding<YColor>(Argb(0x80FF8000)));
    Place(window, button);
    int32_t clicks = 0;
    button->GetClickEvent(YControl::kClick).Add([&clicks](YControl&) { ++clicks; });
    bool dialogRan = false;
    Script({[&](YControl&) { dialogRan = true; }});
    ClickOn("plain")(*window);
    Pump();
    kwtest::RunWindowSystemTick();
    EXPECT_FALSE(dialogRan);
    EXPECT_EQ(clicks, 1);

    YXMLItem state(YString("state"));
    button->SaveWindowState(state);
    button->SetColor(Argb(0xFF000000));
    button->LoadWindowState(state);
    EXPECT_EQ(Hex(button->GetColor()), "FF800080");
    // A state without "color" leaves the colour alone.
    YXMLItem empty(YString("state"));
    button->LoadWindowState(empty);
    EXPECT_EQ(Hex(button->GetColor()), "FF800080");

    // The fill shows the style colour's alpha, not the colour's own half transparency.
    YBitmap shot;
    Shot(window, shot);
    const YRect r = button->GetRectInWindow();
    const YColor centre = shot.PixelAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    EXPECT_EQ(centre.ToArgb() & 0xFFFFFF, 0xFF8000u);
}

// A button with a frame shows its swatch inside the frame: outline and fill stand 4 and 5 pixels
// inside the content area, not inside the whole button.
TEST_F(ColorTools, TheSwatchStandsInsideTheButtonsContentArea) {
    YControl* window = HostWindow({200, 120});
    auto* button = new YColorPickButton(window, YString("framed"), YBinding<YColor>(Argb(0xFF20C040)));
    button->minClientSize = {80, 40};
    Place(window, button);
    const YRect content = button->GetContentArea();
    ASSERT_GT(content.top, 0) << "the button look has no frame to stand inside";
    YBitmap shot;
    Shot(window, shot);
    const YPoint origin = button->GetPositionInWindow();
    const auto at = [&](int32_t x, int32_t y) { return shot.PixelAt(origin.x + x, origin.y + y).ToArgb() & 0xFFFFFF; };
    const int32_t midX = (content.left + content.right) / 2;
    const int32_t midY = (content.top + content.bottom) / 2;
    const uint32_t fill = at(midX, midY);
    EXPECT_EQ(fill, 0x20C040u);
    for (const auto& [x, y, inside] : {std::tuple{midX, content.top + 5, true}, {midX, content.bottom - 5, true},
                                       {content.left + 5, midY, true}, {content.right - 5, midY, true},
                                       {midX, content.top + 4, false}, {midX, content.bottom - 4, false},
                                       {content.left + 4, midY, false}, {content.right - 4, midY, false}})
        EXPECT_EQ(at(x, y) == fill, inside) << x << "," << y;
}

TEST_F(ColorTools, TheColorDialogLooksAsKeptAtBothScales) {
    YControl* window = HostWindow({200, 120});
    YColor outside = Argb(0xFF3080C0);
    auto* button = new YColorPickButton(window, YString("pick"), YBinding<YColor>::To(outside));
    Place(window, button);
    for (const int32_t scale : {1, 2}) {
        // The dialog is a window of its own in the default style.
        auto scaled = ctlb::MakeStyle(scale);
        SetDefaultStyle(scaled.get());
        Script({[&](YControl& dialog) {
                    dialog.LayoutWindow();
                    YBitmap shot;
                    Shot(&dialog, shot);
                    kwtest::ExpectGoldenPicture(shot, GoldenPath(("ColorDialog" + std::to_string(scale) + "x").c_str()));
                },
                ClickOn("Cancel")});
        ClickOn("pick")(*window);
        Pump();
        kwtest::RunWindowSystemTick();
        SetDefaultStyle(style.get());
    }
}

TEST_F(ColorTools, TheEditorKeepsItsColourInItsStateAndItsPresets) {
    YControl* window = HostWindow({800, 700});
    auto* editor = new YColorEditor(window, YString("editor"), YBinding<YColor>());
    Place(window, editor);
    editor->SetColor(YBinding<YColor>(Argb(0x80C08040)), true, true);
    YXMLItem state(YString("state"));
    editor->SaveWindowState(state);
    YXMLItem preset(YString("preset"));
    ASSERT_TRUE(editor->SavePreset(preset, 0, nullptr, true, YString()));

    // Without sub-control state saving the state leaves the colour alone.
    editor->SetColor(YBinding<YColor>(Argb(0xFF000000)), true, true);
    editor->LoadWindowState(state);
    EXPECT_EQ(Hex(editor->GetColor()), "000000FF");
    editor->saveSubControlState = true;
    editor->LoadWindowState(state);
    EXPECT_EQ(Hex(editor->GetColor()), "C0804080");
    EXPECT_EQ(Hex(editor->GetPreviousBox()->color), "C0804080");

    // A preset sets the colour but not the previous one.
    editor->SetColor(YBinding<YColor>(Argb(0xFF000000)), true, true);
    ASSERT_TRUE(editor->LoadPreset(preset, nullptr));
    EXPECT_EQ(Hex(editor->GetColor()), "C0804080");
    EXPECT_EQ(Hex(editor->GetPreviousBox()->color), "000000FF");
}

TEST_F(ColorTools, DescriptionsMakeTheColourControlsWithTheirColour) {
    RegisterStyleWindows(EnsureTypeRegistry());
    YControl* window = HostWindow({800, 700});
    const auto make = [window](const char* type, const char* color) {
        YXMLItem item(YString("control"));
        YVariant value;
        value.SetText(YString::FromCString(type));
        item.SetAttribute(YHashedString("type"), value);
        value.SetText(YString::FromCString(color));
        item.SetAttribute(YHashedString("color"), value);
        return YGUITypeRegistry::CreateFromDescription(EnsureTypeRegistry(), window, item);
    };
    // The described button opens the dialog; RRGGBB reads as opaque.
    auto* button = dynamic_cast<YColorPickButton*>(make("colorselectbutton", "FF000080"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(Hex(button->GetColor()), "FF000080");
    auto* editor = dynamic_cast<YColorEditor*>(make("coloreditor", "00ff00"));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Hex(editor->GetColor()), "00FF00FF");
    EXPECT_EQ(Hex(editor->GetPreviousBox()->color), "00FF00FF");
    EXPECT_EQ(editor->GetComponent(YColorEditor::kHue), 85);
}
