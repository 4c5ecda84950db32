// A 1920 x 1080 window of 2,001 controls (scroll bars, progress bars, zoomers with their bars and
// buttons, splitters with their cells, in 100 panels) on a private Xvfb, painted by the shipped
// style: built from its description, laid out and painted, beside the same tree made of plain
// containers of the same element kinds; 100,000 mouse moves over each; and a full repaint beside a
// plain XShmPutImage of a ready buffer of the window's own size (the floor; goal: at most 2 times
// the floor). The controls' minimal sizes lay their window out wider than the screen; the plain
// containers' window keeps the screen's width.

#include "gui/styles/ShippedStyle.h"
#include "support/BenchSupport.h"
#include "gui/window/BenchDisplay.h"
#include "core/streams/YMemoryStream.h"
#include "core/values/YVariant.h"
#include "gui/control/YControl.h"
#include "gui/control/YGUITypeRegistry.h"
#include "gui/controls/YStandardControls.h"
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
#include <string>
#include <vector>

namespace pw = platform::window;

namespace {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;
constexpr int32_t kMoves = 100000;

using BenchStyle = benchstyle::DejaVuTexturedStyle;

// 100 panels in a ten-column grid, each with a four-column grid of five horizontal scroll bars,
// five progress bars, a zoomer (its bar and four buttons) and a two-column splitter with two cells:
// 20 controls a panel. The plain form has containers of the same element kinds in their places.
std::string Description(bool plain) {
    std::string xml = R"(<w type="container" name="main" controltype="window"><g type="grid" columns="10">)";
    const auto element = [plain](const char* type, const char* kind, const std::string& attributes,
                                 const std::string& inside) {
        if (plain)
            return std::string(R"(<c type="container" controltype=")") + kind + "\" " + attributes + ">" + inside +
                   "</c>";
        return std::string("<c type=\"") + type + "\" " + attributes + ">" + inside + "</c>";
    };
    for (int panel = 0; panel < 100; ++panel) {
        xml += R"(<p type="container" controltype="panel"><q type="grid" columns="4">)";
        for (int i = 0; i < 5; ++i)
            xml += element("scrollbar", "hscrollbar", R"(vertical="false" position=")" + std::to_string(i * 20) + "\"", "");
        for (int i = 0; i < 5; ++i)
            xml += element("progressbar", "progressbar", R"(value="0.)" + std::to_string(2 * i + 1) + "\"", "");
        std::string zoomButtons;
        if (plain)
            for (int i = 0; i < 5; ++i) zoomButtons += R"(<b type="container" controltype="button"/>)";
        xml += element("zoomer", "empty", R"(vertical="false" minclientsizex="60")", zoomButtons);
        xml += element("splitter", "nobackground", R"(columns="2" rows="1")",
                       R"(<a type="container" controltype="display"/><b type="container" controltype="control"/>)");
        xml += "</q></p>";
    }
    return xml + "</g></w>";
}

void Read(YXMLItem& item, const std::string& xml) {
    YMemoryStream stream;
    stream.Write(xml.data(), static_cast<int64_t>(xml.size()));
    stream.Seek(0, YSeekOrigin::FromStart);
    item.LoadFromText(stream);
}

int32_t CountControls(const YControl& control) {
    int32_t count = 1;
    for (const YControl* child : control.GetChildren()) count += CountControls(*child);
    return count;
}

// The private display, the window system and the style, made on first use.
class Display {
public:
    static Display& Get() {
        static Display display;
        return display;
    }
    bool Ready() const { return screen.Ready(); }

    // A window of the description, laid out at 1080p, shown and painted on the server.
    std::unique_ptr<YControl> Open(const YXMLItem& item) {
        std::unique_ptr<YControl> window(
            YGUITypeRegistry::CreateFromDescription(EnsureTypeRegistry(), &YControl::GetRoot(), item));
        window->SetStyle(&style);
        window->CreateWindow(YString("Bench"), {kWidth, kHeight});
        window->ShowWindow();
        PaintAndSync(*window);
        return window;
    }
    void PaintAndSync(YControl& window) {
        window.PaintNow();
        screen.driver->Sync();
    }

