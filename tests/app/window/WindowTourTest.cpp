// A tour of the program's windows on a private Xvfb: every page, dialog and pop-up that the main
// window leads to is opened with clicks and keys that xdotool sends, found again in the X server's
// list of mapped windows and photographed from the screen, where it must be painted whole. Each
// window reached writes its page through the help window's "Display in web browser", and the page
// must show the window's picture.

#include "WindowTourSupport.h"

#include "app/window/YAddonsTab.h"
#include "app/window/YSettingsTab.h"
#include "delivery/YDelivery.h"
#include "installer/YInstallItem.h"
#include "gui/controls/YCheckBox.h"
#include "gui/controls/YEdit.h"
#include "gui/controls/YListBox.h"
#include "gui/controls/YStatic.h"
#include "gui/controls/tabset/YTabSet.h"
#include "gui/control/YWindowsModule.h"
#include "gui/dialogs/windows/YMessageBox.h"
#include "gui/opengl/YOpenGLState.h"
#include "gui/style/YTexturedStyle.h"
#include "platform/glx/GLXPlatform.h"
#include "support/MesaLeakSuppressions.h"
#include "platform/window/WindowCore.h"
#include "platform/window/WindowMessages.h"
#include "system/module/YModule.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>

namespace fs = std::filesystem;
namespace pw = platform::window;
using namespace mainwindowtest;
using namespace windowrun;

namespace {

// The PNG's width and height from its header; zero when the file is no PNG.
std::pair<uint32_t, uint32_t> PngSize(const std::string& path) {
    const std::string bytes = ReadFile(path);
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {0, 0};
    const auto word = [&](size_t at) {
        uint32_t value = 0;
        for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
        return value;
    };
    return {word(16), word(20)};
}

class Tour : public WindowTour {
protected:
    YMainWindow& OpenMain() {
        YMainWindow& window = Open();
        m_main = WaitForWindowNamed("Download & Install plugins and addons for Tovarine plugins");
        EXPECT_NE(m_main, 0u) << "the main window is not among the server's windows";
        ExpectPaintedWhole(m_main, "the main window");
        return window;
    }

