// The presets window over a large presets file: 10,000 presets in 500 folders opened in the window
// with its tree shown, beside reading the same file alone (goal: at most 2 times it); and the
// refresh after each character typed into the search field, beside a walk over the presets'
// names and information with the same filter (the least a filter can cost).

#include "support/PairedRuns.h"

#include "core/text/YTextFilter.h"
#include "gui/control/YControl.h"
#include "gui/controls/YEdit.h"
#include "presets/YPresetDocument.h"
#include "presets/YPresetFiles.h"
#include "presets/YPresetManager.h"
#include "presets/target/YPresetTarget.h"
#include "presets/gui/YPresetListControl.h"
#include "presets/gui/YPresetsWindow.h"
#include "xml/YXMLItem.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr int kPresets = 10000;
constexpr int kFolders = 500;

std::string Numbered(const char* prefix, int number) {
    char text[64];
    std::snprintf(text, sizeof text, "%s%d", prefix, number);
    return text;
}

YString Text(const std::string& text) { return YString::FromCString(text.c_str()); }

// Made on the first call and reused afterwards; the process id keeps parallel runs apart.
const std::filesystem::path& Root() {
    static const std::filesystem::path root = [] {
        auto path = std::filesystem::temp_directory_path() / Numbered("kw_presets_window_bench_", ::getpid());
        std::filesystem::create_directories(path);
        ::setenv("KW_USER_DATA_DIR", path.c_str(), 1);
        std::atexit([] {
            std::error_code error;
            std::filesystem::remove_all(Root(), error);
        });
        return path;
    }();
    return root;
}

// 500 folders, 25 at the top with 19 sub-folders each, and about 20 presets in every folder and in
// the root, each with
// a name, an information text and a small state; compressed as the manager saves them.
YString MakePresetsFile() {
    const YString path = Text((Root() / "Large.presets").string());
    YXMLItem document("Largepresets");
    std::vector<YXMLItem*> folders;
    for (int f = 0; f < kFolders; ++f) {
        // Every twentieth folder goes to the top and takes the next 19 as children: f = 40 is
        // appended to the document, f = 43 to folders[40]. The parent therefore comes earlier in
        // the vector. The stored pointers rely on AppendSubItem not moving earlier items.
        YXMLItem& parent = f % 20 == 0 ? document : *folders[static_cast<size_t>(f - f % 20)];
        YXMLItem& folder = parent.AppendSubItem("Directory");
        folder.SetAttribute("Name", TextValue(Text(Numbered("Folder ", f))));
        folders.push_back(&folder);
    }
    // The root holds presets too: named presets there give the window its search field.
    folders.push_back(&document);
    for (int i = 0; i < kPresets; ++i) {
        // Index 500 is the root. 10000 presets over 501 places give 20 each for indices 0 to 480
        // and 19 each for the rest, the root included.
        YXMLItem& preset = folders[static_cast<size_t>(i % (kFolders + 1))]->AppendSubItem("preset");
        // Every seventh preset, from 0 to 9996, is a Bright lead, 1429 in all. The query of the
        // filter benchmark starts with a word that only these names contain.
        preset.SetAttribute("name", TextValue(Text(Numbered(i % 7 ? "Warm pad " : "Bright lead ", i))));
        preset.SetAttribute("info", TextValue(Text(Numbered("made on a quiet evening, take ", i % 13))));
        YXMLItem& state = preset.AppendSubItem("state");
        for (int k = 0; k < 8; ++k)
            state.SetAttribute(YHashedString(Text(Numbered("p", k))), Int32Value(i * 8 + k));
    }
    CompressPresets(document);
    document.SaveToFile(path, false);
    return path;
}

// The static builds the file once for both benchmarks, whichever runs first.
const YString& PresetsFile() {
    static const YString path = MakePresetsFile();
    return path;
}