    benchx11::BenchDisplay screen;
    BenchStyle style;
    YXMLItem controls;
    YXMLItem plain;

private:
    Display() {
        if (!screen.Ready()) return;
        InstallControlServices();
        RegisterStandardControls();
        benchstyle::LoadShippedStyle(style);
        Read(controls, Description(false));
        Read(plain, Description(true));
    }
};

void BuildLayOutPaint(benchmark::State& state, bool plain) {
    Display& d = Display::Get();
    if (!d.Ready()) {
        state.SkipWithError("no display");
        return;
    }
    int32_t count = 0;
    YSize size;
    for (auto _ : state) {
        std::unique_ptr<YControl> window = d.Open(plain ? d.plain : d.controls);
        count = CountControls(*window);
        size = window->GetSize();
    }
    state.counters["controls"] = count;
    state.counters["width"] = size.width;
    state.counters["height"] = size.height;
}

void BM_Window2000_StandardControls(benchmark::State& state) { BuildLayOutPaint(state, false); }
BENCHMARK(BM_Window2000_StandardControls)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_Window2000_PlainContainers(benchmark::State& state) { BuildLayOutPaint(state, true); }
BENCHMARK(BM_Window2000_PlainContainers)->Unit(benchmark::kMillisecond)->UseRealTime();

// The pointer sweeps the window diagonally and back, so that the hovered control keeps changing.
YWindowPoint MoveAt(int32_t i) {
    const int32_t step = i % (2 * kHeight);
    const int32_t at = step < kHeight ? step : 2 * kHeight - 1 - step;
    return {at * kWidth / kHeight, at};
}

void Moves(benchmark::State& state, bool plain) {
    Display& d = Display::Get();
    if (!d.Ready()) {
        state.SkipWithError("no display");
        return;
    }
    std::unique_ptr<YControl> window = d.Open(plain ? d.plain : d.controls);
    for (auto _ : state) {
        for (int32_t i = 0; i < kMoves; ++i) {
            YControlMessage message;
            message.type = YControlMessage::kMove;
            message.position = MoveAt(i);
            YControl::DispatchMessage(window.get(), message);
        }
    }
    state.SetItemsProcessed(state.iterations() * kMoves);
}

void BM_MouseMoves_StandardControls(benchmark::State& state) { Moves(state, false); }
BENCHMARK(BM_MouseMoves_StandardControls)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_MouseMoves_PlainContainers(benchmark::State& state) { Moves(state, true); }
BENCHMARK(BM_MouseMoves_PlainContainers)->Unit(benchmark::kMillisecond)->UseRealTime();

void FullRepaint(benchmark::State& state, bool plain) {
    Display& d = Display::Get();
    if (!d.Ready()) {
        state.SkipWithError("no display");
        return;
    }
    std::unique_ptr<YControl> window = d.Open(plain ? d.plain : d.controls);
    for (auto _ : state) {
        window->InvalidateWholeWindow();
        d.PaintAndSync(*window);
    }
}

void BM_FullRepaint_StandardControls(benchmark::State& state) { FullRepaint(state, false); }
BENCHMARK(BM_FullRepaint_StandardControls)->Unit(benchmark::kMillisecond)->UseRealTime();
// The same element kinds painted by the style without the controls' own content: what the style
// and the drawer cost by themselves.
void BM_FullRepaint_PlainContainers(benchmark::State& state) { FullRepaint(state, true); }
BENCHMARK(BM_FullRepaint_PlainContainers)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor puts a frame of the repainted window's own size on it: the standard controls lay their
// window out wider than the screen, the plain containers do not, and the server clips the puts of
// the floor and of the repaint alike.
void PutFloor(benchmark::State& state, bool plain) {
    Display& d = Display::Get();
    std::unique_ptr<YControl> window = d.Ready() ? d.Open(plain ? d.plain : d.controls) : nullptr;
    const YSize size = window ? window->GetSize() : YSize{kWidth, kHeight};
    state.counters["width"] = size.width;
    state.counters["height"] = size.height;
    d.screen.PutReadyFrames(state, window.get(), size.width, size.height);
}

