// The signal generator editor in a 4400 x 600 window on a private Xvfb, its wave viewer 4,096
// points wide: each iteration moves the wave's phase as one step of a drag does (the generator
// renders again) and repaints the window. Beside it a plain XShmPutImage of a ready buffer of the
// same size (the floor; goal: at most 2 times it). The two run in alternating rounds; the ratio is
// the median over them with its spread.

#include "gui/styles/ShippedStyle.h"
#include "gui/window/PrivateXvfb.h"
#include "support/BenchSupport.h"

#include "gui/control/layouts/YLayout.h"
#include "gui/controls/YStandardControls.h"
#include "gui/generator/YSignalGeneratorEditor.h"
#include "gui/generator/YSignalWaveViewer.h"
#include "gui/style/YTexturedStyle.h"
#include "gui/values/controls/YValueControls.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindows.h"
#include "platform/window/WindowCore.h"
#include "platform/x11/X11Driver.h"
#include "xml/YXMLItem.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace pw = platform::window;

namespace {

constexpr int32_t kWidth = 4175;
constexpr int32_t kHeight = 600;

// The lambda runs while the program's statics are initialised, so the three variables are in place
// before the first benchmark makes the window. The last argument 1 replaces values inherited from
// the shell, and create_directories accepts folders left by an earlier run.
const bool kFolders = [] {
    const auto root = std::filesystem::temp_directory_path() / "kw-generator-bench";
    for (const char* sub : {"user", "common", "home"}) std::filesystem::create_directories(root / sub);
    ::setenv("KW_USER_DATA_DIR", (root / "user").c_str(), 1);
    ::setenv("KW_COMMON_DATA_DIR", (root / "common").c_str(), 1);
    ::setenv("KW_HOME_DIR", (root / "home").c_str(), 1);
    return true;
}();

// Owns the X server process, the driver, the style and the window that both benchmarks share. A
// failed start leaves the pointers null, and callers have to ask Ready() before they touch the
// members.
class EditorWindow {
public:
    static EditorWindow& Get() {
        static EditorWindow window;
        return window;
    }
    bool Ready() const { return driver && window && editor; }
    // Both benchmarks end an iteration with the same Sync, so their times stop at the same point
    // and can be divided by each other.
    void PaintAndSync() {
        window->PaintNow();
        driver->Sync();
    }

