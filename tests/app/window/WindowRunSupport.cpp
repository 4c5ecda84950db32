#include "WindowRunSupport.h"

#include "app/window/YPluginActionBar.h"
#include "gui/controls/YButton.h"
#include "gui/dialogs/windows/YMessageBox.h"
#include "gui/control/YCaptionControl.h"
#include "gui/dialogs/windows/files/YDirectoryTree.h"
#include "gui/dialogs/windows/files/YDirectoryTreeNode.h"
#include "gui/controls/tree/YTreeItem.h"
#include "gui/window/YTimer.h"
#include "gui/window/YWindows.h"
#include "delivery/YDelivery.h"
#include "gui/settings/YGlobalSettings.h"
#include "system/module/YModule.h"
#include "platform/window/WindowCore.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

namespace fs = std::filesystem;
namespace pw = platform::window;
using namespace mainwindowtest;

namespace windowrun {

namespace {

// Before any test resolves a host folder.
const bool g_sandboxReady = !Sandbox().empty();

// A text as one shell word.
std::string Quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

// Removes what a folder of the sandbox holds, keeping the folder.
void EmptyFolder(const std::string& folder) {
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored)) fs::remove_all(entry.path(), ignored);
}

// The waits of the runs name what a step takes at most on an idle machine; they allow ten times
// that (up to ten minutes), so that a machine loaded many times over only makes a run slower, and
// they still stop a step that hangs.
constexpr int kLoadAllowance = 10;
constexpr int kLongestWaitSeconds = 600;
constexpr auto kDialogScriptTime = std::chrono::seconds(30 * kLoadAllowance);
constexpr auto kRetryAfter = std::chrono::seconds(3);

} // namespace

// Plays a dialog's steps from its modal run's message loop.
class DialogScriptTimer : public YTimer {
public:
    DialogScriptTimer(WindowRun& run, YControl& dialog, std::vector<DialogStep> steps)
        : m_run(run), m_dialog(dialog), m_alive(dialog.GetAliveToken()), m_steps(std::move(steps)),
          m_end(std::chrono::steady_clock::now() + kDialogScriptTime) {}

    void OnTimer() override {
        if (m_alive.expired() || m_index >= m_steps.size()) {
            Stop();
            return;
        }
        // A dialog that ended after an action has taken the whole script.
        if (m_acted && !m_dialog.IsRunningModal()) {
            Stop();
            return;
        }
        // Clicks need the window on the server and laid out.
        if (!m_dialog.HasSystemWindow() || !m_dialog.IsRunningModal()) return;
        if (std::chrono::steady_clock::now() > m_end) {
            ADD_FAILURE() << "the script of the dialog " << Text(m_dialog.GetName()) << " stopped at step " << m_index;
            Stop();
            m_dialog.EndModal(YControl::kModalCancel);
            return;
        }
        DialogStep& step = m_steps[m_index];
        if (!m_acted) {
            m_acted = true;
            m_actedAt = std::chrono::steady_clock::now();
            m_run.driver->Sync();
            if (step.action) step.action(m_dialog);
            return;
        }
        // A last step without a check of its own is done when the dialog ends (above); until then
        // its click is repeated like any other.
        const bool last = m_index + 1 == m_steps.size();
        if (step.done ? step.done(m_dialog) : !last) {
            ++m_index;
            m_acted = false;
        } else if (std::chrono::steady_clock::now() - m_actedAt > kRetryAfter) {
            // A window's first click can be lost while the window is still being placed.
            m_acted = false;
        }
    }

private:
    WindowRun& m_run;
    YControl& m_dialog;
    std::weak_ptr<char> m_alive;
    std::vector<DialogStep> m_steps;
    std::chrono::steady_clock::time_point m_end;
    size_t m_index = 0;
    bool m_acted = false;
    std::chrono::steady_clock::time_point m_actedAt;
};

const fs::path& Sandbox() { return kwtest::SandboxRoot("appwindow"); }

std::string BaseFolder(const std::string& base, const fs::path& root) {
    if (base == "vst") return (root / "opt/VstPlugins/Tovarine").string();
    if (base == "vst3") return (root / "home/.vst3").string();
    if (base == "aax") return (root / "opt/AAX").string();
    return (root / "home/Documents").string();
}

Landed FilesOf(const std::vector<kwtest::DemoFile>& files, const std::string& name, bool binariesOnly,
               const fs::path& root) {
    int present = 0, count = 0;
    for (const kwtest::DemoFile& file : files) {
        if (file.path.find(name) == std::string::npos) continue;
        if (binariesOnly && file.base == "documents") continue;
        ++count;
        const std::string path = BaseFolder(file.base, root) + "/" + file.path;
        if (fs::is_regular_file(path) && static_cast<int64_t>(fs::file_size(path)) == file.size) ++present;
    }
    return present == 0 ? Landed::None : present == count ? Landed::All : Landed::Some;
}

