// A window run end to end on a private Xvfb: the application object with its main window against
// the demo set on nginx, plug-ins selected by clicks that xdotool sends to the X server, the request
// that the "INSTALL / CHANGE" button makes, the worker's jobs, and the files on disk.

#include "MainWindowSupport.h"

#include "app/YKestrawin.h"
#include "app/window/YPluginActionBar.h"
#include "fixtures/DemoServer.h"
#include "gui/window/YWin32WindowSystem.h"
#include "platform/window/WindowCore.h"
#include "platform/window/WindowMessages.h"
#include "platform/x11/X11Driver.h"
#include "support/HostFolderSandbox.h"
#include "support/NginxServer.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;
namespace pw = platform::window;
using namespace mainwindowtest;

namespace {

// Every host folder of this process in a sandbox of its own, before anything resolves one.
const fs::path& g_sandbox = kwtest::SandboxRoot("appwindow");

// Where the demo set's files of a base land in this process.
std::string BaseFolder(const std::string& base) {
    if (base == "vst") return (g_sandbox / "opt/VstPlugins/Tovarine").string();
    if (base == "vst3") return (g_sandbox / "home/.vst3").string();
    if (base == "aax") return (g_sandbox / "opt/AAX").string();
    return (g_sandbox / "home/Documents").string();
}

// Removes what a folder of the sandbox holds, keeping the folder.
void EmptyFolder(const std::string& folder) {
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored)) fs::remove_all(entry.path(), ignored);
}

// Which of the plug-in's files are in place: all of them, none, or some.
enum class Landed { All, None, Some };
// Binaries only: the plug-in's files in the VST, VST3 and AAX folders.
Landed FilesOf(const std::vector<kwtest::DemoFile>& files, const std::string& plugin, bool binariesOnly = false) {
    int present = 0, count = 0;
    for (const kwtest::DemoFile& file : files) {
        if (file.path.find(plugin) == std::string::npos) continue;
        if (binariesOnly && file.base == "documents") continue;
        ++count;
        const std::string path = BaseFolder(file.base) + "/" + file.path;
        if (fs::is_regular_file(path) && static_cast<int64_t>(fs::file_size(path)) == file.size) ++present;
    }
    return present == 0 ? Landed::None : present == count ? Landed::All : Landed::Some;
}

