// The whole request through the worker: a 256 MiB package set downloaded from nginx on loopback
// (every 1 MiB block checked against its security info), then installed, beside `curl` + `md5sum`
// + `tar -xf` of the same content in the same run; and the worker's cost per job for 1,000 tiny
// packages, through the thread with its pauses and for the job driver's step alone.
// KW_BENCH_WORKER_MB makes the package set smaller.

#include "core/codecs/YUTF8.h"
#include "delivery/YDelivery.h"
#include "delivery/YSecurityInfo.h"
#include "installer/YPackageItem.h"
#include "installer/YPluginEntry.h"
#include "resources/YLargeResourceLibrary.h"
#include "support/BenchSupport.h"
#include "support/NginxServer.h"
#include "system/streams/YFileStream.h"
#include "xml/YXMLItem.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Serves package sets from a local nginx and times complete silent requests against a chain of
// command line tools, then measures the cost per job with tiny packages. PackageSet writes the
// packages, their block digests, the tar archives and the XML that describes them; SilentDelivery
// loads that XML, queues the request and waits for its worker to stop. Sets builds both sets once,
// on first use, and the benchmarks share them. Each request gets a new engine and cleared folders,
// so an earlier iteration leaves it nothing to reuse. DriverOnly replaces the download, so that
// the choice of the next job can be timed without network or installation.
constexpr char kVersion[] = "17.03.01";
constexpr int64_t kMiB = 1048576;

YString Text(const std::string& utf8) {
    return DecodeUTF8(reinterpret_cast<const uint8_t*>(utf8.data()), static_cast<int64_t>(utf8.size()));
}

YVariant Variant(const std::string& text) {
    YVariant value;
    value.SetText(Text(text));
    return value;
}

void Set(YXMLItem& item, const char* key, const std::string& text) {
    item.SetAttribute(YHashedString(Text(key)), Variant(text));
}

// Reads the whole file into memory; a file that cannot be opened gives an empty string.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class PathOpener : public YPackFileOpener {
public:
    // The lookup uses the node's address, so the opener must be filled from the same tree that is
    // handed to Write. An unregistered node gives null.
    std::unique_ptr<YStream> OpenSource(const YString&, YXMLItem& item) override {
        auto found = paths.find(&item);
        if (found == paths.end()) return nullptr;
        return std::make_unique<YFileStream>(Text(found->second), YFileStream::kRead);
    }
    std::map<YXMLItem*, std::string> paths;
};

// One package of a set: its server path, name and the staged files it carries.
struct Package {
    std::string fullPath; // "PKG/VIDErazave/binx64" or "Set/a"
    std::string name;     // "VIDErazave_binx64" or "Set_a"
    // Must not be empty, and the files must share one folder of their own: the tar step takes the
    // parent folder of the first and packs everything in it.
    std::vector<fs::path> files;
};

// Builds the text of a security file: a dash, the total size, the word "blocks", then one digest
// line per 1 MiB block. A package of 2,621,440 bytes gets three digests, the last over the
// remaining 524,288 bytes; empty input gets none.
std::string SecurityInfo(const std::string& bytes) {
    std::string info = "-\n" + std::to_string(bytes.size()) + "\nblocks\n";
    for (size_t at = 0; at < bytes.size(); at += size_t(kMiB)) {
        const YString digest = YSecurityInfo::DigestText(bytes.data() + at, std::min<int64_t>(kMiB, int64_t(bytes.size() - at)));
        // Copies the digest character by character into the byte string, which works because each
        // one fits in a char.
        for (int32_t i = 0; i < digest.GetLength(); ++i) info.push_back(char(digest.GetAt(i)));
        info.push_back('\n');
    }
    return info;
}

