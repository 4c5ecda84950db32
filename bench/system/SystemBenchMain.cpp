// The system benchmarks' entry point, shared by every benchmark file of the folder: the usual
// table, then the summaries that the files register (SystemBenchSupport.h).

#include "SystemBenchSupport.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace system_bench {
namespace {

// The list lives inside a function because other files add to it while their namespace-scope
// constants are being initialized, in no fixed order between files. The first call creates it,
// whichever file that comes from.
std::vector<std::function<void(const Runs&)>>& Summaries() {
    static std::vector<std::function<void(const Runs&)>> summaries;
    return summaries;
}

// Prints the usual table and keeps every run for the summaries.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    // Runs are keyed by their full name, so a later run of the same name replaces the earlier one.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) m_runs[run.benchmark_name()] = run;
    }
    const Runs& GetRuns() const { return m_runs; }

private:
    Runs m_runs;
};

} // namespace

bool AddSummary(std::function<void(const Runs&)> printer) {
    Summaries().push_back(std::move(printer));
    return true;
}

// Registered options and arguments follow the name after a slash, so a bare name finds its run.
// Requiring the slash keeps "BM_QueueCalls/10000" from matching "BM_QueueCalls/100000/real_time".
// The pointer refers into the given runs and is valid only while they are.
const benchmark::BenchmarkReporter::Run* FindRun(const Runs& runs, const std::string& benchmark) {
    for (const auto& [name, run] : runs)
        if ((name == benchmark || name.rfind(benchmark + "/", 0) == 0) && !run.error_occurred) return &run;
    return nullptr;
}

// A null run or an absent counter gives 0, so callers can pass FindRun's result straight in and
// test for a value above 0.
double CounterOf(const benchmark::BenchmarkReporter::Run* run, const std::string& counter) {
    if (!run) return 0;
    const auto value = run->counters.find(counter);
    return value == run->counters.end() ? 0 : static_cast<double>(value->second);
}

BenchFile::BenchFile(const std::vector<uint8_t>& bytes) {
    // This has to be a writable array, since mkstemp replaces the X's in place with the name it
    // chose.
    char path[] = "/tmp/kw_system_bench_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) std::abort();
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
        if (written <= 0) std::abort();
        done += static_cast<std::size_t>(written);
    }
    close(fd);
    m_path = path;
}

BenchFile::~BenchFile() { std::remove(m_path.c_str()); }

bool HasTool(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

ToolRun RunTool(const std::string& command) {
    ToolRun run;
    const auto start = std::chrono::steady_clock::now();
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    static char chunk[1 << 20];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof(chunk), pipe)) > 0;)
        run.outputSize += static_cast<int64_t>(n);
    // pclose waits for the command to end, so its exit status and its whole running time are both
    // known before the clock is read.
    run.ok = pclose(pipe) == 0;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return run;
}

int64_t TimeTool(benchmark::State& state, const std::string& tool, const std::string& command) {
    if (!HasTool(tool)) {
        state.SkipWithError((tool + " is not installed").c_str());
        return 0;
    }
    int64_t outputSize = 0;
    for (auto _ : state) {
        const ToolRun run = RunTool(command);
        if (!run.ok) {
            state.SkipWithError(("failed: " + command).c_str());
            break;
        }
        state.SetIterationTime(run.seconds);
        outputSize = run.outputSize;
    }
    return outputSize;
}

} // namespace system_bench

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the flags it knows from argv; anything left over is reported and ends
    // the program before a benchmark runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    system_bench::RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Summaries run in the order they were registered, after the last benchmark, because they
    // compare several runs with each other.
    for (const auto& summary : system_bench::Summaries()) summary(reporter.GetRuns());
    benchmark::Shutdown();
    return 0;
}
