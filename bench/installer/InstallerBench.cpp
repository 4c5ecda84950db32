// Installing a package beside the archive tool: the same files (2,000 files, 1 GiB by default)
// packed once as a package (files compressed) and once as a .tar.gz, then extracted by the
// installer and by `tar -xzf`, both as whole processes in interleaved pairs (this program's
// "install" tool mode runs the one install), and a reinstall over unchanged files, also as a whole
// process. Each run starts from an empty target after a sync, so that neither side pays for the
// other's dirty pages. KW_BENCH_INSTALL_MB and KW_BENCH_INSTALL_FILES make the set smaller.

#include "support/BenchSupport.h"
#include "support/PairedRuns.h"

#include "core/YException.h"
#include "core/codecs/YUTF8.h"
#include "core/text/YString.h"
#include "installer/YComponentInstaller.h"
#include "system/files/HostPath.h"
#include "installer/YKestrawinEngine.h"
#include "installer/YPackageItem.h"
#include "resources/YLargeResourceLibrary.h"
#include "system/streams/YFileStream.h"
#include "xml/YXMLItem.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

YString Text(const std::string& utf8) {
    return DecodeUTF8(reinterpret_cast<const uint8_t*>(utf8.data()), static_cast<int64_t>(utf8.size()));
}

int64_t EnvNumber(const char* name, int64_t fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::atoll(value) : fallback;
}

// Packs the staged files, each item naming its file on disk.
class StagedOpener : public YPackFileOpener {
public:
    std::unique_ptr<YStream> OpenSource(const YString&, YXMLItem& item) override {
        auto found = m_paths.find(&item);
        if (found == m_paths.end()) return nullptr;
        return std::make_unique<YFileStream>(Text(found->second), YFileStream::kRead);
    }
    std::map<YXMLItem*, std::string> m_paths;
};

struct Fixture {
    fs::path root;
    fs::path staged, package, archive, ours, theirs;
    int64_t bytes = 0;
    int32_t files = 0;

    Fixture() {
        root = fs::temp_directory_path() / ("kw-installer-bench-" + std::to_string(getpid()));
        fs::remove_all(root);
        staged = root / "staged";
        package = root / "Bench_1.pkgm";
        archive = root / "bench.tar.gz";
        ours = root / "ours";
        theirs = root / "theirs";
        files = static_cast<int32_t>(EnvNumber("KW_BENCH_INSTALL_FILES", 2000));
        const int64_t total = EnvNumber("KW_BENCH_INSTALL_MB", 1024) << 20;
        const int64_t each = total / files;

        // Plug-in binaries and sample data compress to about half: 4 bits of noise per byte.
        YXMLItem components("component");
        StagedOpener opener;
        uint64_t state = 0x9E3779B97F4A7C15ull;
        std::vector<char> buffer(static_cast<size_t>(each));
        for (int32_t i = 0; i < files; ++i) {
            const std::string folder = "dir" + std::to_string(i / 100);
            const std::string name = "file" + std::to_string(i) + ".bin";
            fs::create_directories(staged / folder);
            for (char& c : buffer) {
                state ^= state << 13;
                state ^= state >> 7;
                state ^= state << 17;
                c = static_cast<char>(0x40 | (state & 0x0F));
            }
            const fs::path path = staged / folder / name;
            std::ofstream(path, std::ios::binary).write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            fs::last_write_time(path, fs::file_time_type::clock::now());
            YXMLItem* dir = components.FindSubItemWithAttribute("dir", "name", Variant(folder));
            if (!dir) {
                dir = &components.AppendSubItem("dir");
                SetText(*dir, "name", folder);
                SetText(*dir, "op", "create");
            }
            YXMLItem& file = dir->AppendSubItem("file");
            SetText(file, "name", name);
            SetText(file, "op", "create");
            SetText(file, "time", "2024-03-01 12:00:00");
            opener.m_paths[&file] = path.string();
            bytes += each;
        }
        SetText(components, "name", "Bench data");
        SetText(components, "destination", ours.string());
        {
            YFileStream target(Text(package.string()), YFileStream::kWrite | YFileStream::kCreate);
            YLargeResourceLibrary::Write(YString(), components, target, opener, YLargeResourceLibrary::kCompressFiles);
        }
        const std::string tar = "tar -czf '" + archive.string() + "' -C '" + staged.string() + "' .";
        if (std::system(tar.c_str()) != 0) std::fprintf(stderr, "tar -czf failed\n");

    }

