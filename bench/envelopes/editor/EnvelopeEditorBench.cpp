// A 1920 x 1080 window holding one graph editor that shows a 10,000-point envelope through the
// envelope graph users edit with (filled area, curve, smoothing controllers, points and curvature
// handles), with percentage grids on both axes and the zoomers, on a private Xvfb under the shipped
// style: a full repaint beside a plain XShmPutImage of a ready frame (the floor).

#include "gui/window/BenchDisplay.h"
#include "gui/styles/ShippedStyle.h"
#include "support/BenchSupport.h"
#include "core/values/YVariant.h"
#include "graph/YEnvelope.h"
#include "graph/editors/YEnvelopeGraph.h"
#include "graph/editors/YGraphEditor.h"
#include "graph/editors/YGraphGrid.h"
#include "gui/control/YControl.h"
#include "gui/drawing/drawer/YDrawer.h"
#include "gui/drawing/fonts/YFont.h"
#include "gui/style/YTexturedStyle.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindows.h"
#include "platform/window/WindowCore.h"
#include "platform/x11/X11Driver.h"
#include "system/streams/YFileStream.h"
#include "xml/YXMLItem.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace pw = platform::window;

namespace {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;
constexpr int32_t kPoints = 10000;

using BenchStyle = benchstyle::DejaVuTexturedStyle;

// One set of screen, style, envelope, grids and graph for both benchmarks, made on first use. Open
// builds a new window around these shared parts, and callers check Ready first, because without a
// screen the style is never loaded.
class Display {
public:
    static Display& Get() {
        static Display display;
        return display;
    }
    bool Ready() const { return screen.Ready(); }

    std::unique_ptr<YControl> Open() {
        auto window = std::make_unique<YControl>(&YControl::GetRoot(), YString("envelope"));
        window->SetStyle(&style);
        window->SetControlType(YControl::kWindow);
        auto* editor = new YGraphEditor(window.get(), YString("editor"));
        // The right and bottom edges are inclusive: 0 to 1919 is 1920 pixels wide.
        editor->SetRect({0, 0, kWidth - 1, kHeight - 1});
        editor->xGrid = &xGrid;
        editor->leftYGrid = &yGrid;
        editor->AddGraph(&graph, false);
        window->CreateWindow(YString("Bench"), {kWidth, kHeight});
        window->ShowWindow();
        editor->UpdateLayout();
        // The first paint happens here, ahead of the timed loop, so its one-time work stays out of
        // the repaint figures.
        PaintAndSync(*window);
        return window;
    }
    void PaintAndSync(YControl& window) {
        window.PaintNow();
        // The sync belongs to the timed step, so its cost counts in every repaint.
        screen.driver->Sync();
    }

    // Members are destroyed in reverse order, so the graph goes before the envelope it points to,
    // and the style and the screen go last.
    benchx11::BenchDisplay screen;
    BenchStyle style;
    YEnvelope envelope;
    YGraphGrid xGrid;
    YGraphGrid yGrid;
    YEnvelopeGraph graph;

private:
    Display() {
        // The points run from x = 0 to exactly 1 in rising order. The heights swing between 0.05
        // and 0.95 in about 19.6 waves, some 511 points each (2 pi / 0.0123).
        for (int32_t i = 0; i < kPoints; ++i)
            envelope.AppendPoint(new YEnvelopePoint(i / double(kPoints - 1), 0.5 + 0.45 * std::sin(i * 0.0123), 0));
        graph.SetEnvelope(&envelope, false);
        xGrid.SetNumberedLines(0, 100, 20);
        yGrid.SetNumberedLines(0, 100, 20);
        if (!screen.Ready()) return;
        InstallControlServices();
        benchstyle::LoadShippedStyle(style);
    }
};

void BM_EditorRepaint_10000Points(benchmark::State& state) {
    Display& d = Display::Get();
    if (!d.Ready()) {
        state.SkipWithError("no display");
        return;
    }
    std::unique_ptr<YControl> window = d.Open();
    for (auto _ : state) {
        // Without this only areas already marked as changed would need painting, and the figure
        // would not be for a full repaint.
        window->InvalidateWholeWindow();
        d.PaintAndSync(*window);
    }
}
// Wall-clock time is used because the X server draws in another process, whose work this process's
// CPU time leaves out.
BENCHMARK(BM_EditorRepaint_10000Points)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainXShmPutImage(benchmark::State& state) {
    Display& d = Display::Get();
    // With no display the window stays null and Open is not called, so PutReadyFrames has to
    // accept a null window.
    std::unique_ptr<YControl> window = d.Ready() ? d.Open() : nullptr;
    d.screen.PutReadyFrames(state, window.get(), kWidth, kHeight);
}
BENCHMARK(BM_PlainXShmPutImage)->Unit(benchmark::kMillisecond)->UseRealTime();

const bool kRounds = bench::UseRounds();

const bool kSummary = bench::AddSummary([](const bench::Runs& runs) {
    const double full = bench::SecondsOf(bench::FindRun(runs, "BM_EditorRepaint_10000Points"));
    const double floor = bench::SecondsOf(bench::FindRun(runs, "BM_PlainXShmPutImage"));
    // Both runs must have a time, so leaving either one out by a filter prints nothing and avoids
    // a meaningless ratio. The ratio comes from the rounds, so it can differ slightly from the
    // quotient of the two printed times.
    if (full > 0 && floor > 0)
        std::printf("Graph editor repaint of a 10,000-point envelope at 1080p %.2f ms beside a plain XShmPutImage "
                    "%.2f ms: %s times the floor\n",
                    full * 1e3, floor * 1e3,
                    bench::RoundFigureText(
                        bench::TimeRatioOverRounds("BM_EditorRepaint_10000Points", "BM_PlainXShmPutImage"))
                        .c_str());
});

} // namespace
