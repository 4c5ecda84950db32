// A window with a preset bar and the clipboard buttons, shown on a private Xvfb display with the
// shipped style and DejaVu Sans read by path; the picture is kept as a golden.

#include "gui/controls/StandardControlsBSupport.h"

#include "gui/control/YStyleBase.h"
#include "gui/drawing/raster/YBitmap.h"
#include "presets/YPresetDocument.h"
#include "presets/YPresetManager.h"
#include "presets/target/YPresetTarget.h"
#include "presets/gui/YPresetBarButtons.h"
#include "support/GalleryWindows.h"
#include "support/TempFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Writes a two-preset file, attaches it to a manager, puts the random button, the bar and the
// clipboard buttons on one window and compares a screenshot of it with the stored picture. The
// fixture keeps the manager next to the window it inherits. In teardown the window goes before the
// manager, and both go before the preset controls are removed.
class PresetBarGolden : public kwtest::GalleryTest<ctlb::DejaVuStyle> {
protected:
    void SetUp() override {
        ASSERT_TRUE(gallery.StartOnXvfb(800, 400, true));
        RegisterStandardControls();
        style = ctlb::MakeStyle(1);
        InstallPresetControls(false);
    }
    void TearDown() override {
        window.reset();
        manager.reset();
        RemovePresetControls();
        SetPresetSecretFeatures(false);
        GalleryTest::TearDown();
    }

    std::unique_ptr<YPresetManager> manager;
};

TEST_F(PresetBarGolden, AnEditorWindowWithTheBarShowsTheCurrentPresetsName) {
    YTempFolder folder("kw-preset-golden");
    const YString path =
        YString::FromCString((std::filesystem::path(folder.Path()) / "Golden.presets").c_str());
    YXMLItem document("Goldenpresets");
    for (const char* name : {"Warm pad", "Bright lead"}) {
        YXMLItem& preset = document.AppendSubItem("preset");
        preset.SetAttribute("name", TextValue(YString::FromCString(name)));
    }
    document.SaveToFile(path, false);
    // The bar gets its Save button only while this switch is on, so it is set before
    // CreatePresetBar runs. TearDown turns it off again for the tests that follow.
    SetPresetSecretFeatures(true);
    YPresetTarget target;
    manager = std::make_unique<YPresetManager>();
    manager->SetTarget(&target, YString(), nullptr, path);
    window = std::make_unique<YControl>(YControl::WindowTag{}, nullptr, YString("Editor"));
    window->SetStyle(style.get());
    window->SetSize({560, 120});
    manager->CreateRandomButton(*window, true, false);
    manager->CreatePresetBar(*window, 1, false, true, true);
    manager->CreateClipboardButtons(*window);
    // Makes a preset current before the picture is taken: the Presets button shows the current
    // preset's name because the bar was created with showName 1.
    ASSERT_TRUE(manager->LoadAdjacentPreset(window.get(), 1));
    window->LayoutWindow();
    window->CreateWindow(YString("Envelope"), window->GetSize());
    window->ShowWindow();
    window->ActivateWindow();
    gallery.Pump();
    kwtest::ExpectGoldenPicture(*gallery.Shot(window.get()),
                                std::string(KW_SOURCE_DIR) + "/tests/presets/gui/data/PresetBar.png");
}

} // namespace
