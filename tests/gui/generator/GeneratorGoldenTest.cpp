// Golden pictures of the signal generator editor in both modes, under the shipped style with
// DejaVu Sans read by path, painted by the software drawer through the headless window system.
// A missing picture is written to be looked at, and the test fails.

#include "GeneratorEditorSupport.h"

#include "gui/controls/YButton.h"
#include "gui/drawing/raster/YBitmap.h"
#include "gui/generator/YGeneratorWindow.h"
#include "support/GalleryWindows.h"
#include "support/GoldenPictures.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

using generatortest::GeneratorEditors;
using generatortest::GoldenPath;

// Shares the kept picture EditorNormal with the X server test below: both use a 640 by 420 window,
// StepDepth 0.25 and Smoothness 0.5, so a value changed here has to change there too.
TEST_F(GeneratorEditors, TheNormalPanelPaintsAsKept) {
    YSignalGeneratorEditor& e = OpenEditor();
    e.GetGenerator().editedSettings.StepDepth = 0.25;
    e.GetGenerator().editedSettings.Smoothness = 0.5;
    // The settings were written straight into the generator, past the controls, so the editor is
    // told of the edit and refreshed before the shot.
    e.OnEdit();
    e.Refresh();
    window->InvalidateWholeWindow();
    YBitmap shot;
    ASSERT_TRUE(BackEnd()->TakeScreenshot(window, &shot));
    kwtest::ExpectGoldenPicture(shot, GoldenPath("EditorNormal"));
}

TEST_F(GeneratorEditors, TheHarmonicsPanelPaintsAsKept) {
    YSignalGeneratorEditor& e = OpenEditor();
    // The picture depends on both clicks in this order; ClickOn runs the ticks to their end, so
    // the saw is in place before the conversion starts.
    ClickOn(Find(&e, "saw"));
    ClickOn(e.convertButton);
    window->LayoutWindow();
    window->InvalidateWholeWindow();
    YBitmap shot;
    ASSERT_TRUE(BackEnd()->TakeScreenshot(window, &shot));
    kwtest::ExpectGoldenPicture(shot, GoldenPath("EditorHarmonics"));
}

namespace {

// The sub-window laid out at its own minimal size and painted headless.
void ExpectWindowPicture(YControl& window, YWin32WindowSystem& backEnd, const char* name) {
    window.LayoutWindow();
    window.InvalidateWholeWindow();
    YBitmap shot;
    // A fatal assertion in a helper leaves only the helper: the test that called it goes on with
    // its next window.
    ASSERT_TRUE(backEnd.TakeScreenshot(&window, &shot));
    kwtest::ExpectGoldenPicture(shot, GoldenPath(name));
}

} // namespace

TEST_F(GeneratorEditors, TheSubWindowsPaintAsKept) {
    YSignalGeneratorEditor& e = OpenEditor();
    // Set before the first window opens, so all three pictures start from the same 8 steps at full
    // depth.
    e.GetGenerator().StepItemCount = 8;
    e.GetGenerator().editedSettings.StepDepth = 1.0;
    e.OnAdvancedClick();
    ExpectWindowPicture(*e.GetAdvancedWindow(), *BackEnd(), "AdvancedSettings");
    ClickOn(e.harmonicsButton);
    e.OnGeneratorClick();
    ExpectWindowPicture(*e.GetHarmonicsWindow(), *BackEnd(), "HarmonicsGenerator");
    e.OnStepEditClick();
    ExpectWindowPicture(*e.GetStepWindow(), *BackEnd(), "StepSequencer");
}

namespace {

using GeneratorEditorOnXServer = kwtest::GalleryTest<ctlb::DejaVuStyle>;

} // namespace

TEST_F(GeneratorEditorOnXServer, TheNormalPanelPaintsAsKept) {
    // This fixture does not derive from GeneratorEditors, so it sets the same two data folders
    // itself.
    kwtest::ScopedEnvironment environment;
    environment.Set("KW_USER_DATA_DIR", "/tmp/kw-gen-tests");
    environment.Set("KW_COMMON_DATA_DIR", "/tmp/kw-gen-tests");
    // The screen is larger than the window, which is placed at its corner, so the shot is never
    // cut off.
    ASSERT_TRUE(gallery.StartOnXvfb(800, 600));
    RegisterStandardControls();
    style = ctlb::MakeStyle(1);
    window = std::make_unique<YControl>(YControl::WindowTag{}, nullptr, YString("generator"));
    window->SetSize({640, 420});
    window->SetStyle(style.get());
    window->SetControlType(YControl::kWindow);
    new YSideLayout(window.get(), YSideLayout::kTop);
    auto* editor = new YSignalGeneratorEditor(window.get(), YString("Editor"));
    window->SetClientControl(editor);
    window->CreateWindow(window->GetName(), window->GetSize());
    window->LayoutWindow();
    window->MoveWindowOnScreen({0, 0});
    window->ShowWindow();
    editor->GetGenerator().editedSettings.StepDepth = 0.25;
    editor->GetGenerator().editedSettings.Smoothness = 0.5;
    editor->OnEdit();
    editor->Refresh();
    window->InvalidateWholeWindow();
    // The X server's drawing has to match the very picture the headless test compares with.
    kwtest::ExpectGoldenPicture(*gallery.Shot(window.get()), GoldenPath("EditorNormal"));
    // The window is destroyed here, while the scoped environment still holds.
    window->autoSaveState = false;
    window.reset();
}
