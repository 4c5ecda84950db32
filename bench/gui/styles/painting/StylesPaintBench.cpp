// A 1920 x 1080 window of 500 elements painted by the textured style ("Charcoal") on a private
// Xvfb: buttons with captions, knobs with their name and value, lists with rows, tab sets with
// items. A full-window repaint beside a plain XShmPutImage of a ready buffer of the same size (the
// floor; goal: at most 2 times it), and frames per second with all 500 elements invalidated each
// frame. The table runs in alternating rounds; the ratio is the median over them with its spread.

#include "gui/window/BenchDisplay.h"
#include "gui/styles/ShippedStyle.h"
#include "support/BenchSupport.h"

#include "gui/control/YCaptionControl.h"
#include "gui/control/YControl.h"
#include "gui/drawing/drawer/YDrawer.h"
#include "gui/style/YStyledControls.h"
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

// Builds one window of 500 styled controls and times how fast it repaints. StyledWindow is created
// on first use and shared by the three benchmarks; its constructor starts the display, loads the
// style, adds the controls, shows the window and paints it once before anything is timed. The cell
// classes either answer the style's questions about values or call its painting methods
// themselves. PaintAndSync ends a repaint only when the X server has caught up. Without a display
// Ready is false and the benchmarks skip themselves. The summary sets the repaints against the
// plain buffer put.
constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;
constexpr int32_t kColumns = 25;
constexpr int32_t kRows = 20; // 500 elements

// Every data folder of the program in a private place, so the font cache never lands in a home.
const bool kFolders = [] {
    // Runs before main, and so before the style or a font is loaded. The setenv calls overwrite
    // values that are already set.
    const auto root = std::filesystem::temp_directory_path() / "kw-styles-paint-bench";
    for (const char* sub : {"user", "common", "home"}) std::filesystem::create_directories(root / sub);
    ::setenv("KW_USER_DATA_DIR", (root / "user").c_str(), 1);
    ::setenv("KW_COMMON_DATA_DIR", (root / "common").c_str(), 1);
    ::setenv("KW_HOME_DIR", (root / "home").c_str(), 1);
    return true;
}();

// A knob with a single fixed value, already normalised to 0 to 1. The name and value texts are the
// same for all knobs, so they differ only in position and value.
class KnobCell final : public YControl, public YStyledValues {
public:
    KnobCell(YControl* parent, double value) : YControl(parent, YString("knob")), m_value(value) {
        SetControlType(kKnob);
    }
    int32_t GetValueCount() const override { return 1; }
    double GetNormalizedValue(int32_t) const override { return m_value; }
    void GetNameText(YString& out) const override { out = YString("Gain"); }
    void GetValueText(YString& out) const override { out = YString("-3.5 dB"); }

private:
    double m_value;
};

// A list: its background, five rows (the second selected, the third current) with check icons.
class ListCell final : public YControl {
public:
    ListCell(YControl* parent, YTexturedStyle& style) : YControl(parent, YString("list")), m_style(style) {
        SetControlType(kControl);
    }
    void PaintContent(YDrawer& drawer) override {
        // Integer division: an element 48 high gives rows of 9, the last one ends at 44 and three
        // lines stay free below it.
        const int32_t rowHeight = GetSize().height / 5;
        for (int32_t row = 0; row < 5; ++row) {
            const YRect rect{2, row * rowHeight, GetSize().width - 3, row * rowHeight + rowHeight - 1};
            // The state is 12 for row 1 and 4 for the others; row 2 alone passes true as the last
            // argument. The rectangle leaves two pixels free on either side.
            m_style.PaintRowBackground(*this, drawer, rect, static_cast<uint8_t>(4 | (row == 1 ? 8 : 0)), row == 2);
            // row & 1 is 1 for rows 1 and 3, so both kinds of icon are painted. The icon is a
            // square as high as the row, from 4 to 12 for a height of 9.
            m_style.PaintCheckIcon(*this, drawer, row & 1, YRect{4, rect.top, 4 + rowHeight - 1, rect.bottom});
        }
    }

private:
    // Only a reference, so the style must live until the window and its controls are gone.
    YTexturedStyle& m_style;
};

// A tab set: its bar and three items, the first selected.
class TabCell final : public YControl {
public:
    TabCell(YControl* parent, YTexturedStyle& style) : YControl(parent, YString("tabs")), m_style(style) {
        SetControlType(kTabSet);
    }
    void PaintContent(YDrawer& drawer) override {
        // A width of 72 gives three items of 24: 0 to 23, 24 to 47 and 48 to 71. A width not
        // divisible by three would leave the rest free at the right.
        const int32_t w = GetSize().width / 3;
        for (int32_t i = 0; i < 3; ++i)
            m_style.PaintTabSetItem(*this, drawer, YRect{i * w, 0, i * w + w - 1, GetSize().height - 1}, i == 0);
    }

private:
    YTexturedStyle& m_style;
};

std::unique_ptr<YTexturedStyle> LoadCharcoal() {
    auto style = std::make_unique<YTexturedStyle>();
    benchstyle::LoadShippedStyle(*style);
    return style;
}

class StyledWindow {
public:
    // The first caller pays for starting the display and building the window, outside its timing
    // loop. Later callers get the same object, which is destroyed at program exit.
    static StyledWindow& Get() {
        static StyledWindow window;
        return window;
    }
    bool Ready() const { return display.Ready() && window; }
    // X requests are queued, so without Sync the clock could stop while the server still had the
    // picture to draw.
    void PaintAndSync() {
        window->PaintNow();
        display.driver->Sync();
    }