// A server folder with the packages (files uncompressed), their security info and, for the
// anchor, a .tar of each package's files; plus the definition and database of the set.
struct PackageSet {
    // Does all the work of a set in one pass per package: pack, digest, tar, then the entries in
    // the definition and the database. The nginx member is declared first, so its folders are
    // known before this body runs.
    PackageSet(const std::string& label, const std::vector<Package>& packages, const std::string& plugin)
        : packages(packages), plugin(plugin) {
        root = nginx.Folder() + "/" + label;
        fs::create_directories(root);
        for (const Package& package : packages) {
            YXMLItem components("component");
            Set(components, "name", package.name);
            // Every package installs under "ours" in the set's folder, so a benchmark can undo a
            // whole request by deleting that one folder.
            Set(components, "destination", (fs::path(root) / "ours" / package.name).string());
            PathOpener opener;
            for (const fs::path& file : package.files) {
                YXMLItem& item = components.AppendSubItem("file");
                Set(item, "name", file.filename().string());
                Set(item, "op", "create");
                Set(item, "time", "2024-03-01 12:00:00");
                opener.paths[&item] = file.string();
            }
            // Set_a with path Set/a becomes download/Set/a/Set_a_17.03.01.pkgm, so the version is
            // part of the file name as well as of the database entry.
            const std::string relative = "download/" + package.fullPath + "/" + package.name + "_" + kVersion + ".pkgm";
            const fs::path file = fs::path(nginx.Root()) / relative;
            fs::create_directories(file.parent_path());
            {
                // The stream must be gone before the digests are taken below, or ReadBytes could
                // miss data that is not yet written out.
                YFileStream target(Text(file.string()), YFileStream::kWrite | YFileStream::kCreate);
                YLargeResourceLibrary::Write(YString(), components, target, opener, 0);
            }
            // The digests are taken from the finished package file, so they cover the bytes that
            // nginx serves and not the source files.
            nginx.WriteFile(relative + ".md5", SecurityInfo(ReadBytes(file)));
            // The anchor's archive of the same files.
            const std::string tar = "tar -cf '" + nginx.Root() + "/download/" + package.name + ".tar' -C '" +
                                    package.files.front().parent_path().string() + "' .";
            if (std::system(tar.c_str()) != 0) std::fprintf(stderr, "tar -cf failed\n");
            // The database entry and the definition's entry.
            const std::string path = package.fullPath.rfind("PKG/", 0) == 0 ? package.fullPath.substr(4) : package.fullPath;
            YXMLItem& files = definition.AppendSubItem("files");
            // The definition's path has no "PKG/" prefix: PKG/VIDErazave/binx64 is entered as
            // VIDErazave/binx64, while Set/a stays as it is.
            Set(files, "path", path);
            // The package with the kernel name is listed as "Kernel" and flagged "global"; the
            // others carry the plug-in's name as their flag, the same text as in the plug-in entry
            // added after the loop.
            Set(files, "name", package.name == YPackageItem::kKernelName ? "Kernel" : package.name);
            Set(files, "flags", package.name == YPackageItem::kKernelName ? "global" : plugin);
            YXMLItem& entry = database.AppendSubItem("packages");
            // Here the kernel package keeps its full name, unlike in the definition.
            Set(entry, "name", package.name);
            YXMLItem& version = entry.AppendSubItem("v");
            Set(version, "version", kVersion);
            Set(version, "size", "1");
            Set(version, "time", "2024-03-01 12:00:00");
        }
        YXMLItem& entry = definition.AppendSubItem("plugin");
        Set(entry, "name", plugin);
        Set(entry, "flags", plugin);
    }

    kwtest::NginxServer nginx;
    std::string root;
    std::vector<Package> packages;
    std::string plugin;
    YXMLItem definition{YString("installer")};
    YXMLItem database{YString("database")};
};

