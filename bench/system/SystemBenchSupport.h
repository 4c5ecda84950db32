#pragma once

// Shared by the benchmark files of the system folder: files in /tmp that go away at the end of the
// run, and timing of command-line tools beside our streams.

#include "support/BenchSupport.h"

#include <cstdint>
#include <string>
#include <vector>

namespace system_bench {

using bench::AddSummary;
using bench::CounterOf;
using bench::FindRun;
using bench::Runs;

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

// The shell command that runs this very program as a small tool over the file (StreamToolMode.cpp):
// mode "md5", "inflate" or "bunzip2".
std::string OwnToolCommand(const std::string& mode, const std::string& path);

} // namespace system_bench