class WindowRun : public ::testing::Test {
protected:
    void SetUp() override {
        // The host folders are the process's: earlier tests in it may have installed into them.
        for (const char* base : {"vst", "vst3", "aax", "documents"}) EmptyFolder(BaseFolder(base));
        ASSERT_TRUE(xvfb.Start(1280, 1024, 96)) << xvfb.GetError();
        pw::ResetForTesting();
        driver = platform::x11::X11Driver::Open(xvfb.GetDisplayName().c_str());
        ASSERT_NE(driver, nullptr);
        pw::InstallDriver(driver);
        windows = StartWindowSystem();
        RegisterStandardControls();
        style = controlstest::MakeShippedStyle("Charcoal", 1);
        SetDefaultStyle(style.get());

        kwtest::DemoOptions options;
        options.root = nginx.Root();
        options.serverUrl = nginx.Url("");
        options.payloadBytes = 64 << 10;
        files = kwtest::WriteDemoServerFolder(options);
    }
    void TearDown() override {
        application.reset();
        SetDefaultStyle(nullptr);
        style.reset();
        windows.reset();
        pw::RemoveDriver();
        driver.reset();
        pw::ResetForTesting();
    }
    // Pumps the GUI thread (messages and the window's tick) until the condition holds; false after
    // the time.
    bool PumpUntil(const std::function<bool()>& done, int seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            windows->GetBackEnd()->ProcessMessages();
            YControl::ExecutePendingChanges();
            application->GetMainWindow()->OnTick();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // A real click on the plug-in's picture, through the X server.
    void ClickPicture(const char* plugin) {
        YMainWindow& window = *application->GetMainWindow();
        YPluginTileControls* controls = nullptr;
        for (YPluginRecord& record : window.GetCatalog().GetRecords())
            if (Text(record.name) == plugin) controls = &window.GetTileControls(record.listIndex);
        ASSERT_NE(controls, nullptr) << plugin;
        const bool before = controls->tile->toggled;
        const YRect rect = controls->picture->GetRectInWindow();
        const pw::Point screen = pw::ClientToScreen(windows->GetBackEnd()->GetNativeHandle(&window),
                                                    {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
        ASSERT_EQ(xvfb.Run("xdotool mousemove --sync " + std::to_string(screen.x) + " " + std::to_string(screen.y) +
                           " click 1"),
                  0);
        ASSERT_TRUE(PumpUntil([&] { return controls->tile->toggled != before; }, 10)) << plugin;
    }
    // The application with its main window shown on the server.
    YMainWindow& Open() {
        YKestrawin::Setup setup{YString::FromCString(data.Path().c_str()), kwtest::FromUtf8(nginx.Url(""))};
        setup.withWindow = true;
        application = std::make_unique<YKestrawin>(YRunOptions{}, setup);
        YMainWindow& window = *application->GetMainWindow();
        window.SetSize(window.GetMinimalSize());
        window.CreateWindow(YString("YKestrawin"), window.GetSize());
        window.ShowWindow();
        driver->Sync();
        EXPECT_TRUE(PumpUntil([&] { return window.HasSystemWindow(); }, 10));
        return window;
    }
    // What the "INSTALL / CHANGE" button does, then the worker's jobs to their end.
    void InstallOrChange() {
        application->InstallOrChangeSelected(false, false);
        ASSERT_TRUE(PumpUntil(
            [&] {
                return application->GetOperation() == YKestrawinEngine::kOperationNone && !application->IsJobRunning();
            },
            120));
    }

    kwtest::XvfbServer xvfb;
    kwtest::NginxServer nginx;
    std::shared_ptr<platform::x11::X11Driver> driver;
    std::unique_ptr<YWindows> windows;
    std::unique_ptr<YTexturedStyle> style;
    std::vector<kwtest::DemoFile> files;
    YTempFolder data{"kw-windowrun"};
    std::unique_ptr<YKestrawin> application;
};

} // namespace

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
    std::ifstream file(data.Path() + "/SettingsPlugins.xml");
    const std::string plugins((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(plugins.find("name=\"Aurora Synth\" Install=\"0\" Installed=\"1\" Uninstall=\"0\""), std::string::npos)
        << plugins;
    EXPECT_NE(plugins.find("name=\"Cirrus Reverb\" Install=\"0\" Installed=\"0\" Uninstall=\"0\""), std::string::npos)
        << plugins;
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
    std::ifstream file(data.Path() + "/SettingsPlugins.xml");
    const std::string plugins((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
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

// The action bar's selection buttons, clicked through the X server, select in the plug-in list.
TEST_F(WindowRun, TheActionBarSelectsInTheList) {
    YMainWindow& window = Open();
    YPluginActionBar* bar = window.GetActionBar();
    ASSERT_NE(bar, nullptr);
    const auto click = [&](YControl* control) {
        const YRect rect = control->GetRectInWindow();
        const pw::Point screen = pw::ClientToScreen(windows->GetBackEnd()->GetNativeHandle(&window),
                                                    {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
        ASSERT_EQ(xvfb.Run("xdotool mousemove --sync " + std::to_string(screen.x) + " " + std::to_string(screen.y) +
                           " click 1"),
                  0);
    };
    click(window.FindChild(YString("SelectAll")));
    EXPECT_TRUE(PumpUntil([&] { return window.CountSelected() == 3; }, 10)) << window.CountSelected();
    click(window.FindChild(YString("SelectNone")));
    EXPECT_TRUE(PumpUntil([&] { return window.CountSelected() == 0; }, 10)) << window.CountSelected();
}
