// Installing a package beside the archive tool: the same files (2,000 files, 1 GiB by default)
// packed once as a package (files compressed) and once as a .tar.gz, then extracted by the
// installer and by `tar -xzf` in the same run, and a reinstall over unchanged files.
// KW_BENCH_INSTALL_MB and KW_BENCH_INSTALL_FILES make the set smaller.

#include "support/BenchSupport.h"

#include "core/codecs/YUTF8.h"
#include "core/text/YString.h"
#include "installer/YComponentInstaller.h"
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
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Stages a set of generated files, packs it once as a package and once as a .tar.gz, and times
// extracting each, plus a reinstall over files already in place. The shared Fixture does all the
// packing on first use, before any timed loop, and removes its folder at exit. The tar and fresh
// install benchmarks clear their target folder untimed before every iteration, while the reinstall
// needs the installed files to stay. Rates are based on the uncompressed size for both sides, and
// the summary divides the tools' times.
YString Text(const std::string& utf8) {
    return DecodeUTF8(reinterpret_cast<const uint8_t*>(utf8.data()), static_cast<int64_t>(utf8.size()));
}

// An unset or empty variable gives the fallback. Otherwise atoll reads the leading digits, so
// "64MB" gives 64.
int64_t EnvNumber(const char* name, int64_t fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::atoll(value) : fallback;
}

// Packs the staged files, each item naming its file on disk.
class StagedOpener : public YPackFileOpener {
public:
    // Finds the file by the address of the item's node, not by its name; a node that was not
    // registered gives null.
    std::unique_ptr<YStream> OpenSource(const YString&, YXMLItem& item) override {
        auto found = m_paths.find(&item);
        if (found == m_paths.end()) return nullptr;
        return std::make_unique<YFileStream>(Text(found->second), YFileStream::kRead);
    }
    // The keys are node addresses, so the entries hold only while the same component tree that was
    // filled is passed to Write.
    std::map<YXMLItem*, std::string> m_paths;
};

struct Fixture {
    fs::path root;
    fs::path staged, package, archive, ours, theirs;
    int64_t bytes = 0;
    int32_t files = 0;
    // Declared before item, which is built with this engine and the addresses of the two nodes.
    // Reverse destruction therefore ends item first, while all three still exist.
    std::unique_ptr<YKestrawinEngine> engine;
    YXMLItem filesNode, stateNode;
    std::unique_ptr<YPackageItem> item;

