#include "WindowTestSupport.h"

#include "app/window/YSettingsTab.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YCheckBox.h"
#include "gui/controls/YEdit.h"
#include "gui/settings/YGlobalSettings.h"
#include "installer/YPackageItem.h"

#include <thread>

using namespace wintest;
namespace fs = std::filesystem;

namespace {

class SettingsTab : public AppWindow {
protected:
    YSettingsTab& Build(const std::string& packageSettings = std::string()) {
        if (!packageSettings.empty()) WriteText(dataFolder + "/SettingsPackage.xml", packageSettings);
        window = MakeStyledWindow("Main", {900, 700});
        Start(window);
        tab = new YSettingsTab(window, *app);
        window->SetClientControl(tab);
        Open(window);
        return *tab;
    }
    void Browse(YSettingsTab::Field field, const std::string& folder) {
        side->folders.push_back(folder);
        tab->GetField(field).browse->GetClickEvent(YControl::kClick).Fire(*tab->GetField(field).browse);
    }
    static bool Checked(YCheckBox* box) { return box->GetCheckState() != 0; }

    YControl* window = nullptr;
    YSettingsTab* tab = nullptr;
};

} // namespace

// The boxes take their settings ("CheckVST" 0 unchecks, 2 or a missing key checks), the offline
// panel starts collapsed with loading off online, and "macOS installer" follows its key.
TEST_F(SettingsTab, StartValuesFromTheSettings) {
    YSettingsTab& page = Build("<KestrawinPackagesSettings CheckVST=\"0\" CheckVST3=\"2\" CheckOffInstallerMac=\"1\"/>");
    EXPECT_FALSE(Checked(page.GetFormatBox(0)));
    EXPECT_TRUE(Checked(page.GetFormatBox(1)));
    EXPECT_TRUE(Checked(page.GetFormatBox(2)));
    EXPECT_EQ(app->GetChecks().vst, 0);
    EXPECT_TRUE(page.GetOfflinePanel()->IsCollapsed());
    EXPECT_FALSE(page.GetLoadButton()->IsEnabled());
    EXPECT_TRUE(page.GetPrepareButton()->IsEnabled());
    EXPECT_TRUE(Checked(page.GetOfflineBox(0)));
    EXPECT_TRUE(Checked(page.GetOfflineBox(1)));
    EXPECT_TRUE(page.GetField(YSettingsTab::kDownloadFolder).edit->IsReadOnly());
}

// Choosing folders stores them at once in "SettingsPackage.xml": the VST folder as chosen, the
// download folder with "Tovarine" added once, and a folder inside the program's data is refused.
TEST_F(SettingsTab, FolderChoicesAreStoredAndTheDataFolderRefused) {
    YSettingsTab& page = Build();
    const std::string vst = temp / "plugins/vst";
    Browse(YSettingsTab::kVSTFolder, vst);
    EXPECT_EQ(N(app->GetVSTFolder()), vst);
    EXPECT_NE(PackageSettings().find("VST64PluginsPath=\"" + vst + "\""), std::string::npos) << PackageSettings();

    const struct {
        std::string chosen, stored;
    } downloads[] = {{temp / "addons", temp / "addons/Tovarine"}, {temp / "more/Tovarine", temp / "more/Tovarine"}};
    for (const auto& c : downloads) {
        Browse(YSettingsTab::kDownloadFolder, c.chosen);
        EXPECT_EQ(N(app->GetDownloadFolder()), c.stored);
        EXPECT_NE(PackageSettings().find("DownloadPath=\"" + c.stored + "\""), std::string::npos) << c.chosen;
    }

    for (const std::string& refused : {dataFolder, dataFolder + "/PKG"}) {
        side->errors.clear();
        Browse(YSettingsTab::kVSTFolder, refused);
        EXPECT_EQ(side->errors.size(), 1u) << refused;
        EXPECT_EQ(N(app->GetVSTFolder()), vst) << refused;
        EXPECT_EQ(N(page.GetField(YSettingsTab::kVSTFolder).value), vst);
    }
    Browse(YSettingsTab::kGullwickFolder, dataFolder);
    EXPECT_EQ(side->errors.size(), 2u) << "the Gullwick folder is refused there too";
}

// The Gullwick folder goes to "GullwickConfig.xml" and the sample root to "GPU.xml" when chosen.
TEST_F(SettingsTab, ProductFoldersGoToTheirFiles) {
    Build();
    const std::string gullwick = temp / "Gullwick", samples = temp / "Samples";
    Browse(YSettingsTab::kGullwickFolder, gullwick);
    Browse(YSettingsTab::kSampleFolder, samples);
    EXPECT_NE(ReadText(userData + "/GullwickConfig.xml").find(gullwick), std::string::npos);
    EXPECT_NE(ReadText(userData + "/GPU.xml").find("SampleRoot=\"" + samples + "\""), std::string::npos);
    EXPECT_EQ(N(GetGlobalSettings().sampleRoot), samples);

    // The window's completion writes both again, changed or not.
    std::filesystem::remove(userData + "/GullwickConfig.xml");
    std::filesystem::remove(userData + "/GPU.xml");
    tab->WriteBackFolders();
    EXPECT_NE(ReadText(userData + "/GullwickConfig.xml").find(gullwick), std::string::npos);
    EXPECT_NE(ReadText(userData + "/GPU.xml").find("SampleRoot=\"" + samples + "\""), std::string::npos);
}

