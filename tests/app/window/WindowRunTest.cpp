// A window run end to end on a private Xvfb: the application object with its main window against
// the demo set on nginx, plug-ins selected by clicks that xdotool sends to the X server, the request
// that the "INSTALL / CHANGE" button makes, the worker's jobs, and the files on disk.

#include "WindowRunSupport.h"

#include "app/YApplicationLog.h"

#include "app/window/YPluginActionBar.h"
#include "gui/window/YWindows.h"
#include "platform/window/WindowCore.h"
#include "platform/window/WindowMessages.h"
#include "xml/YXMLItem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace pw = platform::window;
using namespace mainwindowtest;
using namespace windowrun;

TEST_F(WindowRun, SelectTwoInstallThenRemoveOne) {
    YMainWindow& window = Open();

    ClickPicture("Aurora Synth");
    ClickPicture("Cirrus Reverb");
    EXPECT_EQ(window.CountSelected(), 2);
    InstallOrChange();
    EXPECT_EQ(FilesOf(files, "Aurora"), Landed::All);
    EXPECT_EQ(FilesOf(files, "Cirrus"), Landed::All);
    EXPECT_EQ(FilesOf(files, "Basalt"), Landed::None);

    // Unselected, the installed plug-in is removed: its binaries go, the other's stay.
    ClickPicture("Cirrus Reverb");
    InstallOrChange();
    EXPECT_EQ(FilesOf(files, "Aurora"), Landed::All);
    EXPECT_EQ(FilesOf(files, "Cirrus", true), Landed::None);

    // The end of the run writes the marks the rows hold.
    application.reset();
    const std::string plugins = ReadFile(DataFolder() + "/SettingsPlugins.xml");
    EXPECT_NE(plugins.find("name=\"Aurora Synth\" Install=\"0\" Installed=\"1\" Uninstall=\"0\""), std::string::npos)
        << plugins;
    EXPECT_NE(plugins.find("name=\"Cirrus Reverb\" Install=\"0\" Installed=\"0\" Uninstall=\"0\""), std::string::npos)
        << plugins;
}

// The data packages come slowly, so that the request's jobs outlast many of the window's ticks:
// the bar shows the state at the latest tick, and a job done between two ticks leaves it greyed.
class WindowRunSlowData : public WindowRun {
protected:
    WindowRunSlowData() { serverOptions.serverConfig = "    location ~ /data/ { limit_rate 8k; }\n"; }
};

// The status panel's bar is live while the request's jobs run and greyed again once the worker is
// idle.
TEST_F(WindowRunSlowData, TheProgressBarIsEnabledWhileJobsRun) {
    YMainWindow& window = Open();
    YControl* bar = window.GetActionBar()->GetProgressBar();
    EXPECT_FALSE(bar->IsEnabled());
    ClickPicture("Aurora Synth");
    bool seenEnabled = false;
    application->InstallOrChangeSelected(false, false);
    ASSERT_TRUE(PumpUntil(
        [&] {
            seenEnabled = seenEnabled || bar->IsEnabled();
            return application->GetOperation() == YKestrawinEngine::kOperationNone && !application->IsJobRunning();
        },
        120));
    EXPECT_TRUE(seenEnabled);
    EXPECT_TRUE(PumpUntil([&] { return !bar->IsEnabled(); }, 10));
    EXPECT_EQ(FilesOf(files, "Aurora"), Landed::All);
}

// Closing while the request runs asks first; "No" keeps the window, "Yes" drops what is pending and
// the end of the run waits for the worker's step in progress.
TEST_F(WindowRun, ClosingDuringAJobAsksThenWaitsForTheWorker) {
    YMainWindow& window = Open();
    ClickPicture("Basalt Drums");
    YScriptedDialogPresenter dialogs;
    YDialogPresenterScope scope(dialogs);
    application->InstallOrChangeSelected(false, false);
    ASSERT_NE(application->GetOperation(), YKestrawinEngine::kOperationNone);
    dialogs.Add(2); // No
    EXPECT_FALSE(window.CanClose());
    dialogs.Add(1); // Yes
    EXPECT_TRUE(window.CanClose());
    ASSERT_EQ(dialogs.GetRequests().size(), 2u);
    EXPECT_EQ(dialogs.GetRequests()[0].kind, YDialogKind::Question);

    application.reset();
    // Nothing is left half done: the plug-in is either wholly in place or not at all, and no
    // request stays pending for the next start.
    EXPECT_NE(FilesOf(files, "Basalt", true), Landed::Some);
    const std::string plugins = ReadFile(DataFolder() + "/SettingsPlugins.xml");
    EXPECT_EQ(plugins.find("Install=\"1\""), std::string::npos) << plugins;
}

