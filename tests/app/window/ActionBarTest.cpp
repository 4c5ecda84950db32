#include "WindowTestSupport.h"

#include "app/YApplicationLog.h"
#include "app/YApplicationSide.h"
#include "app/window/YPluginActionBar.h"
#include "gui/dialogwindows/KeyCodes.h"
#include "core/YException.h"
#include "core/values/YVariant.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YCheckBox.h"
#include "gui/controls/YProgressBar.h"
#include "gui/controls/YStatic.h"
#include "installer/YPackageItem.h"
#include "installer/YPluginEntry.h"

using namespace wintest;
namespace fs = std::filesystem;

namespace {

struct BundleRow {
    const char* id; // null: none
    const char* name;
    int highlight;
};

class ActionBar : public AppWindow {
protected:
    // Adds the bundles to the server's installer definition.
    void AddBundles(std::initializer_list<BundleRow> bundles) {
        const YString path = Y(Download() + "/YInstallerDefinition.ybx");
        YXMLItem definition;
        definition.LoadFromFile(path);
        for (const BundleRow& row : bundles) {
            YXMLItem& bundle = definition.AppendSubItem(YString("bundle"));
            YVariant value;
            if (row.id) {
                value.SetText(Y(row.id));
                bundle.SetAttribute("id", value);
            }
            value.SetText(Y(row.name));
            bundle.SetAttribute("name", value);
            value.SetInt32(row.highlight);
            bundle.SetAttribute("highlight", value);
        }
        definition.SaveToFile(path, true);
    }
    YPluginActionBar& Build(const std::string& packageSettings = std::string()) {
        if (!packageSettings.empty()) WriteText(dataFolder + "/SettingsPackage.xml", packageSettings);
        window = MakeStyledWindow("Main", {900, 700});
        Start(window);
        column = new YControl(window, YString("Bundles"));
        page = new YControl(window, YString("Plugin installation"));
        bar = std::make_unique<YPluginActionBar>(*app, column, page, window, YPluginActionBar::Hooks{});
        window->SetClientControl(page);
        Open(window);
        return *bar;
    }
    YControl* window = nullptr;
    YControl* column = nullptr;
    YControl* page = nullptr;
    std::unique_ptr<YPluginActionBar> bar;

    void TearDown() override {
        bar.reset();
        AppWindow::TearDown();
    }
};

} // namespace

// Buttons keep the definition's order, the bundle list is sorted by identifier (stable), any
// highlight value other than 0 highlights, and a bundle's name keeps its letter case.
TEST_F(ActionBar, BundleButtonsAndList) {
    AddBundles({{"7", "Mixing", 0}, {"3", "drums", 2}, {"5", "Keys", 1}, {"3", "Later", 0}});
    YPluginActionBar& actions = Build();
    std::vector<std::string> buttons, list;
    for (YButton* button : actions.GetBundleButtons()) buttons.push_back(N(button->GetName()));
    for (const auto& bundle : actions.GetBundles()) list.push_back(std::to_string(bundle.id) + N(bundle.name));
    EXPECT_EQ(buttons, (std::vector<std::string>{"SelectMixing", "Selectdrums", "SelectKeys", "SelectLater"}));
    EXPECT_EQ(list, (std::vector<std::string>{"3drums", "3Later", "5Keys", "7Mixing"}));
    const int heights[] = {27, 39, 39, 27};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(actions.GetBundleButtons()[i]->minClientSize.height, heights[i]) << i;
    EXPECT_FALSE(actions.GetBundleButtons()[1]->enableUpperCase);
    EXPECT_EQ(N(actions.GetBundleButtons()[1]->GetHelpText()), "Select plugins according to drums.");
}

// Highlighted or not, a bundle button shows its name centred both ways, as every button does.
TEST_F(ActionBar, BundleCaptionsAreCentred) {
    AddBundles({{"1", "Plain", 0}, {"2", "Marked", 1}});
    YPluginActionBar& actions = Build();
    for (YButton* button : actions.GetBundleButtons())
        EXPECT_EQ(button->GetCaptionHandle()->Get()->alignment, 0) << N(button->GetName());
}

// The style's fonts by number: "large1" is 4, "large2" 5.
TEST_F(ActionBar, ControlsTakeTheirFontsByTheStylesNumbers) {
    YPluginActionBar& actions = Build();
    const struct {
        const char* name;
        YControl* control;
        int32_t font;
    } cases[] = {{"plug-in version", actions.GetVersionLabel(), 5},
                 {"allow betas", actions.GetAllowBetas(), 4},
                 {"install / change", actions.GetInstallButton(), 5}};
    for (const auto& c : cases) EXPECT_EQ(c.control->GetFontIndex(), c.font) << c.name;
}

