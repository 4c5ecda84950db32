// Temporary files and command-line tool timing for the system benchmarks.

#include "SystemBenchSupport.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace system_bench {

BenchFile::BenchFile(const std::vector<uint8_t>& bytes) {
    char path[] = "/tmp/kw_system_bench_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) std::abort();
    // write may take fewer bytes than asked, so the loop goes on from where the last call stopped.
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
        if (written <= 0) std::abort();
        done += static_cast<std::size_t>(written);
    }
    close(fd);
    m_path = path;
}

BenchFile::~BenchFile() { std::remove(m_path.c_str()); }

// The name goes into the shell command unquoted, so it has to be a plain command name.
bool HasTool(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

ToolRun RunTool(const std::string& command) {
    ToolRun run;
    const auto start = std::chrono::steady_clock::now();
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    // Static because 1 MiB is much for a stack; calls therefore share the buffer and must not
    // overlap.
    static char chunk[1 << 20];
    // Reading to the end keeps the command from blocking on a full pipe.
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof(chunk), pipe)) > 0;)
        run.outputSize += static_cast<int64_t>(n);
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
            // SkipWithError does not leave the loop by itself.
            break;
        }
        // Takes effect only for benchmarks registered with UseManualTime; the HasTool check and
        // the loop's own work stay out of the reported time.
        state.SetIterationTime(run.seconds);
        outputSize = run.outputSize;
    }
    return outputSize;
}

} // namespace system_bench
