// The entry point of every benchmark program: the usual table, then the summaries that the
// program's benchmark files register (BenchSupport.h).

#include "BenchSupport.h"
#include "PairedRuns.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace bench {
namespace {

std::vector<std::function<void(const Runs&)>>& Summaries() {
    static std::vector<std::function<void(const Runs&)>> summaries;
    return summaries;
}

bool g_rounds = false;

std::vector<Runs>& Rounds() {
    static std::vector<Runs> rounds;
    return rounds;
}

// Prints the usual table (unless quiet) and keeps every run for the summaries.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    explicit RecordingReporter(bool quiet = false) : m_quiet(quiet) {}
    bool ReportContext(const Context& context) override { return m_quiet || ConsoleReporter::ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override {
        if (!m_quiet) ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            m_runs[run.benchmark_name()] = run;
            if (run.error_occurred) m_failures.push_back(run.benchmark_name() + ": " + run.error_message);
        }
    }
    const std::vector<std::string>& GetFailures() const { return m_failures; }
    const Runs& GetRuns() const { return m_runs; }

private:
    bool m_quiet;
    Runs m_runs;
    std::vector<std::string> m_failures;
};

} // namespace

bool UseRounds() {
    g_rounds = true;
    return true;
}

const std::vector<Runs>& AllRounds() { return Rounds(); }

bool AddSummary(std::function<void(const Runs&)> printer) {
    Summaries().push_back(std::move(printer));
    return true;
}

const benchmark::BenchmarkReporter::Run* FindRun(const Runs& runs, const std::string& benchmark) {
    for (const auto& [name, run] : runs)
        if ((name == benchmark || name.rfind(benchmark + "/", 0) == 0) && !run.error_occurred) return &run;
    return nullptr;
}

double CounterOf(const benchmark::BenchmarkReporter::Run* run, const std::string& counter) {
    if (!run) return 0;
    const auto value = run->counters.find(counter);
    return value == run->counters.end() ? 0 : static_cast<double>(value->second);
}

double SecondsOf(const benchmark::BenchmarkReporter::Run* run) {
    if (!run || run->iterations == 0) return 0;
    return run->real_accumulated_time / static_cast<double>(run->iterations);
}

} // namespace bench

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--tool") == 0) return bench::RunToolMode(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    bench::RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    bench::Rounds().push_back(reporter.GetRuns());
    std::vector<std::string> failures = reporter.GetFailures();
    for (int round = 1; bench::g_rounds && round < bench::PairCount(); ++round) {
        bench::RecordingReporter quiet(true);
        benchmark::RunSpecifiedBenchmarks(&quiet);
        bench::Rounds().push_back(quiet.GetRuns());
        failures.insert(failures.end(), quiet.GetFailures().begin(), quiet.GetFailures().end());
    }
    for (const auto& summary : bench::Summaries()) summary(reporter.GetRuns());
    benchmark::Shutdown();
    // A figure from a benchmark that failed a step would be a figure of other work: say so, and
    // fail the program.
    for (const std::string& failure : failures) std::fprintf(stderr, "FAILED %s\n", failure.c_str());
    return failures.empty() ? 0 : 1;
}