// The engine of a silent run: it installs what is named and stops its worker when done.
class SilentDelivery : public YDelivery {
public:
    // The order matters: the definition and database are loaded before BuildPackageItems, and the
    // items it makes are then walked to read their versions. The plug-ins come last, from the
    // definition's own nodes.
    SilentDelivery(PackageSet& set, const std::string& work) {
        SetSilent(true);
        SetServerHost(Text(set.nginx.Url("")));
        SetDownloaderFolder(Text(work + "/Downloader"));
        SetDownloadFolder(Text(work + "/Downloads"));
        GetInstallerDefinition().Assign(set.definition);
        GetPackageDatabase().Assign(set.database);
        BuildPackageItems();
        for (const auto& item : GetInstallItems()) {
            item->ReadUpdateVersion(false);
            item->UpdateCurrentPackageVersion(false);
        }
        for (YXMLItem* node = GetInstallerDefinition().GetFirstSubItem(); node; node = node->GetNext()) {
            // The definition holds "files" nodes beside the plug-in node, so all other names are
            // skipped, ignoring case.
            if (node->GetName().CompareNoCase(YString("plugin")) != 0) continue;
            m_plugins.push_back(std::make_unique<YPluginEntry>(this, node, node->GetRequiredAttribute("name").ToText()));
            m_plugins.back()->SetHasPicture(true);
            // The engine's list gets a raw pointer while m_plugins keeps ownership. The unique_ptr
            // keeps the entry at one address even when the vector grows.
            GetPluginEntries().push_back(m_plugins.back().get());
            GetSilentPluginNames().Add(m_plugins.back()->GetName());
        }
    }
    // Stops the worker before m_plugins is destroyed, since the engine's list points to those
    // entries.
    ~SilentDelivery() override { StopWorker(); }

    // The request, the worker's run to its own stop; false when something was left undone.
    bool RunRequest() {
        // The request is placed and the interval set before the worker starts, so the thread finds
        // both ready from its first job.
        InstallOrChangeSelected(false, false);
        SetJobInterval(1);
        // The caller then polls every 200 microseconds until the worker has ended, so the measured
        // time can include about one such sleep after the last job.
        StartWorker();
        while (IsWorkerRunning()) std::this_thread::sleep_for(std::chrono::microseconds(200));
        // Success is judged by the state of the items once the worker has stopped: one package not
        // installed makes the whole request fail.
        for (const auto& item : GetInstallItems())
            if (!item->IsInstalled()) return false;
        return true;
    }

private:
    std::vector<std::unique_ptr<YPluginEntry>> m_plugins;
};

// Makes four packages of four files, each a sixteenth of the total: 256 MiB gives 16 MiB files,
// and KW_BENCH_WORKER_MB=64 gives 4 MiB files.
std::vector<Package> LargeSet(const fs::path& staging) {
    const int64_t total = int64_t(std::atoll(std::getenv("KW_BENCH_WORKER_MB") ? std::getenv("KW_BENCH_WORKER_MB") : "256")) << 20;
    // The two arrays are matched by index, so a name and its path must stay at the same position.
    const char* names[] = {YPackageItem::kKernelName, "Set_a", "Set_b", "Set_c"};
    const char* paths[] = {"PKG/VIDErazave/binx64", "Set/a", "Set/b", "Set/c"};
    std::vector<Package> packages;
    uint64_t state = 0x9E3779B97F4A7C15ull;
    std::string buffer(size_t(total / 16), '\0');
    for (int p = 0; p < 4; ++p) {
        Package package{paths[p], names[p], {}};
        const fs::path folder = staging / names[p];
        fs::create_directories(folder);
        for (int f = 0; f < 4; ++f) {
            // Fills eight bytes at a time. The total is a whole number of MiB, so a sixteenth of
            // it divides by eight and no tail is left unfilled.
            for (size_t i = 0; i + 8 <= buffer.size(); i += 8) {
                // A linear congruential step that relies on unsigned wraparound. The seed is
                // fixed, so runs repeat, and the state continues from file to file, so the
                // contents differ.
                state = state * 6364136223846793005ull + 1442695040888963407ull;
                std::memcpy(&buffer[i], &state, 8);
            }
            package.files.push_back(folder / ("data" + std::to_string(f) + ".bin"));
            std::ofstream(package.files.back(), std::ios::binary).write(buffer.data(), std::streamsize(buffer.size()));
        }
        packages.push_back(package);
    }
    return packages;
}