// The column's texts stand centred both ways, whatever width the column takes.
TEST_F(ActionBar, ColumnCaptionsAreCentred) {
    YPluginActionBar& actions = Build();
    actions.UpdateVersionCaption();
    const struct {
        const char* name;
        YCaptionControl* control;
    } cases[] = {{"allow betas", actions.GetAllowBetas()}, {"plug-in version", actions.GetVersionLabel()}};
    for (const auto& c : cases) EXPECT_EQ(c.control->GetCaptionHandle()->Get()->alignment, 0) << c.name;
}

TEST_F(ActionBar, BundleWithoutIdEndsTheConstruction) {
    AddBundles({{nullptr, "Broken", 0}});
    window = MakeStyledWindow("Main", {900, 700});
    Start(window);
    column = new YControl(window, YString("Bundles"));
    try {
        YPluginActionBar broken(*app, column, window, window, {});
        FAIL() << "no exception";
    } catch (const YException& failure) {
        EXPECT_EQ(N(failure.GetMessage()), "Could not find required attribute (id).");
    }
}

// "Allow betas" follows "CheckBeta" (missing: checked); the status panel starts waiting; the
// version label reads the installed version, and "Plugin v17" offline without package data.
TEST_F(ActionBar, StartStateAndVersionLabel) {
    YPluginActionBar& actions = Build("<KestrawinPackagesSettings InstalledVersion=\"17.02\"/>");
    EXPECT_EQ(actions.GetAllowBetas()->GetCheckState(), 1);
    EXPECT_TRUE(actions.GetAllowBetas()->IsEnabled());
    YString text;
    actions.GetStatusText()->GetCaptionHandle()->GetText(text);
    EXPECT_EQ(N(text), "Waiting...");
    EXPECT_FALSE(actions.GetProgressBar()->IsEnabled());
    const auto label = [&] {
        YString out;
        actions.GetVersionLabel()->GetCaptionHandle()->GetText(out);
        return N(out);
    };
    actions.UpdateVersionCaption();
    EXPECT_EQ(label(), "Plugin v17.02");
    YDelivery::SetOffline(true);
    // The start-up's saves may still be writing the database on their thread.
    app->GetDeferredSaves().Await();
    app->GetPackageDatabase().Clear();
    actions.UpdateVersionCaption();
    EXPECT_EQ(label(), "Plugin v17");
}

// The channel switch: "No" puts the box back and queues nothing; "Yes" with VST on and no VST
// folder reports the folder, goes on without VST, unselects plug-ins that are not installed and
// queues every installed package for the update.
TEST_F(ActionBar, ChannelSwitch) {
    YPluginActionBar& actions = Build("<KestrawinPackagesSettings CheckBeta=\"1\"/>");
    app->StopWorker();
    YCheckBox* beta = actions.GetAllowBetas();
    side->answers = {false};
    beta->Toggle();
    ASSERT_EQ(side->questions.size(), 1u);
    EXPECT_NE(side->questions[0].find("from the beta to the stable version"), std::string::npos);
    EXPECT_EQ(beta->GetCheckState(), 1);
    EXPECT_EQ(app->GetChecks().beta, 1);
    EXPECT_EQ(app->GetOperation(), YKestrawinEngine::kOperationNone);

    auto& items = app->GetInstallItems();
    ASSERT_FALSE(items.empty());
    for (const auto& item : items) item->SetInstalled(true);
    YPluginEntry* notInstalled = app->GetPluginEntries().front();
    notInstalled->SetInstalled(false);
    notInstalled->SetSelected(true);
    app->SetVSTFolder(YString());
    side->answers = {true};
    beta->Toggle();
    EXPECT_NE(side->questions.back().find("from the beta to the stable version"), std::string::npos);
    EXPECT_EQ(app->GetChecks().beta, 0);
    ASSERT_EQ(side->errors.size(), 1u);
    EXPECT_NE(side->errors[0].find("Folder for the 64bit VST plugins cannot be empty."), std::string::npos);
    EXPECT_EQ(app->GetJobVST(), 0);
    EXPECT_EQ(app->GetJobVST3(), 1);
    EXPECT_EQ(app->GetOperation(), YKestrawinEngine::kOperationUpdate);
    EXPECT_FALSE(notInstalled->IsSelected());
    EXPECT_FALSE(app->AreControlsEnabled());
    for (const auto& item : items) {
        if (item->IsKernel()) {
            EXPECT_TRUE(item->IsQueued()) << N(item->GetName());
        }
    }
}