// A main window that another client destroys (a window manager, xdotool) ends the window's run as
// its "Close" button does, instead of leaving the program in its modal loop.
TEST_F(WindowRun, AWindowDestroyedFromOutsideEndsTheRun) {
    YMainWindow& window = Open();
    const uint64_t id = pw::GetNativeId(windows->GetBackEnd()->GetNativeHandle(&window));
    ASSERT_NE(id, 0u);
    ASSERT_EQ(xvfb.Run("xdotool windowclose " + std::to_string(id)), 0);

    // Should the run not end by itself, the watchdog ends it through the window's own close, so a
    // fault fails the test instead of hanging it.
    std::mutex lock;
    std::condition_variable ended;
    bool done = false, rescued = false;
    const pw::Handle handle = windows->GetBackEnd()->GetNativeHandle(&window);
    std::thread watchdog([&] {
        std::unique_lock guard(lock);
        if (ended.wait_for(guard, std::chrono::seconds(30), [&] { return done; })) return;
        rescued = true;
        pw::PostMessage(handle, pw::msg::kClose, 0, 0);
    });
    window.RunModal();
    {
        std::lock_guard guard(lock);
        done = true;
    }
    ended.notify_all();
    watchdog.join();
    EXPECT_FALSE(rescued);
}

// The main window closed by the window manager keeps its place and size in its state file, and
// opens there at the next start; what its controls show stays with the program's settings files.
TEST_F(WindowRun, TheClosedMainWindowKeepsItsPlaceAndSize) {
    YMainWindow& window = Open();
    const std::string path = Narrow(window.GetWindowStatePath());
    std::filesystem::remove(path);
    const YSize grown{window.GetSize().width + 100, window.GetSize().height + 60};
    windows->GetBackEnd()->SetWindowRectangle(&window, {40, 50, 40 + grown.width - 1, 50 + grown.height - 1});
    ASSERT_TRUE(PumpUntil([&] { return window.GetSize() == grown && window.GetScreenPosition() == YPoint{40, 50}; }, 10));
    pw::PostMessage(windows->GetBackEnd()->GetNativeHandle(&window), pw::msg::kClose, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return std::filesystem::exists(path); }, 10)) << path;
    EXPECT_EQ(std::filesystem::path(path).filename(), "Window_YKestrawin.winstate");
    YXMLItem state;
    state.LoadFromFile(window.GetWindowStatePath());
    for (const char* key : {"WindowPos", "WindowSize"})
        EXPECT_TRUE(state.HasAttribute(YHashedString(YString::FromCString(key)))) << key;
    EXPECT_EQ(state.GetSubItemCount(), 0) << "no control of the window keeps a state of its own";

    YMainWindow& again = Restart();
    EXPECT_EQ(again.GetScreenPosition(), (YPoint{40, 50}));
    EXPECT_EQ(again.GetSize(), grown);
}

// The action bar's selection buttons, clicked through the X server, select in the plug-in list.
TEST_F(WindowRun, TheActionBarSelectsInTheList) {
    YMainWindow& window = Open();
    YPluginActionBar* bar = window.GetActionBar();
    ASSERT_NE(bar, nullptr);
    ClickControl(window.FindChild(YString("SelectAll")));
    EXPECT_TRUE(PumpUntil([&] { return window.CountSelected() == 3; }, 10)) << window.CountSelected();
    ClickControl(window.FindChild(YString("SelectNone")));
    EXPECT_TRUE(PumpUntil([&] { return window.CountSelected() == 0; }, 10)) << window.CountSelected();
}

