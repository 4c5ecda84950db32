// The program's two goals, each beside its anchor timed alike in interleaved pairs (median of five,
// with the spread):
// - a silent install of the demo set scaled to 256 MiB from nginx on loopback, the whole process,
//   beside `curl -o` + `md5sum` + `tar -x` of the same content (goal: faster than the tools);
// - the start-up up to the worker's start with a package database of 2,000 packages, in process,
//   beside loading the three documents alone from the same server (goal: at most 3 times it).

#include "app/YKestrawin.h"
#include "core/streams/YMemoryStream.h"
#include "fixtures/DemoServer.h"
#include "fixtures/InstallerFixtures.h"
#include "support/BenchSupport.h"
#include "support/NginxServer.h"
#include "xml/YXMLItem.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// RunProcess hands this to a child when its caller gives no environment of its own.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The folder is made on the first call, which comes during static initialisation, from
// g_hostFolders; a function-local static is ready even then. The process id in the name keeps two
// runs at the same time apart.
const fs::path& WorkFolder() {
    static const fs::path folder = [] {
        const fs::path path = fs::temp_directory_path() / ("kw-appbench-" + std::to_string(getpid()));
        // Process ids come round again, so a folder left by an earlier run under the same id is
        // emptied first.
        fs::remove_all(path);
        fs::create_directories(path);
        return path;
    }();
    return folder;
}

// The host folders of the in-process start-up, set before anything resolves one.
const bool g_hostFolders = [] {
    for (const auto& [variable, folder] : std::initializer_list<std::pair<const char*, const char*>>{
             {"KW_HOME_DIR", "home"}, {"KW_USER_DATA_DIR", "home/.local/share"}, {"KW_COMMON_DATA_DIR", "var"},
             {"KW_DOCUMENTS_DIR", "home/Documents"}, {"KW_PROGRAM_FILES_DIR", "opt"}, {"KW_SYSTEM_DIR", "usr"}}) {
        fs::create_directories(WorkFolder() / "inprocess" / folder);
        // The last argument replaces a value inherited from the shell, which would otherwise lead
        // the in-process program to folders outside the work folder.
        setenv(variable, (WorkFolder() / "inprocess" / folder).c_str(), 1);
    }
    // The value carries nothing; a namespace-scope constant needs an initialiser, and that runs
    // the block before main.
    return true;
}();

// Runs a program to its end and returns its exit code, -1 when it could not be spawned and -2 when
// it did not exit normally, for example by a signal. The arguments must hold at least the
// program's path. An empty map means the bench's own environment, not an empty one.
int RunProcess(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment) {
    std::vector<std::string> texts;
    for (const auto& [name, value] : environment) texts.push_back(name + "=" + value);
    std::vector<char*> envp;
    // The pointers are taken only once texts is complete: a growing vector moves its strings, and
    // pointers to short ones, stored inside the string object, would dangle.
    for (std::string& text : texts) envp.push_back(text.data());
    envp.push_back(nullptr);
    // argv wants writable characters, so the constant arguments are copied; the copies must
    // outlive the spawn call.
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv;
    for (std::string& text : copies) argv.push_back(text.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn takes argv[0] as a path and does not search PATH, so callers name programs by
    // full path. With no file actions the child writes to the bench's own output.
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environment.empty() ? environ : envp.data()) != 0)
        return -1;
    int status = 0;
    // Waiting here makes a timed call cover the child's whole life, from spawn to exit.
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
}

// A ratio above 1 means that our side was the faster one. Each median is taken on its own, so
// ratio need not equal theirs divided by ours.
struct PairResult {
    double ours = 0, theirs = 0;        // median seconds
    double ratio = 0, low = 0, high = 0; // theirs / ours: median and spread
};