    // Declared first and therefore destroyed last, after the style and the window that depend on
    // it.
    benchx11::BenchDisplay display;
    std::unique_ptr<YTexturedStyle> style;
    std::unique_ptr<YControl> window;
    // Used to invalidate the controls one by one; nothing is deleted through these pointers.
    std::vector<YControl*> elements;

private:
    StyledWindow() {
        // Leaves window and style null, which Ready reports and the destructor accepts.
        if (!display.Ready()) return;
        InstallControlServices();
        style = LoadCharcoal();
        window = std::make_unique<YControl>(&YControl::GetRoot(), YString("bench"));
        window->SetStyle(style.get());
        window->SetControlType(YControl::kWindow);
        window->captionButtons = 0;
        for (int32_t i = 0; i < kColumns * kRows; ++i) {
            YControl* element = nullptr;
            switch (i % 4) {
            case 0: element = new YCaptionControl(window.get(), YString("button"), YSharedText("Install", 25)); break;
            // i % 17 runs from 0 to 16, so values cover 0 to 1 in steps of 1/16. Element 21 is a
            // knob and gets 4 / 16 = 0.25.
            case 1: element = new KnobCell(window.get(), (i % 17) / 16.0); break;
            case 2: element = new ListCell(window.get(), *style); break;
            default: element = new TabCell(window.get(), *style); break;
            }
            // The other three classes set their type in their own constructors; the caption
            // control gets it here.
            if (i % 4 == 0) element->SetControlType(YControl::kButton);
            // Cells are 72 x 48 with gaps of 4. The last column starts at 24 * 76 + 8 = 1832 and
            // ends at 1903, the last row ends at 1043, so the whole grid fits into the window.
            const int32_t x = (i % kColumns) * 76 + 8;
            const int32_t y = (i / kColumns) * 52 + 8;
            element->SetRect({x, y, x + 71, y + 47});
            elements.push_back(element);
        }
        window->CreateWindow(YString("Bench"), {kWidth, kHeight});
        window->ShowWindow();
        // Gives messages from creating and showing the window a chance to be handled now, so fewer
        // of them fall into the first timing. The count is fixed, so the loop ends even if
        // messages keep coming.
        for (int i = 0; i < 20; ++i) display.windows->GetBackEnd()->ProcessMessages();
        PaintAndSync();
    }
    ~StyledWindow() {
        // The window goes first because its controls refer to the style, and both go while the
        // display still exists.
        window.reset();
        style.reset();
    }
};

void BM_StyledFullRepaint(benchmark::State& state) {
    StyledWindow& w = StyledWindow::Get();
    if (!w.Ready()) {
        state.SkipWithError("no display");
        return;
    }
    for (auto _ : state) {
        // Repeated in each iteration, since the paint before it has dealt with the previous
        // invalidation.
        w.window->InvalidateWholeWindow();
        w.PaintAndSync();
    }
}
// Real time counts because part of the work happens in the X server, whose processor time is not
// charged to this process.
BENCHMARK(BM_StyledFullRepaint)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainXShmPutImage(benchmark::State& state) {
    StyledWindow& w = StyledWindow::Get();
    // A null window makes PutReadyFrames skip the benchmark. Otherwise it uses the very window
    // that the repaints use, at the same size.
    w.display.PutReadyFrames(state, w.Ready() ? w.window.get() : nullptr, kWidth, kHeight);
}
BENCHMARK(BM_PlainXShmPutImage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Styled500DirtyRectangles(benchmark::State& state) {
    StyledWindow& w = StyledWindow::Get();
    if (!w.Ready()) {
        state.SkipWithError("no display");
        return;
    }
    for (auto _ : state) {
        for (YControl* element : w.elements) element->Invalidate();
        w.PaintAndSync();
    }
    // A rate counter is divided by the elapsed time, so the iteration count becomes frames per
    // second.
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Styled500DirtyRectangles)->Unit(benchmark::kMillisecond)->UseRealTime();

const bool kRounds = bench::UseRounds();

const bool kSummary = bench::AddSummary([](const bench::Runs& runs) {
    const double full = bench::SecondsOf(bench::FindRun(runs, "BM_StyledFullRepaint"));
    const double floor = bench::SecondsOf(bench::FindRun(runs, "BM_PlainXShmPutImage"));
    if (full > 0 && floor > 0) {
        // The repaint's time over the floor's, so smaller is better: 3 ms beside 2 ms gives 1.5
        // and meets the goal of 2.
        const bench::RoundFigure ratio = bench::TimeRatioOverRounds("BM_StyledFullRepaint", "BM_PlainXShmPutImage");
        std::printf("1920x1080 window of 500 styled elements, full repaint %.2f ms beside a plain XShmPutImage "
                    "%.2f ms: %s times the floor (goal: <= 2)%s\n",
                    full * 1e3, floor * 1e3, bench::RoundFigureText(ratio).c_str(),
                    ratio.median <= 2 ? "" : "  (missed)");
    }
    const bench::RoundFigure fps = bench::OverRounds([](const bench::Runs& round) {
        const double frame = bench::SecondsOf(bench::FindRun(round, "BM_Styled500DirtyRectangles"));
        // A frame of 5 ms gives 200 frames per second. A round without a time gives 0 rather than
        // a division by zero.
        return frame > 0 ? 1.0 / frame : 0.0;
    });
    if (fps.rounds > 0) {
        std::printf("500 dirty rectangles per frame: %s frames per second\n", bench::RoundFigureText(fps).c_str());
        const bench::RoundFigure dirty =
            bench::TimeRatioOverRounds("BM_Styled500DirtyRectangles", "BM_PlainXShmPutImage");
        std::printf("500 dirty rectangles per frame: %s times the floor (goal: <= 2)%s\n",
                    bench::RoundFigureText(dirty).c_str(), dirty.median <= 2 ? "" : "  (missed)");
    }
});

} // namespace