// "Uninstall all" clicked with every plug-in installed, its question answered "Yes": every file of
// every package goes (binaries and data), the packages and plug-ins are marked not installed, and
// the state documents stay for a later removal; a second click finds nothing to remove.
TEST_F(WindowRun, UninstallAllRemovesEveryPackageThenFindsNothing) {
    ShowDialogsAsWindows();
    // The log as the program's run opens it before the application starts.
    GetApplicationLog().Open(kwtest::FromUtf8(DataFolder() + "/log.txt"));
    YMainWindow& window = Open();
    YPluginActionBar* bar = window.GetActionBar();
    ASSERT_NE(bar, nullptr);
    for (const std::string& name : kwtest::DemoPluginNames()) ClickPicture(name.c_str());
    ScriptNextDialog({AnswerBox(0, "Install/change of selected plugins finished successfully.")});
    ClickControl(bar->GetInstallButton());
    ASSERT_TRUE(PumpUntil([&] { return AllScriptsPlayed(); }, 120));
    WaitForJobs();
    for (const std::string& name : kwtest::DemoPluginNames())
        ASSERT_EQ(FilesOf(files, name.substr(0, name.find(' '))), Landed::All) << name;

    ScriptNextDialog({AnswerBox(0, "Do you want to uninstall all plugins ?")}); // "Yes"
    ClickControl(bar->GetUninstallButton());
    ASSERT_TRUE(PumpUntil([&] { return AllScriptsPlayed(); }, 120));
    WaitForJobs();
    for (const kwtest::DemoFile& file : files)
        EXPECT_FALSE(std::filesystem::exists(BaseFolder(file.base) + "/" + file.path)) << file.path;
    EXPECT_EQ(window.CountSelected(), 0);

    ScriptNextDialog({AnswerBox(0, "Nothing to uninstall, you have to install some plugin first!")});
    ClickControl(bar->GetUninstallButton());
    ASSERT_TRUE(PumpUntil([&] { return AllScriptsPlayed(); }, 60));

    application.reset();
    const std::string packages = ReadFile(DataFolder() + "/SettingsPackage.xml");
    EXPECT_NE(packages.find("InstalledVersion=\"17\""), std::string::npos) << packages;
    EXPECT_EQ(packages.find("Installed=\"1\""), std::string::npos) << packages;
    const std::string plugins = ReadFile(DataFolder() + "/SettingsPlugins.xml");
    EXPECT_EQ(plugins.find("Installed=\"1\""), std::string::npos) << plugins;
    size_t states = 0;
    for (const auto& entry : std::filesystem::directory_iterator(DataFolder() + "/Uninstall"))
        states += entry.path().extension() == ".state";
    EXPECT_EQ(states, 4u);
    const std::string log = ReadFile(DataFolder() + "/log.txt");
    EXPECT_NE(log.find("Error: No pkg is installed and attempting to uninstall some plugin!\r\n"),
              std::string::npos);
    EXPECT_NE(log.find("Nothing to uninstall, you have to install some plugin first!\r\n"),
              std::string::npos);
}

// A window run's start-up writes its steps in their order: the server test, the self-update check,
// the mode, the start-up's up-to-date line, then what the pages fetch (the plug-ins' pictures), the
// package update check and the worker's start, and last the line that the window is made.
TEST_F(WindowRun, TheStartUpLogsItsStepsInOrder) {
    GetApplicationLog().Open(kwtest::FromUtf8(DataFolder() + "/log.txt"));
    Open();
    application.reset();
    const std::string log = ReadFile(DataFolder() + "/log.txt");
    size_t at = 0;
    for (const std::string& line :
         {std::string("YKestrawin::YKestrawin()\r\n"),
          "Downloading file " + serverUrl + "/download/ConnectionTest.pkgm\r\n",
          std::string("\nKestrawin update check, is this version up to date? : 1\r\n"),
          std::string("Kestrawin is in ONLINE mode\r\n"), std::string("\nKestrawin up to date: 1\r\n"),
          "Downloading file " + serverUrl + "/download/PluginPictures/Aurora Synth00.png\r\n",
          std::string("\nCheck for updates\r\n"), std::string("\nStarting download thread ...\r\n"),
          std::string("Download thread started.\r\n"), std::string("\nKestrawin GUI created successfully.\r\n")}) {
        const size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << log.substr(at);
        at = found + line.size();
    }
}