    std::shared_ptr<platform::x11::X11Driver> driver;
    std::unique_ptr<YWindows> windows;
    std::unique_ptr<YTexturedStyle> style;
    std::unique_ptr<YControl> window;
    // Made with the window as its parent and not deleted by this class; don't use it after the
    // window is reset.
    YSignalGeneratorEditor* editor = nullptr;

private:
    // The driver goes in before the window system and the window, which are built on top of it. An
    // early return still counts as finished construction, so the destructor runs and stops a
    // server that did start.
    EditorWindow() {
        std::string name;
        // Wide enough for the window.
        m_pid = benchx11::StartXvfb(name, "4600x800x24");
        if (name.empty()) return;
        driver = platform::x11::X11Driver::Open(name.c_str());
        if (!driver) return;
        pw::InstallDriver(driver);
        InstallControlServices();
        windows = std::make_unique<YWindows>();
        windows->SetBackEnd();
        RegisterStandardControls();
        RegisterValueControls();
        style = std::make_unique<YTexturedStyle>();
        benchstyle::LoadShippedStyle(*style);
        window = std::make_unique<YControl>(&YControl::GetRoot(), YString("bench"));
        window->SetStyle(style.get());
        window->SetControlType(YControl::kWindow);
        new YSideLayout(window.get(), YSideLayout::kTop);
        editor = new YSignalGeneratorEditor(window.get(), YString("Editor"));
        window->SetClientControl(editor);
        window->CreateWindow(YString("Bench"), {kWidth, kHeight});
        window->ShowWindow();
        // Handles the messages that creating and showing the window brought about, so that this
        // work and the first paint fall outside the timed loop.
        for (int i = 0; i < 20; ++i) windows->GetBackEnd()->ProcessMessages();
        PaintAndSync();
        const YRect r = editor->GetViewer()->GetClientRect();
        std::printf("wave viewer: %d points\n", r.right - r.left - 9);
    }
    // Tears down in reverse: the window before the style it points to, both before the window
    // system, and the driver after them.
    ~EditorWindow() {
        window.reset();
        style.reset();
        windows.reset();
        pw::RemoveDriver();
        driver.reset();
        // The test matters because kill with a pid of -1 would signal every process this user may
        // signal. waitpid then reaps the child so it doesn't stay a zombie.
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    pid_t m_pid = -1;
};

void BM_EditorRepaintWhileDragging(benchmark::State& state) {
    EditorWindow& w = EditorWindow::Get();
    if (!w.Ready()) {
        state.SkipWithError("no display");
        return;
    }
    double& phase = w.editor->GetGenerator().editedSettings.Phase;
    // The phase runs from -1.00 in steps of 0.01: step 0 gives -1.00, step 100 gives 0.00, step
    // 199 gives 0.99 and step 200 starts again at -1.00.
    int32_t step = 0;
    for (auto _ : state) {
        // One step of a drag: the viewer's phase moves, the edit is applied and the editor repaints.
        phase = ((step++ % 200) - 100) / 100.0;
        w.editor->GetViewer()->ExecuteOnChange();
        w.PaintAndSync();
    }
}
// Wall time is used because the X server works in another process, whose share this process's CPU
// time would leave out.
BENCHMARK(BM_EditorRepaintWhileDragging)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainXShmPutImage(benchmark::State& state) {
    EditorWindow& w = EditorWindow::Get();
    if (!w.Ready() || !w.driver->HasSharedMemory()) {
        state.SkipWithError("no display");
        return;
    }
    const uint64_t id = pw::GetNativeId(w.windows->GetBackEnd()->GetNativeHandle(w.window.get()));
    std::vector<uint32_t> buffer(size_t(kWidth) * kHeight, 0xFF336699u);
    for (auto _ : state) {
        // Flips the lowest bit of one pixel, so two successive pictures differ while the cost of
        // the change stays negligible.
        buffer[0] ^= 1;
        // The last argument is the row length in bytes: 4175 pixels of 4 bytes make 16,700.
        w.driver->PutPixelsShared(id, buffer.data(), kWidth, kHeight, kWidth * 4);
        w.driver->Sync();
    }
}
BENCHMARK(BM_PlainXShmPutImage)->Unit(benchmark::kMillisecond)->UseRealTime();

const bool kRounds = bench::UseRounds();
const bool kSummary = bench::AddSummary([](const bench::Runs& runs) {
    const double drag = bench::SecondsOf(bench::FindRun(runs, "BM_EditorRepaintWhileDragging"));
    const double floor = bench::SecondsOf(bench::FindRun(runs, "BM_PlainXShmPutImage"));
    // Prints nothing unless both benchmarks gave a time. The ratio is the median over the rounds,
    // so it can differ a little from the quotient of the two printed times; a median of 2.00 meets
    // the goal, 2.01 is marked as missed.
    if (drag > 0 && floor > 0) {
        const bench::RoundFigure ratio =
            bench::TimeRatioOverRounds("BM_EditorRepaintWhileDragging", "BM_PlainXShmPutImage");
        std::printf("signal generator editor %dx%d, repaint per drag step %.2f ms beside a plain XShmPutImage "
                    "%.2f ms: %s times the floor (goal: <= 2)%s\n",
                    kWidth, kHeight, drag * 1e3, floor * 1e3, bench::RoundFigureText(ratio).c_str(),
                    ratio.median <= 2 ? "" : "  (missed)");
    }
});

} // namespace