YControl* FindNamed(YControl& root, const std::string& name) {
    if (Text(root.GetName()) == name) return &root;
    for (YControl* child : root.GetChildren())
        if (YControl* found = FindNamed(*child, name)) return found;
    return nullptr;
}

SecondHome::SecondHome() {
    m_environment.emplace();
    for (const auto& [variable, folder] : kwtest::kHostFolders) {
        fs::create_directories(Root() / folder);
        m_environment->Set(variable, (Root() / folder).string());
    }
    YModule::ResetSpecialFoldersForTesting();
    ResetGlobalSettingsForTesting();
}

SecondHome::~SecondHome() {
    m_environment.reset();
    YModule::ResetSpecialFoldersForTesting();
    ResetGlobalSettingsForTesting();
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

YDialogAnswer RecordingWindowPresenter::Present(const YDialogRequest& request) {
    last = kwtest::ToUtf8(request.message);
    return YWindowDialogPresenter::Present(request);
}

WindowRun::WindowRun() = default;
WindowRun::~WindowRun() = default;

void WindowRun::SetUp() {
    (void)g_sandboxReady;
    // The host folders are the process's: earlier tests in it may have installed into them.
    for (const char* base : {"vst", "vst3", "aax", "documents"}) EmptyFolder(BaseFolder(base));
    ASSERT_TRUE(xvfb.Start(1280, 1024, 96)) << xvfb.GetError();
    pw::ResetForTesting();
    driver = platform::x11::X11Driver::Open(xvfb.GetDisplayName().c_str());
    ASSERT_NE(driver, nullptr);
    pw::InstallDriver(driver);
    windows = StartWindowSystem();
    // The window system's tick runs from the start, as the GUI module starts it: it runs the queued
    // change notifications and clicks.
    windows->StartTick();
    RegisterStandardControls();
    style = controlstest::MakeShippedStyle("Charcoal", 1);
    SetDefaultStyle(style.get());

    nginx = std::make_unique<kwtest::NginxServer>(serverOptions);
    serverUrl = nginx->Url("");
    kwtest::DemoOptions options;
    options.root = nginx->Root();
    options.serverUrl = serverUrl;
    options.payloadBytes = 64 << 10;
    files = kwtest::WriteDemoServerFolder(options);
    SetDialogRunHook([this](YControl& dialog) { OnDialogRun(dialog); });
}

void WindowRun::ShowDialogsAsWindows() { m_windowDialogScope = std::make_unique<YDialogPresenterScope>(m_windowDialogs); }

void WindowRun::TearDown() {
    application.reset();
    m_windowDialogScope.reset();
    SetDialogRunHook(nullptr);
    YDelivery::SetOffline(false);
    YDelivery::SetOfflineDataLoaded(false);
    m_scriptTimers.clear();
    EXPECT_TRUE(m_scripts.empty()) << m_scripts.size() << " dialog scripts were not played";
    SetDefaultStyle(nullptr);
    style.reset();
    windows.reset();
    pw::RemoveDriver();
    driver.reset();
    pw::ResetForTesting();
}

bool WindowRun::PumpUntil(const std::function<bool()>& done, int seconds) {
    const auto end =
        std::chrono::steady_clock::now() + std::chrono::seconds(std::min(seconds * kLoadAllowance, kLongestWaitSeconds));
    while (std::chrono::steady_clock::now() < end) {
        windows->GetBackEnd()->ProcessMessages();
        if (application && application->GetMainWindow()) application->GetMainWindow()->OnTick();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

uint64_t WindowRun::NativeIdOf(YControl* control) {
    YControl* window = control->GetWindow() ? control->GetWindow() : control;
    return pw::GetNativeId(windows->GetBackEnd()->GetNativeHandle(window));
}

void WindowRun::ClickAt(YControl* control, YPoint point, int clicks, int button) {
    ASSERT_NE(control, nullptr);
    driver->Sync();
    // A window that has just hidden (a message box answered, a menu or hint gone) makes the program
    // swallow input for a moment, so that a click meant for it does not land below; a click sent
    // inside that time would be lost, and the step after it would wait for nothing.
    if (windows->inputBlockEnd != 0) {
        const int64_t left = windows->inputBlockEnd - static_cast<int64_t>(pw::GetTickCount());
        if (left > 0 && left <= windows->inputBlockEnd - windows->inputBlockStart)
            std::this_thread::sleep_for(std::chrono::milliseconds(left + 1));
    }
    YControl* window = control->GetWindow() ? control->GetWindow() : control;
    const YRect rect = control->GetRectInWindow();
    const pw::Point screen =
        pw::ClientToScreen(windows->GetBackEnd()->GetNativeHandle(window), {rect.left + point.x, rect.top + point.y});
    ASSERT_EQ(xvfb.Run("xdotool mousemove --sync " + std::to_string(screen.x) + " " + std::to_string(screen.y) +
                       " click --repeat " + std::to_string(clicks) + " " + std::to_string(button)),
              0);
}

void WindowRun::ClickControl(YControl* control) {
    ASSERT_NE(control, nullptr);
    const YRect rect = control->GetRectInWindow();
    ClickAt(control, {(rect.right - rect.left) / 2, (rect.bottom - rect.top) / 2});
}

void WindowRun::ClickPicture(const char* plugin) {
    YMainWindow& window = *application->GetMainWindow();
    YPluginTileControls* controls = nullptr;
    for (YPluginRecord& record : window.GetCatalog().GetRecords())
        if (Text(record.name) == plugin) controls = &window.GetTileControls(record.listIndex);
    ASSERT_NE(controls, nullptr) << plugin;
    const bool before = controls->tile->toggled;
    ClickControl(controls->picture);
    ASSERT_TRUE(PumpUntil([&] { return controls->tile->toggled != before; }, 10)) << plugin;
}

void WindowRun::TypeText(const std::string& text) {
    ASSERT_EQ(xvfb.Run("xdotool type --delay 20 -- " + Quoted(text)), 0) << text;
}

void WindowRun::KeyPress(const char* key) { ASSERT_EQ(xvfb.Run(std::string("xdotool key ") + Quoted(key)), 0) << key; }

YMainWindow& WindowRun::Open() {
    YKestrawin::Setup setup{YString::FromCString(dataFolder.c_str()), kwtest::FromUtf8(serverUrl)};
    setup.withWindow = true;
    application = std::make_unique<YKestrawin>(YRunOptions{}, setup);
    YMainWindow& window = *application->GetMainWindow();
    window.SetSize(window.GetMinimalSize());
    window.CreateWindow(window.GetCaption(), window.GetSize());
    window.ShowWindow();
    driver->Sync();
    EXPECT_TRUE(PumpUntil([&] { return window.HasSystemWindow(); }, 10));
    return window;
}

YMainWindow& WindowRun::Restart() {
    application.reset();
    return Open();
}

void WindowRun::WaitForJobs(int seconds) {
    ASSERT_TRUE(PumpUntil(
        [&] {
            // The engine's switch flips at the job's end, the window's controls follow on its next
            // tick: a click on a control still disabled is lost, so the wait is for the controls.
            YMainWindow* window = application->GetMainWindow();
            YPluginActionBar* bar = window ? window->GetActionBar() : nullptr;
            return application->GetOperation() == YKestrawinEngine::kOperationNone && !application->IsJobRunning() &&
                   application->AreControlsEnabled() && (!bar || bar->GetInstallButton()->IsEnabled());
        },
        seconds));
}

void WindowRun::InstallOrChange() {
    application->InstallOrChangeSelected(false, false);
    WaitForJobs();
}

void WindowRun::ScriptNextDialog(std::vector<DialogStep> steps) { m_scripts.push_back(std::move(steps)); }

namespace {

// The folder tree of the folder chooser ("Folders") or of a path edit's selector ("tree").
YDirectoryTree* FolderTreeOf(YControl& dialog) {
    if (auto* tree = dynamic_cast<YDirectoryTree*>(FindNamed(dialog, "Folders"))) return tree;
    return dynamic_cast<YDirectoryTree*>(FindNamed(dialog, "tree"));
}

// The middle of a row of the tree, right of its expander (control coordinates).
YPoint RowPoint(YDirectoryTree& tree, int32_t row) {
    const YRect content = tree.GetContentRect();
    const int32_t y = content.top + row * tree.GetRowHeight() - tree.GetScrollPosition() + tree.GetRowHeight() / 2;
    return {content.right - 24, y};
}

// The row of the current folder's child of that name; -1 while it is not listed.
int32_t ChildRow(YDirectoryTree& tree, const std::string& name) {
    const YDirectoryTreeNode* current = YDirectoryTree::NodeOf(tree.GetCurrentItem());
    const auto& rows = tree.GetRows();
    for (size_t i = 0; i < rows.size(); ++i) {
        const YDirectoryTreeNode* node = YDirectoryTree::NodeOf(rows[i]);
        if (node && node->GetParent() == current && Text(node->GetName()) == name) return static_cast<int32_t>(i);
    }
    return -1;
}

} // namespace

std::vector<DialogStep> WindowRun::ChooseChildFolder(const std::string& childName) {
    auto chosen = std::make_shared<std::string>();
    return {
        {[this](YControl& dialog) {
             YDirectoryTree* tree = FolderTreeOf(dialog);
             ASSERT_NE(tree, nullptr);
             ASSERT_NE(tree->GetCurrentItem(), nullptr);
             tree->ScrollToNode(tree->GetCurrentItem());
             ClickAt(tree, RowPoint(*tree, tree->GetRowOf(tree->GetCurrentItem())), 2);
         },
         [childName](YControl& dialog) { return ChildRow(*FolderTreeOf(dialog), childName) >= 0; }},
        {[this, childName, chosen](YControl& dialog) {
             YDirectoryTree* tree = FolderTreeOf(dialog);
             const int32_t row = ChildRow(*tree, childName);
             *chosen = Text(YDirectoryTree::NodeOf(tree->GetRows()[static_cast<size_t>(row)])->GetFullPath());
             ClickAt(tree, RowPoint(*tree, row));
         },
         [chosen](YControl& dialog) { return Text(FolderTreeOf(dialog)->GetCurrentFolder()) == *chosen; }},
        ClickOn("Ok"),
    };
}

std::vector<DialogStep> WindowRun::ChooseFolder(const std::string& folder) {
    // One level per action: the step's retry takes the next level once the opened folder lists.
    return {
        {[this, folder](YControl& dialog) {
             YDirectoryTree* tree = FolderTreeOf(dialog);
             ASSERT_NE(tree, nullptr);
             int32_t best = -1;
             size_t bestLength = 0;
             const auto& rows = tree->GetRows();
             for (size_t i = 0; i < rows.size(); ++i) {
                 const YDirectoryTreeNode* node = YDirectoryTree::NodeOf(rows[i]);
                 if (!node) continue;
                 const std::string path = Text(node->GetFullPath());
                 const bool onTheWay = !path.empty() && folder.compare(0, path.size(), path) == 0 &&
                                       (folder.size() == path.size() || path.back() == '/' || folder[path.size()] == '/');
                 if (onTheWay && path.size() > bestLength) {
                     best = static_cast<int32_t>(i);
                     bestLength = path.size();
                 }
             }
             ASSERT_GE(best, 0) << folder;
             tree->ScrollToNode(rows[static_cast<size_t>(best)]);
             ClickAt(tree, RowPoint(*tree, best), bestLength == folder.size() ? 1 : 2);
         },
         [folder](YControl& dialog) { return Text(FolderTreeOf(dialog)->GetCurrentFolder()) == folder; }},
        ClickOn("Ok"),
    };
}

bool WindowRun::AllScriptsPlayed() const {
    if (!m_scripts.empty()) return false;
    for (const auto& timer : m_scriptTimers)
        if (timer->IsRunning()) return false;
    return true;
}

DialogStep WindowRun::ClickOn(const char* name) {
    const std::string wanted = name;
    return {[this, wanted](YControl& dialog) {
                YControl* control = FindNamed(dialog, wanted);
                ASSERT_NE(control, nullptr) << wanted;
                ClickControl(control);
            },
            nullptr};
}

DialogStep WindowRun::AnswerBox(int32_t button, const std::string& messagePart) {
    return {[this, button, messagePart](YControl& dialog) {
                auto* box = dynamic_cast<YMessageBox*>(&dialog);
                ASSERT_NE(box, nullptr) << Text(dialog.GetName());
                m_messages.push_back(m_windowDialogs.last);
                EXPECT_NE(m_messages.back().find(messagePart), std::string::npos) << m_messages.back();
                ASSERT_NE(box->GetButton(button), nullptr) << button;
                ClickControl(box->GetButton(button));
            },
            nullptr};
}

void WindowRun::OnDialogRun(YControl& dialog) {
    m_dialogsRun.push_back(Text(dialog.GetName()));
    std::vector<DialogStep> steps;
    if (m_scripts.empty()) {
        const std::string message = dynamic_cast<YMessageBox*>(&dialog) ? m_windowDialogs.last : std::string();
        ADD_FAILURE() << "no script for the dialog " << Text(dialog.GetName()) << ": " << message;
        steps.push_back({[](YControl& window) { window.EndModal(YControl::kModalCancel); }, nullptr});
    } else {
        steps = std::move(m_scripts.front());
        m_scripts.pop_front();
    }
    m_scriptTimers.push_back(std::make_unique<DialogScriptTimer>(*this, dialog, std::move(steps)));
    m_scriptTimers.back()->Start(50);
}

} // namespace windowrun
