#pragma once

// The window runs' fixture: a private Xvfb with the X11 driver, the window system with the shipped
// style, nginx serving the demo set, and the application object with its main window opened on a
// data folder of its own. Input goes through the X server with xdotool (clicks on controls, typed
// text, keys), so the runs see what a user's clicks do; the files on disk and the settings
// documents are what the runs check.

#include "MainWindowSupport.h"

#include "app/YKestrawin.h"
#include "fixtures/DemoServer.h"
#include "gui/dialogs/windows/YMessageBox.h"
#include "gui/window/YWin32WindowSystem.h"
#include "platform/x11/X11Driver.h"
#include "support/HostFolderSandbox.h"
#include "support/NginxServer.h"
#include "support/ScopedEnvironment.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace windowrun {

// Every host folder of the process in a sandbox of its own; the first call must come before
// anything resolves one.
const std::filesystem::path& Sandbox();

// Where the demo set's files of a base ("vst", "vst3", "aax", "documents") land in this process, or
// in the host folders below another root (a second home).
std::string BaseFolder(const std::string& base, const std::filesystem::path& root = Sandbox());

// Which of a plug-in's files are in place: all of them, none, or some.
enum class Landed { All, None, Some };
// The demo files whose path holds the name; binariesOnly leaves out those in the documents folder.
Landed FilesOf(const std::vector<kwtest::DemoFile>& files, const std::string& name, bool binariesOnly = false,
               const std::filesystem::path& root = Sandbox());

// A second home in the same process: every host folder moved to a fresh tree of its own (shaped as
// the sandbox) and read again, the global settings forgotten; all put back when it goes.
class SecondHome {
public:
    SecondHome();
    ~SecondHome();
    SecondHome(const SecondHome&) = delete;
    SecondHome& operator=(const SecondHome&) = delete;
    std::filesystem::path Root() const { return m_folder.Path(); }

private:
    YTempFolder m_folder{"kw-windowrun-home"};
    // Given back in the destructor's body, before the folders are read again.
    std::optional<kwtest::ScopedEnvironment> m_environment;
};

// The main window's pages (the tabs' indices), in the order the window adds them.
inline constexpr int32_t kPluginsPage = 0, kAddonsPage = 1, kSettingsPage = 2;

// A control of that name anywhere below the root (the root itself included); null when none.
YControl* FindNamed(YControl& root, const std::string& name);

// A whole text file; empty when it cannot be read.
std::string ReadFile(const std::string& path);

// One step of a dialog's script: its action (clicks and keys through the X server) runs once, then
// the step waits until its condition holds (no condition: the step ends with its action).
struct DialogStep {
    std::function<void(YControl& dialog)> action;
    std::function<bool(YControl& dialog)> done;
};

class DialogScriptTimer;

// The window presenter that keeps the text of each request it shows.
class RecordingWindowPresenter : public YWindowDialogPresenter {
public:
    YDialogAnswer Present(const YDialogRequest& request) override;
    std::string last;
};

class WindowRun : public ::testing::Test {
protected:
    WindowRun();
    ~WindowRun() override;
    void SetUp() override;
    void TearDown() override;

    // The application with its main window shown on the server, on the data folder.
    YMainWindow& Open();
    // Ends the run as closing the window would (the settings documents are written), then opens the
    // application again on the same data folder.
    YMainWindow& Restart();
    // The application's data folder: its settings documents live there.
    std::string DataFolder() const { return dataFolder; }

    // Pumps the GUI thread (messages and the window's tick) until the condition holds; false after
    // the time. The seconds are what the step takes at most on an idle machine: a loaded one is
    // allowed ten times that.
    bool PumpUntil(const std::function<bool()>& done, int seconds);
    // A real click in the middle of the control, through the X server; the control's window must be
    // shown.
    void ClickControl(YControl* control);
    // A click at a point of the control (its own coordinates), with the mouse button of that number
    // (1 left, 3 right).
    void ClickAt(YControl* control, YPoint point, int clicks = 1, int button = 1);
    // A real click on the plug-in's picture, waiting until its tile has toggled.
    void ClickPicture(const char* plugin);
    // Text typed into the focused window with `xdotool type`.
    void TypeText(const std::string& text);
    // One key (an X keysym name such as "Return" or "ctrl+a") sent to the focused window.
    void KeyPress(const char* key);
    // Waits until the request's jobs have run to their end and the controls are enabled again.
    void WaitForJobs(int seconds = 120);
    // What the "INSTALL / CHANGE" button does, then the worker's jobs to their end.
    void InstallOrChange();
    // The native id of a control's top-level window.
    uint64_t NativeIdOf(YControl* control);

    // Shows questions and messages as windows from now on, as the program's window run does; each
    // then needs a script (ScriptNextDialog). Without this they take the headless answers.
    void ShowDialogsAsWindows();
    // Plays the steps inside the modal run of the next dialog that opens (a message box, a list or
    // folder window): a timer of the run's own message loop takes them one by one, so the dialog is
    // answered through the X server as a user would. A dialog with no script waiting, or a script
    // that does not finish within its time, fails the test and is cancelled.
    void ScriptNextDialog(std::vector<DialogStep> steps);
    // Every script waiting has been taken by its dialog and played to its end.
    bool AllScriptsPlayed() const;
    // The names of the dialogs that ran, in order.
    const std::vector<std::string>& DialogsRun() const { return m_dialogsRun; }
    // A step that clicks the dialog's control of that name (found anywhere below the dialog).
    DialogStep ClickOn(const char* name);
    // The steps that choose a folder in a folder chooser as a user does: the folder shown first is
    // opened with a double click, its child of that name clicked, then "Ok".
    std::vector<DialogStep> ChooseChildFolder(const std::string& childName);
    // The steps that choose the folder in a folder chooser from wherever it starts: each listed
    // folder on the way is opened with a double click, the folder itself clicked, then "Ok".
    std::vector<DialogStep> ChooseFolder(const std::string& folder);
    // A step that answers a message box with the button of that index (from the left) after
    // checking that its message holds the text; the messages answered are kept in order.
    DialogStep AnswerBox(int32_t button, const std::string& messagePart);
    const std::vector<std::string>& MessagesAnswered() const { return m_messages; }

    kwtest::XvfbServer xvfb;
    // What SetUp starts nginx with; a fixture of its own sets it in its constructor.
    kwtest::NginxServer::Options serverOptions;
    std::unique_ptr<kwtest::NginxServer> nginx;
    std::shared_ptr<platform::x11::X11Driver> driver;
    std::unique_ptr<YWindows> windows;
    std::unique_ptr<YTexturedStyle> style;
    std::vector<kwtest::DemoFile> files;
    YTempFolder data{"kw-windowrun"};
    // Where Open starts the application; a second home points it elsewhere.
    std::string dataFolder = data.Path();
    // The server the application is told about; a run without a server points it where nobody
    // listens.
    std::string serverUrl;
    std::unique_ptr<YKestrawin> application;

private:
    // Questions and messages as windows, as the program's window run shows them.
    RecordingWindowPresenter m_windowDialogs;
    std::unique_ptr<YDialogPresenterScope> m_windowDialogScope;
    friend class DialogScriptTimer;
    void OnDialogRun(YControl& dialog);

    std::deque<std::vector<DialogStep>> m_scripts;
    std::vector<std::string> m_dialogsRun;
    std::vector<std::string> m_messages;
    // One per dialog run: a nested dialog's script may start while an outer one still plays.
    std::vector<std::unique_ptr<DialogScriptTimer>> m_scriptTimers;
};

} // namespace windowrun
