// Window painting on a private Xvfb: a 1920 x 1080 window of 500 painted controls, all invalidated
// every frame (frames per second), the time from one control's invalidation to its pixels on the X
// server, and a full-window repaint beside a plain XShmPutImage of a ready buffer (the floor).

#include "support/BenchSupport.h"
#include "gui/window/BenchDisplay.h"
#include "gui/control/YControl.h"
#include "gui/control/YStyleBase.h"
#include "gui/drawing/drawer/YDrawer.h"
#include "gui/drawing/raster/YBitmap.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindows.h"
#include "platform/window/WindowCore.h"
#include "platform/x11/X11Driver.h"

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace pw = platform::window;

namespace {

// Builds one window of 500 buttons on a private X display and times how long its repaints take to
// reach the server. The benchmarks share that window through PaintedWindow::Get(), so it is
// created once, before the first timed loop. Three of them invalidate something and then call
// PaintAndSync(); the fourth puts ready frames as the floor. A summary callback finds the finished
// runs by benchmark name and prints rates and ratios.
constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;
constexpr int32_t kControls = 500; // 25 columns x 20 rows

// Every painted control copies one solid tile of its size: the paint itself costs one blit, so the
// numbers show the painting machinery and the copy to the server.
class TileStyle final : public YStyleBase {
public:
    // The window and the buttons have separate cached tiles, each refilled only when the size
    // asked for changes. All 500 buttons share one size, so after the first fill a button's paint
    // is a single blit; mixed sizes would refill m_tile again and again.
    bool PaintElement(YControl& control, YDrawer& drawer, uint8_t) override {
        const YSize size = control.GetSize();
        YBitmap& tile = control.GetControlType() == YControl::kWindow ? m_background : m_tile;
        if (tile.GetWidth() != size.width || tile.GetHeight() != size.height) {
            tile.SetSize(size);
            tile.Fill(
                YColor::FromArgb(control.GetControlType() == YControl::kWindow ? 0xFF202830 : 0xFF5080B0));
        }
        m_flip ^= 1;
        // The right and bottom edges are inclusive, hence the minus one: a control 64 pixels wide
        // covers 0 to 63.
        drawer.BitBlt({0, 0, size.width - 1, size.height - 1}, tile, {0, 0}, 255, kModeCopy);
        return true;
    }

private:
    YBitmap m_tile;
    YBitmap m_background;
    int m_flip = 0;
};

// The window of controls on the private display, built on first use.
class PaintedWindow {
public:
    static PaintedWindow& Get() {
        static PaintedWindow window;
        return window;
    }
    // Without a display the constructor returns early and window stays null, so callers must check
    // this before PaintAndSync(), which dereferences it.
    bool Ready() const { return display.Ready() && window; }
    // Paints what is pending and waits until the server has it.
    void PaintAndSync() {
        window->PaintNow();
        display.driver->Sync();
    }

