// Packing and unpacking a large resource library of a mixed tree (headers, documentation and
// programs of the system, copied into /tmp) beside tar piped to gzip, bzip2 and pigz in the same
// run, all at their best compression level, with the speeds and sizes printed side by side.
// The tree holds KW_LIBRARY_BENCH_MIB MiB (default 256).

#include "SystemBenchSupport.h"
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
#include <thread>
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

int64_t PackLibrary(int32_t flags) {
    const Tree& tree = GetTree();
    YXMLItem definition("package");
    YStringArray paths;
    for (const std::string& file : tree.files) paths.Add(Text(file));
    YLargeResourceLibrary::AddPathItems(paths, definition);
    YPackFileOpener opener;
    YFileStream target(Text(LibraryPath()), YFileStream::kWrite | YFileStream::kCreate);
    YLargeResourceLibrary::Write(Text(tree.root), definition, target, opener, flags);
    const int64_t size = target.GetPosition();
    target.Close();
    return size;
}

void PackBench(benchmark::State& state) {
    const auto flags = static_cast<int32_t>(state.range(0));
    int64_t size = 0;
    for (auto _ : state) size = PackLibrary(flags);
    state.SetBytesProcessed(state.iterations() * GetTree().bytes);
    state.counters["ratio"] = static_cast<double>(size) / static_cast<double>(GetTree().bytes);
}

void BM_Pack_Parallel(benchmark::State& state) { PackBench(state); }
void BM_Pack_Serial(benchmark::State& state) { PackBench(state); }

void BM_Unpack(benchmark::State& state) {
    PackLibrary(YLargeResourceLibrary::kCompressFiles);
    std::vector<uint8_t> piece(65536);
    int64_t total = 0;
    for (auto _ : state) {
        YLargeResourceLibrary library;
        library.OpenFile(Text(LibraryPath()));
        total = 0;
        for (YXMLSubItemIterator it(library.GetDefinition(), "file"); it.Next();) {
            auto entry = library.OpenEntry(*it.GetCurrent());
            for (int64_t read; (read = entry->GetStream().Read(piece.data(), 65536)) > 0;) total += read;
        }
    }
    if (total != GetTree().bytes) state.SkipWithError("unpacked size differs from the tree");
    state.SetBytesProcessed(state.iterations() * GetTree().bytes);
}

std::string Archive(const std::string& tool) { return GetTree().root + ".tar." + tool; }

void ToolPack(benchmark::State& state, const std::string& tool, const std::string& compressor) {
    const Tree& tree = GetTree();
    const int64_t size = TimeTool(
        state, tool, "tar -cf - -C '" + tree.root + "' . | " + compressor + " | tee '" + Archive(tool) + "'");
    state.SetBytesProcessed(state.iterations() * tree.bytes);
    state.counters["ratio"] = static_cast<double>(size) / static_cast<double>(tree.bytes);
}

void ToolUnpack(benchmark::State& state, const std::string& tool, const std::string& decompressor) {
    TimeTool(state, tool, decompressor + " < '" + Archive(tool) + "' | tar -xOf -");
    state.SetBytesProcessed(state.iterations() * GetTree().bytes);
}

std::string Threads() { return std::to_string(std::max(1u, std::thread::hardware_concurrency())); }

void BM_Pack_TarGzip(benchmark::State& state) { ToolPack(state, "gzip", "gzip -9"); }
void BM_Pack_TarBzip2(benchmark::State& state) { ToolPack(state, "bzip2", "bzip2 -9"); }
void BM_Pack_TarPigz(benchmark::State& state) { ToolPack(state, "pigz", "pigz -9 -p " + Threads()); }
void BM_Unpack_TarGzip(benchmark::State& state) { ToolUnpack(state, "gzip", "gzip -dc"); }
void BM_Unpack_TarPigz(benchmark::State& state) { ToolUnpack(state, "pigz", "pigz -dc"); }

BENCHMARK(BM_Pack_Parallel)
    ->Arg(YLargeResourceLibrary::kCompressFiles)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);
BENCHMARK(BM_Pack_Serial)
    ->Arg(YLargeResourceLibrary::kCompressFiles | YLargeResourceLibrary::kSerial)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_Unpack)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_Pack_TarGzip)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_Pack_TarBzip2)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_Pack_TarPigz)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_Unpack_TarGzip)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_Unpack_TarPigz)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

const bool kSummary = AddSummary([](const Runs& runs) {
    const auto* parallel = FindRun(runs, "BM_Pack_Parallel");
    if (!parallel) return;
    std::printf(
        "\nLarge resource library beside tar on a %lld MiB tree of %zu files, MB/s of the tree's bytes\n"
        "(ratio: ours / tool speed, above 1 is faster; size: packed / tree)\n",
        static_cast<long long>(GetTree().bytes >> 20), GetTree().files.size());
    const struct {
        const char* title;
        const char* run;
    } rows[] = {
        {"pack, parallel (zlib 9)", "BM_Pack_Parallel"},
        {"pack, serial (zlib 9)", "BM_Pack_Serial"},
        {"tar | gzip -9", "BM_Pack_TarGzip"},
        {"tar | bzip2 -9", "BM_Pack_TarBzip2"},
        {"tar | pigz -9", "BM_Pack_TarPigz"},
        {"unpack (zlib)", "BM_Unpack"},
        {"gzip -dc | tar", "BM_Unpack_TarGzip"},
        {"pigz -dc | tar", "BM_Unpack_TarPigz"},
    };
    for (const auto& row : rows) {
        const auto* run = FindRun(runs, row.run);
        if (!run) {
            std::printf("  %-26s %10s\n", row.title, "skipped");
            continue;
        }
        std::printf("  %-26s %10.1f MB/s", row.title, MegabytesPerSecond(run));
        if (CounterOf(run, "ratio") > 0) std::printf("   size %.4f", CounterOf(run, "ratio"));
        std::printf("\n");
    }
    const double ours = MegabytesPerSecond(parallel);
    for (const char* tool : {"BM_Pack_TarGzip", "BM_Pack_TarBzip2", "BM_Pack_TarPigz"}) {
        const double theirs = MegabytesPerSecond(FindRun(runs, tool));
        if (theirs > 0) std::printf("  parallel packing / %-18s %6.2f\n", tool + 8, ours / theirs);
    }
    const double unpack = MegabytesPerSecond(FindRun(runs, "BM_Unpack"));
    for (const char* tool : {"BM_Unpack_TarGzip", "BM_Unpack_TarPigz"}) {
        const double theirs = MegabytesPerSecond(FindRun(runs, tool));
        if (theirs > 0) std::printf("  unpacking / %-25s %6.2f\n", tool + 10, unpack / theirs);
    }
    std::remove(LibraryPath().c_str());
    for (const char* tool : {"gzip", "bzip2", "pigz"}) std::remove(Archive(tool).c_str());
});

} // namespace