    void ShowTab(YMainWindow& window, int32_t index) {
        YTabSet* tabs = window.GetTabSet();
        const YRect tab = tabs->GetTabRect(index);
        ClickAt(tabs, {(tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2});
        ASSERT_TRUE(PumpUntil([&] { return tabs->GetSelected() == index; }, 10)) << index;
        ASSERT_TRUE(PumpUntil([&] { return tabs->GetTab(index).page->IsShownInTree(); }, 10)) << index;
    }

    // The button of a window's own caption bar.
    static YControl* CaptionBarButton(YControl& window, const char* name) {
        for (YControl* child : window.GetChildren())
            if (Text(child->GetName()) == "CaptionPanel") return FindNamed(*child, name);
        return nullptr;
    }

    // The step that writes the dialog's page: F1 over it opens the help window (found and
    // photographed in turn), whose "Display in web browser" writes the page and hands it to the
    // user's application; the page must show a picture of the window.
    // A window without any help text (a message box, the path selector, the list selection
    // window) gets a page without sections.
    DialogStep DocumentDialog(bool withHelp) {
        auto before = std::make_shared<size_t>(0);
        auto asked = std::make_shared<bool>(false);
        return {[this, before, asked](YControl& dialog) {
                    // The step's retry must not open a second help window over the first.
                    if (*asked) return;
                    *asked = true;
                    *before = OpenedDocuments().size();
                    ScriptNextDialog({ShootDialog(), ClickOn("Generate")});
                    xvfb.Run("xdotool key --window " + std::to_string(NativeIdOf(&dialog)) + " F1");
                },
                [this, before, withHelp](YControl&) {
                    if (OpenedDocuments().size() <= *before) return false;
                    const std::string page = OpenedDocuments().back();
                    if (withHelp) ExpectPageWithPicture(page);
                    else EXPECT_FALSE(ReadFile(page).empty()) << page;
                    return true;
                }};
    }

    // A dialog's visit: found and painted whole, its page written, then closed by the last step.
    std::vector<DialogStep> Visit(DialogStep close, bool withHelp = true) {
        return {ShootDialog(), DocumentDialog(withHelp), std::move(close)};
    }

    // The step that cancels a dialog with its "Cancel" button (Escape where it has none).
    DialogStep CancelDialog() {
        return {[this](YControl& dialog) {
                    YControl* cancel = FindNamed(dialog, "Cancel");
                    if (!cancel) cancel = FindNamed(dialog, "cancel");
                    if (cancel)
                        ClickControl(cancel);
                    else
                        EscapeDialog().action(dialog);
                },
                nullptr};
    }

    // Holds Ctrl, Alt and Shift down through the X server until the window system has seen them.
    void HoldCtrlAltShift() {
        ASSERT_EQ(xvfb.Run("xdotool keydown ctrl+alt+shift"), 0);
        ASSERT_TRUE(PumpUntil(
            [&] {
                for (uint32_t key : {pw::kKeyControl, pw::kKeyAlt, pw::kKeyShift})
                    if (!pw::IsKeyDown(key)) return false;
                return true;
            },
            10));
    }

    // The page of a window: its index.htm names a main picture that exists as a PNG of some size.
    void ExpectPageWithPicture(const std::string& page) {
        const std::string html = ReadFile(page);
        ASSERT_FALSE(html.empty()) << page;
        std::smatch picture;
        ASSERT_TRUE(std::regex_search(html, picture, std::regex("class=\"mainscreenshot\"[^>]*src=\"([^\"]+)\"")))
            << page << html;
        const std::string file = (fs::path(page).parent_path() / picture[1].str()).string();
        const auto [width, height] = PngSize(file);
        EXPECT_GT(width, 16u) << file;
        EXPECT_GT(height, 16u) << file;
    }

    uint64_t m_main = 0;
};

} // namespace

// Each tab shows its own page, painted whole.
TEST_F(Tour, EveryTabShowsItsPage) {
    YMainWindow& window = OpenMain();
    ASSERT_EQ(window.GetTabSet()->GetTabCount(), 3);
    std::vector<ScreenPicture> pictures;
    for (int32_t index : {kSettingsPage, kAddonsPage, kPluginsPage}) {
        ShowTab(window, index);
        ExpectPaintedWhole(m_main, "tab " + std::to_string(index));
        pictures.push_back(Shoot(m_main));
    }
    EXPECT_NE(pictures[0].pixels, pictures[1].pixels);
    EXPECT_NE(pictures[1].pixels, pictures[2].pixels);
    EXPECT_NE(pictures[0].pixels, pictures[2].pixels);
}

// The caption bar's help opens the help window; its "Display in web browser" writes the main
// window's page with a picture of every page of the tab set.
TEST_F(Tour, TheCaptionBarHelpWritesTheWindowsPage) {
    YMainWindow& window = OpenMain();
    YControl* help = CaptionBarButton(window, "Help");
    ASSERT_NE(help, nullptr);
    ScriptNextDialog({ShootDialog(), ClickOn("Generate")});
    ClickControl(help);
    ASSERT_TRUE(PumpUntil([&] { return AllScriptsPlayed() && !OpenedDocuments().empty(); }, 60));
    ASSERT_EQ(WindowsSeen(), std::vector<std::string>{"Help"});
    const std::string page = OpenedDocuments().front();
    EXPECT_EQ(page, DocumentationFolder() + "/YKestrawin/index.htm");
    ExpectPageWithPicture(page);
}

// With the documentation mode of the GUI settings on, the caption bar's help with Ctrl, Alt and
// Shift held runs the documentation generator over the main window: the page shows every page of
// the tab set, the PDF is made from it and opened, and the main window stays open.
TEST_F(Tour, TheDocumentationGeneratorDocumentsEveryPage) {
    const std::string settings = Text(YModule::GetDataPath_File_User(YString("GPU.xml"), false));
    std::ofstream(settings) << "<GPU Doc=\"1\"/>";
    YWindowsModule::ReadGlobalGUISettings(windows->GetSettings());
    InstallWindowDialogPresenter();
    YMainWindow& window = OpenMain();
    YControl* help = CaptionBarButton(window, "Help");
    ASSERT_NE(help, nullptr);
    HoldCtrlAltShift();
    ClickControl(help);
    ASSERT_TRUE(PumpUntil([&] { return !OpenedDocuments().empty(); }, 240));
    // The keys go up wherever the focus is now; nothing after this needs them.
    xvfb.Run("xdotool keyup ctrl+alt+shift");
    const std::string pdf = OpenedDocuments().front();
    EXPECT_EQ(pdf, fs::path(DocumentationFolder()).parent_path().string() + "/YKestrawin.pdf");
    const std::string page = DocumentationFolder() + "/YKestrawin/index.htm";
    ExpectPageWithPicture(page);
    const std::string html = ReadFile(page);
    for (const char* part : {"Select all", "Uninstall addons", "Download offline installation data"})
        EXPECT_NE(html.find(part), std::string::npos) << part;
    // The addon rows' install buttons share one text: it is described once, with the first row.
    size_t described = 0;
    for (size_t at = html.find("stop/pause"); at != std::string::npos; at = html.find("stop/pause", at + 1)) ++described;
    EXPECT_EQ(described, 1u);
    EXPECT_TRUE(MappedWindows().count(m_main) != 0);
    ExpectPaintedWhole(m_main, "the main window after its documentation");
    fs::remove(settings);
}

// The plug-ins page: a picture's click selects and the count follows, the search filters, its edit
// menu comes up painted whole and its rows work, and the buttons that ask open their questions.
TEST_F(Tour, ThePluginsPageAnswersItsControls) {
    YMainWindow& window = OpenMain();
    ClickPicture("Aurora Synth");
    EXPECT_EQ(window.CountSelected(), 1);
    ClickControl(window.FindChild(YString("SelectAll")));
    EXPECT_TRUE(PumpUntil([&] { return window.CountSelected() == 3; }, 10)) << window.CountSelected();
    ClickControl(window.FindChild(YString("SelectNone")));
    EXPECT_TRUE(PumpUntil([&] { return window.CountSelected() == 0; }, 10)) << window.CountSelected();

    YEdit* search = window.GetSearchEdit();
    ClickControl(search);
    ASSERT_TRUE(PumpUntil([&] { return search->HasFocus(); }, 10));
    TypeText("Cirrus");
    const auto shown = [&](const char* name) {
        for (YPluginRecord& record : window.GetCatalog().GetRecords())
            if (Text(record.name) == name) return YMainWindow::IsTileShown(window.GetTileControls(record.listIndex).tile);
        return false;
    };
    EXPECT_TRUE(PumpUntil([&] { return shown("Cirrus Reverb") && !shown("Aurora Synth"); }, 10));

    // The edit's menu: painted whole, and its last row ("Select all") chosen with the keys.
    OpenPopup([&] { ClickAt(search, {10, 5}, 1, 3); }, "the Search field's edit menu",
              [&](uint64_t menu) { xvfb.Run("xdotool key --window " + std::to_string(menu) + " End Return"); });
    EXPECT_TRUE(PumpUntil([&] { return search->HasSelection(); }, 10));
    ClickControl(window.FindChild(YString("Clear")));
    EXPECT_TRUE(PumpUntil([&] { return shown("Aurora Synth") && search->GetText().IsEmpty(); }, 10));

    // The web button hands the plug-in's page to the browser.
    ClickControl(window.FindChild(YString("www")));
    EXPECT_TRUE(PumpUntil([&] { return !OpenedDocuments().empty(); }, 10));

    // Questions and messages: the repair of nothing installed, the beta switch (declined), the
    // install of a selection (declined).
    ScriptNextDialog(Visit(AnswerBox(0, "nothing to repair"), false));
    ClickControl(window.GetActionControls().repair);
    ASSERT_TRUE(PumpUntil([&] { return AllScriptsPlayed(); }, 60));
    YCheckBox* betas = static_cast<YCheckBox*>(window.FindChild(YString("AllowBeta")));
    const int32_t beta = betas->GetCheckState();
    ScriptNextDialog(Visit(AnswerBox(1, "You are about to change the packages"), false));
    ClickControl(betas);
    ASSERT_TRUE(PumpUntil([&] { return AllScriptsPlayed(); }, 60));
    EXPECT_TRUE(PumpUntil([&] { return betas->GetCheckState() == beta; }, 10));
    EXPECT_EQ(WindowsSeen().size(), 4u);
}

// The addons page: its buttons' questions, messages and the file selection window, and the web
// button of a row.
TEST_F(Tour, TheAddonsPageOpensItsWindows) {
    YMainWindow& window = OpenMain();
    ShowTab(window, kAddonsPage);
    ExpectPaintedWhole(m_main, "the addons page");
    YActionControls& actions = window.GetActionControls();

    ScriptNextDialog(Visit(AnswerBox(1, "Do you really want to download and install all available addons?"), false));
    ClickControl(actions.addonsInstallAll);
    ASSERT_TRUE(PumpUntil([&] { return AllScriptsPlayed(); }, 60));
    for (const auto& addon : application->GetAddonItems()) EXPECT_FALSE(addon->IsQueued());

    ScriptNextDialog(Visit(CancelDialog()));
    ClickControl(actions.addonsManual);
    ASSERT_TRUE(PumpUntil([&] { return AllScriptsPlayed(); }, 60));

    ScriptNextDialog(Visit(AnswerBox(0, "There are no addons, that could be uninstalled."), false));
    ClickControl(actions.addonsUninstall);
    ASSERT_TRUE(PumpUntil([&] { return AllScriptsPlayed(); }, 60));
    EXPECT_EQ(DialogsRun().size(), 6u);

    const size_t opened = OpenedDocuments().size();
    ClickControl(FindNamed(*window.GetAddonsTab(), "Addonwww"));
    ASSERT_TRUE(PumpUntil([&] { return OpenedDocuments().size() > opened; }, 10));
    EXPECT_EQ(OpenedDocuments().back().rfind("http", 0), 0u) << OpenedDocuments().back();
}

// The settings page: the path selector of a folder, the list selection window of the offline
// addons (whose choice the offline download then takes), the question of "Delete installation
// packages" and a path edit's keyboard.
TEST_F(Tour, TheSettingsPageOpensItsWindows) {
    YMainWindow& window = OpenMain();
    ShowTab(window, kSettingsPage);
    ExpectPaintedWhole(m_main, "the settings page");
    YSettingsTab& settings = *window.GetSettingsTab();
    YActionControls& actions = window.GetActionControls();

    ScriptNextDialog(Visit(CancelDialog(), false));
    ClickControl(settings.GetField(YSettingsTab::kDownloadFolder).browse);
    ASSERT_TRUE(PumpUntil([&] { return AllScriptsPlayed(); }, 60));
    EXPECT_EQ(WindowsSeen().front(), "Select path");

    // The offline panel starts collapsed; its caption's button opens it.
    YControl* offline = FindNamed(settings, "PluginOfflinePanel");
    ASSERT_NE(offline, nullptr);
    ClickControl(CaptionBarButton(*offline, "Collapse"));
    ASSERT_TRUE(PumpUntil([&] { return actions.offlineAddons->IsShownInTree() &&
                                        actions.offlineAddons->GetSize().height > 0; },
                          10));
    ExpectPaintedWhole(m_main, "the settings page with the offline panel open");

    ASSERT_GE(application->GetAddonItems().size(), 2u);
    const std::string second = Text(application->GetAddonItems()[1]->GetName());
    ScriptNextDialog({ShootDialog(), DocumentDialog(false),
                      {[this](YControl& dialog) {
                           auto* list = static_cast<YListBox*>(FindNamed(dialog, "List"));
                           ASSERT_NE(list, nullptr);
                           YRect row;
                           list->GetItemRect(row, 1);
                           ClickAt(list, {(row.left + row.right) / 2, (row.top + row.bottom) / 2});
                       },
                       [](YControl& dialog) {
                           auto* list = static_cast<YListBox*>(FindNamed(dialog, "List"));
                           return list->GetSelected() == 1;
                       }},
                      ClickOn("Ok")});
    ClickControl(actions.offlineAddons);
    ASSERT_TRUE(PumpUntil([&] { return AllScriptsPlayed(); }, 60));
    ASSERT_EQ(application->GetSelectedAddonNames().GetCount(), 1);
    EXPECT_EQ(Text(application->GetSelectedAddonNames()[0]), second);

    // Nothing was downloaded yet: the button says so.
    ScriptNextDialog(Visit(AnswerBox(0, "Nothing to delete"), false));
    ClickControl(actions.deletePackages);
    ASSERT_TRUE(PumpUntil([&] { return AllScriptsPlayed(); }, 60));

    YControl* keyboard = FindNamed(*settings.GetField(YSettingsTab::kOfflineFolder).edit, "Key");
    ASSERT_NE(keyboard, nullptr);
    // The keyboard stays until its "Close" button is pressed.
    OpenPopup([&] { ClickControl(keyboard); }, "a path edit's keyboard", [&](uint64_t id) {
        YControl* shown = ControlOfWindow(id);
        ASSERT_NE(shown, nullptr);
        ClickControl(FindNamed(*shown, "Close"));
    });
}

// The style's colour settings window. The caption bar carries "ScaleDown" and "ScaleUp"; "ScaleUp"
// with Ctrl, Shift and Alt held opens the window, but the window layer does not see an Alt held
// through the X server yet, so the tour opens it the way that button does, through the style.
TEST_F(Tour, TheStyleColourWindow) {
    YMainWindow& window = OpenMain();
    for (const char* name : {"Help", "ScaleDown", "ScaleUp", "Minimize", "Maximize", "Close"})
        EXPECT_NE(CaptionBarButton(window, name), nullptr) << name;
    auto* textured = dynamic_cast<YTexturedStyle*>(&window.GetStyle());
    ASSERT_NE(textured, nullptr);
    std::unique_ptr<YControl> colours = textured->CreateSettingsWindow(window);
    ASSERT_NE(colours, nullptr);
    colours->ShowModeless();
    const uint64_t id = NativeIdOf(colours.get());
    ASSERT_TRUE(PumpUntil([&] { return MappedWindows().count(id) != 0; }, 20));
    ExpectPaintedWhole(id, "the style's colour window");
    colours->RequestClose();
    EXPECT_TRUE(PumpUntil([&] { return MappedWindows().count(id) == 0; }, 20));
}

namespace {

// The tour's windows drawn by the OpenGL drawer on the X server's GLX (Mesa's software renderer),
// as the program draws them when the GPU setting is on.
class TourWithOpenGL : public Tour {
protected:
    void SetUp() override {
        Tour::SetUp();
        if (HasFatalFailure()) return;
        m_glx = platform::glx::GLXPlatform::Open(xvfb.GetDisplayName().c_str());
        ASSERT_NE(m_glx, nullptr) << "no GLX on the private X server";
        SetOpenGLPlatform(m_glx);
        InstallOpenGLDrawer(*windows);
        windows->GetSettings().enable = 1;
    }
    void TearDown() override {
        Tour::TearDown();
        SetOpenGLPlatform(nullptr);
        GetOpenGLGlobals().libraryLoaded = false;
        m_glx.reset();
    }
    std::shared_ptr<platform::glx::GLXPlatform> m_glx;
};

// A window sized after it was made (the help window fits its text) is painted whole too: the frame
// is drawn at the size the server gives the window.
TEST_F(TourWithOpenGL, ThePathSelectorAndAFileWindowsHelpArePaintedWhole) {
    YMainWindow& window = OpenMain();
    ASSERT_TRUE(windows->GetBackEnd()->DrawsWithGPU(&window)) << "the main window paints in software";
    ShowTab(window, kSettingsPage);
    ExpectPaintedWhole(m_main, "the settings page");
    ScriptNextDialog(Visit(CancelDialog(), false));
    ClickControl(window.GetSettingsTab()->GetField(YSettingsTab::kDownloadFolder).browse);
    ASSERT_TRUE(PumpUntil([&] { return AllScriptsPlayed(); }, 60));
    EXPECT_EQ(WindowsSeen().front(), "Select path");

    ShowTab(window, kAddonsPage);
    ExpectPaintedWhole(m_main, "the addons page");
    ScriptNextDialog(Visit(CancelDialog()));
    ClickControl(window.GetActionControls().addonsManual);
    ASSERT_TRUE(PumpUntil([&] { return AllScriptsPlayed(); }, 60));
}

} // namespace
