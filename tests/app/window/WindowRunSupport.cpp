#include "WindowRunSupport.h"

#include "gui/window/YWindows.h"
#include "platform/window/WindowCore.h"

#include <chrono>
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

} // namespace

const fs::path& Sandbox() { return kwtest::SandboxRoot("appwindow"); }

std::string BaseFolder(const std::string& base) {
    if (base == "vst") return (Sandbox() / "opt/VstPlugins/Tovarine").string();
    if (base == "vst3") return (Sandbox() / "home/.vst3").string();
    if (base == "aax") return (Sandbox() / "opt/AAX").string();
    return (Sandbox() / "home/Documents").string();
}

Landed FilesOf(const std::vector<kwtest::DemoFile>& files, const std::string& name, bool binariesOnly) {
    int present = 0, count = 0;
    for (const kwtest::DemoFile& file : files) {
        if (file.path.find(name) == std::string::npos) continue;
        if (binariesOnly && file.base == "documents") continue;
        ++count;
        const std::string path = BaseFolder(file.base) + "/" + file.path;
        if (fs::is_regular_file(path) && static_cast<int64_t>(fs::file_size(path)) == file.size) ++present;
    }
    return present == 0 ? Landed::None : present == count ? Landed::All : Landed::Some;
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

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
    RegisterStandardControls();
    style = controlstest::MakeShippedStyle("Charcoal", 1);
    SetDefaultStyle(style.get());

    nginx = std::make_unique<kwtest::NginxServer>();
    serverUrl = nginx->Url("");
    kwtest::DemoOptions options;
    options.root = nginx->Root();
    options.serverUrl = serverUrl;
    options.payloadBytes = 64 << 10;
    files = kwtest::WriteDemoServerFolder(options);
}

void WindowRun::TearDown() {
    application.reset();
    SetDefaultStyle(nullptr);
    style.reset();
    windows.reset();
    pw::RemoveDriver();
    driver.reset();
    pw::ResetForTesting();
}

bool WindowRun::PumpUntil(const std::function<bool()>& done, int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        windows->GetBackEnd()->ProcessMessages();
        YControl::ExecutePendingChanges();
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

void WindowRun::ClickAt(YControl* control, YPoint point) {
    ASSERT_NE(control, nullptr);
    YControl* window = control->GetWindow() ? control->GetWindow() : control;
    const YRect rect = control->GetRectInWindow();
    const pw::Point screen =
        pw::ClientToScreen(windows->GetBackEnd()->GetNativeHandle(window), {rect.left + point.x, rect.top + point.y});
    ASSERT_EQ(xvfb.Run("xdotool mousemove --sync " + std::to_string(screen.x) + " " + std::to_string(screen.y) +
                       " click 1"),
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
    YKestrawin::Setup setup{YString::FromCString(data.Path().c_str()), kwtest::FromUtf8(serverUrl)};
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

YMainWindow& WindowRun::Restart() {
    application.reset();
    return Open();
}

void WindowRun::WaitForJobs(int seconds) {
    ASSERT_TRUE(PumpUntil(
        [&] { return application->GetOperation() == YKestrawinEngine::kOperationNone && !application->IsJobRunning(); },
        seconds));
}

void WindowRun::InstallOrChange() {
    application->InstallOrChangeSelected(false, false);
    WaitForJobs();
}

} // namespace windowrun
