// The main window's two figures, in process, timed alike in interleaved pairs (median of five, with
// the spread):
// - the start-up of a window run with a definition of 500 plug-ins (pictures cached) up to the
//   first painted frame, beside the headless start-up of the same lists (goal: at most 1.5 times);
//   its parts are given as well: the program with its window's controls, the native window made
//   and shown, and the first paint;
// - typing in the search field: the time per character, beside one walk over the 500 names with
//   the same text (the search may cost that walk and the rows it shows, nothing more per row).

#include "app/YKestrawin.h"
#include "app/window/YMainWindow.h"
#include "core/text/YStringArray.h"
#include "fixtures/DemoServer.h"
#include "fixtures/InstallerFixtures.h"
#include "gui/control/YStyleBase.h"
#include "gui/controls/YEdit.h"
#include "gui/drawing/raster/YBitmap.h"
#include "gui/style/YTexturedStyle.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindows.h"
#include "support/BenchSupport.h"
#include "support/NginxServer.h"
#include "support/PairedRuns.h"
#include "xml/YXMLItem.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
constexpr int kPlugins = 500;

std::string PluginName(int index) { return "Plugin " + std::to_string(index) + (index % 3 ? " Synth" : " Reverb"); }

// The lists of a server with 500 plug-ins in ten categories, each with its picture.
void WriteWindowLists(const std::string& root, const std::string& url) {
    std::string definition = "<installer>\n  <files path=\"VIDErazave/binx64\" name=\"Kernel\" flags=\"global\"/>\n";
    const std::string download = root + "/download";
    fs::create_directories(download + "/PluginPictures");
    const std::string picture = kwtest::DemoPicturePng(420, 240, 0x3060A0);
    for (int category = 0; category < 10; ++category) {
        definition += "  <category name=\"Category " + std::to_string(category) + "\" columns=\"4\">\n";
        for (int i = category * (kPlugins / 10); i < (category + 1) * (kPlugins / 10); ++i) {
            definition += "    <item name=\"" + PluginName(i) + "\" postfix=\"(new)\"/>\n";
            std::ofstream(download + "/PluginPictures/" + PluginName(i) + "00.png", std::ios::binary) << picture;
        }
        definition += "  </category>\n";
    }
    definition += "</installer>\n";
    kwtest::WriteXMLFile(download + "/YINSTALLERDATABASE.xml",
                         "<database><packages name=\"VIDErazave_binx64\"><v version=\"17.03.01\" size=\"10\" "
                         "time=\"2024-03-01 12:00:00\"/></packages></database>");
    YXMLItem document;
    kwtest::ParseXML(definition, document);
    document.SaveToFile(kwtest::FromUtf8(download + "/YInstallerDefinition.ybx"), true);
    kwtest::WriteXMLFile(download + "/PRODUCTSX.xml", "<products server=\"" + url + "\"/>");
    kwtest::WriteXMLFile(download + "/YKESTRAWINDATABASE.xml",
                         "<versions><ykestrawin_installers name=\"AVAILABLE_VERSIONS_PC\"><ykestrawin version=\"01.19\" "
                         "setupname=\"YKestrawinSetup_01.19.run\"/></ykestrawin_installers></versions>");
    std::ofstream(download + "/ConnectionTest.pkgm") << "OK";
}

// The window system without a display, in the shipped style.
struct HeadlessGUI {
    HeadlessGUI() {
        InstallControlServices();
        windows = std::make_unique<YWindows>();
        windows->SetBackEnd();
        style = std::make_unique<YTexturedStyle>();
        style->styleFolder = kwtest::FromUtf8(std::string(KW_SOURCE_DIR) + "/data/styles");
        YXMLItem settings;
        YVariant name;
        name.SetText(YString("Charcoal"));
        settings.SetAttribute(YHashedString("Style"), name);
        style->ApplySettings(settings);
        style->ReadDefinition(nullptr);
        SetDefaultStyle(style.get());
    }
    ~HeadlessGUI() {
        SetDefaultStyle(nullptr);
        style.reset();
        windows.reset();
    }
    std::unique_ptr<YWindows> windows;
    std::unique_ptr<YTexturedStyle> style;
};

const fs::path& DataFolder() {
    static const fs::path folder = fs::temp_directory_path() / ("kw-windowbench-" + std::to_string(getpid()));
    return folder;
}

std::unique_ptr<YKestrawin> StartUp(const YString& server, bool window) {
    YKestrawin::Setup setup{kwtest::FromUtf8(DataFolder().string()), server};
    setup.withWindow = window;
    return std::make_unique<YKestrawin>(YRunOptions{}, setup);
}

// The first frame: laid out at the size the program opens it at, shown and painted into the
// window's buffer.
void ShowAtStartSize(YMainWindow& window) {
    window.SetStartSize();
    window.CreateWindow(YString("YKestrawin"), window.GetSize());
    window.ShowWindow();
}
void PaintShownFrame(HeadlessGUI& gui, YMainWindow& window) {
    gui.windows->GetBackEnd()->TakeScreenshot(&window, nullptr);
}
void PaintFirstFrame(HeadlessGUI& gui, YMainWindow& window) {
    ShowAtStartSize(window);
    PaintShownFrame(gui, window);
}

// The seconds of each part of a window start-up, one entry per timed run.
struct StartUpParts {
    std::vector<double> build;  // the program with its window's controls
    std::vector<double> create; // the native window made and shown
    std::vector<double> paint;  // the first frame painted

    static double Median(std::vector<double> seconds) {
        if (seconds.empty()) return 0;
        std::sort(seconds.begin(), seconds.end());
        return seconds[seconds.size() / 2];
    }
};

