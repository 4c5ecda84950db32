// Content-pack extraction and offline data beside the system's tools, each side a whole process
// (this program's tool modes "extract" and "offline" do our one job), in interleaved pairs:
// - extracting a pack of 5,000 files (uncompressed library) beside `tar -x` of a tar and `unzip` of a
//   stored zip of the same files;
// - writing the offline installation data (the package tree with its ".md5" files and the database)
//   beside `cp -r` of the same tree.
// The data size is 256 MiB by default so the shared machine stays usable; KW_PACK_BENCH_MIB=1024
// gives the full 1 GiB. The files are written once and stay in the page cache for both sides; every
// run starts from an empty target after a sync.

#include "delivery/YContentPacks.h"
#include "delivery/YDelivery.h"
#include "core/streams/YMemoryStream.h"
#include "installer/YPackageItem.h"
#include "resources/YLargeResourceLibrary.h"
#include "support/BenchSupport.h"
#include "support/PairedRuns.h"
#include "system/files/HostPath.h"
#include "core/YException.h"
#include "system/streams/YFileStream.h"
#include "xml/YXMLItem.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace bench;

constexpr int32_t kFiles = 5000;
constexpr int32_t kPackages = 32;

int64_t TotalBytes() {
    const char* mib = std::getenv("KW_PACK_BENCH_MIB");
    const int64_t value = mib ? std::atoll(mib) : 256;
    return (value > 0 ? value : 256) << 20;
}

YString Text(const std::string& text) { return YString::FromCString(text.c_str()); }

// Pseudo-random bytes: nothing compresses, nothing is shared between files.
void WriteRandomFile(const fs::path& path, int64_t size, uint64_t seed) {
    fs::create_directories(path.parent_path());
    std::string bytes(static_cast<size_t>(size), '\0');
    for (size_t i = 0; i + 8 <= bytes.size(); i += 8) {
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        for (int k = 0; k < 8; ++k) bytes[i + size_t(k)] = char(seed >> (8 * k));
    }
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

struct PackFixture {
    PackFixture() {
        root = fs::temp_directory_path() / ("kw-pack-bench-" + std::to_string(getpid()));
        fs::remove_all(root);
        const int64_t each = TotalBytes() / kFiles;
        YXMLItem definition("pack");
        for (int32_t i = 0; i < kFiles; ++i) {
            const std::string relative = "Kit" + std::to_string(i / 100) + "/Sample" + std::to_string(i) + ".wav";
            WriteRandomFile(root / "src" / relative, each, 0x9E3779B97F4A7C15u + uint64_t(i));
            YVariant path;
            path.SetText(Text(relative));
            definition.AppendSubItem("file").SetAttribute("path", path);
        }
        YPackFileOpener opener;
        YFileStream target(Text((root / "bench.ygullwickpack").string()), YFileStream::kWrite | YFileStream::kCreate);
        YLargeResourceLibrary::Write(Text((root / "src").string()), definition, target, opener, 0);
        target.Close();
        const std::string src = (root / "src").string();
        ok = std::system(("tar -cf " + (root / "bench.tar").string() + " -C " + src + " .").c_str()) == 0 &&
             std::system(("cd " + src + " && zip -0 -qr " + (root / "bench.zip").string() + " .").c_str()) == 0;
    }
    ~PackFixture() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    fs::path root;
    bool ok = false;
};

PackFixture& Packs() {
    static PackFixture fixture;
    return fixture;
}

// Starts from an empty target with nothing left to write back.
void Clear(const fs::path& folder) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    ::sync();
}

// A tool mode's failure as its exit status, with the message on standard error.
int Reported(const std::function<bool()>& job) {
    try {
        return job() ? 0 : 1;
    } catch (const YException& failure) {
        std::fprintf(stderr, "%s\n", ToHostPath(failure.GetMessage()).c_str());
        return 1;
    }
}

// The tool mode "extract PACK FOLDER": extracts the pack into the folder as the content packs do.
const bool kExtractTool = AddToolMode("extract", [](const std::vector<std::string>& arguments) {
    if (arguments.size() != 2) return 2;
    return Reported([&] {
        YLargeResourceLibrary library;
        library.OpenFile(Text(arguments[0]));
        YXMLItem description("Installation");
        ExtractPack(library, Text(arguments[1]), YProgressReporter(), nullptr,
                    &description.GetOrAddSubItem("Gullwick"), false);
        return description.GetRequiredAttribute("count").ToInt32() == kFiles;
    });
});

void ExtractBeside(benchmark::State& state, const std::string& anchor) {
    PackFixture& fixture = Packs();
    if (!fixture.ok) {
        state.SkipWithError("tar or zip could not pack the files");
        return;
    }
    const fs::path ours = fixture.root / "ours";
    const fs::path theirs = fixture.root / "theirs";
    const std::string extract = ToolCommand(
        "extract", {(fixture.root / "bench.ygullwickpack").string(), ours.string()});
    const std::string command = anchor + " " + Quoted(theirs.string());
    RunPairs(state, {[&] { return TimeCommand(extract); }, [&] { Clear(ours); }},
             {[&] { return TimeCommand(command); }, [&] { Clear(theirs); }});
    fs::remove_all(ours);
    fs::remove_all(theirs);
    state.SetBytesProcessed(state.iterations() * TotalBytes());
}

