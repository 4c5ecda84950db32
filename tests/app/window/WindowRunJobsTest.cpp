// Window runs of the jobs beyond the plug-ins' own install: addons installed from their rows and
// removed through "Uninstall addons", a package channel switched and repaired, and offline data
// prepared on one home and installed from in a second one without a server. Every input is a
// click or key that xdotool sends to the X server; every step is checked on disk and in the
// settings documents.

#include "WindowRunSupport.h"

#include "app/window/YAddonsTab.h"
#include "app/window/YEngineProgressViews.h"
#include "gui/dialogs/windows/YProgressWindow.h"
#include "installer/YEngineApplication.h"
#include "app/window/YPluginActionBar.h"
#include "app/window/YSettingsTab.h"
#include "gui/controls/YCheckBox.h"
#include "delivery/YContentPacks.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YListBox.h"
#include "gui/controls/tabset/YTabSet.h"
#include "gui/settings/YGlobalSettings.h"
#include "delivery/YDelivery.h"
#include "installer/YInstallItem.h"
#include "core/YLockGuard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;
using namespace mainwindowtest;
using namespace windowrun;

namespace {

// The list window's step: a click on the row of that name, done once it is the one chosen.
DialogStep ChooseListRow(const std::string& name, const std::function<void(YControl*, YPoint)>& click) {
    const auto rowOf = [name](YListBox& list) {
        for (int32_t i = 0; i < list.GetCount(); ++i)
            if (Text(list.GetItem(i)->GetText()) == name) return i;
        return -1;
    };
    return {[rowOf, click](YControl& dialog) {
                auto* list = static_cast<YListBox*>(dialog.FindChild(YString("List")));
                ASSERT_NE(list, nullptr);
                const int32_t row = rowOf(*list);
                ASSERT_GE(row, 0);
                YRect rect;
                list->GetItemRect(rect, row);
                click(list, {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
            },
            [rowOf](YControl& dialog) {
                auto* list = static_cast<YListBox*>(dialog.FindChild(YString("List")));
                const int32_t row = rowOf(*list);
                return row >= 0 && (list->GetItem(row)->IsSelected() || list->GetItem(row)->GetCheck() != 0);
            }};
}

class WindowRunJobs : public WindowRun {
protected:
    // A real click on a page's tab.
    void ShowPage(int32_t index) {
        YTabSet* tabs = application->GetMainWindow()->GetTabSet();
        ASSERT_NE(tabs, nullptr);
        const YRect rect = tabs->GetTabRect(index);
        ClickAt(tabs, {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
        ASSERT_TRUE(PumpUntil([&] { return tabs->GetSelected() == index; }, 10)) << index;
    }
    int32_t AddonIndex(const std::string& name) {
        const auto& items = application->GetAddonItems();
        for (size_t i = 0; i < items.size(); ++i)
            if (Text(items[i]->GetName()) == name) return static_cast<int32_t>(i);
        ADD_FAILURE() << "no addon " << name;
        return -1;
    }
    // The folder an addon's files land in, as the program finds it.
    static std::string AddonBase(const std::string& base) {
        if (base == "gullwick") return Text(GetGullwickFactoryPath());
        if (base == "devices") return Text(GetFennmoorAddonFolder(YString("Fennmoor"), false));
        return Text(GetGlobalSettings().sampleRoot);
    }
    // Which of the addon's files are in place with their content.
    static Landed AddonFilesOf(const kwtest::DemoAddon& addon) {
        int present = 0;
        for (const kwtest::DemoFile& file : addon.files) {
            const std::string path = AddonBase(file.base) + "/" + file.path;
            if (fs::is_regular_file(path) && kwtest::Md5Hex(ReadFile(path)) == file.md5) ++present;
        }
        return present == 0 ? Landed::None : present == static_cast<int>(addon.files.size()) ? Landed::All : Landed::Some;
    }
    // The addon's state item in the addons settings document as written.
    std::string AddonSettings(const std::string& name) {
        const std::string settings = ReadFile(DataFolder() + "/Settings.xml");
        const size_t at = settings.find("name=\"" + name + "\"");
        if (at == std::string::npos) return std::string();
        const size_t start = settings.rfind('<', at);
        return settings.substr(start, settings.find('>', at) - start + 1);
    }
};

} // namespace

// Both demo addons installed from their rows' "Download & Install" buttons, then one of them chosen
// in the "Uninstall addons" list window: its files and install description go, the other's stay,
// and the addons settings follow each step.
TEST_F(WindowRunJobs, AddonInstalledFromItsRowThenRemovedThroughTheList) {
    const std::vector<kwtest::DemoAddon> addons = kwtest::DemoAddons();
    ASSERT_EQ(addons.size(), 2u);
    const std::string logFolder = Text(GetInstallLogPath());
    fs::remove_all(logFolder);
    YMainWindow& window = Open();
    ShowPage(kAddonsPage);
    YAddonsTab* page = window.GetAddonsTab();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->GetRowCount(), 2);

    for (const kwtest::DemoAddon& addon : addons) {
        const int32_t index = AddonIndex(addon.name);
        ASSERT_GE(index, 0);
        YInstallItem& item = *application->GetAddonItems()[static_cast<size_t>(index)];
        ClickControl(page->GetRowButton(index));
        ASSERT_TRUE(PumpUntil([&] { return item.IsInstalled(); }, 120)) << addon.name;
        // The installation's own save carries the mark: a run that ends here keeps it.
        EXPECT_TRUE(PumpUntil([&] { return AddonSettings(addon.name).find("Installed=\"1\"") != std::string::npos; }, 20))
            << AddonSettings(addon.name);
        EXPECT_EQ(AddonFilesOf(addon), Landed::All) << addon.name;
        EXPECT_TRUE(fs::exists(logFolder + "/" + addon.fileName + ".xml")) << addon.name;
    }

    const kwtest::DemoAddon& removed = addons[1];
    const kwtest::DemoAddon& kept = addons[0];
    const std::function<void(YControl*, YPoint)> click = [this](YControl* control, YPoint point) { ClickAt(control, point); };
    DialogStep choose = ChooseListRow(removed.name, click);
    // The list holds both installed addons.
    choose.action = [inner = choose.action](YControl& dialog) {
        auto* list = static_cast<YListBox*>(dialog.FindChild(YString("List")));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetCount(), 2);
        inner(dialog);
    };
    ScriptNextDialog({choose, ClickOn("Ok")});
    ClickControl(page->GetUninstallButton());
    // The window asks for the removal as its list closes, before its script ends; the worker may
    // have carried it out already by the time the pump looks, so the wait is for the list's end.
    ASSERT_TRUE(PumpUntil([&] { return AllScriptsPlayed(); }, 30));
    ASSERT_TRUE(PumpUntil([&] { return application->removeAddonsRequest.load() == 0; }, 120));
    EXPECT_EQ(DialogsRun(), std::vector<std::string>{"Uninstall"});

    EXPECT_EQ(AddonFilesOf(removed), Landed::None);
    EXPECT_FALSE(fs::exists(logFolder + "/" + removed.fileName + ".xml"));
    EXPECT_EQ(AddonFilesOf(kept), Landed::All);
    EXPECT_TRUE(fs::exists(logFolder + "/" + kept.fileName + ".xml"));
    EXPECT_NE(AddonSettings(removed.name).find("Installed=\"0\""), std::string::npos) << AddonSettings(removed.name);
    EXPECT_NE(AddonSettings(kept.name).find("Installed=\"1\""), std::string::npos) << AddonSettings(kept.name);

    // A new run reads the marks back.
    Restart();
    EXPECT_TRUE(application->GetAddonItems()[static_cast<size_t>(AddonIndex(kept.name))]->IsInstalled());
    EXPECT_FALSE(application->GetAddonItems()[static_cast<size_t>(AddonIndex(removed.name))]->IsInstalled());
    fs::remove_all(logFolder);
}

namespace {

constexpr char kBetaVersion[] = "17.04.01";

// The demo set one version on as the beta channel: its packages beside the stable ones and a beta
// entry for each package in the package database.
std::vector<kwtest::DemoFile> AddBetaChannel(const kwtest::NginxServer& nginx, const std::string& scratch) {
    kwtest::DemoOptions next;
    next.root = scratch;
    next.serverUrl = nginx.Url("");
    next.payloadBytes = 64 << 10;
    next.version = kBetaVersion;
    next.fileTime = "2024-06-01 12:00:00";
    const std::vector<kwtest::DemoFile> beta = kwtest::WriteDemoServerFolder(next);
    const std::string suffix = std::string(kBetaVersion) + ".pkgm";
    for (const auto& entry : fs::recursive_directory_iterator(scratch + "/download")) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file() || name.find(suffix) == std::string::npos) continue;
        const fs::path target = fs::path(nginx.Root()) / "download" / fs::relative(entry.path(), scratch + "/download");
        fs::create_directories(target.parent_path());
        fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing);
    }
    const std::string databasePath = nginx.Root() + "/download/YINSTALLERDATABASE.xml";
    std::string database = ReadFile(databasePath);
    const std::string betaEntry =
        std::string("<v version=\"") + kBetaVersion + "\" beta=\"1\" size=\"1000\" time=\"2024-06-01 12:00:00\"/>";
    for (size_t at = database.find("</packages>"); at != std::string::npos;
         at = database.find("</packages>", at + betaEntry.size() + 1))
        database.insert(at, betaEntry);
    std::ofstream(databasePath, std::ios::binary) << database;
    return beta;
}