// StartUp with a window and its first frame, each part timed into `parts`.
std::unique_ptr<YKestrawin> StartUpToFirstFrame(HeadlessGUI& gui, const YString& server, StartUpParts& parts) {
    std::unique_ptr<YKestrawin> application;
    parts.build.push_back(bench::TimeCall([&] { application = StartUp(server, true); }));
    YMainWindow& window = *application->GetMainWindow();
    parts.create.push_back(bench::TimeCall([&] { ShowAtStartSize(window); }));
    parts.paint.push_back(bench::TimeCall([&] { PaintShownFrame(gui, window); }));
    return application;
}

// Copies the painted frame out, outside the timing: a program shows its frame, it never copies it.
void CheckFirstFrame(HeadlessGUI& gui, YMainWindow& window) {
    YBitmap frame;
    if (!gui.windows->GetBackEnd()->TakeScreenshot(&window, &frame) || frame.GetWidth() == 0)
        throw std::runtime_error("the window painted no frame");
}

void BM_WindowStartupWith500Plugins(benchmark::State& state) {
    {
        kwtest::NginxServer nginx;
        WriteWindowLists(nginx.Root(), nginx.Url(""));
        HeadlessGUI gui;
        const YString server = kwtest::FromUtf8(nginx.Url(""));
        fs::remove_all(DataFolder());
        fs::create_directories(DataFolder());
        // The pictures' cache is filled once; later starts read it.
        StartUp(server, true).reset();
        std::unique_ptr<YKestrawin> application;
        StartUpParts parts;
        bench::RunPairs(
            state,
            bench::Side{[&] {
                            const double seconds =
                                bench::TimeCall([&] { application = StartUpToFirstFrame(gui, server, parts); });
                            CheckFirstFrame(gui, *application->GetMainWindow());
                            return seconds;
                        },
                        [&] { application.reset(); }},
            bench::Side{[&] { return bench::TimeCall([&] { application = StartUp(server, false); }); },
                        [&] { application.reset(); }});
        state.counters["build_s"] = StartUpParts::Median(parts.build);
        state.counters["create_s"] = StartUpParts::Median(parts.create);
        state.counters["paint_s"] = StartUpParts::Median(parts.paint);
        application.reset();
        fs::remove_all(DataFolder());
    }
}
BENCHMARK(BM_WindowStartupWith500Plugins)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_SearchPerCharacter(benchmark::State& state) {
    {
        kwtest::NginxServer nginx;
        WriteWindowLists(nginx.Root(), nginx.Url(""));
        HeadlessGUI gui;
        fs::remove_all(DataFolder());
        fs::create_directories(DataFolder());
        std::unique_ptr<YKestrawin> application = StartUp(kwtest::FromUtf8(nginx.Url("")), true);
        YMainWindow& window = *application->GetMainWindow();
        PaintFirstFrame(gui, window);
        CheckFirstFrame(gui, window);
        const std::string typed = "plugin 4";
        YStringArray names;
        for (int i = 0; i < kPlugins; ++i) names.Add(kwtest::FromUtf8(PluginName(i)));
        int found = 0;
        bench::RunPairs(
            state,
            bench::Side{[&] {
                            return bench::TimeCall([&] {
                                       for (size_t length = 1; length <= typed.size(); ++length) {
                                           window.GetSearchEdit()->SetText(kwtest::FromUtf8(typed.substr(0, length)));
                                           window.OnSearchChanged();
                                           window.LayoutWindow();
                                       }
                                   }) /
                                   static_cast<double>(typed.size());
                        },
                        [&] { window.OnClearSearch(); }},
            bench::Side{[&] {
                            const YString text = kwtest::FromUtf8(typed);
                            return bench::TimeCall([&] {
                                for (const YString& name : names) found += name.FindNoCase(text) >= 0;
                            });
                        },
                        {}});
        benchmark::DoNotOptimize(found);
        application.reset();
        fs::remove_all(DataFolder());
    }
}
BENCHMARK(BM_SearchPerCharacter)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

const bool g_windowSummary = bench::AddSummary([](const bench::Runs& runs) {
    if (const auto* run = bench::FindRun(runs, "BM_WindowStartupWith500Plugins")) {
        const double ratio = bench::CounterOf(run, "ratio");
        std::printf("window start-up to the first frame with 500 plug-ins vs the headless start-up: %.3f s beside "
                    "%.3f s; window / headless %.2f (spread %.2f to %.2f; goal at most 1.5)\n",
                    bench::CounterOf(run, "ours_s"), bench::CounterOf(run, "anchor_s"), 1.0 / ratio,
                    1.0 / bench::CounterOf(run, "ratio_max"), 1.0 / bench::CounterOf(run, "ratio_min"));
        std::printf("  its parts (medians): the program with its window's controls %.2f ms, the window made and "
                    "shown %.2f ms, the first paint %.2f ms\n",
                    1000 * bench::CounterOf(run, "build_s"), 1000 * bench::CounterOf(run, "create_s"),
                    1000 * bench::CounterOf(run, "paint_s"));
    }
    if (const auto* run = bench::FindRun(runs, "BM_SearchPerCharacter")) {
        const double ratio = bench::CounterOf(run, "ratio");
        std::printf("search field, per character typed, 500 plug-ins: %.3f ms; one walk over the names %.3f ms; "
                    "search / walk %.1f (spread %.1f to %.1f)\n",
                    1000 * bench::CounterOf(run, "ours_s"), 1000 * bench::CounterOf(run, "anchor_s"), 1.0 / ratio,
                    1.0 / bench::CounterOf(run, "ratio_max"), 1.0 / bench::CounterOf(run, "ratio_min"));
    }
});

} // namespace