    Fixture() {
        // The process id keeps runs at the same time apart; the removal below clears what an
        // earlier process with the same id may have left.
        root = fs::temp_directory_path() / ("kw-installer-bench-" + std::to_string(getpid()));
        fs::remove_all(root);
        staged = root / "staged";
        package = root / "Bench_1.pkgm";
        archive = root / "bench.tar.gz";
        ours = root / "ours";
        theirs = root / "theirs";
        files = static_cast<int32_t>(EnvNumber("KW_BENCH_INSTALL_FILES", 2000));
        const int64_t total = EnvNumber("KW_BENCH_INSTALL_MB", 1024) << 20;
        // The division rounds down: 1,073,741,824 bytes over 2,000 files gives 536,870 each, 1,824
        // bytes short of the total. The bytes field sums what is really written, so the rates stay
        // exact.
        const int64_t each = total / files;

        // Plug-in binaries and sample data compress to about half: 4 bits of noise per byte.
        YXMLItem components("component");
        StagedOpener opener;
        uint64_t state = 0x9E3779B97F4A7C15ull;
        std::vector<char> buffer(static_cast<size_t>(each));
        for (int32_t i = 0; i < files; ++i) {
            // A hundred files share a folder, so 2,000 files fill dir0 to dir19.
            const std::string folder = "dir" + std::to_string(i / 100);
            const std::string name = "file" + std::to_string(i) + ".bin";
            fs::create_directories(staged / folder);
            for (char& c : buffer) {
                // A xorshift generator with a fixed seed, so each run packs the same data. The
                // state must not be zero, or it would stay zero, and it carries on between files
                // so that they differ.
                state ^= state << 13;
                state ^= state >> 7;
                state ^= state << 17;
                // The high half of each byte is fixed and the low half is noise: a state ending in
                // hex B gives 0x4B, and all bytes lie between 0x40 and 0x4F.
                c = static_cast<char>(0x40 | (state & 0x0F));
            }
            const fs::path path = staged / folder / name;
            // The temporary stream is closed at the end of this statement, so the data is in the
            // file before either packer reads it.
            std::ofstream(path, std::ios::binary).write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            fs::last_write_time(path, fs::file_time_type::clock::now());
            // The first file of a folder creates its node and the next 99 find it, which keeps one
            // node per folder.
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
        // The package carries its absolute target, the same folder that the install benchmark
        // deletes before each iteration.
        SetText(components, "destination", ours.string());
        {
            // The inner scope destroys the stream before the package is used, so nothing reads a
            // file that is still being written.
            YFileStream target(Text(package.string()), YFileStream::kWrite | YFileStream::kCreate);
            YLargeResourceLibrary::Write(YString(), components, target, opener, YLargeResourceLibrary::kCompressFiles);
        }
        // Packing "." from inside the staged folder stores relative paths, so extraction with -C
        // puts the files straight into the target.
        const std::string tar = "tar -czf '" + archive.string() + "' -C '" + staged.string() + "' .";
        if (std::system(tar.c_str()) != 0) std::fprintf(stderr, "tar -czf failed\n");

        engine = std::make_unique<YKestrawinEngine>();
        engine->SetSilent(true);
        engine->SetDownloaderFolder(Text((root / "Downloader").string()));
        filesNode.SetName("files");
        item = std::make_unique<YPackageItem>(engine.get(), &filesNode, &stateNode, nullptr, "Bench", "Bench",
                                              YString());
        item->SetLocalFilePath(Text(package.string()));
    }

    ~Fixture() {
        // The error_code overload reports file system failures without throwing, which a
        // destructor must not do.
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

void SetBytes(benchmark::State& state, const Fixture& fixture) {
    // Two iterations of the default set count 2,147,480,000 bytes, whatever the compressed sizes
    // are.
    state.SetBytesProcessed(state.iterations() * fixture.bytes);
    state.counters["files"] = fixture.files;
}

void BM_TarExtractGz(benchmark::State& state) {
    Fixture& fixture = GetFixture();
    const std::string command = "tar -xzf '" + fixture.archive.string() + "' -C '" + fixture.theirs.string() + "'";
    for (auto _ : state) {
        // Clearing the target and the sync() are left out of the time. The sync writes out pending
        // data first, so that earlier writes weigh less on the timed extraction.
        state.PauseTiming();
        fs::remove_all(fixture.theirs);
        fs::create_directories(fixture.theirs);
        ::sync();
        state.ResumeTiming();
        if (std::system(command.c_str()) != 0) state.SkipWithError("tar -xzf failed");
    }
    SetBytes(state, fixture);
}

void BM_InstallPackage(benchmark::State& state) {
    Fixture& fixture = GetFixture();
    for (auto _ : state) {
        state.PauseTiming();
        // The target folder is not created again here, so each timed install starts without it.
        fs::remove_all(fixture.ours);
        ::sync();
        state.ResumeTiming();
        fixture.engine->InstallPackage(fixture.item.get(), false, false, 0);
    }
    SetBytes(state, fixture);
}

void BM_ReinstallUnchanged(benchmark::State& state) {
    Fixture& fixture = GetFixture();
    // When a filter runs this benchmark alone nothing is installed yet, so one untimed install
    // comes first. The loop then deletes nothing between iterations.
    if (!fs::exists(fixture.ours)) fixture.engine->InstallPackage(fixture.item.get(), false, false, 0);
    for (auto _ : state) fixture.engine->InstallPackage(fixture.item.get(), false, false, 0);
    SetBytes(state, fixture);
}

// Fixed iteration counts replace the library's own search for a count, as each pass handles the
// whole set.
BENCHMARK(BM_TarExtractGz)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_InstallPackage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_ReinstallUnchanged)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

const bool g_summary = bench::AddSummary([](const bench::Runs& runs) {
    const double tar = bench::SecondsOf(bench::FindRun(runs, "BM_TarExtractGz"));
    const double ours = bench::SecondsOf(bench::FindRun(runs, "BM_InstallPackage"));
    const double noop = bench::SecondsOf(bench::FindRun(runs, "BM_ReinstallUnchanged"));
    // Both main times are needed for the line. With tar at 12 s and the install at 8 s it prints
    // 1.50x; a missing reinstall time prints 0.0x instead of dividing by zero.
    if (tar <= 0 || ours <= 0) return;
    std::printf("\nInstalling a package vs tar -xzf of the same files: %.2fx the archive tool's speed "
                "(goal: >= 1.00); no-op reinstall %.3f s (%.1fx faster than a fresh install)\n",
                tar / ours, noop, noop > 0 ? ours / noop : 0.0);
});

} // namespace
