/*
 * Paints the plug-ins page at scales 1 and 2 and compares each screenshot with a kept picture.
 * Five generated pictures go into the host's map of server files before Build reads the XML texts
 * and lays the window out; pages, selection and system window follow. The scale sets the style,
 * the window size and the reference's file name.
 */
#include "MainWindowSupport.h"

#include "fixtures/DemoServer.h"
#include "gui/window/YWin32WindowSystem.h"
#include "support/GoldenPictures.h"

#include <gtest/gtest.h>

using namespace mainwindowtest;

namespace {

constexpr char kCaptionedPlugins[] = R"xml(<installer>
  <category name="Synths" columns="3">
    <item name="Aurora Synth" postfix="(new)"/><item name="Basalt Bass"/><item name="Cirrus Keys" postfix="(alpha)"/>
    <item name="Dune Pad"/>
  </category>
  <category name="Free effects" columns="3"><item name="Echo Box"/></category>
</installer>)xml";

constexpr char kSettings[] = R"xml(<KestrawinPluginsSettings>
  <item name="Basalt Bass" Installed="1"/>
</KestrawinPluginsSettings>)xml";

class MainWindowGolden : public MainWindowTest, public testing::WithParamInterface<int32_t> {};

} // namespace

// The plug-ins page with pictures, captions of every kind, an installed plug-in and a selection.
TEST_P(MainWindowGolden, PluginsPagePaintsAsKept) {
    const int32_t scale = GetParam();
    uint32_t colour = 0x3060A0;
    for (const char* name : {"Aurora Synth", "Basalt Bass", "Cirrus Keys", "Dune Pad", "Echo Box"}) {
        host.server[std::string("/download/PluginPictures/") + name + "00.png"] =
            kwtest::DemoPicturePng(420, 240, colour);
        // Gives each tile its own colour: 0x3060A0, then 0x6080B0, up to 0xF0E0E0 for the fifth. A
        // sixth step would overflow the red byte.
        colour += 0x302010;
    }
    Build(kCaptionedPlugins, kSettings, scale, {820, 560});
    window->AddPage("FNRGullwickInstallation", "Fennmoor & Gullwick Addons");
    window->AddPage("Settings", "Settings");
    // The catalog record's listIndex leads from the plug-in's name to its tile.
    window->OnPluginClick(*Tile(Named("Dune Pad").listIndex).caption);
    window->CreateWindow(YString("YKestrawin"), window->GetSize());
    window->ShowWindow();
    YBitmap shot;
    ASSERT_TRUE(windows->GetBackEnd()->TakeScreenshot(window.get(), &shot));
    kwtest::ExpectGoldenPicture(shot, std::string(KW_TEST_DATA_DIR) + "/PluginsPage" + std::to_string(scale) + "x.png");
}

INSTANTIATE_TEST_SUITE_P(Scales, MainWindowGolden, testing::Values(1, 2));