// The plug-in's files that are not in place with their content from the set (empty: all are).
std::vector<std::string> Differing(const std::vector<kwtest::DemoFile>& set, const std::string& plugin) {
    std::vector<std::string> differing;
    for (const kwtest::DemoFile& file : set) {
        if (file.path.find(plugin) == std::string::npos) continue;
        const std::string path = BaseFolder(file.base) + "/" + file.path;
        if (!fs::is_regular_file(path) || kwtest::Md5Hex(ReadFile(path)) != file.md5) differing.push_back(path);
    }
    return differing;
}

} // namespace

// A plug-in installed from the stable channel, "Allow betas" clicked and confirmed: the beta's
// files land and the package settings keep the channel; a lost file is then brought back by
// "Repair installation" from the stored packages, still from the beta.
TEST_F(WindowRunJobs, ChannelSwitchedThenRepaired) {
    YTempFolder scratch{"kw-windowrun-beta"};
    const std::vector<kwtest::DemoFile> beta = AddBetaChannel(*nginx, scratch.Path());
    // A user who keeps to the stable channel ("Allow betas" is on where nothing was chosen).
    std::ofstream(DataFolder() + "/SettingsPackage.xml") << "<KestrawinPackagesSettings CheckBeta=\"0\"/>";
    ShowDialogsAsWindows();
    YMainWindow& window = Open();
    YPluginActionBar* bar = window.GetActionBar();
    ASSERT_NE(bar, nullptr);

    const DialogStep finished = AnswerBox(0, "Install/change of selected plugins finished successfully.");
    ClickPicture("Aurora Synth");
    ScriptNextDialog({finished});
    ClickControl(bar->GetInstallButton());
    ASSERT_TRUE(PumpUntil([&] { return AllScriptsPlayed(); }, 120));
    WaitForJobs();
    ASSERT_EQ(Differing(files, "Aurora"), std::vector<std::string>{});

    ScriptNextDialog({AnswerBox(0, "from the stable to the beta version")});
    ClickControl(bar->GetAllowBetas());
    ASSERT_TRUE(PumpUntil([&] { return AllScriptsPlayed(); }, 120));
    WaitForJobs();
    EXPECT_EQ(application->GetChecks().beta, 1);
    EXPECT_EQ(Differing(beta, "Aurora"), std::vector<std::string>{});
    EXPECT_EQ(FilesOf(files, "Basalt", true), Landed::None);

    const std::string lost = BaseFolder("vst") + "/Aurora Synth.dll";
    ASSERT_TRUE(fs::remove(lost));
    ScriptNextDialog({AnswerBox(1, "Do you want to re-download all the installation packages?")}); // "No"
    ScriptNextDialog({finished});
    ClickControl(bar->GetRepairButton());
    ASSERT_TRUE(PumpUntil([&] { return AllScriptsPlayed(); }, 120));
    WaitForJobs();
    EXPECT_EQ(Differing(beta, "Aurora"), std::vector<std::string>{});
    EXPECT_EQ(FilesOf(files, "Basalt", true), Landed::None);

    application.reset();
    const std::string plugins = ReadFile(DataFolder() + "/SettingsPlugins.xml");
    EXPECT_NE(plugins.find("name=\"Aurora Synth\" Install=\"0\" Installed=\"1\""), std::string::npos) << plugins;
    // The channel is kept for the next run.
    EXPECT_NE(ReadFile(DataFolder() + "/SettingsPackage.xml").find("CheckBeta=\"1\""), std::string::npos)
        << ReadFile(DataFolder() + "/SettingsPackage.xml");
}

