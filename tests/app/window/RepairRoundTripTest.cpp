/*
 * Runs real install jobs against a local nginx server and compares the files on disk with the
 * checksums of the demo packages. Each test writes a demo server folder, points the application at
 * it, installs every plug-in, and then either switches the release channel or repairs a lost file.
 * Questions are answered from lists filled before the action that asks them. The server address
 * and stored settings must be in place before Start, and each job must be waited for with RunJob
 * before its files are checked.
 */
#include "WindowTestSupport.h"

#include "app/window/YPluginActionBar.h"
#include "gui/controls/YCheckBox.h"
#include "installer/YPackageItem.h"
#include "installer/YPluginEntry.h"
#include "system/module/YModule.h"

using namespace wintest;
namespace fs = std::filesystem;

namespace {

class RepairRoundTrip : public AppWindow {
protected:
    // The job's end is reported on the GUI thread's tick, which re-enables the controls.
    bool RunJob() {
        // The rounds are limited, so a job that never ends fails the test instead of hanging it.
        for (int i = 0; i < 1200; ++i) {
            app->OnTimer();
            // A stopped worker is not enough: the operation is reset and the controls are enabled
            // again on a later tick. Returning sooner could start the next action while the
            // controls are still off.
            if (!app->IsJobRunning() && app->GetOperation() == YKestrawinEngine::kOperationNone &&
                app->AreControlsEnabled())
                return true;
            app->WaitUntilWorkerIdle(100);
        }
        return false;
    }
    // Maps a demo file to the place where the installer should put it. Any base other than the
    // three plug-in formats falls to the documents folder. The VST folder is asked for on each
    // call, so it has to be set before the first use.
    std::string Landed(const kwtest::DemoFile& file) const {
        const std::string base = file.base == "vst"    ? N(app->GetVSTFolder())
                                 : file.base == "vst3" ? N(YKestrawinEngine::GetUserVST3Folder())
                                 : file.base == "aax"  ? N(YKestrawinEngine::GetAAXFolder())
                                                       : N(YModule::GetSpecialFolder(YModule::kDocuments));
        return base + "/" + file.path;
    }
};

} // namespace

// The channel switch on a server whose packages have a newer beta: every plug-in installed from the
// stable channel, then "Allow betas" switched on and confirmed; the update job brings the beta's
// files, and switching back brings the stable ones again.
TEST_F(RepairRoundTrip, ChannelSwitchInstallsTheOtherChannel) {
    kwtest::NginxServer nginx;
    kwtest::DemoOptions demo;
    demo.root = nginx.Root();
    demo.serverUrl = nginx.Url("");
    demo.payloadBytes = 4096;
    const std::vector<kwtest::DemoFile> stable = kwtest::WriteDemoServerFolder(demo);
    // The beta: the same set one version on, its packages beside the stable ones.
    kwtest::DemoOptions next = demo;
    // The beta is written to a folder of its own, so its database does not replace the stable one.
    // Only its packages are copied across.
    next.root = temp / "beta";
    next.version = "17.04.01";
    next.fileTime = "2024-06-01 12:00:00";
    const std::vector<kwtest::DemoFile> beta = kwtest::WriteDemoServerFolder(next);
    for (const auto& entry : fs::recursive_directory_iterator(next.root + "/download")) {
        if (!entry.is_regular_file() || entry.path().filename().string().find("17.04.01.pkgm") == std::string::npos) continue;
        // Keeps the path below download, so beta/download/a/b.pkgm goes to download/a/b.pkgm on
        // the server.
        const fs::path target = fs::path(nginx.Root()) / "download" / fs::relative(entry.path(), next.root + "/download");
        fs::create_directories(target.parent_path());
        fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing);
    }
    std::string database = ReadText(nginx.Root() + "/download/YINSTALLERDATABASE.xml");
    // After the insertion the position is moved on to the closing tag again, and adding 80 steps
    // past that tag, which would otherwise be found without end. This needs the next closing tag
    // to lie at least 80 characters further on.
    for (size_t at = database.find("</packages>"); at != std::string::npos; at = database.find("</packages>", at + 80)) {
        const std::string betaEntry = "<v version=\"17.04.01\" beta=\"1\" size=\"1000\" time=\"2024-06-01 12:00:00\"/>";
        database.insert(at, betaEntry);
        at += betaEntry.size();
    }
    WriteText(nginx.Root() + "/download/YINSTALLERDATABASE.xml", database);
    fs::remove(userData + "/!DownloaderOverride.xml");
    serverHost = nginx.Url("");
    // Starts on the stable channel, so the first toggle below is a switch to the beta.
    WriteText(dataFolder + "/SettingsPackage.xml", "<KestrawinPackagesSettings CheckBeta=\"0\"/>");
    YControl* window = MakeStyledWindow("Main", {900, 600});
    Start(window);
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
    const auto md5Of = [&](const std::vector<kwtest::DemoFile>& set) {
        std::vector<std::string> sums;
        // A file that is absent becomes the word "missing", so the comparison shows which entry
        // failed instead of stopping at the read.
        for (const auto& file : set) sums.push_back(fs::exists(Landed(file)) ? kwtest::Md5Hex(ReadText(Landed(file))) : "missing");
        return sums;
    };
    const auto expected = [](const std::vector<kwtest::DemoFile>& set) {
        std::vector<std::string> sums;
        for (const auto& file : set) sums.push_back(file.md5);
        return sums;
    };
    // Without the stable files in place the switch would prove nothing, so the test ends here if
    // they differ.
    ASSERT_EQ(md5Of(stable), expected(stable));

    // Assigning the list drops answers left over from the installation, so this one goes to the
    // channel question.
    side->answers = {true};
    bar.GetAllowBetas()->Toggle();
    EXPECT_NE(side->questions.back().find("from the stable to the beta version"), std::string::npos);
    ASSERT_TRUE(RunJob()) << (side->errors.empty() ? std::string() : side->errors.front());
    EXPECT_EQ(md5Of(beta), expected(beta));
    EXPECT_EQ(app->GetChecks().beta, 1);

    side->answers = {true};
    bar.GetAllowBetas()->Toggle();
    ASSERT_TRUE(RunJob()) << (side->errors.empty() ? std::string() : side->errors.front());
    // The way back replaces newer files with older ones, so a job that only ever moved to higher
    // versions would fail here.
    EXPECT_EQ(md5Of(stable), expected(stable));
    EXPECT_EQ(app->GetChecks().beta, 0);
}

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
    // An empty list would let the loop below pass without a check and make front() undefined.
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
    // The settings are written out first, because the check reads the file and not the
    // application's memory.
    app->SaveSettingsFiles();
    const std::string plugins = ReadText(dataFolder + "/SettingsPlugins.xml");
    // The search is for literal text, so it depends on the order of the attributes. Install must
    // be 0 and Installed 1: no request is left open and the plug-in counts as present.
    for (const std::string& name : kwtest::DemoPluginNames())
        EXPECT_NE(plugins.find("name=\"" + name + "\" Install=\"0\" Installed=\"1\""), std::string::npos) << plugins;
}
