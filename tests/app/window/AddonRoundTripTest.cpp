#include "WindowTestSupport.h"

#include "app/window/YAddonsTab.h"
#include "delivery/YContentPacks.h"
#include "fixtures/InstallerFixtures.h"
#include "gui/controls/YListBox.h"
#include "gui/settings/YGlobalSettings.h"
#include "installer/YInstallItem.h"

using namespace wintest;
namespace fs = std::filesystem;

namespace {

class AddonRoundTrip : public AppWindow {
protected:
    bool TickUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 600 && !done(); ++i) {
            app->OnTimer();
            app->WaitUntilWorkerIdle(100);
        }
        return done();
    }
};

} // namespace

// An addon installed from its row and removed through "Uninstall addons": its files land in the
// Gullwick folder with an install description, the addons settings say installed, and after the
// removal the files, the description and the installed mark are gone.
TEST_F(AddonRoundTrip, InstallThenRemove) {
    const std::string pack = Download() + "/addons/KitOne.ygullwickpack";
    fs::create_directories(Download() + "/addons");
    kwtest::WritePackage(pack, "<pack><dir path=\"Kits/One\"/><file path=\"Kits/One/kick.wav\" content=\"boom\"/></pack>");
    kwtest::WriteSecurityInfo(pack);
    WriteText(Download() + "/PRODUCTSX.xml",
              "<products server=\"http://127.0.0.1:9\"><item name=\"Kit One\" type=\"Gullwick\" "
              "url=\"/download/addons/KitOne.ygullwickpack\" image=\"k.png\" www=\"/k\"/></products>");
    const std::string factory = temp / "Factory";
    SetGullwickFactoryPath(Y(factory));
    const std::string logFolder = N(GetInstallLogPath());
    fs::remove_all(logFolder);

    YControl* window = MakeStyledWindow("Main", {900, 600});
    Start(window);
    app->GetGullwickFolder() = Y(factory);
    GetGlobalSettings().sampleRoot = Y(temp / "Samples");
    auto* page = new YAddonsTab(window, *app);
    window->SetClientControl(page);
    Open(window);
    YInstallItem& addon = *app->GetAddonItems().front();

    page->OnDownloadInstall(0);
    // The worker may take the queued addon at once: the click counts once it is queued or under way.
    ASSERT_TRUE(addon.IsQueued() || addon.IsDownloading() || addon.IsDownloaded() || addon.IsInstalled());
    ASSERT_TRUE(TickUntil([&] { return addon.IsInstalled() || !side->errors.empty(); }))
        << (side->errors.empty() ? std::string() : side->errors.front());
    EXPECT_EQ(ReadText(factory + "/Kits/One/kick.wav"), "boom");
    EXPECT_TRUE(fs::exists(logFolder + "/KitOne.ygullwickpack.xml"));
    app->SaveSettingsFile();
    EXPECT_NE(ReadText(dataFolder + "/Settings.xml").find("Installed=\"1\""), std::string::npos);

    Script({Inspect([](YControl& listWindow) {
                auto* list = static_cast<YListBox*>(FindDialogControl(listWindow, "List"));
                ASSERT_NE(list, nullptr);
                ASSERT_EQ(list->GetCount(), 1);
                list->SetItemCheck(0, 1, false);
            }),
            ClickOn("Ok")});
    page->OnUninstallAddons();
    ASSERT_EQ(app->removeAddonsRequest.load(), 1);
    ASSERT_TRUE(TickUntil([&] { return app->removeAddonsRequest.load() == 0; }));
    EXPECT_FALSE(fs::exists(factory + "/Kits/One/kick.wav"));
    EXPECT_FALSE(fs::exists(logFolder + "/KitOne.ygullwickpack.xml"));
    EXPECT_FALSE(addon.IsInstalled());
    app->SaveSettingsFile();
    EXPECT_NE(ReadText(dataFolder + "/Settings.xml").find("Installed=\"0\""), std::string::npos);
    fs::remove_all(logFolder);
}
