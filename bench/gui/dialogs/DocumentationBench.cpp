// Documenting 100 windows: the pages with their pictures (the software paint of each window cut
// into one PNG per documented control), and the converter making the PDFs of the same pages,
// timed apart. There is no goal: the converter dominates. KW_BENCH_DOC_WINDOWS changes the count.

#include "core/text/YString.h"
#include "gui/control/YControl.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/controls/YEdit.h"
#include "gui/controls/YPanel.h"
#include "gui/dialogs/windows/docs/YDocumentationGenerator.h"
#include "gui/style/YStyle.h"
#include "support/BenchSupport.h"
#include "support/PairedRuns.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace bench;

// atoi gives 0 for text that is no number, so the test for a positive value catches that along
// with "0" and negatives: "12" gives 12, while "abc" and "-5" both give 100.
int32_t WindowCount() {
    const char* count = std::getenv("KW_BENCH_DOC_WINDOWS");
    const int32_t value = count ? std::atoi(count) : 100;
    return value > 0 ? value : 100;
}

// The process id keeps two simultaneous runs apart and stays the same within one run, so both
// benchmarks below work in the same folder.
fs::path Root() { return fs::temp_directory_path() / ("kw-docs-bench-" + std::to_string(getpid())); }

struct Windows {
    // Stands before the windows because they are given its address: members are destroyed in
    // reverse order, so the style outlives them.
    YStyle style;
    std::vector<std::unique_ptr<YControl>> windows;
    Windows() {
        for (int32_t i = 0; i < WindowCount(); ++i) {
            auto window = std::make_unique<YControl>(YControl::WindowTag{}, nullptr,
                                                     YString::FromCString(("Window " + std::to_string(i)).c_str()));
            window->SetStyle(&style);
            window->SetControlType(YControl::kWindow);
            window->SetSize({480, 320});
            window->SetHelpText("<name>Window</name> shows <value>three</value> settings.");
            auto* panel = new YPanel(window.get(), YString("Settings"), true);
            panel->SetHelpText("<name>Settings</name> of the window.<p>Each has its own help.");
            window->SetClientControl(panel);
            auto* stack = new YStackLayout(panel, YStackLayout::kVertical);
            for (int32_t k = 0; k < 3; ++k) {
                auto* edit = new YEdit(panel, YString::FromCString(("Edit" + std::to_string(k)).c_str()),
                                       YString("1000"), false);
                edit->SetHelpText("<name>Value</name> is typed here, <shortcut>Enter</shortcut> accepts it.");
                stack->AddChild(edit);
            }
            // Laid out only once the size, the panel and its three edits are in place, since a
            // layout made earlier would not include them.
            window->LayoutWindow();
            windows.push_back(std::move(window));
        }
    }
};

// Built on the first call, which the benchmark makes before its clock starts, so making the
// windows is not part of the figure.
Windows& GetWindowsFixture() {
    static Windows fixture;
    return fixture;
}

// The results of the page benchmark, kept for the converter benchmark, which takes them as its
// input. The page benchmark must therefore run first, as the order of registration has it.
std::vector<YString>& Pages() {
    static std::vector<YString> pages;
    return pages;
}

void UseFolder() {
    YDocumentationSettings settings;
    settings.folder = YString::FromCString((Root() / "Documentation" / "HTML").c_str());
    settings.mode = 1;
    SetDocumentationSettings(settings);
}

// Takes the times by value because it sorts them, and needs at least one. The median is the
// element at size / 2, so of four times it is the third. The counters are what the summary reads
// back by name.
void Report(benchmark::State& state, std::vector<double> times) {
    std::sort(times.begin(), times.end());
    for (auto _ : state) state.SetIterationTime(times[times.size() / 2]);
    state.counters["median_s"] = times[times.size() / 2];
    state.counters["min_s"] = times.front();
    state.counters["max_s"] = times.back();
}

void BM_DocumentWindows_HtmlAndPng(benchmark::State& state) {
    Windows& fixture = GetWindowsFixture();
    UseFolder();
    std::vector<double> times;
    for (int i = 0; i < PairCount(); ++i) {
        // Emptied before each round, outside the timing, so that after the last round the list
        // holds one entry per window and not one per window and round.
        Pages().clear();
        times.push_back(TimeCall([&] {
            for (auto& window : fixture.windows) Pages().push_back(WriteDocumentationIndex(*window));
        }));
    }
    Report(state, times);
}
BENCHMARK(BM_DocumentWindows_HtmlAndPng)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_DocumentWindows_Converter(benchmark::State& state) {
    // Happens when a filter leaves out the page benchmark: there is nothing to convert, and a time
    // for an empty loop would mislead.
    if (Pages().empty()) {
        state.SkipWithError("the pages were not written");
        return;
    }
    UseFolder();
    const fs::path pdfs = Root() / "Documentation";
    // One run: the converter takes about a second per page.
    const double seconds = TimeCall([&] {
        for (size_t i = 0; i < Pages().size(); ++i)
            ConvertDocumentationToPdf(Pages()[i], YString::FromCString((pdfs / ("page" + std::to_string(i) + ".pdf")).c_str()));
    });
    // With a single time the median, the minimum and the maximum are the same number, which is why
    // the summary prints no spread for the converter.
    Report(state, {seconds});
    // The error code overload does not throw, so a folder that can't be removed does not spoil the
    // finished measurement.
    std::error_code ignored;
    fs::remove_all(Root(), ignored);
}
BENCHMARK(BM_DocumentWindows_Converter)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();

const bool kSummary = AddSummary([](const Runs& runs) {
    std::printf("\nDocumenting %d windows (no goal; the converter dominates)\n", WindowCount());
    if (const auto* html = FindRun(runs, "BM_DocumentWindows_HtmlAndPng"))
        std::printf("  Pages and pictures: %.1f ms (median of %d, spread %.1f-%.1f ms)\n",
                    CounterOf(html, "median_s") * 1000, PairCount(), CounterOf(html, "min_s") * 1000,
                    CounterOf(html, "max_s") * 1000);
    if (const auto* pdf = FindRun(runs, "BM_DocumentWindows_Converter"))
        std::printf("  Converter (wkhtmltopdf, one run): %.1f ms\n", CounterOf(pdf, "median_s") * 1000);
});

} // namespace
