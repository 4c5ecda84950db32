// The standard controls at 1080p on a private Xvfb: a window of 2,000 of them (static texts, labels,
// buttons, repeater buttons and check boxes in framed panels) built from a description, laid out
// and painted, beside the same window made of the control base's plain controls of the same
// elements; a full repaint beside a plain XShmPutImage of a ready buffer of the window's size (the
// floor; goal: no more than 2 times it); and 100,000 scripted mouse moves over the window.

#include "gui/styles/ShippedStyle.h"
#include "support/BenchSupport.h"
#include "gui/window/BenchDisplay.h"
#include "core/streams/YMemoryStream.h"
#include "gui/control/YControl.h"
#include "gui/control/YGUITypeRegistry.h"
#include "gui/controls/YStandardControls.h"
#include "gui/style/YTexturedStyle.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindows.h"
#include "platform/window/WindowCore.h"
#include "platform/x11/X11Driver.h"
#include "xml/YXMLItem.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace pw = platform::window;

namespace {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;
constexpr int32_t kMoves = 100000;

// 100 framed panels in a 25-column grid, each with 19 controls in a two-column grid: 2,000
// controls under the window, which lays out about 2,600 pixels wide at 1080 high. With plain set, the same tree of the control base's containers of
// the same style elements.
std::string Description(bool plain) {
    const char* kinds[] = {"static", "label", "button", "checkbox", "repeaterbutton"};
    const char* elements[] = {"static", "static", "button", "checkbox", "button"};
    std::string xml = R"(<window type="container" name="main" controltype="window"><g type="grid" columns="25">)";
    for (int panel = 0; panel < 100; ++panel) {
        xml += plain ? R"(<p type="container" controltype="panel")" : R"(<p type="panel")";
        xml += R"( name="panel)" + std::to_string(panel) + R"("><v type="grid" columns="2">)";
        for (int i = 0; i < 19; ++i) {
            const int kind = (panel + i) % 5;
            const std::string text = std::string(kinds[kind]).substr(0, 5);
            if (plain)
                xml += std::string(R"(<c type="container" controltype=")") + elements[kind] + R"(")";
            else
                xml += std::string(R"(<c type=")") + kinds[kind] + R"(" text=")" + text + R"(")";
            xml += R"( font="small" minclientsizex="30" minclientsizey="8"/>)";
        }
        xml += "</v></p>";
    }
    return xml + "</g></window>";
}

void Read(YXMLItem& item, const std::string& xml) {
    YMemoryStream stream;
    stream.Write(xml.data(), static_cast<int64_t>(xml.size()));
    stream.Seek(0, YSeekOrigin::FromStart);
    item.LoadFromText(stream);
}

// The private display, the window system and the style, made on first use.
class Display {
public:
    static Display& Get() {
        static Display display;
        return display;
    }
    bool Ready() const { return screen.Ready(); }

    // Builds the window from the item, lays it out at 1080p, shows it and paints it in full.
    std::unique_ptr<YControl> BuildAndPaint(const YXMLItem& item) {
        std::unique_ptr<YControl> window(
            YGUITypeRegistry::CreateFromDescription(EnsureTypeRegistry(), &YControl::GetRoot(), item));
        window->SetStyle(style.get());
        window->CreateWindow(YString("Bench"), {kWidth, kHeight});
        window->ShowWindow();
        PaintAll(*window);
        return window;
    }
    void PaintAll(YControl& window) {
        window.InvalidateWholeWindow();
        window.PaintNow();
        screen.driver->Sync();
    }

    benchx11::BenchDisplay screen;
    std::unique_ptr<YTexturedStyle> style;
    YXMLItem standard;
    YXMLItem plain;
    // The standard window and the base's, kept for the repaints and the moves; declared after the
    // style, so that they go before it.
    std::unique_ptr<YControl> kept[2];

private:
    Display() {
        // The style reads its files from the source tree; its settings go to a scratch folder.
        const std::string scratch = std::filesystem::temp_directory_path() / ("kw-controls-bench-" + std::to_string(getpid()));
        for (const char* sub : {"user", "common", "home"}) std::filesystem::create_directories(scratch + "/" + sub);
        ::setenv("KW_USER_DATA_DIR", (scratch + "/user").c_str(), 1);
        ::setenv("KW_COMMON_DATA_DIR", (scratch + "/common").c_str(), 1);
        ::setenv("KW_HOME_DIR", (scratch + "/home").c_str(), 1);
        m_scratch = scratch;
        if (!screen.Ready()) return;
        InstallControlServices();
        RegisterStandardControls();
        style = std::make_unique<YTexturedStyle>();
        benchstyle::LoadShippedStyle(*style);
        Read(standard, Description(false));
        Read(plain, Description(true));
        // The first window fills the style's and the fonts' caches; both sides are timed warm.
        BuildAndPaint(standard).reset();
    }
    ~Display() {
        std::error_code ignored;
        std::filesystem::remove_all(m_scratch, ignored);
    }
    std::string m_scratch;
};

void BuildBench(benchmark::State& state, bool plain) {
    Display& d = Display::Get();
    if (!d.Ready()) {
        state.SkipWithError("no display");
        return;
    }
    for (auto _ : state) {
        std::unique_ptr<YControl> window = d.BuildAndPaint(plain ? d.plain : d.standard);
        state.counters["width"] = window->GetSize().width;
        state.counters["height"] = window->GetSize().height;
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}

void BM_Window2000_StandardControls(benchmark::State& state) { BuildBench(state, false); }
BENCHMARK(BM_Window2000_StandardControls)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_Window2000_BaseControls(benchmark::State& state) { BuildBench(state, true); }
BENCHMARK(BM_Window2000_BaseControls)->Unit(benchmark::kMillisecond)->UseRealTime();

// The standard window (or the base's), kept for the repaints and the moves. Both lie at the
// screen's corner, and the server puts nothing of a window that another covers: the one asked for
// is the only one shown, or whichever came second would hide the first from every later round.
YControl* KeptWindow(bool plain = false) {
    Display& d = Display::Get();
    std::unique_ptr<YControl>& window = d.kept[plain ? 1 : 0];
    if (!window && d.Ready()) window = d.BuildAndPaint(plain ? d.plain : d.standard);
    if (!window) return nullptr;
    std::unique_ptr<YControl>& other = d.kept[plain ? 0 : 1];
    if (other && other->IsShownInTree()) other->HideWindow();
    if (!window->IsShownInTree()) {
        window->ShowWindow();
        d.PaintAll(*window);
    }
    return window.get();
}

void RepaintBench(benchmark::State& state, bool plain) {
    YControl* window = KeptWindow(plain);
    if (!window) {
        state.SkipWithError("no display");
        return;
    }
    for (auto _ : state) Display::Get().PaintAll(*window);
}
void BM_FullRepaint2000(benchmark::State& state) { RepaintBench(state, false); }
BENCHMARK(BM_FullRepaint2000)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_FullRepaint2000_BaseControls(benchmark::State& state) { RepaintBench(state, true); }
BENCHMARK(BM_FullRepaint2000_BaseControls)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor puts a frame of the window's own size: its 2,000 controls lay it out wider than the
// screen, and the server clips both puts alike.
void BM_PlainXShmPutImage(benchmark::State& state) {
    YControl* window = KeptWindow();
    const YSize size = window ? window->GetSize() : YSize{kWidth, kHeight};
    state.counters["width"] = size.width;
    Display::Get().screen.PutReadyFrames(state, window, size.width, size.height);
}
BENCHMARK(BM_PlainXShmPutImage)->Unit(benchmark::kMillisecond)->UseRealTime();

// The pointer sweeps the window diagonally and back, so that the hovered control keeps changing;
// the buttons and check boxes repaint their hover look, painted once per 1,000 moves.
void BM_MouseMoves2000(benchmark::State& state) {
    YControl* window = KeptWindow();
    if (!window) {
        state.SkipWithError("no display");
        return;
    }
    const int32_t span = std::min(kWidth, kHeight);
    for (auto _ : state) {
        for (int32_t i = 0; i < kMoves; ++i) {
            const int32_t step = i % (2 * span);
            const int32_t at = step < span ? step : 2 * span - 1 - step;
            YControlMessage message;
            message.type = YControlMessage::kMove;
            message.position = {at * kWidth / span, at};
            YControl::DispatchMessage(window, message);
            if (i % 1000 == 999) window->PaintNow();
        }
        Display::Get().screen.driver->Sync();
    }
    state.SetItemsProcessed(state.iterations() * kMoves);
}
BENCHMARK(BM_MouseMoves2000)->Unit(benchmark::kMillisecond)->UseRealTime();

const bool kRounds = bench::UseRounds();

const bool kSummary = bench::AddSummary([](const bench::Runs& runs) {
    const double ours = bench::SecondsOf(bench::FindRun(runs, "BM_Window2000_StandardControls"));
    const double base = bench::SecondsOf(bench::FindRun(runs, "BM_Window2000_BaseControls"));
    if (ours > 0 && base > 0)
        std::printf("2,000 standard controls built, laid out and painted at 1080p: %.2f ms; the control base's "
                    "controls of the same elements: %.2f ms; time ratio %s\n",
                    ours * 1e3, base * 1e3,
                    bench::RoundFigureText(
                        bench::TimeRatioOverRounds("BM_Window2000_StandardControls", "BM_Window2000_BaseControls"))
                        .c_str());
    const double full = bench::SecondsOf(bench::FindRun(runs, "BM_FullRepaint2000"));
    const double floor = bench::SecondsOf(bench::FindRun(runs, "BM_PlainXShmPutImage"));
    if (full > 0 && floor > 0) {
        const bench::RoundFigure ratio = bench::TimeRatioOverRounds("BM_FullRepaint2000", "BM_PlainXShmPutImage");
        std::printf("Full repaint of the 2,000 %.2f ms beside a plain XShmPutImage %.2f ms: %s times the floor "
                    "(goal: <= 2)%s\n",
                    full * 1e3, floor * 1e3, bench::RoundFigureText(ratio).c_str(),
                    ratio.median <= 2 ? "" : "  (missed)");
    }
    const double baseFull = bench::SecondsOf(bench::FindRun(runs, "BM_FullRepaint2000_BaseControls"));
    if (baseFull > 0 && floor > 0)
        std::printf("Full repaint of the control base's 2,000 %.2f ms: %s times the floor\n", baseFull * 1e3,
                    bench::RoundFigureText(
                        bench::TimeRatioOverRounds("BM_FullRepaint2000_BaseControls", "BM_PlainXShmPutImage"))
                        .c_str());
    const double moves = bench::SecondsOf(bench::FindRun(runs, "BM_MouseMoves2000"));
    if (moves > 0)
        std::printf("100,000 mouse moves over the 2,000: %.2f ms (%.0f ns each)\n", moves * 1e3, moves * 1e9 / kMoves);
});

} // namespace
