#pragma once

// Shared by the benchmark files of the system folder: summaries printed after the table, files in
// /tmp that go away at the end of the run, and timing of command-line tools beside our streams.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace system_bench {

// Every run of the table by its name.
using Runs = std::map<std::string, benchmark::BenchmarkReporter::Run>;

// Adds a printer that runs after the table (SystemBenchMain.cpp); a benchmark file registers its
// own from a static initialiser. Returns true so that it can initialise a constant.
bool AddSummary(std::function<void(const Runs&)> printer);

// The completed run of the benchmark (its name up to the first "/"), or null when it was skipped
// or filtered out.
const benchmark::BenchmarkReporter::Run* FindRun(const Runs& runs, const std::string& benchmark);
// A counter of the run, 0 when there is no run or no such counter.
double CounterOf(const benchmark::BenchmarkReporter::Run* run, const std::string& counter);
// The run's throughput in MB/s (10^6 bytes).
inline double MegabytesPerSecond(const benchmark::BenchmarkReporter::Run* run) {
    return CounterOf(run, "bytes_per_second") / 1e6;
}

// A file in /tmp, written once and deleted when the object goes.
class BenchFile {
public:
    explicit BenchFile(const std::vector<uint8_t>& bytes);
    ~BenchFile();
    BenchFile(const BenchFile&) = delete;
    BenchFile& operator=(const BenchFile&) = delete;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

bool HasTool(const std::string& name);

struct ToolRun {
    double seconds = 0;     // wall-clock time of the whole command
    int64_t outputSize = 0; // bytes it wrote to its standard output
    bool ok = false;
};

// Runs a shell command of the benchmark's own, counting and discarding its standard output.
ToolRun RunTool(const std::string& command);

// Times the command once per iteration as the manual time of the run; a missing tool or a
// failing command skips the run. Returns the output size of the last run.
int64_t TimeTool(benchmark::State& state, const std::string& tool, const std::string& command);

} // namespace system_bench
