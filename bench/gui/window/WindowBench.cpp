// The window system's two hot paths: messages through post, dispatch and the window procedure to
// an empty handler (the layer's own procedure beside the framework's), and a 1920 x 1080 back buffer
// put on an X window through shared memory beside a plain XPutImage, on a private Xvfb.

#include "../../support/BenchSupport.h"
#include "PrivateXvfb.h"
#include "core/text/YStringArray.h"
#include "gui/window/YControlMessage.h"
#include "gui/window/YControlServices.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindows.h"
#include "platform/window/WindowCore.h"
#include "platform/x11/X11Driver.h"

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace pw = platform::window;

// The least window control that the back end needs.
class YControl {
public:
    // The services below hand out a reference to this table, so it has to live as long as the
    // control.
    YTaggedEntryTable<16> entries;
    YWindowControlState state;
    // Raised once for each dispatched message and read after the loop, which keeps the handler's
    // work from being removed.
    int64_t handled = 0;
};

namespace {

// Answers the back end's calls with constants or fields of the control, so the message benchmark
// measures the path to the handler and hardly anything in it. The object is installed by pointer
// and must stay alive until the services are set back to null.
class EmptyControls final : public YControlServices {
public:
    int32_t DispatchMessage(YControl* window, YControlMessage&) override {
        // The result is always 1, since the final | 1 sets the bit whatever the count's parity;
        // the expression merely ties the result to the counter.
        return static_cast<int32_t>(++window->handled & 1) | 1;
    }
    int32_t SendMessage(YControl*, YControlMessage&, bool) override { return 1; }
    // Returns the window itself, so no search through children enters the timing.
    YControl* FindDeepestChildAt(YControl* window, YWindowPoint, bool) override { return window; }
    void UpdateCursor(YControl*) override {}
    bool IsInModalScope(YControl*) override { return true; }
    void ActivateWindow(YControl*) override {}
    YWindowPoint GetWindowMousePosition(YControl*) override { return {}; }
    uint8_t GetInputState(YControl*) override { return 0; }
    void SetMousePosition(YControl*, YWindowPoint) override {}
    int32_t ScaleMetric(YControl*, int32_t value) override { return value; }
    bool HasOpenPopup(YControl*) override { return false; }
    void RequestClose(YControl*) override {}
    void OnWindowResized(YControl*, int32_t, int32_t) override {}
    void OnCaptureLost(YControl*) override {}
    void OnMouseLeave(YControl*) override {}
    bool DropFiles(YControl*, const YStringArray&) override { return false; }
    void ApplyWindowScale(YControl*, double, double) override {}
    YString GetCaption(YControl*) override { return YString(); }
    YTaggedEntryTable<16>& GetTaggedEntries(YControl* control) override { return control->entries; }
    YWindowControlState GetWindowState(YControl* window) override { return window->state; }
    void SetModalResult(YControl* window, int32_t result) override { window->state.modalResult = result; }
    void SetScreenPosition(YControl*, YWindowPoint) override {}
    // Each control counts as its own top-level window, as there is no tree of parents here.
    YControl* GetTopLevelWindow(YControl* control) override { return control; }
    YWindowPoint GetClientSize(YControl*) override { return {}; }
    void InvalidateWholeWindow(YControl*) override {}
    void PerformPaintDispatch(YControl*) override {}
    void Invalidate(YControl*) override {}
    void PaintNow(YControl*) override {}
};

// Messages posted before the queue is drained. Dividing the work into batches keeps the benchmark
// loop's own cost small beside it.
constexpr int32_t kBatch = 1000;

int64_t EmptyProcedure(pw::Handle, uint32_t, uint64_t, int64_t) { return 1; }

void BM_Messages_LayerProcedure(benchmark::State& state) {
    // Both message benchmarks reset the layer before and after, so classes, windows or messages
    // from one cannot influence the other.
    pw::ResetForTesting();
    pw::RegisterWindowClass("Empty", 0, &EmptyProcedure);
    const pw::Handle window = pw::CreateNativeWindow(0, "Empty", "", 0, 0, 0, 10, 10, 0);
    pw::Message message;
    for (auto _ : state) {
        // The whole batch is posted first and then drained, so the queue grows to 1000 messages in
        // each iteration. The framework benchmark follows the same pattern, which makes the two
        // comparable.
        for (int32_t i = 0; i < kBatch; ++i) pw::PostMessage(window, pw::msg::kMouseMove, 0, i);
        while (pw::PeekMessage(message, 0, 0, true)) pw::DispatchMessage(message);
    }
    // One iteration handles 1000 messages, so the library can report messages per second; the
    // summary reads that figure by name.
    state.SetItemsProcessed(state.iterations() * kBatch);
    pw::ResetForTesting();
}
BENCHMARK(BM_Messages_LayerProcedure)->Unit(benchmark::kMicrosecond);

void BM_Messages_WindowProcedure(benchmark::State& state) {
    pw::ResetForTesting();
    // Declared outside the inner block, so it outlives the window system and the control that work
    // through it.
    EmptyControls controls;
    SetControlServices(&controls);
    {
        YWindows windows;
        windows.SetBackEnd();
        YWin32WindowSystem* backEnd = windows.GetBackEnd();
        YControl window;
        window.state.active = true;
        backEnd->CreateNativeWindow(&window, YString("bench"), true, {0, 0}, {100, 100}, false);
        const pw::Handle native = backEnd->GetNativeHandle(&window);
        for (auto _ : state) {
            // x cycles through 0 to 63 and y is 5, so the points lie within the 100 x 100 window
            // and consecutive messages differ.
            for (int32_t i = 0; i < kBatch; ++i)
                pw::PostMessage(native, pw::msg::kMouseMove, 0, pw::PackPoint(i & 63, 5));
            // Goes on until a call handles nothing, so no message is carried over into the next
            // iteration.
            while (backEnd->ProcessMessages() > 0) {
            }
        }
        state.SetItemsProcessed(state.iterations() * kBatch);
        benchmark::DoNotOptimize(window.handled);
        // Ends the native window while the control and the back end still exist; both go at the
        // end of this block.
        backEnd->DestroyNativeWindow(&window);
    }
    // Cleared only after the block, when nothing is left that could call the services.
    SetControlServices(nullptr);
    pw::ResetForTesting();
}
BENCHMARK(BM_Messages_WindowProcedure)->Unit(benchmark::kMicrosecond);

// A private Xvfb for the picture benchmarks, started on first use and stopped at exit.
class PrivateDisplay {
public:
    static PrivateDisplay& Get() {
        static PrivateDisplay display;
        return display;
    }
    // Stays null when the server or the connection failed, which is what the benchmark checks
    // before it uses the window.
    std::shared_ptr<platform::x11::X11Driver> driver;
    uint64_t window = 0;

private:
    PrivateDisplay() {
        std::string name;
        // Stored before the name is checked, so the destructor also stops a server that started
        // but reported no display.
        m_pid = benchx11::StartXvfb(name);
        if (name.empty()) return;
        driver = platform::x11::X11Driver::Open(name.c_str());
        if (!driver) return;
        pw::WindowDescription description;
        description.rect = {0, 0, 1920, 1080};
        description.exStyle = pw::kExStyleToolWindow;
        window = driver->CreateNativeWindow(description);
        driver->ShowNativeWindow(window, true);
        // Waits until the server has created and shown the window, so that work does not fall into
        // the first measured picture.
        driver->Sync();
    }
    ~PrivateDisplay() {
        // Closes the connection before the server is stopped.
        driver.reset();
        // The test matters: kill with -1 would signal every process this user may signal. waitpid
        // then collects the ended server, so no zombie is left.
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    pid_t m_pid = -1;
};

// One body for both ways of sending, chosen at compile time. Only the shared variant needs the
// driver's shared memory; the plain one runs without it.
template <bool Shared> void BM_PutBackBuffer(benchmark::State& state) {
    PrivateDisplay& display = PrivateDisplay::Get();
    if (!display.driver || (Shared && !display.driver->HasSharedMemory())) {
        state.SkipWithError("no display");
        return;
    }
    std::vector<uint32_t> buffer(1920 * 1080, 0xFF336699u);
    for (auto _ : state) {
        // Flips the lowest bit of the first pixel, so each picture differs from the one before at
        // almost no cost.
        buffer[0] ^= 1;
        if (Shared)
            display.driver->PutPixelsShared(display.window, buffer.data(), 1920, 1080, 1920 * 4);
        else
            display.driver->PutPixelsPlain(display.window, buffer.data(), 1920, 1080, 1920 * 4);
        // Both end when the server has the picture, so the two times compare like for like.
        display.driver->Sync();
    }
    // A picture is 1920 * 1080 * 4 = 8,294,400 bytes.
    state.SetBytesProcessed(state.iterations() * 1920 * 1080 * 4);
}
// Measured in real time, as the server's share of the work runs in another process.
BENCHMARK_TEMPLATE(BM_PutBackBuffer, true)
    ->Name("BM_PutBackBuffer_XShm")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_TEMPLATE(BM_PutBackBuffer, false)
    ->Name("BM_PutBackBuffer_XPutImage")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

const bool kRounds = bench::UseRounds();

const bool kSummary = bench::AddSummary([](const bench::Runs& runs) {
    // Both figures count messages, not batches, and are above 0 only if the benchmark delivered a
    // result; otherwise the line is left out.
    const double layer =
        bench::CounterOf(bench::FindRun(runs, "BM_Messages_LayerProcedure"), "items_per_second");
    const double framework =
        bench::CounterOf(bench::FindRun(runs, "BM_Messages_WindowProcedure"), "items_per_second");
    // The bare layer's time is divided by the framework's. As both handle 1000 messages per
    // iteration, this equals the share of the layer's rate that remains: 1 ms beside 4 ms gives
    // 0.25.
    if (layer > 0 && framework > 0)
        std::printf(
            "Messages per second: %.0f through the window procedure (%s of the bare layer's %.0f)\n",
            framework,
            bench::RoundFigureText(bench::TimeRatioOverRounds("BM_Messages_LayerProcedure", "BM_Messages_WindowProcedure"))
                .c_str(),
            layer);
    const double shm = bench::SecondsOf(bench::FindRun(runs, "BM_PutBackBuffer_XShm"));
    const double plain = bench::SecondsOf(bench::FindRun(runs, "BM_PutBackBuffer_XPutImage"));
    // Here the shared time is divided by the plain one, so below 1 means that shared memory is
    // faster: 2 ms beside 4 ms gives 0.5.
    if (shm > 0 && plain > 0)
        std::printf(
            "1920x1080 back buffer: XShm %.2f ms, XPutImage %.2f ms, XShm takes %s of the plain time\n",
            shm * 1e3, plain * 1e3,
            bench::RoundFigureText(bench::TimeRatioOverRounds("BM_PutBackBuffer_XShm", "BM_PutBackBuffer_XPutImage"))
                .c_str());
});

} // namespace