std::vector<Package> TinySet(const fs::path& staging, int count) {
    std::vector<Package> packages;
    for (int p = 0; p < count; ++p) {
        // The kernel package takes the last place within the count: 1,000 gives Tiny_p0 to
        // Tiny_p998 and then the kernel.
        const bool kernel = p == count - 1;
        const std::string name = kernel ? YPackageItem::kKernelName : "Tiny_p" + std::to_string(p);
        Package package{kernel ? "PKG/VIDErazave/binx64" : "Tiny/p" + std::to_string(p), name, {}};
        const fs::path folder = staging / name;
        fs::create_directories(folder);
        package.files.push_back(folder / "tiny.txt");
        // The temporary stream closes here, so the 100 bytes are on file before the set is packed.
        std::ofstream(package.files.back()) << std::string(100, 'x');
        packages.push_back(package);
    }
    return packages;
}

struct Sets {
    Sets() : staging(fs::temp_directory_path() / ("kw-worker-bench-" + std::to_string(getpid()))) {
        fs::remove_all(staging);
        large = std::make_unique<PackageSet>("large", LargeSet(staging / "large"), "Set");
        tiny = std::make_unique<PackageSet>("tiny", TinySet(staging / "tiny", 1000), "Tiny");
        // The staged files have been copied into packages and tars by now, so they can go. From
        // here on the paths in Package::files name files that no longer exist.
        fs::remove_all(staging);
        // Adds up the tar sizes, not the package sizes. Both large benchmarks use this one figure,
        // so their rates can be compared directly.
        for (const Package& package : large->packages) bytes += int64_t(fs::file_size(fs::path(large->nginx.Root()) / "download" / (package.name + ".tar")));
    }
    fs::path staging;
    std::unique_ptr<PackageSet> large, tiny;
    int64_t bytes = 0;
};

// The first call builds both sets, even when a filter selects one benchmark. Callers make it
// before their timed loop, so the building is not measured.
Sets& GetSets() {
    static Sets sets;
    return sets;
}

void BM_CurlMd5sumTar(benchmark::State& state) {
    PackageSet& set = *GetSets().large;
    const std::string work = set.root + "/theirs";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(work);
        fs::create_directories(work);
        state.ResumeTiming();
        // The packages are handled one after another, each in its own shell, so process start-up
        // is part of the tools' time.
        for (const Package& package : set.packages) {
            const std::string file = work + "/" + package.name + ".tar";
            const std::string target = work + "/" + package.name;
            // The && chain stops at the first command that fails and passes its status on. The
            // digest is computed for its cost alone; its text is thrown away.
            const std::string command = "curl -s -o '" + file + "' '" + set.nginx.Url("/download/" + package.name + ".tar") +
                                        "' && md5sum '" + file + "' > /dev/null && mkdir -p '" + target +
                                        "' && tar -xf '" + file + "' -C '" + target + "'";
            if (std::system(command.c_str()) != 0) state.SkipWithError("curl, md5sum or tar failed");
        }
    }
    state.SetBytesProcessed(state.iterations() * GetSets().bytes);
}

// The name stays the same when KW_BENCH_WORKER_MB changes the size, because the summary looks the
// run up by it.
void BM_WorkerRequest256MiB(benchmark::State& state) {
    PackageSet& set = *GetSets().large;
    const std::string work = set.root + "/work";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(work);
        // Both the downloads and the installed files must go, or a later iteration could find work
        // already done.
        fs::remove_all(set.root + "/ours");
        // Building the engine is untimed, but it is destroyed at the end of the loop body, after
        // timing has resumed, so its teardown counts.
        auto delivery = std::make_unique<SilentDelivery>(set, work);
        state.ResumeTiming();
        if (!delivery->RunRequest()) state.SkipWithError("the request did not install every package");
    }
    state.SetBytesProcessed(state.iterations() * GetSets().bytes);
}