// Five interleaved pairs; prepare runs before each timed call, outside the time. The side that goes
// first changes from pair to pair: the second of a pair finds the page cache and the server warmed
// by the first.
PairResult TimePairs(const std::function<void()>& prepareOurs, const std::function<void()>& ours,
                     const std::function<void()>& prepareTheirs, const std::function<void()>& theirs) {
    std::vector<double> a, b, ratios;
    const auto timed = [](const std::function<void()>& routine) {
        const Clock::time_point start = Clock::now();
        routine();
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    const auto runOurs = [&] {
        prepareOurs();
        a.push_back(timed(ours));
    };
    const auto runTheirs = [&] {
        prepareTheirs();
        b.push_back(timed(theirs));
    };
    for (int round = 0; round < 5; ++round) {
        // Rounds 0, 2 and 4 start with our side, rounds 1 and 3 with the anchor.
        if (round % 2 == 0) {
            runOurs();
            runTheirs();
        } else {
            runTheirs();
            runOurs();
        }
        // Both lists have grown by one entry in this round, whichever side went first, so the two
        // last entries form the pair. An anchor of 3 s beside our 2 s gives 1.5.
        ratios.push_back(b.back() / a.back());
    }
    // The list comes by value, so sorting leaves the caller's order alone. With five entries the
    // index is 2, the middle one; an empty list is not allowed.
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    // The median of the pairs' ratios is kept, not the ratio of the medians, so a slow spell that
    // hits both sides of one pair largely cancels out. Three pairs of 1 and 3 s, 2 and 2 s, 3 and
    // 6 s have the ratios 3, 1 and 2, median 2, while the medians 2 and 3 s would give 1.5.
    PairResult result{median(a), median(b), median(ratios), *std::min_element(ratios.begin(), ratios.end()),
                      *std::max_element(ratios.begin(), ratios.end())};
    return result;
}

// The summary at the end looks the counters up by these names, so a renamed one must change in
// both places.
void Report(benchmark::State& state, const PairResult& result) {
    state.counters["ours_s"] = result.ours;
    state.counters["anchor_s"] = result.theirs;
    state.counters["ratio"] = result.ratio;
    state.counters["ratio_low"] = result.low;
    state.counters["ratio_high"] = result.high;
}

// A non-empty map replaces the child's environment entirely, so whatever the program needs, PATH
// included, must be listed here. The folder variables are those of g_hostFolders, with TMPDIR
// added to keep temporary files in the sandbox as well.
std::map<std::string, std::string> SandboxEnvironment(const fs::path& sandbox, const std::string& server) {
    std::map<std::string, std::string> environment = {{"PATH", "/usr/bin:/bin"}, {"KW_OPENER", "/bin/true"},
                                                      {"KW_SERVER", server}};
    for (const auto& [variable, folder] : std::initializer_list<std::pair<const char*, const char*>>{
             {"KW_HOME_DIR", "home"}, {"KW_USER_DATA_DIR", "home/.local/share"}, {"KW_COMMON_DATA_DIR", "var"},
             {"KW_DOCUMENTS_DIR", "home/Documents"}, {"KW_PROGRAM_FILES_DIR", "opt"}, {"KW_SYSTEM_DIR", "usr"},
             {"TMPDIR", "tmp"}})
        environment[variable] = (sandbox / folder).string();
    return environment;
}

// The folders must match those that SandboxEnvironment names. Only the paths are shared between
// the two, so an environment built once stays valid however often the sandbox is made anew.
void FreshSandbox(const fs::path& sandbox) {
    fs::remove_all(sandbox);
    for (const char* folder : {"home/.local/share", "home/Documents", "var", "opt", "usr", "tmp"})
        fs::create_directories(sandbox / folder);
}

void BM_SilentInstall256MiB(benchmark::State& state) {
    for (auto _ : state) {
        kwtest::NginxServer nginx;
        kwtest::DemoOptions options;
        options.root = nginx.Root();
        options.serverUrl = nginx.Url("");
        // 256 shifted left by 20 is 268,435,456 bytes.
        options.payloadBytes = int64_t{256} << 20;
        kwtest::WriteDemoServerFolder(options);
        const fs::path sandbox = WorkFolder() / "install";
        const auto environment = SandboxEnvironment(sandbox, nginx.Url(""));
        // The anchor's content: the installed files of one install, as one tar on the server.
        FreshSandbox(sandbox);
        // This install is not timed: it supplies the content of the anchor's tar, and stops the
        // benchmark early if the program cannot install here at all.
        if (RunProcess({KW_KESTRAWIN_PROGRAM, "/silent"}, environment) != 0) {
            state.SkipWithError("the program's install failed");
            return;
        }
        // The archive goes under the server's root, so that curl fetches it from the same nginx as
        // the program's packages.
        const std::string tar = nginx.Root() + "/download/content.tar";
        // With -C the names are stored relative to the sandbox and unpack under any target. The
        // var and tmp folders stay out, being no installed files.
        RunProcess({"/bin/tar", "-cf", tar, "-C", sandbox.string(), "home/Documents", "home/.vst3", "opt"}, {});
        const fs::path target = WorkFolder() / "tools";
        // The steps are joined by &&, so each starts only after the one before has succeeded, and
        // md5sum reads the complete download.
        const std::string script = "curl -s -o " + (target / "content.tar").string() + " " +
                                   nginx.Url("/download/content.tar") + " && md5sum " +
                                   (target / "content.tar").string() + " >/dev/null && tar -xf " +
                                   (target / "content.tar").string() + " -C " + target.string();
        // Both sides start from emptied folders: a sandbox still holding the last install would
        // not ask for the full work again.
        const PairResult result = TimePairs(
            [&] { FreshSandbox(sandbox); },
            [&] { RunProcess({KW_KESTRAWIN_PROGRAM, "/silent"}, environment); },
            [&] {
                // The folder must exist before the script runs, as curl -o and tar -C do not
                // create it.
                fs::remove_all(target);
                fs::create_directories(target);
            },
            [&] { RunProcess({"/bin/sh", "-c", script}, {}); });
        Report(state, result);
        fs::remove_all(sandbox);
        fs::remove_all(target);
    }
}
// One iteration is enough because TimePairs repeats the work itself. The time the library measures
// also covers the preparations; the figures to read are the counters.
BENCHMARK(BM_SilentInstall256MiB)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A server folder whose definition and database name 2,000 packages (no package files: the
// start-up only reads the lists).
void WriteLargeLists(const std::string& root, const std::string& url) {
    // The kernel package is the first of the 2,000; the loop adds 1 to 1999. A package's database
    // name is its path with the slash turned into an underscore, so Pack7/data is listed as
    // Pack7_data.
    std::string definition = "<installer>\n  <files path=\"VIDErazave/binx64\" name=\"Kernel\" flags=\"global\"/>\n";
    std::string database = "<database>\n  <packages name=\"VIDErazave_binx64\"><v version=\"17.03.01\" size=\"10\" "
                           "time=\"2024-03-01 12:00:00\"/></packages>\n";
    for (int i = 1; i < 2000; ++i) {
        const std::string name = "Pack" + std::to_string(i);
        definition += "  <files path=\"" + name + "/data\" name=\"" + name + " data\" flags=\"" + name + "\"/>\n";
        database += "  <packages name=\"" + name + "_data\"><v version=\"17.03.01\" size=\"10\" "
                    "time=\"2024-03-01 12:00:00\"/><v version=\"17.04.00\" beta=\"1\" size=\"10\" "
                    "time=\"2024-04-01 12:00:00\"/></packages>\n";
        // Every tenth package gets a plug-in that shares its flag: 10, 20 and so on to 1990, 199
        // in all.
        if (i % 10 == 0) definition += "  <plugin name=\"" + name + "\" flags=\"" + name + "\"/>\n";
    }
    definition += "</installer>\n";
    database += "</database>\n";
    const std::string download = root + "/download";
    fs::create_directories(download);
    kwtest::WriteXMLFile(download + "/YINSTALLERDATABASE.xml", database);
    // The definition is parsed and saved again because the start-up's anchor reads it with
    // LoadBinary, while the other two documents are loaded as text.
    YXMLItem document;
    kwtest::ParseXML(definition, document);
    document.SaveToFile(kwtest::FromUtf8(download + "/YInstallerDefinition.ybx"), true);
    kwtest::WriteXMLFile(download + "/PRODUCTSX.xml", "<products server=\"" + url + "\"/>");
    kwtest::WriteXMLFile(download + "/YKESTRAWINDATABASE.xml",
                         "<versions><ykestrawin_installers name=\"AVAILABLE_VERSIONS_PC\"><ykestrawin version=\"01.19\" "
                         "setupname=\"YKestrawinSetup_01.19.run\"/></ykestrawin_installers></versions>");
    std::FILE* file = std::fopen((download + "/ConnectionTest.pkgm").c_str(), "wb");
    std::fputs("OK", file);
    std::fclose(file);
}

void BM_StartupWith2000Packages(benchmark::State& state) {
    for (auto _ : state) {
        kwtest::NginxServer nginx;
        WriteLargeLists(nginx.Root(), nginx.Url(""));
        const fs::path data = WorkFolder() / "startup";
        const YString server = kwtest::FromUtf8(nginx.Url(""));
        // The object lives outside the timed calls, so that its destruction falls into the next
        // preparation, whichever side comes next.
        std::unique_ptr<YKestrawin> application;
        const PairResult result = TimePairs(
            [&] {
                // The previous run's object goes first: it may still be writing into the folder.
                application.reset();
                fs::remove_all(data);
                fs::create_directories(data);
            },
            [&] {
                // A window run (no window yet): every start-up step up to the worker's start.
                application = std::make_unique<YKestrawin>(YRunOptions{},
                                                           YKestrawin::Setup{kwtest::FromUtf8(data.string()), server});
                benchmark::DoNotOptimize(application->GetInstallItems().size());
            },
            // The worker's stop and the object's end are not part of the start-up.
            [&] { application.reset(); },
            [&] {
                // The delivery is made anew inside the timed call, so its set-up counts for the
                // anchor too.
                YDelivery delivery;
                delivery.SetServerHost(server);
                YXMLItem definition, addons, database;
                YMemoryStream memory;
                delivery.DownloadFile("/download/YInstallerDefinition.ybx", memory, false, nullptr, -1, -1);
                // The download has just written to the stream, and loading reads from the current
                // position.
                memory.Seek(0, YStream::kFromStart);
                definition.LoadBinary(memory);
                // One stream serves all three documents. Without this, the end of the long
                // definition would still follow the much shorter products list.
                memory.Clear();
                delivery.DownloadFile("/download/PRODUCTSX.xml", memory, false, nullptr, -1, -1);
                memory.Seek(0, YStream::kFromStart);
                addons.LoadFromText(memory);
                memory.Clear();
                delivery.DownloadFile("/download/YINSTALLERDATABASE.xml", memory, false, nullptr, -1, -1);
                memory.Seek(0, YStream::kFromStart);
                database.LoadFromText(memory);
                benchmark::DoNotOptimize(database.GetFirstSubItem());
            });
        Report(state, result);
    }
}
BENCHMARK(BM_StartupWith2000Packages)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

const bool g_summary = bench::AddSummary([](const bench::Runs& runs) {
    // The stored ratio is the anchor's time over ours. The install prints it as it is, the
    // start-up prints its reciprocal, to match the wording of each goal.
    const auto line = [&](const char* name, const char* text, bool anchorOverOurs) {
        const auto* run = bench::FindRun(runs, name);
        // A benchmark left out by a filter has no run, and its line is skipped.
        if (!run) return;
        const double ratio = bench::CounterOf(run, "ratio");
        // Taking reciprocals swaps the ends of the spread: stored ratios of 0.40 to 0.50 print as
        // 2.00 to 2.50, so the low end comes from ratio_high.
        std::printf("%s: %.3f s beside %.3f s; %s %.2f (spread %.2f to %.2f)\n", text, bench::CounterOf(run, "ours_s"),
                    bench::CounterOf(run, "anchor_s"), anchorOverOurs ? "tools / program" : "program / documents",
                    anchorOverOurs ? ratio : 1.0 / ratio,
                    anchorOverOurs ? bench::CounterOf(run, "ratio_low") : 1.0 / bench::CounterOf(run, "ratio_high"),
                    anchorOverOurs ? bench::CounterOf(run, "ratio_high") : 1.0 / bench::CounterOf(run, "ratio_low"));
    };
    line("BM_SilentInstall256MiB", "silent install of 256 MiB vs curl + md5sum + tar -x (goal above 1)", true);
    line("BM_StartupWith2000Packages", "start-up with 2,000 packages vs the three documents alone (goal at most 3)",
         false);
    // With an error code the removal does not throw, so a file that cannot be deleted does not
    // spoil a finished run.
    std::error_code ignored;
    fs::remove_all(WorkFolder(), ignored);
});

} // namespace
