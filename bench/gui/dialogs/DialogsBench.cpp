// The file selection's lists:
// - the file list of a folder of 100,000 files listed, sorted and shown (every row's caption made
//   and its line written with size, date and name) beside `ls -l` of the same folder, both whole
//   processes (this program's tool mode "filelist" does our job), output to /dev/null;
// - opening the folder tree on a folder of 10,000 folders: the root's children listed with their
//   folder settings and sorted, and the probe for sub-folders of the first screen of rows.
// KW_BENCH_DIALOG_FILES changes the number of files.

#include "core/text/YString.h"
#include "gui/dialogs/windows/files/YDirectoryTreeNode.h"
#include "gui/dialogs/windows/files/YFileListModel.h"
#include "gui/drawing/text/YText.h"
#include "support/BenchSupport.h"
#include "support/PairedRuns.h"
#include "system/files/HostPath.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace bench;

int32_t FileCount() {
    const char* count = std::getenv("KW_BENCH_DIALOG_FILES");
    const int32_t value = count ? std::atoi(count) : 100000;
    return value > 0 ? value : 100000;
}

YString Text(const std::string& text) { return YString::FromCString(text.c_str()); }

fs::path Root() { return fs::temp_directory_path() / ("kw-dialogs-bench-" + std::to_string(getpid())); }

struct Fixture {
    fs::path files;
    fs::path folders;
    Fixture() {
        files = Root() / "files";
        folders = Root() / "folders";
        fs::remove_all(Root());
        fs::create_directories(files);
        for (int32_t i = 0; i < FileCount(); ++i)
            std::ofstream(files / ("take " + std::to_string(i) + ".wav")) << std::string(size_t(i % 97), 'x');
        for (int32_t i = 0; i < 10000; ++i) fs::create_directories(folders / ("folder " + std::to_string(i)) / "inner");
    }
    ~Fixture() {
        std::error_code ignored;
        fs::remove_all(Root(), ignored);
    }
};

Fixture& GetFixture() {
    static Fixture fixture;
    return fixture;
}

// Lists, sorts and writes every row as `ls -l` writes its lines.
const bool kFileListTool = AddToolMode("filelist", [](const std::vector<std::string>& arguments) {
    YFileListModel model;
    model.SetFolder(Text(arguments.at(0)), nullptr);
    model.Sort(YFileListModel::SortKey::Name);
    std::string out;
    char line[64];
    for (const auto& row : model.GetRows()) {
        const YSharedText caption(row.caption, 24);
        const time_t when = static_cast<time_t>(row.lastWrite);
        tm local{};
        localtime_r(&when, &local);
        const size_t length = std::strftime(line, sizeof(line), "%b %e %H:%M ", &local);
        out += std::to_string(row.size);
        out += ' ';
        out.append(line, length);
        out += ToHostPath(caption.Get()->text);
        out += '\n';
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
});

void BM_FileList_vs_LsL(benchmark::State& state) {
    const Fixture& fixture = GetFixture();
    const std::string ours = ToolCommand("filelist", {fixture.files.string()}) + " > /dev/null";
    const std::string theirs = "ls -l " + Quoted(fixture.files.string()) + " > /dev/null";
    RunPairs(state, {[&] { return TimeCommand(ours); }, {}}, {[&] { return TimeCommand(theirs); }, {}});
}
BENCHMARK(BM_FileList_vs_LsL)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_OpenTreeOf10000Folders(benchmark::State& state) {
    const Fixture& fixture = GetFixture();
    std::vector<double> times;
    for (int i = 0; i < PairCount(); ++i) {
        times.push_back(TimeCall([&] {
            YDirectoryTreeNode root(Text(fixture.folders.string()), YDirectoryTreeNode::kLoadSettings, 0);
            root.EnsureChildren();
            // The first screen of rows asks whether each folder gets an expander.
            for (int32_t row = 0; row < std::min(root.GetChildCount(), 40); ++row)
                benchmark::DoNotOptimize(root.GetChild(row)->IsLeaf());
            if (root.GetChildCount() != 10000) throw std::runtime_error("the tree did not list 10,000 folders");
        }));
    }
    std::sort(times.begin(), times.end());
    for (auto _ : state) state.SetIterationTime(times[times.size() / 2]);
    state.counters["median_s"] = times[times.size() / 2];
    state.counters["min_s"] = times.front();
    state.counters["max_s"] = times.back();
}
BENCHMARK(BM_OpenTreeOf10000Folders)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();

const bool kSummary = AddSummary([](const Runs& runs) {
    std::printf("\nFile list of %d files, whole process against whole process (ratio above 1: ours is faster)\n",
                FileCount());
    if (const auto* list = FindRun(runs, "BM_FileList_vs_LsL"))
        std::printf("  FileList vs ls -l: %s (goal: >= 1.0)\n", PairedText(list).c_str());
    if (const auto* tree = FindRun(runs, "BM_OpenTreeOf10000Folders"))
        std::printf("  Opening the folder tree on 10,000 folders: %.1f ms (median of %d, spread %.1f-%.1f ms)\n",
                    CounterOf(tree, "median_s") * 1000, PairCount(), CounterOf(tree, "min_s") * 1000,
                    CounterOf(tree, "max_s") * 1000);
});

} // namespace