void BM_WorkerPerJobTinyPackages(benchmark::State& state) {
    PackageSet& set = *GetSets().tiny;
    const std::string work = set.root + "/work";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(work);
        fs::remove_all(set.root + "/ours");
        auto delivery = std::make_unique<SilentDelivery>(set, work);
        state.ResumeTiming();
        if (!delivery->RunRequest()) state.SkipWithError("the request did not install every package");
    }
    // One iteration runs the whole set, so the reported time covers all 1,000 jobs; this counter
    // gives the number to divide by.
    state.counters["jobs"] = double(set.packages.size());
}

// The job driver's own step: pick the next queued package and hand it to a download hook that
// completes it at once (fetch only, nothing installed), without the worker's pause.
class DriverOnly : public YDelivery {
public:
    // Clearing the queued mark lets the next step move on to another package, and no network or
    // file is touched.
    YDownloadResult DownloadItem(YInstallItem& item) override {
        item.SetQueued(false);
        item.SetDownloaded(true);
        return {};
    }
};

void BM_DriverStepPerJob(benchmark::State& state) {
    PackageSet& set = *GetSets().tiny;
    const std::string work = set.root + "/driver";
    SilentDelivery engine(set, work);
    DriverOnly driver;
    driver.SetDownloaderFolder(Text(work + "/Downloader2"));
    driver.GetInstallerDefinition().Assign(set.definition);
    driver.GetPackageDatabase().Assign(set.database);
    driver.BuildPackageItems();
    int64_t jobs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The hook cleared every queued mark in the last iteration, so the queue is filled again
        // outside the timing. Turning install off keeps the step to the fetch alone.
        for (const auto& item : driver.GetInstallItems()) {
            item->SetQueued(true);
            item->SetInstall(false);
        }
        state.ResumeTiming();
        // Calls the step directly on this thread, once per queued item, so no worker and no pause
        // take part.
        for (size_t i = 0; i < driver.GetInstallItems().size(); ++i) driver.RunNextJob();
        jobs += int64_t(driver.GetInstallItems().size());
    }
    state.counters["jobs"] = double(driver.GetInstallItems().size());
    // This is the total over all iterations, 5,000 for five passes over 1,000 packages, from which
    // the library derives items per second.
    state.SetItemsProcessed(jobs);
}

BENCHMARK(BM_CurlMd5sumTar)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_WorkerRequest256MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
// The iteration counts are fixed because each pass over 1,000 packages already averages many jobs.
BENCHMARK(BM_WorkerPerJobTinyPackages)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_DriverStepPerJob)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

const bool g_summary = bench::AddSummary([](const bench::Runs& runs) {
    const double anchor = bench::SecondsOf(bench::FindRun(runs, "BM_CurlMd5sumTar"));
    const double ours = bench::SecondsOf(bench::FindRun(runs, "BM_WorkerRequest256MiB"));
    // Both times must be present. Tools at 3 s and the worker at 1.5 s print 2.00x, so above one
    // means the worker is faster.
    if (anchor > 0 && ours > 0)
        std::printf("\nWhole request of the package set (download, verify, install) vs curl + md5sum + tar -xf: "
                    "%.2fx the tools' speed\n",
                    anchor / ours);
    const double tiny = bench::SecondsOf(bench::FindRun(runs, "BM_WorkerPerJobTinyPackages"));
    const double driver = bench::SecondsOf(bench::FindRun(runs, "BM_DriverStepPerJob"));
    // Times 1,000 turns seconds into milliseconds and the division spreads them over 1,000 jobs,
    // so 2.5 s prints 2.50 ms. The divisor must follow the count passed to TinySet.
    if (tiny > 0)
        std::printf("Worker per job, 1,000 tiny packages (two HTTP requests, verify, install, 1 ms pause): %.2f ms\n",
                    tiny * 1000.0 / 1000.0);
    // The same division in microseconds: 0.002 s for the whole set prints 2.0 us per job.
    if (driver > 0)
        std::printf("Job driver's step alone: %.1f us per job\n", driver * 1e6 / 1000.0);
});

} // namespace
