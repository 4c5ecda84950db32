// A 1920 x 1080 window holding one graph editor that shows a 10,000-point envelope (its curve as one
// line strip through the points, and a dot per point), with percentage grids on both axes and the
// zoomers, on a private Xvfb under the shipped style: a full repaint beside a plain XShmPutImage of
// a ready frame (the floor). The envelope's own graph is drawn here by a stand-in of the same
// drawing calls.

#include "gui/window/BenchDisplay.h"
#include "gui/styles/ShippedStyle.h"
#include "support/BenchSupport.h"
#include "core/values/YVariant.h"
#include "graph/YEnvelope.h"
#include "graph/editors/YGraph.h"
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

// The envelope's points mapped into the editor's view: a line strip and a dot per point.
class PointsGraph : public YGraph {
public:
    explicit PointsGraph(const YEnvelope& envelope) : m_envelope(envelope) {}
    void Paint(YGraphEditor& editor, YDrawer& drawer) override {
        const YRect& plot = editor.GetPlotRect();
        const double xs = editor.GetXStart();
        const double ys = editor.GetYStart();
        const double sx = (plot.right - plot.left) / (editor.GetXEnd() - xs);
        const double sy = (plot.bottom - plot.top) / (editor.GetYEnd() - ys);
        const YColor color = GetColor(editor, drawer);
        YDrawerClipSaver clip(drawer, plot);
        const YLineStyle pen{color, 1, 1};
        for (int32_t i = 0; i < m_envelope.GetCount(); ++i) {
            const YEnvelopePoint& p = m_envelope.GetPoint(i);
            drawer.LineToF({plot.left + (p.x - xs) * sx, plot.bottom - (p.y - ys) * sy}, pen);
        }
        drawer.EndLineToF();
        for (int32_t i = 0; i < m_envelope.GetCount(); ++i) {
            const YEnvelopePoint& p = m_envelope.GetPoint(i);
            drawer.FillCircle({static_cast<int32_t>(plot.left + (p.x - xs) * sx),
                               static_cast<int32_t>(plot.bottom - (p.y - ys) * sy)},
                              3, color, 1);
        }
    }

private:
    const YEnvelope& m_envelope;
};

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
        editor->SetRect({0, 0, kWidth - 1, kHeight - 1});
        editor->xGrid = &xGrid;
        editor->leftYGrid = &yGrid;
        editor->AddGraph(graph.get(), false);
        window->CreateWindow(YString("Bench"), {kWidth, kHeight});
        window->ShowWindow();
        editor->UpdateLayout();
        PaintAndSync(*window);
        return window;
    }
    void PaintAndSync(YControl& window) {
        window.PaintNow();
        screen.driver->Sync();
    }

    benchx11::BenchDisplay screen;
    BenchStyle style;
    YEnvelope envelope;
    YGraphGrid xGrid;
    YGraphGrid yGrid;
    std::unique_ptr<PointsGraph> graph;

private:
    Display() {
        for (int32_t i = 0; i < kPoints; ++i)
            envelope.AppendPoint(new YEnvelopePoint(i / double(kPoints - 1), 0.5 + 0.45 * std::sin(i * 0.0123), 0));
        graph = std::make_unique<PointsGraph>(envelope);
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
        window->InvalidateWholeWindow();
        d.PaintAndSync(*window);
    }
}
BENCHMARK(BM_EditorRepaint_10000Points)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainXShmPutImage(benchmark::State& state) {
    Display& d = Display::Get();
    std::unique_ptr<YControl> window = d.Ready() ? d.Open() : nullptr;
    d.screen.PutReadyFrames(state, window.get(), kWidth, kHeight);
}
BENCHMARK(BM_PlainXShmPutImage)->Unit(benchmark::kMillisecond)->UseRealTime();

const bool kRounds = bench::UseRounds();

const bool kSummary = bench::AddSummary([](const bench::Runs& runs) {
    const double full = bench::SecondsOf(bench::FindRun(runs, "BM_EditorRepaint_10000Points"));
    const double floor = bench::SecondsOf(bench::FindRun(runs, "BM_PlainXShmPutImage"));
    if (full > 0 && floor > 0)
        std::printf("Graph editor repaint of a 10,000-point envelope at 1080p %.2f ms beside a plain XShmPutImage "
                    "%.2f ms: %s times the floor\n",
                    full * 1e3, floor * 1e3,
                    bench::RoundFigureText(
                        bench::TimeRatioOverRounds("BM_EditorRepaint_10000Points", "BM_PlainXShmPutImage"))
                        .c_str());
});

} // namespace
