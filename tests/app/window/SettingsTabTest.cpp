#include "WindowTestSupport.h"

#include "app/window/YSettingsTab.h"
#include "gui/control/YWindowsModule.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YCheckBox.h"
#include "gui/controls/YEdit.h"
#include "gui/dialogs/windows/files/YDirectoryTree.h"
#include "gui/dialogs/windows/files/YPathSelector.h"
#include "gui/settings/YGlobalSettings.h"
#include "gui/window/YWindows.h"
#include "installer/YPackageItem.h"
#include "support/WindowSystemTick.h"

#include <thread>

using namespace wintest;
namespace fs = std::filesystem;
namespace pw = platform::window;

namespace {

using Field = YSettingsTab::Field;

// How the user ends typing into a folder field: Enter, or a click into another field.
enum class Ending { kEnter, kClickAway };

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
    // The select button of the field, the folder picked in the path selector and "Ok".
    void Browse(Field field, const std::string& folder) {
        fs::create_directories(folder);
        Script({[folder](YControl& selector) {
                    static_cast<YPathSelector&>(selector).GetTree()->SelectPath(Y(folder), false);
                },
                ClickOn("Ok")});
        tab->BrowseFor(field);
        Tick();
    }
    // Types text over the field's text, key by key, and ends it; with tickEachKey the window's
    // tick runs after every key, as it does between a user's keys.
    void TypeInto(Field field, const std::string& text, Ending ending, bool tickEachKey = false) {
        ClickControl(tab->GetField(field).edit);
        ASSERT_TRUE(tab->GetField(field).edit->HasFocus()) << "the field is not shown";
        tab->GetField(field).edit->SelectAll();
        for (char c : text) {
            // Letters and digits on their own keys; the rest on a key the edit has no use for.
            const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
            const uint32_t key = letter ? static_cast<uint32_t>(c >= 'a' ? c - 32 : c) : 0xDEu;
            pw::InjectKey(key, true, static_cast<char16_t>(c));
            pw::InjectKey(key, false, 0);
            if (tickEachKey) Tick();
        }
        if (ending == Ending::kEnter) {
            pw::InjectKey(13, true, 0);
            pw::InjectKey(13, false, 0);
        } else {
            ClickControl(tab->GetField(field == YSettingsTab::kVSTFolder ? YSettingsTab::kGullwickFolder
                                                                   : YSettingsTab::kVSTFolder)
                        .edit);
        }
        Tick();
    }
    void ClickControl(YControl* control) {
        const YRect r = control->GetRectInWindow();
        Click(window, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        Tick();
    }
    void Tick() {
        Pump();
        pw::AdvanceManualClock(1000);
        kwtest::RunWindowSystemTick();
    }
    static bool Checked(YCheckBox* box) { return box->GetCheckState() != 0; }
    std::string FieldText(Field field) const { return N(tab->GetField(field).edit->GetText()); }
    // The settings file a field's folder is stored in.
    std::string StoredIn(Field field) const {
        switch (field) {
        case YSettingsTab::kGullwickFolder: return ReadText(userData + "/GullwickConfig.xml");
        case YSettingsTab::kSampleFolder: return ReadText(userData + "/GPU.xml");
        default: return PackageSettings();
        }
    }
    static std::string Stored(Field field, const std::string& folder) {
        switch (field) {
        case YSettingsTab::kVSTFolder: return "VST64PluginsPath=\"" + folder + "\"";
        case YSettingsTab::kOfflineFolder: return "OfflineFolderPath=\"" + folder + "\"";
        case YSettingsTab::kSampleFolder: return "SampleRoot=\"" + folder + "\"";
        case YSettingsTab::kDownloadFolder: return "DownloadPath=\"" + folder + "\"";
        default: return folder;
        }
    }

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
}

// Choosing folders stores them at once in "SettingsPackage.xml": the VST folder as chosen, the
// download folder with "Tovarine" added once. The download field cannot be typed into.
TEST_F(SettingsTab, ChosenFoldersAreStored) {
    YSettingsTab& page = Build();
    const std::string vst = temp / "plugins/vst";
    Browse(YSettingsTab::kVSTFolder, vst);
    EXPECT_EQ(N(app->GetVSTFolder()), vst);
    EXPECT_NE(PackageSettings().find(Stored(YSettingsTab::kVSTFolder, vst)), std::string::npos) << PackageSettings();
    EXPECT_EQ(FieldText(YSettingsTab::kVSTFolder), vst);

    const struct {
        std::string chosen, stored;
    } downloads[] = {{temp / "addons", temp / "addons/Tovarine"}, {temp / "more/Tovarine", temp / "more/Tovarine"}};
    for (const auto& c : downloads) {
        Browse(YSettingsTab::kDownloadFolder, c.chosen);
        EXPECT_EQ(N(app->GetDownloadFolder()), c.stored);
        EXPECT_NE(PackageSettings().find(Stored(YSettingsTab::kDownloadFolder, c.stored)), std::string::npos) << c.chosen;
    }

    const std::string before = PackageSettings();
    TypeInto(YSettingsTab::kDownloadFolder, "/elsewhere", Ending::kEnter);
    EXPECT_TRUE(page.GetField(YSettingsTab::kDownloadFolder).edit->IsReadOnly());
    EXPECT_EQ(FieldText(YSettingsTab::kDownloadFolder), downloads[1].stored);
    EXPECT_EQ(PackageSettings(), before);
}

// A folder typed into a field and ended by Enter or by a click elsewhere goes through the same
// handler as a chosen one: normalised and stored in its settings file. Half-typed text is left
// alone even where it passes through a refused folder on the way to an allowed one.
TEST_F(SettingsTab, TypedFoldersAreStored) {
    Build();
    YControl::CollapsedSetting expanded;
    expanded.value = false;
    expanded.source = tab->GetOfflinePanel();
    expanded.own = true;
    tab->GetOfflinePanel()->SetCollapsed(expanded);
    window->LayoutWindow();
    const struct {
        Field field;
        std::string typed, stored;
        Ending ending;
        bool tickEachKey;
    } cases[] = {
        {YSettingsTab::kVSTFolder, temp / "plugins/vst/", temp / "plugins/vst", Ending::kEnter, false},
        {YSettingsTab::kVSTFolder, dataFolder + "2", dataFolder + "2", Ending::kClickAway, true},
        {YSettingsTab::kGullwickFolder, temp / "Gullwick", temp / "Gullwick", Ending::kClickAway, false},
        {YSettingsTab::kGullwickFolder, temp / "Gullwick2/", temp / "Gullwick2", Ending::kEnter, false},
        {YSettingsTab::kSampleFolder, temp / "Samples", temp / "Samples", Ending::kEnter, false},
        {YSettingsTab::kOfflineFolder, temp / "offline", temp / "offline", Ending::kEnter, false},
    };
    for (const auto& c : cases) {
        TypeInto(c.field, c.typed, c.ending, c.tickEachKey);
        EXPECT_EQ(FieldText(c.field), c.stored) << c.typed;
        EXPECT_NE(StoredIn(c.field).find(Stored(c.field, c.stored)), std::string::npos) << c.typed << "\n"
                                                                                         << StoredIn(c.field);
    }
    EXPECT_TRUE(side->errors.empty()) << side->errors.front();
    EXPECT_EQ(N(app->GetVSTFolder()), dataFolder + "2");
    EXPECT_EQ(N(app->GetOfflineFolder()), temp / "offline");
    EXPECT_EQ(N(app->GetGullwickFolder()), temp / "Gullwick2");
    EXPECT_EQ(N(GetGlobalSettings().sampleRoot), temp / "Samples");
}

// The program's data folder and its package cache are refused, typed or chosen: one error, the
// stored folder back in the field, the settings files untouched.
TEST_F(SettingsTab, FoldersInTheProgramsDataAreRefused) {
    Build();
    const std::string allowed = temp / "allowed";
    for (Field field : {YSettingsTab::kVSTFolder, YSettingsTab::kGullwickFolder, YSettingsTab::kSampleFolder})
        Browse(field, allowed);
    const std::string packages = dataFolder + "/PKG";
    fs::create_directories(packages);
    enum class How { kTypedEnter, kTypedClickAway, kChosen };
    const struct {
        Field field;
        std::string folder;
        How how;
    } cases[] = {
        {YSettingsTab::kVSTFolder, dataFolder, How::kTypedEnter},
        {YSettingsTab::kVSTFolder, packages, How::kTypedClickAway},
        {YSettingsTab::kVSTFolder, packages, How::kChosen},
        {YSettingsTab::kGullwickFolder, dataFolder, How::kTypedEnter},
        {YSettingsTab::kGullwickFolder, dataFolder, How::kChosen},
        {YSettingsTab::kSampleFolder, packages + "/", How::kTypedClickAway},
        {YSettingsTab::kSampleFolder, dataFolder, How::kChosen},
    };
    for (const auto& c : cases) {
        const std::string before = StoredIn(c.field);
        side->errors.clear();
        if (c.how == How::kChosen)
            Browse(c.field, c.folder);
        else
            TypeInto(c.field, c.folder, c.how == How::kTypedEnter ? Ending::kEnter : Ending::kClickAway);
        EXPECT_EQ(side->errors.size(), 1u) << c.folder;
        EXPECT_EQ(FieldText(c.field), allowed) << c.folder;
        EXPECT_EQ(StoredIn(c.field), before) << c.folder;
    }
    EXPECT_EQ(N(app->GetVSTFolder()), allowed);
    EXPECT_EQ(N(app->GetGullwickFolder()), allowed);
    EXPECT_EQ(N(GetGlobalSettings().sampleRoot), allowed);
}

// The Gullwick folder goes to "GullwickConfig.xml" and the sample root to "GPU.xml" when chosen.
TEST_F(SettingsTab, ProductFoldersGoToTheirFiles) {
    Build();
    const std::string gullwick = temp / "Gullwick", samples = temp / "Samples";
    Browse(YSettingsTab::kGullwickFolder, gullwick);
    // The save also restarts the window system's tick at the saved rate.
    const int32_t rate = GetGlobalSettings().fps;
    GetGlobalSettings().fps = 100;
    Browse(YSettingsTab::kSampleFolder, samples);
    EXPECT_NE(ReadText(userData + "/GullwickConfig.xml").find(gullwick), std::string::npos);
    EXPECT_NE(ReadText(userData + "/GPU.xml").find("SampleRoot=\"" + samples + "\""), std::string::npos);
    EXPECT_EQ(N(GetGlobalSettings().sampleRoot), samples);
    EXPECT_EQ(GetWindows()->GetSettings().fps, 100);
    GetGlobalSettings().fps = rate;
    YWindowsModule::RestartTickAtSavedRate();

    // The window's completion writes both again, changed or not.
    std::filesystem::remove(userData + "/GullwickConfig.xml");
    std::filesystem::remove(userData + "/GPU.xml");
    tab->WriteBackFolders();
    EXPECT_NE(ReadText(userData + "/GullwickConfig.xml").find(gullwick), std::string::npos);
    EXPECT_NE(ReadText(userData + "/GPU.xml").find("SampleRoot=\"" + samples + "\""), std::string::npos);
}

// The sample root shown is the one "GPU.xml" holds; a file without it, a damaged one or none
// gives the default.
TEST_F(SettingsTab, TheSampleRootComesFromTheGUISettingsFile) {
    const std::string gpu = userData + "/GPU.xml";
    const std::string fallback = N(GetDefaultSampleRoot());
    const struct {
        const char* file;
        std::string shown;
    } cases[] = {
        {"<GPU SampleRoot=\"/elsewhere/Samples\"/>", "/elsewhere/Samples"},
        {"<GPU FPS=\"40\"/>", fallback},
        {"<GPU SampleRoot=", fallback},
        {nullptr, fallback},
    };
    for (const auto& c : cases) {
        if (c.file)
            WriteText(gpu, c.file);
        else
            fs::remove(gpu);
        Build();
        EXPECT_EQ(FieldText(YSettingsTab::kSampleFolder), c.shown) << (c.file ? c.file : "no file");
        EXPECT_EQ(N(GetGlobalSettings().sampleRoot), c.shown);
        app->StopWorker();
        app->SetApplication(nullptr);
        side.reset();
        app.reset();
        owned.clear();
    }
}

// Switching off the last of the three formats tells the user and leaves that box on.
TEST_F(SettingsTab, AtLeastOneFormatStaysOn) {
    YSettingsTab& page = Build("<KestrawinPackagesSettings CheckVST=\"0\" CheckAAX=\"0\"/>");
    YCheckBox* vst3 = page.GetFormatBox(1);
    vst3->Toggle();
    ASSERT_EQ(side->infos.size(), 1u);
    EXPECT_EQ(side->infos[0], "Invalid plugin interface configuration detected. At least one interface must be selected.");
    EXPECT_EQ(side->okInfos, side->infos) << "the box has an \"Ok\" button";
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
    EXPECT_EQ(side->okInfos, side->infos) << "the box has an \"Ok\" button";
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

// On a first start the boxes' states stay out of the settings while the window runs, also when
// they are changed; the exit writes every key, in its own order.
TEST_F(SettingsTab, TheBoxesReachTheSettingsAtExitInTheirOrder) {
    YSettingsTab& page = Build();
    page.GetOfflineBox(1)->Toggle();
    page.GetFormatBox(2)->Toggle();
    EXPECT_EQ(app->GetPackageSettings().GetAttributes().GetCount(), 0);
    app->StopWorker();
    app->SetApplication(nullptr);
    side.reset();
    app.reset();
    owned.clear();
    const std::string settings = PackageSettings();
    size_t previous = 0;
    for (const char* key : {"<KestrawinPackagesSettings InstalledVersion=", " CheckBeta=\"1\"", " CheckFNRInstr=",
                            " CheckVST=\"1\"", " CheckVST3=", " CheckAAX=\"0\"", " CheckAutoPkgUpdate=",
                            " CheckAutoSelfUpdate=", " CheckOffInstallerPC=\"1\"", " CheckOffInstallerMac=\"1\"",
                            " VST64PluginsPath="}) {
        const size_t at = settings.find(key);
        ASSERT_NE(at, std::string::npos) << key << "\n" << settings;
        EXPECT_GE(at, previous) << key << "\n" << settings;
        previous = at;
    }
}

// "Auto installer updates" switched off while the window runs decides for a newer setup in loaded
// offline data: it is offered with a question, and answered No the data are loaded instead.
TEST_F(SettingsTab, TheAutoInstallerUpdatesBoxDecidesForANewerOfflineSetup) {
    YSettingsTab& page = Build();
    auto* box = dynamic_cast<YCheckBox*>(page.FindChild(YString("AutoSelfUpdate")));
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(Checked(box));
    box->Toggle();
    ASSERT_FALSE(Checked(box));
    const std::string folder = temp / "offline";
    WriteText(folder + "/YKestrawin_01_20_setup.exe", "setup");
    side->answers.push_back(false);
    EXPECT_NO_THROW(app->OnLoadOfflineInstallData(Y(folder)));
    EXPECT_EQ(side->questions,
              std::vector<std::string>{"A new version 01_20 of Kestrawin is available. Would you like to update now?"});
    EXPECT_TRUE(side->okInfos.empty());
    ASSERT_EQ(side->errors.size(), 1u);
    EXPECT_EQ(side->errors[0].rfind("The folder with offline installation data is incomplete", 0), 0u);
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
    // Centred both ways, as the button showed its first caption.
    EXPECT_EQ(page.GetPrepareButton()->GetCaptionHandle()->Get()->alignment, 0);

    side->OnOfflineJobControlsReset();
    side->OnControlsEnabled(true);
    side->ApplyReports();
    EXPECT_TRUE(page.GetDeleteButton()->IsEnabled());
    EXPECT_TRUE(page.GetAddonsButton()->IsEnabled());
    page.GetPrepareButton()->GetCaptionHandle()->GetText(caption);
    EXPECT_EQ(N(caption), "Download offline installation data");
}
