// A window run end to end on a private Xvfb: the application object with its main window against
// the demo set on nginx, plug-ins selected by clicks that xdotool sends to the X server, the request
// that the "INSTALL / CHANGE" button makes, the worker's jobs, and the files on disk.

#include "WindowRunSupport.h"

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

// The status panel's bar is live while the request's jobs run and greyed again once the worker is
// idle.
TEST_F(WindowRun, TheProgressBarIsEnabledWhileJobsRun) {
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
