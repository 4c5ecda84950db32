// A window with a preset bar and the clipboard buttons, shown on a private Xvfb display with the
// shipped style and DejaVu Sans read by path; the picture is kept as a golden.

#include "gui/controls/StandardControlsBSupport.h"

#include "gui/control/YStyleBase.h"
#include "gui/drawing/raster/YBitmap.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindows.h"
#include "platform/x11/X11Driver.h"
#include "presets/YPresetDocument.h"
#include "presets/YPresetManager.h"
#include "presets/YPresetTarget.h"
#include "presets/gui/YPresetBarButtons.h"
#include "support/GoldenPictures.h"
#include "support/TempFiles.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace pw = platform::window;

namespace {

class PresetBarGolden : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.Start(800, 400, 96)) << server.GetError();
        pw::ResetForTesting();
        driver = platform::x11::X11Driver::Open(server.GetDisplayName().c_str());
        ASSERT_NE(driver, nullptr);
        pw::InstallDriver(driver);
        pw::UseManualClock(true, 100000);
        InstallControlServices();
        windows = std::make_unique<YWindows>();
        windows->SetBackEnd();
        GetMessagePumpCounter() = 1;
        RegisterStandardControls();
        style = ctlb::MakeStyle(1);
        InstallPresetControls(false);
    }
    void TearDown() override {
        window.reset();
        manager.reset();
        RemovePresetControls();
        SetPresetSecretFeatures(false);
        windows.reset();
        style.reset();
        if (driver) pw::RemoveDriver();
        driver.reset();
        pw::ResetForTesting();
    }

    kwtest::XvfbServer server;
    std::shared_ptr<platform::x11::X11Driver> driver;
    std::unique_ptr<YWindows> windows;
    std::unique_ptr<ctlb::DejaVuStyle> style;
    std::unique_ptr<YPresetManager> manager;
    std::unique_ptr<YControl> window;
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
    ASSERT_TRUE(manager->LoadAdjacentPreset(window.get(), 1));
    window->LayoutWindow();
    window->CreateWindow(YString("Envelope"), window->GetSize());
    window->ShowWindow();
    window->ActivateWindow();
    windows->GetBackEnd()->ProcessMessages();
    YBitmap shot;
    ASSERT_TRUE(windows->GetBackEnd()->TakeScreenshot(window.get(), &shot));
    kwtest::ExpectGoldenPicture(shot, std::string(KW_SOURCE_DIR) + "/tests/presets/gui/data/PresetBar.png");
}

} // namespace