void BM_ExtractPack_vs_TarX(benchmark::State& state) {
    ExtractBeside(state, "tar -xf " + Quoted((Packs().root / "bench.tar").string()) + " -C");
}
BENCHMARK(BM_ExtractPack_vs_TarX)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_ExtractPack_vs_Unzip(benchmark::State& state) {
    ExtractBeside(state, "unzip -q " + Quoted((Packs().root / "bench.zip").string()) + " -d");
}
BENCHMARK(BM_ExtractPack_vs_Unzip)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// The program's package tree (32 packages with their security info) and a delivery object whose
// package items point at them, as after the downloads of an offline preparation.
// Builds the delivery's package items over the tree below the root; with `write`, writes the tree.
void ConfigureDelivery(YDelivery& delivery, const fs::path& root, bool write) {
    const int64_t each = TotalBytes() / kPackages;
    std::string definition = "<installer>";
    std::string database = "<database>";
    for (int32_t i = 0; i < kPackages; ++i) {
        const std::string path = "VIDErazave/p" + std::to_string(i);
        definition += "<files path=\"" + path + "\" name=\"P" + std::to_string(i) + "\"/>";
        database += "<packages name=\"VIDErazave_p" + std::to_string(i) +
                    "\"><v version=\"1.0\" size=\"1\" time=\"2024-03-01 12:00:00\"/></packages>";
    }
    YMemoryStream text;
    const std::string whole = definition + "</installer>";
    text.Write(whole.data(), int64_t(whole.size()));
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
    for (const auto& item : delivery.GetInstallItems()) {
        const std::string number = std::to_string(i);
        const fs::path file = root / "Downloader" / "PKG" / "VIDErazave" / (std::string(1, 'p') + number) /
                              (std::string("VIDErazave_p").append(number).append("_1.0.pkgm"));
        if (write) {
            WriteRandomFile(file, each, 0x51ED270B27A1F5E3u + uint64_t(i));
            std::ofstream(file.string() + ".md5") << "security info\n";
        }
        ++i;
        item->SetLocalFilePath(Text(file.string()));
    }
    delivery.SetOfflineFolder(Text((root / "offline").string()));
}

// The program's package tree (32 packages with their security info), as after the downloads of an
// offline preparation.
struct OfflineFixture {
    OfflineFixture() {
        root = fs::temp_directory_path() / ("kw-offline-bench-" + std::to_string(getpid()));
        fs::remove_all(root);
        YDelivery delivery;
        ConfigureDelivery(delivery, root, true);
    }
    ~OfflineFixture() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    fs::path root;
};

OfflineFixture& Offline() {
    static OfflineFixture fixture;
    return fixture;
}

// The tool mode "offline ROOT": writes the offline installation data of the tree below the root.
const bool kOfflineTool = AddToolMode("offline", [](const std::vector<std::string>& arguments) {
    if (arguments.size() != 1) return 2;
    return Reported([&] {
        YDelivery delivery;
        ConfigureDelivery(delivery, arguments[0], false);
        return delivery.CreateOfflineInstallData();
    });
});

void BM_CreateOfflineInstallData_vs_CpR(benchmark::State& state) {
    OfflineFixture& fixture = Offline();
    const fs::path ours = fixture.root / "offline";
    const fs::path theirs = fixture.root / "copy";
    const std::string offline = ToolCommand("offline", {fixture.root.string()});
    const std::string copy = "cp -r " + Quoted((fixture.root / "Downloader" / "PKG").string()) + " " +
                             Quoted((theirs / "PKG").string());
    RunPairs(state, {[&] { return TimeCommand(offline); }, [&] { Clear(ours); }},
             {[&] { return TimeCommand(copy); }, [&] { Clear(theirs); }});
    state.SetBytesProcessed(state.iterations() * TotalBytes());
}
BENCHMARK(BM_CreateOfflineInstallData_vs_CpR)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

const bool kPackSummary = AddSummary([](const Runs& runs) {
    std::printf("\nExtracting %lld MiB in %d files, whole process against whole process (ratio above 1: ours "
                "is faster)\n",
                static_cast<long long>(TotalBytes() >> 20), kFiles);
    if (const auto* tar = FindRun(runs, "BM_ExtractPack_vs_TarX"))
        std::printf("  ExtractPack vs tar -x: %s (goal: >= 1.2)\n", PairedText(tar).c_str());
    if (const auto* unzip = FindRun(runs, "BM_ExtractPack_vs_Unzip"))
        std::printf("  ExtractPack vs unzip:  %s\n", PairedText(unzip).c_str());
    if (const auto* offline = FindRun(runs, "BM_CreateOfflineInstallData_vs_CpR")) {
        std::printf("\nOffline installation data of %lld MiB in %d packages\n",
                    static_cast<long long>(TotalBytes() >> 20), kPackages);
        std::printf("  CreateOfflineInstallData vs cp -r: %s\n", PairedText(offline).c_str());
    }
});

} // namespace
