#include "WindowTestSupport.h"

#include "app/window/YSettingsTab.h"
#include "gui/controls/YButton.h"
#include "gui/dialogs/windows/files/YDirectoryTree.h"
#include "gui/dialogs/windows/files/YPathSelector.h"
#include "gui/window/YWindows.h"
#include "platform/Thread.h"

using namespace wintest;
namespace fs = std::filesystem;

namespace {

class OfflineRoundTrip : public AppWindow {
protected:
    YSettingsTab& Page(YControl* window) {
        auto* page = new YSettingsTab(window, *app);
        window->SetClientControl(page);
        Open(window);
        return *page;
    }
    // Runs the application's 100 ms tick until the condition holds (bounded).
    bool TickUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 1200; ++i) {
            app->OnTimer();
            if (done()) return true;
            app->WaitUntilWorkerIdle(100);
        }
        return done();
    }
    static std::vector<std::string> PackageFiles(const std::string& folder) {
        std::vector<std::string> files;
        if (!fs::exists(folder)) return files;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file() && entry.path().extension() == ".pkgm")
                files.push_back(fs::relative(entry.path(), folder).string() + ":" + std::to_string(entry.file_size()));
        std::sort(files.begin(), files.end());
        return files;
    }
};

} // namespace

// The offline panel of the first home writes the offline data into the chosen folder; a second
// home without a server loads it: the package cache and the package database arrive, and the
// install buttons are unlocked. Each step is checked on disk and in the settings files.
TEST_F(OfflineRoundTrip, PrepareThenLoadInASecondHome) {
    const std::string offline = temp / "offline";
    // Packages travel over HTTP: the first home has the demo server behind nginx.
    kwtest::NginxServer nginx;
    kwtest::DemoOptions demo;
    demo.root = nginx.Root();
    demo.serverUrl = nginx.Url("");
    demo.payloadBytes = 64;
    kwtest::WriteDemoServerFolder(demo);
    fs::remove(userData + "/!DownloaderOverride.xml");
    serverHost = nginx.Url("");
    {
        YControl* window = MakeStyledWindow("Main", {900, 700});
        Start(window);
        ASSERT_FALSE(YDelivery::IsOffline());
        YSettingsTab& page = Page(window);
        fs::create_directories(offline);
        Script({[&](YControl& selector) {
                    static_cast<YPathSelector&>(selector).GetTree()->SelectPath(Y(offline), false);
                },
                ClickOn("Ok")});
        page.BrowseFor(YSettingsTab::kOfflineFolder);
        EXPECT_NE(PackageSettings().find("OfflineFolderPath=\"" + offline + "\""), std::string::npos);
        side->answers = {true};
        page.GetPrepareButton()->GetClickEvent(YControl::kClick).Fire(*page.GetPrepareButton());
        ASSERT_TRUE(TickUntil([&] {
            return !side->errors.empty() ||
                   (!side->infos.empty() &&
                    side->infos.back().find("Offline installation data successfully created") != std::string::npos);
        }));
        ASSERT_TRUE(side->errors.empty()) << side->errors.front();
        app->StopWorker();
        app->SetApplication(nullptr);
        side.reset();
        app.reset();
        owned.clear();
    }
    const std::vector<std::string> prepared = PackageFiles(offline + "/PKG");
    ASSERT_FALSE(prepared.empty());
    EXPECT_TRUE(fs::exists(offline + "/YINSTALLERDATABASE.ybx"));

    // The second home: a data folder of its own and no server at all.
    serverHost = "http://127.0.0.1:9";
    dataFolder = temp / "second/Downloader";
    fs::create_directories(dataFolder);
    // What the program's setup brings along: the lists an offline start reads.
    for (const char* list : {"PRODUCTSX.xml", "YInstallerDefinition.ybx"})
        fs::copy_file(nginx.Root() + "/download/" + list, dataFolder + "/" + list);
    YControl* window = MakeStyledWindow("Main", {900, 700});
    Script({CloseCommand()}); // the start-up's offline notice
    Start(window);
    ASSERT_TRUE(YDelivery::IsOffline());
    YSettingsTab& page = Page(window);
    page.ApplyOfflineMode();
    EXPECT_TRUE(page.GetLoadButton()->IsEnabled());
    EXPECT_FALSE(page.GetPrepareButton()->IsEnabled());
    EXPECT_FALSE(app->AreControlsEnabled());
    side->folders = {offline};
    side->answers = {true, true, true};
    page.GetLoadButton()->GetClickEvent(YControl::kClick).Fire(*page.GetLoadButton());
    TickUntil([&] { return app->AreControlsEnabled() || !side->errors.empty(); });
    EXPECT_TRUE(side->errors.empty()) << side->errors.front();
    EXPECT_EQ(PackageFiles(dataFolder + "/PKG"), prepared);
    EXPECT_TRUE(fs::exists(dataFolder + "/YINSTALLERDATABASE.ybx"));
    EXPECT_TRUE(app->AreControlsEnabled());
}