    ~Fixture() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    static YVariant Variant(const std::string& text) {
        YVariant value;
        value.SetText(Text(text));
        return value;
    }
    static void SetText(YXMLItem& item, const char* key, const std::string& text) {
        item.SetAttribute(YHashedString(Text(key)), Variant(text));
    }
};

Fixture& GetFixture() {
    static Fixture fixture;
    return fixture;
}

// The tool mode: installs the package (argument 1) with the downloader folder (argument 2), as the
// engine installs a downloaded package.
int InstallTool(const std::vector<std::string>& arguments) {
    if (arguments.size() != 2) return 2;
    YKestrawinEngine engine;
    engine.SetSilent(true);
    engine.SetDownloaderFolder(Text(arguments[1]));
    YXMLItem filesNode("files"), stateNode;
    YPackageItem item(&engine, &filesNode, &stateNode, nullptr, "Bench", "Bench", YString());
    item.SetLocalFilePath(Text(arguments[0]));
    try {
        engine.InstallPackage(&item, false, false, 0);
    } catch (const YException& failure) {
        std::fprintf(stderr, "install failed: %s\n", ToHostPath(failure.GetMessage()).c_str());
        return 1;
    }
    return 0;
}
const bool g_installTool = bench::AddToolMode("install", InstallTool);

std::string InstallCommand(const Fixture& fixture) {
    return bench::ToolCommand("install", {fixture.package.string(), (fixture.root / "Downloader").string()});
}

// Starts from an empty target with nothing left to write back.
void Clear(const fs::path& folder) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    ::sync();
}

void BM_InstallPackage_vs_TarXzf(benchmark::State& state) {
    Fixture& fixture = GetFixture();
    const std::string tar = "tar -xzf " + bench::Quoted(fixture.archive.string()) + " -C " +
                            bench::Quoted(fixture.theirs.string());
    const std::string install = InstallCommand(fixture);
    bench::RunPairs(state,
                    {[&] { return bench::TimeCommand(install); }, [&] { Clear(fixture.ours); }},
                    {[&] { return bench::TimeCommand(tar); }, [&] { Clear(fixture.theirs); }});
    if (!state.error_occurred() && fs::file_size(fixture.ours / "dir0" / "file0.bin") * fixture.files <
                                       static_cast<uintmax_t>(fixture.bytes))
        state.SkipWithError("the install left the files short");
    state.SetBytesProcessed(state.iterations() * fixture.bytes);
    state.counters["files"] = fixture.files;
}

// A whole process that finds every file in place and writes none.
void BM_ReinstallUnchanged(benchmark::State& state) {
    Fixture& fixture = GetFixture();
    const std::string install = InstallCommand(fixture);
    try {
        bench::TimeCommand(install);
        std::vector<double> times;
        for (auto _ : state) times.push_back(bench::TimeCommand(install));
        std::sort(times.begin(), times.end());
        state.counters["median_s"] = times[times.size() / 2];
        state.counters["min_s"] = times.front();
        state.counters["max_s"] = times.back();
    } catch (const std::exception& failure) {
        state.SkipWithError(failure.what());
    }
}

BENCHMARK(BM_InstallPackage_vs_TarXzf)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_ReinstallUnchanged)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

const bool g_summary = bench::AddSummary([](const bench::Runs& runs) {
    const auto* install = bench::FindRun(runs, "BM_InstallPackage_vs_TarXzf");
    const auto* noop = bench::FindRun(runs, "BM_ReinstallUnchanged");
    if (!install) return;
    const Fixture& fixture = GetFixture();
    std::printf("\nInstalling a package of %lld MiB in %d files vs tar -xzf of the same files, whole process "
                "against whole process\n  %s (goal: >= 1.5)\n",
                static_cast<long long>(fixture.bytes >> 20), fixture.files, bench::PairedText(install).c_str());
    const double noopSeconds = bench::CounterOf(noop, "median_s");
    if (noopSeconds > 0)
        std::printf("  no-op reinstall %.3f s (median of 5, spread %.3f-%.3f s), %.1fx faster than a fresh install\n",
                    noopSeconds, bench::CounterOf(noop, "min_s"), bench::CounterOf(noop, "max_s"),
                    bench::CounterOf(install, "ours_s") / noopSeconds);
});

} // namespace
