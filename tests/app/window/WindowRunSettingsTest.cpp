// A window run of the settings tab on a private Xvfb: folders typed into the fields and one chosen
// in the path selector, all through xdotool; then the run ends, the application starts again on
// the same data folder, and the folders are checked in the settings files and in the fields.

#include "WindowRunSupport.h"

#include "app/window/YSettingsTab.h"
#include "gui/controls/YEdit.h"
#include "gui/controls/tabset/YTabSet.h"
#include "gui/dialogs/windows/YMessageBox.h"
#include "gui/dialogs/windows/files/YDirectoryTree.h"
#include "gui/dialogs/windows/files/YPathSelector.h"
#include "gui/window/YWindows.h"
#include "platform/window/WindowCore.h"
#include "system/module/YModule.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;
namespace pw = platform::window;
using namespace mainwindowtest;
using namespace windowrun;

namespace {

class SettingsWindowRun : public WindowRun {
protected:
    void TearDown() override {
        SetDialogRunHook({});
        WindowRun::TearDown();
    }
    YSettingsTab& ShowSettings(YMainWindow& window) {
        YTabSet* tabs = window.GetTabSet();
        const YRect tab = tabs->GetTabRect(kSettingsPage);
        ClickAt(tabs, {(tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2});
        EXPECT_TRUE(PumpUntil([&] { return tabs->GetSelected() == kSettingsPage; }, 10));
        YSettingsTab* page = window.GetSettingsTab();
        EXPECT_TRUE(PumpUntil([&] { return page->IsShownInTree(); }, 10));
        return *page;
    }
    // Replaces the field's text by typing: a click into it, Ctrl+A, the text.
    void TypeOver(YSettingsTab& page, YSettingsTab::Field field, const std::string& text) {
        YEdit* edit = page.GetField(field).edit;
        ClickControl(edit);
        ASSERT_TRUE(PumpUntil([&] { return edit->HasFocus(); }, 10));
        // Ctrl held down as a hand holds it: the edit reads the modifier when it handles the key,
        // so the press must have arrived before the "a" does.
        ASSERT_EQ(xvfb.Run("xdotool keydown ctrl"), 0);
        ASSERT_TRUE(PumpUntil([] { return pw::IsKeyDown(pw::kKeyControl); }, 10));
        KeyPress("a");
        ASSERT_TRUE(PumpUntil([&] { return edit->HasSelection(); }, 10));
        ASSERT_EQ(xvfb.Run("xdotool keyup ctrl"), 0);
        ASSERT_TRUE(PumpUntil([] { return !pw::IsKeyDown(pw::kKeyControl); }, 10));
        TypeText(text);
        ASSERT_TRUE(PumpUntil([&] { return Text(edit->GetText()) == text; }, 10)) << Text(edit->GetText());
    }
    static std::string UserFile(const char* name) { return Text(YModule::GetDataPath_File_User(YString::FromCString(name), false)); }
    std::string PackageSettings() const { return ReadFile(DataFolder() + "/SettingsPackage.xml"); }
    static std::string FieldText(YSettingsTab& page, YSettingsTab::Field field) {
        return Text(page.GetField(field).value);
    }
};

} // namespace

TEST_F(SettingsWindowRun, FoldersTypedAndChosenSurviveARestart) {
    const std::string root = (Sandbox() / "settingsrun").string();
    const std::string vst = root + "/vst", gullwick = root + "/gullwick", samples = root + "/samples";
    YMainWindow& window = Open();
    YSettingsTab& page = ShowSettings(window);

    // Typed and ended by Enter: stored at once, before anything else happens.
    TypeOver(page, YSettingsTab::kVSTFolder, vst + "/");
    KeyPress("Return");
    ASSERT_TRUE(PumpUntil([&] { return Text(application->GetVSTFolder()) == vst; }, 10));
    EXPECT_NE(PackageSettings().find("VST64PluginsPath=\"" + vst + "\""), std::string::npos) << PackageSettings();
    EXPECT_EQ(FieldText(page, YSettingsTab::kVSTFolder), vst);

    // Typed and ended by a click into the next field.
    TypeOver(page, YSettingsTab::kGullwickFolder, gullwick);
    ClickControl(page.GetField(YSettingsTab::kSampleFolder).edit);
    ASSERT_TRUE(PumpUntil([&] { return ReadFile(UserFile("GullwickConfig.xml")).find(gullwick) != std::string::npos; },
                          10))
        << ReadFile(UserFile("GullwickConfig.xml"));

    TypeOver(page, YSettingsTab::kSampleFolder, samples);
    KeyPress("Return");
    ASSERT_TRUE(PumpUntil(
        [&] { return ReadFile(UserFile("GPU.xml")).find("SampleRoot=\"" + samples + "\"") != std::string::npos; }, 10))
        << ReadFile(UserFile("GPU.xml"));

    // The read-only download folder through "Browse": the selector opens at the current folder,
    // Enter opens it in the tree, Down moves to its only sub-folder, and "Ok" is clicked.
    const std::string downloads = FieldText(page, YSettingsTab::kDownloadFolder);
    const std::string chosen = downloads + "/Chosen";
    fs::create_directories(chosen);
    std::string selectorTitle;
    SetDialogRunHook([&](YControl& selector) {
        selectorTitle = Text(selector.GetCaption());
        selector.ShowWindow();
        selector.ActivateWindow();
        driver->Sync();
        YControl* ok = selector.FindChild(YString("Ok"));
        ASSERT_NE(ok, nullptr);
        const YRect r = ok->GetRectInWindow();
        const pw::Point at =
            pw::ClientToScreen(windows->GetBackEnd()->GetNativeHandle(&selector), {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        // The pointer rests on the selector, so that its keys go there; everything is queued in
        // the X server and read by the selector's modal run.
        ASSERT_EQ(xvfb.Run("xdotool mousemove --sync " + std::to_string(at.x) + " " + std::to_string(at.y) +
                           " key Return key Down click 1"),
                  0);
    });
    ClickControl(page.GetField(YSettingsTab::kDownloadFolder).browse);
    ASSERT_TRUE(PumpUntil([&] { return Text(application->GetDownloadFolder()) == chosen + "/Tovarine"; }, 20))
        << Text(application->GetDownloadFolder());
    SetDialogRunHook({});
    EXPECT_EQ(selectorTitle, "Select path");
    EXPECT_NE(PackageSettings().find("DownloadPath=\"" + chosen + "/Tovarine\""), std::string::npos)
        << PackageSettings();

    // The next start on the same data folder reads every folder back.
    YMainWindow& again = Restart();
    YSettingsTab& reopened = *again.GetSettingsTab();
    EXPECT_EQ(Text(application->GetVSTFolder()), vst);
    EXPECT_EQ(FieldText(reopened, YSettingsTab::kVSTFolder), vst);
    EXPECT_EQ(FieldText(reopened, YSettingsTab::kDownloadFolder), chosen + "/Tovarine");
    EXPECT_EQ(FieldText(reopened, YSettingsTab::kGullwickFolder), gullwick);
    EXPECT_EQ(FieldText(reopened, YSettingsTab::kSampleFolder), samples);
    const std::string settings = PackageSettings();
    EXPECT_NE(settings.find("VST64PluginsPath=\"" + vst + "\""), std::string::npos) << settings;
    EXPECT_NE(settings.find("DownloadPath=\"" + chosen + "/Tovarine\""), std::string::npos) << settings;
    EXPECT_NE(ReadFile(UserFile("GullwickConfig.xml")).find(gullwick), std::string::npos);
    EXPECT_NE(ReadFile(UserFile("GPU.xml")).find("SampleRoot=\"" + samples + "\""), std::string::npos);
}