// Switching off the last of the three formats tells the user and leaves that box on.
TEST_F(SettingsTab, AtLeastOneFormatStaysOn) {
    YSettingsTab& page = Build("<KestrawinPackagesSettings CheckVST=\"0\" CheckAAX=\"0\"/>");
    YCheckBox* vst3 = page.GetFormatBox(1);
    vst3->Toggle();
    ASSERT_EQ(side->infos.size(), 1u);
    EXPECT_EQ(side->infos[0], "Invalid plugin interface configuration detected. At least one interface must be selected.");
    EXPECT_TRUE(Checked(vst3));
    EXPECT_EQ(app->GetChecks().vst3, 1);
    page.GetFormatBox(2)->Toggle();
    page.GetFormatBox(1)->Toggle();
    EXPECT_EQ(side->infos.size(), 1u);
    EXPECT_FALSE(Checked(vst3));
}

// Deleting the package cache: nothing there gives the error without a question; "No" keeps it;
// "Yes" deletes it and clears every package's downloaded mark; offline it also locks installing.
TEST_F(SettingsTab, DeleteInstallationPackages) {
    YSettingsTab& page = Build();
    page.DeleteInstallationPackages();
    EXPECT_EQ(side->errors, std::vector<std::string>{"Nothing to delete, installation packages have already been cleared."});
    EXPECT_TRUE(side->questions.empty());

    WriteText(dataFolder + "/PKG/a/pkg.pkgm", "x");
    side->answers = {false};
    page.DeleteInstallationPackages();
    EXPECT_TRUE(fs::exists(dataFolder + "/PKG/a/pkg.pkgm"));

    for (const auto& item : app->GetInstallItems()) item->SetDownloaded(true);
    YDelivery::SetOffline(true);
    app->SetPackageCacheAvailable(true);
    app->EnableControls(true);
    side->answers = {true};
    page.DeleteInstallationPackages();
    EXPECT_FALSE(fs::exists(dataFolder + "/PKG"));
    EXPECT_EQ(side->infos.back(), "All packages have been successfully deleted.");
    EXPECT_NE(side->questions.back().find("Since you are in offline mode"), std::string::npos);
    for (const auto& item : app->GetInstallItems()) EXPECT_FALSE(item->HasDownloadedFlag());
    EXPECT_FALSE(app->IsPackageCacheAvailable());
    EXPECT_FALSE(app->AreControlsEnabled());
}

// The choices survive a restart: folders and boxes are written back at exit and read at the next
// start in the same home.
TEST_F(SettingsTab, ChoicesSurviveARestart) {
    YSettingsTab& page = Build();
    const std::string vst = temp / "plugins/vst", downloads = temp / "addons";
    Browse(YSettingsTab::kVSTFolder, vst);
    Browse(YSettingsTab::kDownloadFolder, downloads);
    page.GetFormatBox(2)->Toggle();
    page.GetOfflineBox(1)->Toggle();
    app->StopWorker();
    app->SetApplication(nullptr);
    side.reset();
    app.reset();
    owned.clear();
    const std::string settings = PackageSettings();
    EXPECT_NE(settings.find("CheckAAX=\"0\""), std::string::npos) << settings;
    EXPECT_NE(settings.find("CheckOffInstallerMac=\"1\""), std::string::npos) << settings;

    YSettingsTab& again = Build();
    EXPECT_EQ(N(app->GetVSTFolder()), vst);
    EXPECT_EQ(N(app->GetDownloadFolder()), downloads + "/Tovarine");
    EXPECT_EQ(N(again.GetField(YSettingsTab::kVSTFolder).value), vst);
    EXPECT_FALSE(Checked(again.GetFormatBox(2)));
    EXPECT_TRUE(Checked(again.GetOfflineBox(1)));
}

// The engine's reports from the worker change nothing until the window's tick shows them: the
// job's lock on the page, and the preparation's caption and lock undone by the reset.
TEST_F(SettingsTab, ReportsFromTheWorkerAreShownAtTheTick) {
    YSettingsTab& page = Build();
    side->AttachPages(nullptr, nullptr, &page);
    std::thread worker([&] {
        side->OnControlsEnabled(false);
        side->SetOfflineButtonCaption("Stop download");
        side->EnableOfflineAndAddonControls(false);
    });
    worker.join();
    EXPECT_TRUE(page.GetDeleteButton()->IsEnabled());
    side->ApplyReports();
    EXPECT_FALSE(page.GetDeleteButton()->IsEnabled());
    EXPECT_FALSE(page.GetFormatBox(0)->IsEnabled());
    EXPECT_FALSE(page.GetAddonsButton()->IsEnabled());
    YString caption;
    page.GetPrepareButton()->GetCaptionHandle()->GetText(caption);
    EXPECT_EQ(N(caption), "Stop download");

    side->OnOfflineJobControlsReset();
    side->OnControlsEnabled(true);
    side->ApplyReports();
    EXPECT_TRUE(page.GetDeleteButton()->IsEnabled());
    EXPECT_TRUE(page.GetAddonsButton()->IsEnabled());
    page.GetPrepareButton()->GetCaptionHandle()->GetText(caption);
    EXPECT_EQ(N(caption), "Download offline installation data");
}