void BM_OpenPresetsWindow(benchmark::State& state) {
    PresetsFile(); // made before any timing
    YPresetTarget target;
    // Everything from the empty manager to the laid-out window is timed, file reading included,
    // and also the destructors, since both objects end inside the timed call. The window takes the
    // manager and so is declared after it, to be destroyed first.
    bench::Side ours{[&] {
                         return bench::TimeCall([&] {
                             YPresetManager manager;
                             manager.SetTarget(&target, YString(), nullptr, PresetsFile());
                             YPresetsWindow window(manager, &YControl::GetRoot());
                             window.SetSize({900, 700});
                             window.LayoutWindow();
                             benchmark::DoNotOptimize(window.GetList()->GetCount());
                         });
                     },
                     {}};
    // The anchor loads the same file into a fresh document each time, without manager or window,
    // and frees it within the timed call too.
    bench::Side theirs{[&] {
                           return bench::TimeCall([&] {
                               YXMLItem document;
                               LoadPresetDocumentFromFile(document, PresetsFile());
                               benchmark::DoNotOptimize(document.GetSubItemCount());
                           });
                       },
                       {}};
    bench::RunPairs(state, ours, theirs);
    state.counters["presets"] = kPresets;
}
// One iteration is enough because both sides time themselves with TimeCall; the summary reads the
// counters, not this benchmark's own time.
BENCHMARK(BM_OpenPresetsWindow)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Typing "bright lead 7" into the search field: one refresh per character.
void BM_FilterPerCharacter(benchmark::State& state) {
    YPresetTarget target;
    // One manager and window serve all runs, so opening them stays outside the measured time. The
    // declaration order lets target and manager outlive the window.
    YPresetManager manager;
    manager.SetTarget(&target, YString(), nullptr, PresetsFile());
    YPresetsWindow window(manager, &YControl::GetRoot());
    window.SetSize({900, 700});
    window.LayoutWindow();
    const std::string query = "bright lead 7";
    bench::Side ours{[&] {
                         return bench::TimeCall([&] {
                             // Sets the 13 prefixes b, br, bri and so on, each followed by a
                             // refresh, as typing does; the total is divided by 13 to give the
                             // time per character.
                             for (size_t n = 1; n <= query.size(); ++n) {
                                 window.GetSearchField()->SetText(Text(query.substr(0, n)));
                                 window.Actualise();
                             }
                         }) / static_cast<double>(query.size());
                     },
                     [&] {
                         // Puts the unfiltered list back outside the timed call. Without it a
                         // following run would begin with the whole query still applied, and its
                         // first prefix would start from an already filtered list.
                         window.GetSearchField()->SetText(YString());
                         window.Actualise();
                     }};
    bench::Side theirs{[&] {
                           return bench::TimeCall([&] {
                                      int matches = 0;
                                      for (size_t n = 1; n <= query.size(); ++n) {
                                          YString typed = Text(query.substr(0, n));
                                          // The full query, bright lead 7, becomes bright&lead&7
                                          // before the filter is built.
                                          typed.ReplaceCharacter(u' ', u'&');
                                          const YTextFilter filter(typed);
                                          matches += static_cast<int>(manager.GetDocument().CountSubItemsMatching(
                                              YString("preset"), YString("name"), YString("info"), filter));
                                      }
                                      benchmark::DoNotOptimize(matches);
                                  }) /
                                  static_cast<double>(query.size());
                       },
                       {}};
    bench::RunPairs(state, ours, theirs);
}
BENCHMARK(BM_FilterPerCharacter)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

const bool g_summary = bench::AddSummary([](const bench::Runs& runs) {
    auto print = [&](const char* name, const char* what) {
        const auto* run = bench::FindRun(runs, name);
        if (!run) return;
        // The ratio is the anchor's time over ours, so its inverse says how many times the anchor
        // we take: 0.5 prints as 2.00 and just meets the goal for opening. Inverting swaps the
        // ends, which is why ratio_max gives the lower end of the spread. A ratio of 0 prints as 0
        // instead of dividing by zero.
        const double ratio = bench::CounterOf(run, "ratio");
        std::printf("%s: %.1f ms against %.1f ms, %.2f times the anchor (spread %.2f to %.2f)\n", what,
                    bench::CounterOf(run, "ours_s") * 1e3, bench::CounterOf(run, "anchor_s") * 1e3,
                    ratio > 0 ? 1.0 / ratio : 0.0,
                    bench::CounterOf(run, "ratio_max") > 0 ? 1.0 / bench::CounterOf(run, "ratio_max") : 0.0,
                    bench::CounterOf(run, "ratio_min") > 0 ? 1.0 / bench::CounterOf(run, "ratio_min") : 0.0);
    };
    print("BM_OpenPresetsWindow", "Opening 10,000 presets in 500 folders (goal at most 2 times reading the file)");
    print("BM_FilterPerCharacter", "Refresh per typed character (against a filtered walk over the names)");
});

} // namespace
