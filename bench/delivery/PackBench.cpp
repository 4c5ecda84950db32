// Content-pack extraction and offline data beside the system's tools, in the same run:
// - extracting a pack of 5,000 files (uncompressed library) beside `tar -x` of a tar and `unzip` of a
//   stored zip of the same files;
// - writing the offline installation data (the package tree with its ".md5" files and the database)
//   beside `cp -r` of the same tree.
// The data size is 256 MiB by default so the shared machine stays usable; KW_PACK_BENCH_MIB=1024
// gives the full 1 GiB. The files are written once and stay in the page cache for both sides.

#include "delivery/YContentPacks.h"
#include "delivery/YDelivery.h"
#include "core/streams/YMemoryStream.h"
#include "installer/YPackageItem.h"
#include "resources/YLargeResourceLibrary.h"
#include "support/BenchSupport.h"
#include "system/streams/YFileStream.h"
#include "xml/YXMLItem.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace bench;

// At the default size each file gets 268435456 / 5000 = 53687 bytes; the division drops 456 bytes
// over the whole set.
constexpr int32_t kFiles = 5000;
constexpr int32_t kPackages = 32;

// An unset variable gives 256, and so does zero, a negative number or text without a leading
// number, for which atoll returns 0. A value of 1024 gives 1073741824 bytes. The fixtures and the
// byte rates both call this, so the variable must not change during a run.
int64_t TotalBytes() {
    const char* mib = std::getenv("KW_PACK_BENCH_MIB");
    const int64_t value = mib ? std::atoll(mib) : 256;
    return (value > 0 ? value : 256) << 20;
}

YString Text(const std::string& text) { return YString::FromCString(text.c_str()); }