// An empty 64-bit VST folder is logged by the side of a silent run as by the window's; only the
// window's shows an error box.
TEST_F(ActionBar, AnEmptyVSTFolderIsLoggedWithOrWithoutAWindow) {
    Build();
    app->StopWorker();
    app->SetVSTFolder(YString());
    YApplicationSide silentSide(*app);
    // The window's side answers for the application, as in a window run.
    app->SetApplication(side.get());
    const std::string log = temp.Path() + "/log.txt";
    GetApplicationLog().Open(Y(log));
    const struct {
        const char* name;
        YEngineApplication* side;
        size_t errors;
    } cases[] = {{"silent", &silentSide, 0}, {"window", side.get(), 1}};
    size_t lines = 0;
    for (const auto& c : cases) {
        side->errors.clear();
        EXPECT_FALSE(c.side->CheckVST64Folder()) << c.name;
        EXPECT_EQ(side->errors.size(), c.errors) << c.name;
        const std::string text = ReadText(log);
        size_t count = 0;
        for (size_t at = text.find("VST64 bit path is empty!\r\n"); at != std::string::npos;
             at = text.find("VST64 bit path is empty!\r\n", at + 1))
            ++count;
        EXPECT_EQ(count, ++lines) << c.name << ": " << text;
    }
    GetApplicationLog().Close();
}

// A switch with nothing installed stores the channel and leaves no update state behind.
TEST_F(ActionBar, ChannelSwitchWithNothingInstalledStartsNoJob) {
    YPluginActionBar& actions = Build("<KestrawinPackagesSettings CheckBeta=\"0\"/>");
    app->StopWorker();
    side->answers = {true};
    actions.GetAllowBetas()->Toggle();
    EXPECT_EQ(app->GetChecks().beta, 1);
    EXPECT_EQ(app->GetOperation(), YKestrawinEngine::kOperationNone);
    EXPECT_TRUE(app->AreControlsEnabled());
}

// A VST folder that cannot be created ends the switch before anything is queued.
TEST_F(ActionBar, ChannelSwitchStopsWhenTheVSTFolderCannotBeMade) {
    YPluginActionBar& actions = Build("<KestrawinPackagesSettings CheckBeta=\"1\"/>");
    app->StopWorker();
    for (const auto& item : app->GetInstallItems()) item->SetInstalled(true);
    WriteText(temp / "file", "x");
    app->SetVSTFolder(Y(temp / "file/vst"));
    side->answers = {true};
    actions.GetAllowBetas()->Toggle();
    EXPECT_EQ(app->GetOperation(), YKestrawinEngine::kOperationNone);
    for (const auto& item : app->GetInstallItems()) EXPECT_FALSE(item->IsQueued());
    EXPECT_TRUE(app->AreControlsEnabled());
}

// The repair's questions: nothing installed refuses; online without a package cache only offers
// to download again; online with one asks which; offline with one does nothing, without one
// tells the user to load the offline data again.
TEST_F(ActionBar, RepairQuestions) {
    YPluginActionBar& actions = Build();
    app->StopWorker();
    actions.RepairInstallation();
    EXPECT_EQ(side->errors,
              std::vector<std::string>{"No plugins or instruments are installed; there is nothing to repair in this installation!"});
    EXPECT_TRUE(side->questions.empty());

    app->GetPluginEntries().front()->SetInstalled(true);
    side->answers = {false};
    actions.RepairInstallation();
    ASSERT_EQ(side->questions.size(), 1u);
    EXPECT_EQ(side->questions[0], "No installation packages were found. All packages must be re-downloaded. Do you "
                                  "want to continue with the repair?");

    fs::create_directories(dataFolder + "/PKG");
    side->buttonAnswers = {3};
    actions.RepairInstallation();
    EXPECT_EQ(side->questions.back(), "Do you want to re-download all the installation packages?");

    YDelivery::SetOffline(true);
    const size_t asked = side->questions.size();
    actions.RepairInstallation();
    EXPECT_EQ(side->questions.size(), asked);
    EXPECT_EQ(side->errors.size(), 1u);
    fs::remove_all(dataFolder + "/PKG");
    actions.RepairInstallation();
    EXPECT_EQ(side->errors.back(), "No installation packages were found, please load the offline installation data again!");
    EXPECT_EQ(app->GetOperation(), YKestrawinEngine::kOperationNone);
}

// Escape, "Cancel" and the close command on the question about the package cache leave the
// installation as it is; the box opens with "No" focused.
TEST_F(ActionBar, TheRepairQuestionStopsUnlessAnswered) {
    YPluginActionBar& actions = Build();
    app->StopWorker();
    app->GetPluginEntries().front()->SetInstalled(true);
    fs::create_directories(dataFolder + "/PKG");
    side->realBoxes = true;
    const std::pair<const char*, Step> endings[] = {
        {"Escape", Key(kEscape)}, {"Cancel", ClickOn("Button2")}, {"close command", CloseCommand()}};
    for (const auto& [what, ending] : endings) {
        SCOPED_TRACE(what);
        Script({ending});
        actions.RepairInstallation();
        EXPECT_EQ(side->questions.back(), "Do you want to re-download all the installation packages?");
        EXPECT_EQ(focusedName, "Button1");
        EXPECT_EQ(app->GetOperation(), YKestrawinEngine::kOperationNone);
    }
}
