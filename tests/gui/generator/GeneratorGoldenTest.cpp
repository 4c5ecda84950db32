// Golden pictures of the signal generator editor in both modes, under the shipped style with
// DejaVu Sans read by path, painted by the software drawer through the headless window system.
// A missing picture is written to be looked at, and the test fails.

#include "GeneratorEditorSupport.h"

#include "gui/controls/YButton.h"
#include "gui/drawing/raster/YBitmap.h"
#include "gui/generator/YGeneratorWindow.h"
#include "support/GoldenPictures.h"

#include <gtest/gtest.h>

using generatortest::GeneratorEditors;

namespace {

std::string GoldenPath(const char* name) { return std::string(KW_TEST_DATA_DIR) + "/" + name + ".png"; }

} // namespace

TEST_F(GeneratorEditors, TheNormalPanelPaintsAsKept) {
    YSignalGeneratorEditor& e = OpenEditor();
    e.GetGenerator().editedSettings.StepDepth = 0.25;
    e.GetGenerator().editedSettings.Smoothness = 0.5;
    e.OnEdit();
    e.Refresh();
    window->InvalidateWholeWindow();
    YBitmap shot;
    ASSERT_TRUE(BackEnd()->TakeScreenshot(window, &shot));
    kwtest::ExpectGoldenPicture(shot, GoldenPath("EditorNormal"));
}

TEST_F(GeneratorEditors, TheHarmonicsPanelPaintsAsKept) {
    YSignalGeneratorEditor& e = OpenEditor();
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
    ASSERT_TRUE(backEnd.TakeScreenshot(&window, &shot));
    kwtest::ExpectGoldenPicture(shot, GoldenPath(name));
}

} // namespace

TEST_F(GeneratorEditors, TheSubWindowsPaintAsKept) {
    YSignalGeneratorEditor& e = OpenEditor();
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
