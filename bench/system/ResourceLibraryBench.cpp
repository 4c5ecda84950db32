// Packing and unpacking a large resource library of a mixed tree (headers, documentation and
// programs of the system, copied into /tmp before any timing) beside tar piped to pigz and gzip,
// all at their best compression level, each side a whole process writing its file (this program's
// tool modes "pack" and "unpack"), in interleaved pairs, with both sizes printed. The parallel pair
// runs with as many threads a side as the processors this run may use (taskset narrows them): our
// pool's workers and pigz -p.
// The tree holds KW_LIBRARY_BENCH_MIB MiB (default 256).

#include "SystemBenchSupport.h"
#include "support/PairedRuns.h"
#include "core/YException.h"
#include "system/files/HostPath.h"
#include "system/module/YFrameworkGlobals.h"
#include "system/module/YSystem.h"
#include "system/threads/YThreadPool.h"
#include "core/streams/YMemoryStream.h"
#include "core/text/YStringArray.h"
#include "core/codecs/YUTF8.h"
#include "resources/YLargeResourceLibrary.h"
#include "system/streams/YFileStream.h"
#include "xml/YXMLIterator.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sched.h>
#include <unistd.h>

namespace {

using namespace system_bench;
namespace fs = std::filesystem;

YString Text(const std::string& utf8) {
    return DecodeUTF8(reinterpret_cast<const uint8_t*>(utf8.data()), static_cast<int64_t>(utf8.size()));
}

int64_t TreeLimit() {
    const char* mib = std::getenv("KW_LIBRARY_BENCH_MIB");
    const int64_t value = mib ? std::atoll(mib) : 256;
    return std::max<int64_t>(value, 8) << 20;
}

// The mixed tree: a share from each source folder, files in path order, links skipped.
struct Tree {
    Tree() {
        root = "/tmp/kw-library-bench-" + std::to_string(getpid());
        fs::remove_all(root);
        const struct {
            const char* folder;
            int64_t share; // in eighths of the tree
        } sources[] = {{"/usr/include", 3},
                       {"/usr/share/doc", 1},
                       {"/usr/share/man", 1},
                       {"/usr/lib/x86_64-linux-gnu", 3}};
        const int64_t limit = TreeLimit();
        for (const auto& source : sources) Copy(source.folder, limit * source.share / 8);
    }
    ~Tree() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    void Copy(const fs::path& folder, int64_t budget) {
        std::vector<fs::path> paths;
        std::error_code error;
        for (auto it = fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied,
                                                        error);
             it != fs::recursive_directory_iterator(); it.increment(error)) {
            if (error) break;
            if (!it->is_symlink(error) && it->is_regular_file(error)) paths.push_back(it->path());
        }
        std::sort(paths.begin(), paths.end());
        for (const fs::path& path : paths) {
            const auto size = static_cast<int64_t>(fs::file_size(path, error));
            if (error || size > budget) continue;
            const fs::path relative = fs::path(folder.filename()) / fs::relative(path, folder);
            fs::create_directories((fs::path(root) / relative).parent_path());
            if (!fs::copy_file(path, fs::path(root) / relative, error) || error) continue;
            files.push_back(relative.string());
            bytes += size;
            budget -= size;
            if (budget <= 0) break;
        }
    }

    std::string root;
    std::vector<std::string> files;
    int64_t bytes = 0;
};

const Tree& GetTree() {
    static const Tree tree;
    return tree;
}

std::string LibraryPath() { return GetTree().root + ".ylib"; }
std::string ListPath() { return GetTree().root + ".list"; }
std::string Archive(const std::string& tool) { return GetTree().root + ".tar." + tool; }

// The tool mode "pack ROOT LIST LIBRARY FLAGS THREADS": packs the files named one a line in LIST,
// below ROOT, into the library, with THREADS workers compressing.
const bool kPackTool = bench::AddToolMode("pack", [](const std::vector<std::string>& arguments) {
    if (arguments.size() != 5) return 2;
    try {
        GetSystem().GetGeneralPool().Create(false, std::max(1, std::atoi(arguments[4].c_str())));
        YXMLItem definition("package");
        YStringArray paths;
        std::ifstream list(arguments[1]);
        for (std::string line; std::getline(list, line);) paths.Add(Text(line));
        YLargeResourceLibrary::AddPathItems(paths, definition);
        YPackFileOpener opener;
        YFileStream target(Text(arguments[2]), YFileStream::kWrite | YFileStream::kCreate);
        YLargeResourceLibrary::Write(Text(arguments[0]), definition, target, opener,
                                     static_cast<int32_t>(std::atoi(arguments[3].c_str())));
        target.Close();
        return 0;
    } catch (const YException& failure) {
        std::fprintf(stderr, "%s\n", ToHostPath(failure.GetMessage()).c_str());
        return 1;
    }
});

// The tool mode "unpack LIBRARY SIZE": reads every file of the library and drops the bytes; fails
// unless SIZE bytes came back.
const bool kUnpackTool = bench::AddToolMode("unpack", [](const std::vector<std::string>& arguments) {
    if (arguments.size() != 2) return 2;
    try {
        YLargeResourceLibrary library;
        library.OpenFile(Text(arguments[0]));
        std::vector<uint8_t> piece(65536);
        int64_t total = 0;
        for (YXMLSubItemIterator it(library.GetDefinition(), "file"); it.Next();) {
            auto entry = library.OpenEntry(*it.GetCurrent());
            for (int64_t read; (read = entry->GetStream().Read(piece.data(), 65536)) > 0;) total += read;
        }
        return total == std::atoll(arguments[1].c_str()) ? 0 : 1;
    } catch (const YException& failure) {
        std::fprintf(stderr, "%s\n", ToHostPath(failure.GetMessage()).c_str());
        return 1;
    }
});