// Returns the seconds, or -1 if the command does not exit with 0. The callers here test only for
// >= 0, because Timed takes the time around them.
double Run(const std::string& command) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Pseudo-random bytes: nothing compresses, nothing is shared between files.
void WriteRandomFile(const fs::path& path, int64_t size, uint64_t seed) {
    fs::create_directories(path.parent_path());
    std::string bytes(static_cast<size_t>(size), '\0');
    // Only whole groups of eight are filled, and a remainder keeps its zero bytes: 7 of them in a
    // file of 53687 bytes. Callers pass a different seed per file so that the contents differ.
    for (size_t i = 0; i + 8 <= bytes.size(); i += 8) {
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        for (int k = 0; k < 8; ++k) bytes[i + size_t(k)] = char(seed >> (8 * k));
    }
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// Writes the source files once and packs the same folder three ways: as a library, a tar and a
// zip. The extraction benchmarks share the result and unpack into "out" below the same root.
struct PackFixture {
    PackFixture() {
        // The process id keeps runs at the same time apart. The folder is emptied first in case an
        // earlier process with the same id left one behind.
        root = fs::temp_directory_path() / ("kw-pack-bench-" + std::to_string(getpid()));
        fs::remove_all(root);
        const int64_t each = TotalBytes() / kFiles;
        YXMLItem definition("pack");
        for (int32_t i = 0; i < kFiles; ++i) {
            // A hundred files go into each folder, so i = 250 gives "Kit2/Sample250.wav" and the
            // 5000 files fill 50 folders. The same relative path names the file on disk and in the
            // definition, which must agree for the pack to find it.
            const std::string relative = "Kit" + std::to_string(i / 100) + "/Sample" + std::to_string(i) + ".wav";
            WriteRandomFile(root / "src" / relative, each, 0x9E3779B97F4A7C15u + uint64_t(i));
            YVariant path;
            path.SetText(Text(relative));
            definition.AppendSubItem("file").SetAttribute("path", path);
        }
        YPackFileOpener opener;
        YFileStream target(Text((root / "bench.ygullwickpack").string()), YFileStream::kWrite | YFileStream::kCreate);
        YLargeResourceLibrary::Write(Text((root / "src").string()), definition, target, opener, 0);
        // Closed here so that the pack is complete before a benchmark opens it by name.
        target.Close();
        const std::string src = (root / "src").string();
        // -C and cd make both archives hold paths relative to the source folder, and -0 stores the
        // zip entries without compression. The flag covers these two commands only; the tar and
        // unzip benchmarks fail if it is false.
        ok = std::system(("tar -cf " + (root / "bench.tar").string() + " -C " + src + " .").c_str()) == 0 &&
             std::system(("cd " + src + " && zip -0 -qr " + (root / "bench.zip").string() + " .").c_str()) == 0;
    }
    ~PackFixture() {
        // The overload with an error code does not throw on a failed removal, which matters in a
        // destructor.
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    fs::path root;
    bool ok = false;
};

// Made on first use, so a run filtered to the offline benchmarks does not write these files. The
// destructor removes the folder when the program ends.
PackFixture& Packs() {
    static PackFixture fixture;
    return fixture;
}

// Gives the body a new, empty output folder in each iteration and times the body alone, not the
// clearing. The body must return whether it succeeded. The folder is removed at the end, so one
// benchmark's output does not take up space during the next.
template <class Body> void Timed(benchmark::State& state, const fs::path& out, Body&& body) {
    for (auto _ : state) {
        fs::remove_all(out);
        fs::create_directories(out);
        const auto start = std::chrono::steady_clock::now();
        if (!body()) state.SkipWithError("extraction failed");
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    fs::remove_all(out);
    state.SetBytesProcessed(state.iterations() * TotalBytes());
}

void BM_ExtractPack(benchmark::State& state) {
    PackFixture& fixture = Packs();
    Timed(state, fixture.root / "out", [&] {
        // Opening the library belongs to the timed work, just as tar and unzip open their archives
        // within their commands.
        YLargeResourceLibrary library;
        library.OpenFile(Text((fixture.root / "bench.ygullwickpack").string()));
        YXMLItem description("Installation");
        ExtractPack(library, Text((fixture.root / "out").string()), YProgressReporter(), nullptr,
                    &description.GetOrAddSubItem("Gullwick"), false);
        // The count is read from the root item, not from the "Gullwick" sub item handed over, and
        // must be 5000 for the iteration to pass.
        return description.GetRequiredAttribute("count").ToInt32() == kFiles;
    });
}
BENCHMARK(BM_ExtractPack)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_TarExtract(benchmark::State& state) {
    PackFixture& fixture = Packs();
    const fs::path out = fixture.root / "out";
    Timed(state, out, [&] {
        // tar needs the target folder of -C to exist, which Timed ensures by creating it before
        // the clock starts.
        return fixture.ok && Run("tar -xf " + (fixture.root / "bench.tar").string() + " -C " + out.string()) >= 0;
    });
}
BENCHMARK(BM_TarExtract)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_Unzip(benchmark::State& state) {
    PackFixture& fixture = Packs();
    const fs::path out = fixture.root / "out";
    Timed(state, out, [&] {
        return fixture.ok && Run("unzip -q " + (fixture.root / "bench.zip").string() + " -d " + out.string()) >= 0;
    });
}
BENCHMARK(BM_Unzip)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The program's package tree (32 packages with their security info) and a delivery object whose
// package items point at them, as after the downloads of an offline preparation.
struct OfflineFixture {
    // The order matters: definition, database and folders are in place before BuildPackageItems,
    // and only the items it leaves in GetInstallItems can be given their local files.
    OfflineFixture() {
        root = fs::temp_directory_path() / ("kw-offline-bench-" + std::to_string(getpid()));
        fs::remove_all(root);
        const int64_t each = TotalBytes() / kPackages;
        std::string definition = "<installer>";
        std::string database = "<database>";
        for (int32_t i = 0; i < kPackages; ++i) {
            // The names must fit together: package 3 has the path "VIDErazave/p3", the database
            // name "VIDErazave_p3" and the file "PKG/VIDErazave/p3/VIDErazave_p3_1.0.pkgm", with
            // the version taken from its database entry.
            const std::string path = "VIDErazave/p" + std::to_string(i);
            definition += "<files path=\"" + path + "\" name=\"P" + std::to_string(i) + "\"/>";
            database += "<packages name=\"VIDErazave_p" + std::to_string(i) +
                        "\"><v version=\"1.0\" size=\"1\" time=\"2024-03-01 12:00:00\"/></packages>";
        }
        YMemoryStream text;
        const std::string whole = definition + "</installer>";
        text.Write(whole.data(), int64_t(whole.size()));
        // Writing leaves the position at the end, so the stream is rewound for the loader to read
        // the text from its start.
        text.Seek(0, YStream::kFromStart);
        delivery.GetInstallerDefinition().LoadXMLText(text);
        YMemoryStream databaseText;
        const std::string wholeDatabase = database + "</database>";
        databaseText.Write(wholeDatabase.data(), int64_t(wholeDatabase.size()));
        databaseText.Seek(0, YStream::kFromStart);
        delivery.GetPackageDatabase().LoadXMLText(databaseText);
        delivery.SetDownloaderFolder(Text((root / "Downloader").string()));
        delivery.SetDownloadFolder(Text((root / "Downloads").string()));
        delivery.BuildPackageItems();
        int32_t i = 0;
        // The running number ties each item to its file, which assumes that the items come in the
        // order of the definition.
        for (const auto& item : delivery.GetInstallItems()) {
            const fs::path file = root / "Downloader" / "PKG" / "VIDErazave" / ("p" + std::to_string(i)) /
                                  ("VIDErazave_p" + std::to_string(i) + "_1.0.pkgm");
            // The path was built with the old value of i, and the increment here moves on to the
            // next package. At the default size each package has 8 MiB.
            WriteRandomFile(file, each, 0x51ED270B27A1F5E3u + uint64_t(i++));
            // The name is the package's full name with ".md5" added, so it lies beside the package
            // and is part of the tree that cp copies.
            std::ofstream(file.string() + ".md5") << "security info\n";
            item->SetLocalFilePath(Text(file.string()));
        }
        // This must be the folder that BM_CreateOfflineInstallData hands to Timed, or the data of
        // one iteration would still be there in the next.
        delivery.SetOfflineFolder(Text((root / "offline").string()));
    }
    ~OfflineFixture() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    fs::path root;
    YDelivery delivery;
};

OfflineFixture& Offline() {
    static OfflineFixture fixture;
    return fixture;
}

void BM_CreateOfflineInstallData(benchmark::State& state) {
    OfflineFixture& fixture = Offline();
    Timed(state, fixture.root / "offline", [&] { return fixture.delivery.CreateOfflineInstallData(); });
}
BENCHMARK(BM_CreateOfflineInstallData)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_CopyTreeWithCp(benchmark::State& state) {
    OfflineFixture& fixture = Offline();
    const fs::path out = fixture.root / "copy";
    Timed(state, out, [&] {
        // Timed has created the output folder but no "PKG" in it, so cp makes the copy under that
        // name. If it existed, cp -r would nest a second "PKG" inside.
        return Run("cp -r " + (fixture.root / "Downloader" / "PKG").string() + " " + out.string() + "/PKG") >= 0;
    });
}
BENCHMARK(BM_CopyTreeWithCp)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The ratio is the other tool's time divided by ours: 0.5 s against 1.0 s prints 2.00. A line
// appears only if both times are above zero, which also keeps the division valid, while the
// headings are printed in any case.
const bool kPackSummary = AddSummary([](const Runs& runs) {
    const double ours = SecondsOf(FindRun(runs, "BM_ExtractPack"));
    const double tar = SecondsOf(FindRun(runs, "BM_TarExtract"));
    const double unzip = SecondsOf(FindRun(runs, "BM_Unzip"));
    std::printf("\nExtracting %lld MiB in %d files (ratio above 1: ours is faster)\n",
                static_cast<long long>(TotalBytes() >> 20), kFiles);
    if (ours > 0 && tar > 0) std::printf("  ExtractPack %.3f s, tar -x %.3f s, ratio %.2f\n", ours, tar, tar / ours);
    if (ours > 0 && unzip > 0) std::printf("  ExtractPack %.3f s, unzip %.3f s, ratio %.2f\n", ours, unzip, unzip / ours);
    const double offline = SecondsOf(FindRun(runs, "BM_CreateOfflineInstallData"));
    const double cp = SecondsOf(FindRun(runs, "BM_CopyTreeWithCp"));
    std::printf("\nOffline installation data of %lld MiB in %d packages (ratio above 1: ours is faster)\n",
                static_cast<long long>(TotalBytes() >> 20), kPackages);
    if (offline > 0 && cp > 0)
        std::printf("  CreateOfflineInstallData %.3f s, cp -r %.3f s, ratio %.2f\n", offline, cp, cp / offline);
});

} // namespace