namespace {

std::vector<std::string> FilesBelow(const std::string& folder) {
    std::vector<std::string> found;
    if (!fs::exists(folder)) return found;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) found.push_back(fs::relative(entry.path(), folder).string());
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace

// Offline data prepared on the first home through the settings tab's offline panel (its folder
// chosen in the folder chooser, one addon chosen in the addon list), then loaded in a second home
// that has no server, and a plug-in installed from it.
TEST_F(WindowRunJobs, OfflineDataPreparedThenInstalledFromInASecondHome) {
    ShowDialogsAsWindows();
    YMainWindow& window = Open();
    ShowPage(kSettingsPage);
    YSettingsTab* page = window.GetSettingsTab();
    ASSERT_NE(page, nullptr);
    YControl* panel = page->GetOfflinePanel();
    YControl* band = FindNamed(*panel, "CaptionPanel");
    ASSERT_NE(band, nullptr);
    // The panel starts collapsed: a double click on its caption opens it.
    ClickAt(band->GetChildren().front(), {4, 4}, 2);
    ASSERT_TRUE(PumpUntil([&] { return !panel->IsCollapsed(); }, 10));

    const std::string offline = Text(application->GetOfflineFolder()) + "/OfflineData";
    fs::create_directories(offline);
    ScriptNextDialog(ChooseChildFolder("OfflineData"));
    ClickControl(page->GetField(YSettingsTab::kOfflineFolder).browse);
    ASSERT_TRUE(PumpUntil([&] { return AllScriptsPlayed(); }, 60));
    EXPECT_NE(ReadFile(DataFolder() + "/SettingsPackage.xml").find("OfflineFolderPath=\"" + offline + "\""),
              std::string::npos)
        << ReadFile(DataFolder() + "/SettingsPackage.xml");

    const std::function<void(YControl*, YPoint)> click = [this](YControl* control, YPoint point) { ClickAt(control, point); };
    ScriptNextDialog({ChooseListRow("Basalt Kit One", click), ClickOn("Ok")});
    ClickControl(page->GetAddonsButton());
    ASSERT_TRUE(PumpUntil([&] { return AllScriptsPlayed(); }, 60));

    ScriptNextDialog({AnswerBox(0, "Do you really want to prepare the folder with offline installation data")});
    ScriptNextDialog({AnswerBox(0, "Offline installation data successfully created")});
    ClickControl(page->GetPrepareButton());
    ASSERT_TRUE(PumpUntil([&] { return AllScriptsPlayed(); }, 120));
    WaitForJobs();
    // The packages of every plug-in with their security info, the package database and the chosen
    // addon's file, and nothing of the addon left out.
    const std::vector<std::string> prepared = FilesBelow(offline);
    for (const char* expected : {"PKG/VIDErazave/binx64/VIDErazave_binx64_17.03.01.pkgm", "Aurora/data/Aurora_data_17.03.01.pkgm",
                                 "Basalt/data/Basalt_data_17.03.01.pkgm.md5", "BasaltKitOne.ygullwickpack",
                                 "YINSTALLERDATABASE.ybx"})
        EXPECT_NE(std::find(prepared.begin(), prepared.end(), expected), prepared.end()) << expected;
    EXPECT_EQ(std::find(prepared.begin(), prepared.end(), "AuroraStrings.yproduct"), prepared.end());
    application.reset();

    // The second home: host folders and a data folder of its own, and no server anywhere. What the
    // program's setup brings along are the lists an offline start reads.
    SecondHome home;
    YTempFolder secondData{"kw-windowrun-second"};
    dataFolder = secondData.Path();
    for (const char* list : {"PRODUCTSX.xml", "YInstallerDefinition.ybx"})
        fs::copy_file(nginx->Root() + "/download/" + list, dataFolder + "/" + list);
    nginx.reset();
    serverUrl = "http://127.0.0.1:9";
    ScriptNextDialog({AnswerBox(0, "YKestrawin is running in OFFLINE mode!")}); // the start-up's notice
    YMainWindow& second = Open();
    ASSERT_TRUE(PumpUntil([&] { return AllScriptsPlayed(); }, 30));
    ASSERT_TRUE(YDelivery::IsOffline());

    // The folder carried over from the first machine onto the second one's desktop.
    const std::string carried = (home.Root() / "home/Desktop/OfflineData").string();
    fs::create_directories(carried);
    fs::copy(offline, carried, fs::copy_options::recursive);
    ShowPage(kSettingsPage);
    YSettingsTab* secondPage = second.GetSettingsTab();
    YControl* secondPanel = secondPage->GetOfflinePanel();
    ClickAt(FindNamed(*secondPanel, "CaptionPanel")->GetChildren().front(), {4, 4}, 2);
    ASSERT_TRUE(PumpUntil([&] { return !secondPanel->IsCollapsed(); }, 10));
    ASSERT_TRUE(secondPage->GetLoadButton()->IsEnabled());
    // Without installation data only the plug-ins' actions wait for them: the install settings
    // stay free to be chosen before the data are loaded.
    YPluginActionBar* secondBar = second.GetActionBar();
    ASSERT_TRUE(PumpUntil([&] { return !secondBar->GetInstallButton()->IsEnabled(); }, 10));
    EXPECT_FALSE(secondBar->GetRepairButton()->IsEnabled());
    EXPECT_FALSE(secondBar->GetUninstallButton()->IsEnabled());
    EXPECT_TRUE(secondPage->GetField(YSettingsTab::kVSTFolder).edit->IsEnabled());
    for (int32_t format = 0; format < 3; ++format) EXPECT_TRUE(secondPage->GetFormatBox(format)->IsEnabled()) << format;
    EXPECT_TRUE(secondPage->GetInstrumentsBox()->IsEnabled());
    ScriptNextDialog(ChooseFolder(carried));
    ScriptNextDialog({AnswerBox(0, "Offline installation data has been successfully loaded.")});
    ClickControl(secondPage->GetLoadButton());
    ASSERT_TRUE(PumpUntil([&] { return AllScriptsPlayed(); }, 120));
    WaitForJobs();
    // The packages and the package database in the second home's data folder, the addon with its
    // security info in its download folder.
    const std::vector<std::string> loaded = FilesBelow(dataFolder);
    for (const char* expected : {"PKG/VIDErazave/binx64/VIDErazave_binx64_17.03.01.pkgm",
                                 "YINSTALLERDATABASE.ybx"})
        EXPECT_NE(std::find(loaded.begin(), loaded.end(), expected), loaded.end()) << expected;
    const std::string downloads = Text(application->GetDownloadFolder());
    EXPECT_EQ(FilesBelow(downloads), (std::vector<std::string>{"BasaltKitOne.ygullwickpack", "BasaltKitOne.ygullwickpack.md5"}));
    EXPECT_TRUE(second.GetActionBar()->GetInstallButton()->IsEnabled());

    // A plug-in installed from the loaded data lands in the second home's folders.
    ShowPage(0);
    ClickPicture("Cirrus Reverb");
    ScriptNextDialog({AnswerBox(0, "Install/change of selected plugins finished successfully.")});
    ClickControl(second.GetActionBar()->GetInstallButton());
    ASSERT_TRUE(PumpUntil([&] { return AllScriptsPlayed(); }, 120));
    WaitForJobs();
    EXPECT_EQ(FilesOf(files, "Cirrus", false, home.Root()), Landed::All);
    EXPECT_EQ(FilesOf(files, "Aurora", false, home.Root()), Landed::None);
    EXPECT_EQ(FilesOf(files, "Cirrus", false), Landed::None) << "the first home stays untouched";
    application.reset();
    const std::string plugins = ReadFile(dataFolder + "/SettingsPlugins.xml");
    EXPECT_NE(plugins.find("name=\"Cirrus Reverb\" Install=\"0\" Installed=\"1\""), std::string::npos) << plugins;
}

// While the offline data's packages are fetched, the button that started the job is the one that
// stops it: the job's switching off of the controls spares it, the VST folder and the format
// boxes, and takes the install actions and the offline settings.
TEST_F(WindowRunJobs, TheOfflineDownloadStaysStoppableWhileItsPackagesAreFetched) {
    ShowDialogsAsWindows();
    YMainWindow& window = Open();
    ShowPage(kSettingsPage);
    YSettingsTab* page = window.GetSettingsTab();
    ASSERT_NE(page, nullptr);
    YControl* panel = page->GetOfflinePanel();
    ClickAt(FindNamed(*panel, "CaptionPanel")->GetChildren().front(), {4, 4}, 2);
    ASSERT_TRUE(PumpUntil([&] { return !panel->IsCollapsed(); }, 10));
    fs::create_directories(Text(application->GetOfflineFolder()) + "/OfflineData");
    ScriptNextDialog(ChooseChildFolder("OfflineData"));
    ClickControl(page->GetField(YSettingsTab::kOfflineFolder).browse);
    ASSERT_TRUE(PumpUntil([&] { return AllScriptsPlayed(); }, 60));

    YButton* prepare = page->GetPrepareButton();
    const auto captionOf = [](YButton* button) {
        YString caption;
        button->GetCaptionHandle()->GetText(caption);
        return Text(caption);
    };
    YButton* install = window.GetActionBar()->GetInstallButton();
    {
        // The worker's item step waits for this lock: the job stays at its start while the window
        // is looked at.
        YLockGuard hold(&application->GetItemListLock());
        ScriptNextDialog({AnswerBox(0, "Do you really want to prepare the folder with offline installation data")});
        ClickControl(prepare);
        ASSERT_TRUE(PumpUntil([&] { return AllScriptsPlayed() && !install->IsEnabled(); }, 30));
        EXPECT_EQ(captionOf(prepare), "Stop download");
        EXPECT_TRUE(prepare->IsEnabled());
        EXPECT_TRUE(page->GetField(YSettingsTab::kVSTFolder).edit->IsEnabled());
        EXPECT_TRUE(page->GetFormatBox(1)->IsEnabled());
        EXPECT_FALSE(window.GetActionBar()->GetRepairButton()->IsEnabled());
        EXPECT_FALSE(page->GetOfflineBox(0)->IsEnabled());
        EXPECT_FALSE(page->GetField(YSettingsTab::kOfflineFolder).edit->IsEnabled());

        ScriptNextDialog({AnswerBox(0, "Do you really want to cancel the download of the offline installation data?")});
        ClickControl(prepare);
        ASSERT_TRUE(PumpUntil([&] { return AllScriptsPlayed(); }, 30));
    }
    WaitForJobs();
    EXPECT_EQ(captionOf(prepare), "Download offline installation data");
    EXPECT_TRUE(prepare->IsEnabled());
    EXPECT_TRUE(page->GetOfflineBox(0)->IsEnabled());
}

namespace {

std::string StatusLine(YPluginActionBar& bar) {
    YString text;
    bar.GetStatusText()->GetCaptionHandle()->GetText(text);
    return Text(text);
}

} // namespace

// The content packs report their steps through the engine's reporter, from the worker: the window
// run's start-up gives it the main window's status line and bar, and the tick shows the newest of
// those reports and the engine's own status.
TEST_F(WindowRunJobs, PackStepsReachTheStatusLineInTheOrderTheyCame) {
    YMainWindow& window = Open();
    YPluginActionBar& bar = *window.GetActionBar();
    YProgressReporter& reporter = application->GetProgressReporter();
    ASSERT_NE(reporter.text, nullptr);
    ASSERT_NE(reporter.bar, nullptr);

    std::thread worker([&] {
        reporter.SetText("Extracting Kits/Snare.wav", false);
        reporter.bar->SetRange(0, 4, 0, true);
        reporter.bar->AddPosition(1, false);
    });
    worker.join();
    EXPECT_TRUE(PumpUntil([&] { return StatusLine(bar) == "Extracting Kits/Snare.wav"; }, 10)) << StatusLine(bar);
    EXPECT_DOUBLE_EQ(bar.GetProgressBar()->GetPosition(), 0.25);
    // A text alone leaves the bar where it is.
    reporter.SetText("Extracting Kits/Kick.wav", false);
    EXPECT_TRUE(PumpUntil([&] { return StatusLine(bar) == "Extracting Kits/Kick.wav"; }, 10)) << StatusLine(bar);
    EXPECT_DOUBLE_EQ(bar.GetProgressBar()->GetPosition(), 0.25);

    // A package's file items report through the same line, with the package's share on the bar.
    std::thread installer([&] { application->GetApplication().SetInstallProgress(YString("Installing /vst/Aurora.so"), 0.75f); });
    installer.join();
    EXPECT_TRUE(PumpUntil([&] { return StatusLine(bar) == "Installing /vst/Aurora.so"; }, 10)) << StatusLine(bar);
    EXPECT_DOUBLE_EQ(bar.GetProgressBar()->GetPosition(), 0.75);

    // Both before one tick: the later one is shown, whichever it is.
    application->SetStatusInfo(YString("Installing Kits..."), true, 0);
    reporter.SetText("Testing pack Kits.ygullwickpack", true);
    EXPECT_TRUE(PumpUntil([&] { return StatusLine(bar) == "Testing pack Kits.ygullwickpack"; }, 10)) << StatusLine(bar);
    reporter.SetText("Extracting Kits/Hat.wav", false);
    application->SetStatusInfo(YString("Installation of Kits addon finished successfully."), true, 0);
    EXPECT_TRUE(PumpUntil([&] { return StatusLine(bar) == "Installation of Kits addon finished successfully."; }, 10))
        << StatusLine(bar);
}

// While an addon is being installed the status line shows the pack's own steps only: the engine's
// "Installing ..." of that time waits, and the tick after the installation shows its outcome.
TEST_F(WindowRunJobs, EngineStatusWaitsWhileAnAddonIsInstalled) {
    const kwtest::DemoAddon addon = kwtest::DemoAddons().front();
    const std::string logFolder = Text(GetInstallLogPath());
    fs::remove_all(logFolder);
    YMainWindow& window = Open();
    ShowPage(kAddonsPage);
    YAddonsTab* page = window.GetAddonsTab();
    ASSERT_NE(page, nullptr);
    YPluginActionBar& bar = *window.GetActionBar();

    // The pack's first step holds the worker inside the installation until the test lets it go.
    struct HeldStep final : YProgressTextView {
        YProgressTextView* shown = nullptr;
        std::mutex lock;
        std::condition_variable changed;
        bool reached = false, released = false;
        void SetCaption(const YString& text, bool force) override {
            {
                std::unique_lock<std::mutex> guard(lock);
                if (!reached) {
                    reached = true;
                    changed.notify_all();
                    changed.wait(guard, [this] { return released; });
                }
            }
            shown->SetCaption(text, force);
        }
        void Release() {
            std::lock_guard<std::mutex> guard(lock);
            released = true;
            changed.notify_all();
        }
    } held;
    YProgressReporter& reporter = application->GetProgressReporter();
    held.shown = reporter.text;
    reporter.text = &held;
    struct Restore {
        HeldStep& step;
        YProgressReporter& reporter;
        ~Restore() {
            step.Release();
            reporter.text = step.shown;
        }
    } restore{held, reporter};

    const int32_t index = AddonIndex(addon.name);
    ASSERT_GE(index, 0);
    YInstallItem& item = *application->GetAddonItems()[static_cast<size_t>(index)];
    ClickControl(page->GetRowButton(index));
    ASSERT_TRUE(PumpUntil(
        [&] {
            std::lock_guard<std::mutex> guard(held.lock);
            return held.reached;
        },
        120));
    ASSERT_TRUE(application->IsInstallRunning());
    // Some ticks of the window inside the installation.
    int ticks = 0;
    PumpUntil([&] { return ++ticks >= 30; }, 1);
    EXPECT_NE(StatusLine(bar), "Installing " + addon.name + "...");

    held.Release();
    ASSERT_TRUE(PumpUntil([&] { return item.IsInstalled(); }, 120));
    EXPECT_TRUE(PumpUntil(
        [&] { return StatusLine(bar) == "Installation of " + addon.name + " addon finished successfully."; }, 10))
        << StatusLine(bar);
    fs::remove_all(logFolder);
}

// A long operation of the window run opens its progress window over the main window, with the
// title it asks for; from the worker, where no window is served, it gets none.
TEST_F(WindowRunJobs, ProgressWindowsOpenOnTheWindowThreadOnly) {
    Open();
    YEngineApplication& side = application->GetApplication();
    std::unique_ptr<YProgressWindowView> fromWorker;
    std::thread worker([&] { fromWorker = side.CreateProgressWindow(YString("Installing presets")); });
    worker.join();
    EXPECT_EQ(fromWorker, nullptr);

    std::unique_ptr<YProgressWindowView> view = side.CreateProgressWindow(YString("Loading offline installation data..."));
    ASSERT_NE(view, nullptr);
    YProgressWindow& shown = static_cast<YEngineProgressWindow&>(*view).GetWindow();
    EXPECT_TRUE(PumpUntil([&] { return shown.IsVisible(); }, 10));
    EXPECT_EQ(Text(shown.GetCaption()), "Loading offline installation data...");
    EXPECT_FALSE(shown.GetCancelButton()->IsVisible());
    view->SetPosition(0.5, 0, true);
    EXPECT_DOUBLE_EQ(shown.GetLogicalPosition(0), 0.5);
    view->Hide();
    EXPECT_FALSE(shown.IsVisible());
}