// The processors this process may run on.
int32_t Threads() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return std::max(1, CPU_COUNT(&set));
}

std::string PackCommand(int32_t flags) {
    const Tree& tree = GetTree();
    {
        std::ofstream list(ListPath());
        for (const std::string& file : tree.files) list << file << "\n";
    }
    return bench::ToolCommand("pack",
                              {tree.root, ListPath(), LibraryPath(), std::to_string(flags), std::to_string(Threads())});
}

int64_t FileSize(const std::string& path) {
    std::error_code error;
    const auto size = fs::file_size(path, error);
    return error ? 0 : static_cast<int64_t>(size);
}

// Our packing beside tar piped to the compressor, each writing its own file.
void PackBeside(benchmark::State& state, int32_t flags, const std::string& tool, const std::string& compressor) {
    if (!HasTool(tool)) {
        state.SkipWithError((tool + " is not installed").c_str());
        return;
    }
    const Tree& tree = GetTree();
    const std::string ours = PackCommand(flags);
    const std::string theirs = "tar -cf - -C " + bench::Quoted(tree.root) + " . | " + compressor + " > " +
                               bench::Quoted(Archive(tool));
    bench::RunPairs(state, {[&] { return bench::TimeCommand(ours); }, {}},
                    {[&] { return bench::TimeCommand(theirs); }, {}});
    state.counters["ours_bytes"] = static_cast<double>(FileSize(LibraryPath()));
    state.counters["anchor_bytes"] = static_cast<double>(FileSize(Archive(tool)));
    state.SetBytesProcessed(state.iterations() * tree.bytes);
}

// Our unpacking of the library beside the tool's of its archive, both dropping the bytes.
void UnpackBeside(benchmark::State& state, const std::string& tool, const std::string& decompressor) {
    if (!HasTool(tool)) {
        state.SkipWithError((tool + " is not installed").c_str());
        return;
    }
    const Tree& tree = GetTree();
    try {
        bench::TimeCommand(PackCommand(YLargeResourceLibrary::kCompressFiles));
        bench::TimeCommand("tar -cf - -C " + bench::Quoted(tree.root) + " . | " + tool + " -9 > " +
                           bench::Quoted(Archive(tool)));
    } catch (const std::exception& failure) {
        state.SkipWithError(failure.what());
        return;
    }
    const std::string ours = bench::ToolCommand("unpack", {LibraryPath(), std::to_string(tree.bytes)});
    const std::string theirs = decompressor + " < " + bench::Quoted(Archive(tool)) + " | tar -xOf - > /dev/null";
    bench::RunPairs(state, {[&] { return bench::TimeCommand(ours); }, {}},
                    {[&] { return bench::TimeCommand(theirs); }, {}});
    state.SetBytesProcessed(state.iterations() * tree.bytes);
}

void BM_PackParallel_vs_TarPigz(benchmark::State& state) {
    PackBeside(state, YLargeResourceLibrary::kCompressFiles, "pigz", "pigz -9 -p " + std::to_string(Threads()));
    state.counters["threads"] = Threads();
}
void BM_PackSerial_vs_TarGzip(benchmark::State& state) {
    PackBeside(state, YLargeResourceLibrary::kCompressFiles | YLargeResourceLibrary::kSerial, "gzip", "gzip -9");
}
void BM_Unpack_vs_GzipTar(benchmark::State& state) { UnpackBeside(state, "gzip", "gzip -dc"); }
void BM_Unpack_vs_PigzTar(benchmark::State& state) { UnpackBeside(state, "pigz", "pigz -dc"); }

BENCHMARK(BM_PackParallel_vs_TarPigz)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_PackSerial_vs_TarGzip)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_Unpack_vs_GzipTar)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_Unpack_vs_PigzTar)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

const bool kSummary = AddSummary([](const Runs& runs) {
    const struct {
        const char* title;
        const char* run;
        const char* goal;
    } rows[] = {
        {"pack, parallel (zlib 9) vs tar | pigz -9, threads a side as processors", "BM_PackParallel_vs_TarPigz",
         " (goal: >= 1.0)"},
        {"pack, serial (zlib 9) vs tar | gzip -9", "BM_PackSerial_vs_TarGzip", ""},
        {"unpack vs gzip -dc | tar -xO", "BM_Unpack_vs_GzipTar", ""},
        {"unpack vs pigz -dc | tar -xO", "BM_Unpack_vs_PigzTar", ""},
    };
    bool header = false;
    for (const auto& row : rows) {
        const auto* run = FindRun(runs, row.run);
        if (!run) continue;
        if (!header) {
            std::printf("\nLarge resource library beside tar on a %lld MiB tree of %zu files, whole process against "
                        "whole process\n(ratio above 1: ours is faster)\n",
                        static_cast<long long>(GetTree().bytes >> 20), GetTree().files.size());
            header = true;
        }
        std::printf("  %s: %s%s\n", row.title, bench::PairedText(run).c_str(), row.goal);
        if (CounterOf(run, "ours_bytes") > 0)
            std::printf("    sizes: ours %.0f bytes (%.4f of the tree), anchor %.0f bytes (%.4f)\n",
                        CounterOf(run, "ours_bytes"), CounterOf(run, "ours_bytes") / double(GetTree().bytes),
                        CounterOf(run, "anchor_bytes"), CounterOf(run, "anchor_bytes") / double(GetTree().bytes));
        if (CounterOf(run, "threads") > 0) std::printf("    threads a side: %.0f\n", CounterOf(run, "threads"));
    }
    // The tree exists only when one of the runs made it.
    if (!header) return;
    for (const std::string& path : {LibraryPath(), ListPath(), Archive("gzip"), Archive("pigz")})
        std::remove(path.c_str());
});

} // namespace