    // Declared first, so the display outlives the window and controls that are shown on it.
    benchx11::BenchDisplay display;
    std::unique_ptr<YControl> window;
    std::vector<YControl*> controls;
    TileStyle style;

private:
    PaintedWindow() {
        if (!display.Ready()) return;
        InstallControlServices();
        window = std::make_unique<YControl>(&YControl::GetRoot(), YString("bench"));
        window->SetStyle(&style);
        window->SetControlType(YControl::kWindow);
        for (int32_t i = 0; i < kControls; ++i) {
            auto* control = new YControl(window.get(), YString("c"));
            // Control 27 is column 2, row 1, so it starts at x = 160, y = 61. The last column ends
            // at 1895 and the last row at 1054, inside the window, and the 12 and 13 pixel gaps
            // keep the dirty rectangles from touching.
            const int32_t x = (i % 25) * 76 + 8;
            const int32_t y = (i / 25) * 53 + 8;
            control->SetRect({x, y, x + 63, y + 39});
            control->SetControlType(YControl::kButton);
            controls.push_back(control);
        }
        window->CreateWindow(YString("Bench"), {kWidth, kHeight});
        window->ShowWindow();
        // A fixed number of passes handles the messages that creating and showing the window
        // bring, so they do not fall into the first benchmark.
        for (int i = 0; i < 20; ++i) display.windows->GetBackEnd()->ProcessMessages();
        PaintAndSync();
    }
    // Members are destroyed in reverse order, so style would go before the window that holds its
    // address. Resetting the window here ends it first.
    ~PaintedWindow() { window.reset(); }
};

void BM_Repaint500DirtyRectangles(benchmark::State& state) {
    PaintedWindow& w = PaintedWindow::Get();
    if (!w.Ready()) {
        state.SkipWithError("no display");
        return;
    }
    for (auto _ : state) {
        for (YControl* control : w.controls) control->Invalidate();
        w.PaintAndSync();
    }
    // kIsRate divides by the elapsed time, which is wall time under UseRealTime: 60 iterations in
    // 0.5 s give 120.
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Repaint500DirtyRectangles)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_InvalidationToPixels(benchmark::State& state) {
    PaintedWindow& w = PaintedWindow::Get();
    if (!w.Ready()) {
        state.SkipWithError("no display");
        return;
    }
    size_t next = 0;
    for (auto _ : state) {
        // Walks the controls in turn and wraps round, so iteration 501 invalidates the first one
        // again and each paint has one small dirty rectangle.
        w.controls[next++ % w.controls.size()]->Invalidate();
        w.PaintAndSync();
    }
}
BENCHMARK(BM_InvalidationToPixels)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_FullWindowRepaint(benchmark::State& state) {
    PaintedWindow& w = PaintedWindow::Get();
    if (!w.Ready()) {
        state.SkipWithError("no display");
        return;
    }
    for (auto _ : state) {
        w.window->InvalidateWholeWindow();
        w.PaintAndSync();
    }
}
BENCHMARK(BM_FullWindowRepaint)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainXShmPutImage(benchmark::State& state) {
    PaintedWindow& w = PaintedWindow::Get();
    // There is no early return here: without a display the helper is still called, with a null
    // window.
    w.display.PutReadyFrames(state, w.Ready() ? w.window.get() : nullptr, kWidth, kHeight);
}
BENCHMARK(BM_PlainXShmPutImage)->Unit(benchmark::kMillisecond)->UseRealTime();

const bool kRounds = bench::UseRounds();

// Registered during static initialisation, before main. The strings must match the benchmark
// function names, or the lookup finds no run.
const bool kSummary = bench::AddSummary([](const bench::Runs& runs) {
    const double frame = bench::SecondsOf(bench::FindRun(runs, "BM_Repaint500DirtyRectangles"));
    if (frame > 0)
        std::printf("1920x1080, 500 dirty rectangles per frame: %.1f frames per second, %s times the floor\n",
                    1.0 / frame,
                    bench::RoundFigureText(
                        bench::TimeRatioOverRounds("BM_Repaint500DirtyRectangles", "BM_PlainXShmPutImage"))
                        .c_str());
    const double latency = bench::SecondsOf(bench::FindRun(runs, "BM_InvalidationToPixels"));
    if (latency > 0) std::printf("Invalidation to pixels on the server: %.3f ms\n", latency * 1e3);
    const double full = bench::SecondsOf(bench::FindRun(runs, "BM_FullWindowRepaint"));
    const double floor = bench::SecondsOf(bench::FindRun(runs, "BM_PlainXShmPutImage"));
    // The ratio comes from TimeRatioOverRounds, not from dividing the two printed times, so it may
    // differ slightly from their quotient.
    if (full > 0 && floor > 0)
        std::printf("Full-window repaint %.2f ms beside a plain XShmPutImage %.2f ms: %s times the floor\n",
                    full * 1e3, floor * 1e3,
                    bench::RoundFigureText(bench::TimeRatioOverRounds("BM_FullWindowRepaint", "BM_PlainXShmPutImage"))
                        .c_str());
});

} // namespace
