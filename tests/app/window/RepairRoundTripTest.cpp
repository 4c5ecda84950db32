#include "WindowTestSupport.h"

#include "app/window/YPluginActionBar.h"
#include "installer/YPluginEntry.h"
#include "system/module/YModule.h"

using namespace wintest;
namespace fs = std::filesystem;

namespace {

class RepairRoundTrip : public AppWindow {
protected:
    // The job's end is reported on the GUI thread's tick, which re-enables the controls.
    bool RunJob() {
        for (int i = 0; i < 1200; ++i) {
            app->OnTimer();
            if (!app->IsJobRunning() && app->GetOperation() == YKestrawinEngine::kOperationNone &&
                app->AreControlsEnabled())
                return true;
            app->WaitUntilWorkerIdle(100);
        }
        return false;
    }
    std::string Landed(const kwtest::DemoFile& file) const {
        const std::string base = file.base == "vst"    ? N(app->GetVSTFolder())
                                 : file.base == "vst3" ? N(YKestrawinEngine::GetUserVST3Folder())
                                 : file.base == "aax"  ? N(YKestrawinEngine::GetAAXFolder())
                                                       : N(YModule::GetSpecialFolder(YModule::kDocuments));
        return base + "/" + file.path;
    }
};

} // namespace

// Every plug-in installed, one installed file lost, then "Repair installation" with the stored
// packages: the file is back with its content, and the settings still name every plug-in installed.
TEST_F(RepairRoundTrip, RepairRestoresALostFile) {
    kwtest::NginxServer nginx;
    kwtest::DemoOptions demo;
    demo.root = nginx.Root();
    demo.serverUrl = nginx.Url("");
    demo.payloadBytes = 4096;
    const std::vector<kwtest::DemoFile> files = kwtest::WriteDemoServerFolder(demo);
    fs::remove(userData + "/!DownloaderOverride.xml");
    serverHost = nginx.Url("");
    YControl* window = MakeStyledWindow("Main", {900, 600});
    Start(window);
    ASSERT_FALSE(YDelivery::IsOffline());
    app->SetVSTFolder(Y(temp / "vst"));
    auto* column = new YControl(window, YString("Bundles"));
    auto* page = new YControl(window, YString("Plugin installation"));
    YPluginActionBar bar(*app, column, page, window, {});
    window->SetClientControl(page);
    Open(window);

    for (YPluginEntry* entry : app->GetPluginEntries()) entry->SetSelected(true);
    side->answers = {true, true, true, true};
    app->InstallOrChangeSelected(false, false);
    ASSERT_TRUE(RunJob()) << (side->errors.empty() ? std::string() : side->errors.front());
    ASSERT_FALSE(files.empty());
    for (const auto& file : files) ASSERT_TRUE(fs::exists(Landed(file))) << Landed(file);

    const kwtest::DemoFile& lost = files.front();
    fs::remove(Landed(lost));
    side->buttonAnswers = {2}; // "No": the stored packages
    bar.RepairInstallation();
    ASSERT_EQ(side->questions.back(), "Do you want to re-download all the installation packages?");
    ASSERT_TRUE(RunJob()) << (side->errors.empty() ? std::string() : side->errors.front());
    ASSERT_TRUE(fs::exists(Landed(lost))) << Landed(lost);
    EXPECT_EQ(kwtest::Md5Hex(ReadText(Landed(lost))), lost.md5);
    app->SaveSettingsFiles();
    const std::string plugins = ReadText(dataFolder + "/SettingsPlugins.xml");
    for (const std::string& name : kwtest::DemoPluginNames())
        EXPECT_NE(plugins.find("name=\"" + name + "\" Install=\"0\" Installed=\"1\""), std::string::npos) << plugins;
}