void BM_PlainXShmPutImage(benchmark::State& state) { PutFloor(state, false); }
BENCHMARK(BM_PlainXShmPutImage)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_PlainXShmPutImage_PlainContainers(benchmark::State& state) { PutFloor(state, true); }
BENCHMARK(BM_PlainXShmPutImage_PlainContainers)->Unit(benchmark::kMillisecond)->UseRealTime();

const bool kRounds = bench::UseRounds();

const bool kSummary = bench::AddSummary([](const bench::Runs& runs) {
    const auto* built = bench::FindRun(runs, "BM_Window2000_StandardControls");
    const double window = bench::SecondsOf(built);
    const double plainWindow = bench::SecondsOf(bench::FindRun(runs, "BM_Window2000_PlainContainers"));
    if (window > 0 && plainWindow > 0)
        std::printf("%.0f standard controls built, laid out at %.0f x %.0f and painted on the server: %.1f ms; the "
                    "same tree of plain containers: %.1f ms; time ratio %s\n",
                    bench::CounterOf(built, "controls"), bench::CounterOf(built, "width"),
                    bench::CounterOf(built, "height"), window * 1e3, plainWindow * 1e3,
                    bench::RoundFigureText(
                        bench::TimeRatioOverRounds("BM_Window2000_StandardControls", "BM_Window2000_PlainContainers"))
                        .c_str());
    const double moves = bench::SecondsOf(bench::FindRun(runs, "BM_MouseMoves_StandardControls"));
    const double plainMoves = bench::SecondsOf(bench::FindRun(runs, "BM_MouseMoves_PlainContainers"));
    if (moves > 0 && plainMoves > 0)
        std::printf("100,000 mouse moves: %.1f ms (%.0f ns each); over plain containers: %.1f ms; time ratio %s\n",
                    moves * 1e3, moves * 1e9 / kMoves, plainMoves * 1e3,
                    bench::RoundFigureText(
                        bench::TimeRatioOverRounds("BM_MouseMoves_StandardControls", "BM_MouseMoves_PlainContainers"))
                        .c_str());
    const double full = bench::SecondsOf(bench::FindRun(runs, "BM_FullRepaint_StandardControls"));
    const auto* floorRun = bench::FindRun(runs, "BM_PlainXShmPutImage");
    const double floor = bench::SecondsOf(floorRun);
    if (full > 0 && floor > 0)
        std::printf("Full repaint %.2f ms beside a plain XShmPutImage of the same %.0f x %.0f frame %.2f ms: %s times "
                    "the floor (goal: <= 2)\n",
                    full * 1e3, bench::CounterOf(floorRun, "width"), bench::CounterOf(floorRun, "height"), floor * 1e3,
                    bench::RoundFigureText(bench::TimeRatioOverRounds("BM_FullRepaint_StandardControls",
                                                                      "BM_PlainXShmPutImage"))
                        .c_str());
    const double plainFull = bench::SecondsOf(bench::FindRun(runs, "BM_FullRepaint_PlainContainers"));
    const auto* plainFloorRun = bench::FindRun(runs, "BM_PlainXShmPutImage_PlainContainers");
    const double plainFloor = bench::SecondsOf(plainFloorRun);
    if (plainFull > 0 && plainFloor > 0)
        std::printf("Full repaint of the plain containers (the style's elements alone) %.2f ms beside the floor of "
                    "their %.0f x %.0f frame %.2f ms: %s times the floor\n",
                    plainFull * 1e3, bench::CounterOf(plainFloorRun, "width"),
                    bench::CounterOf(plainFloorRun, "height"), plainFloor * 1e3,
                    bench::RoundFigureText(bench::TimeRatioOverRounds("BM_FullRepaint_PlainContainers",
                                                                      "BM_PlainXShmPutImage_PlainContainers"))
                        .c_str());
});

} // namespace
