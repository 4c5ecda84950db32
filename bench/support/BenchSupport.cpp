// The entry point of every benchmark program: the usual table, then the summaries that the
// program's benchmark files register (BenchSupport.h).

#include "BenchSupport.h"
#include "PairedRuns.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace bench {
namespace {

// Runs the benchmarks once or in several rounds and keeps the runs of a round in a map by name.
// Reporters fill the maps, main collects them in Rounds(), and the registered printers then read
// figures back from them, so OverRounds gives nothing before main has stored a round. The
// registries are function-local statics because other files register from static initialisers,
// which may run before this file's own.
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
            // One run stays per name: a later report under the same name replaces the earlier one,
            // while m_failures keeps a line for each failing report.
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

RoundFigure OverRounds(const std::function<double(const Runs&)>& figure) {
    std::vector<double> values;
    for (const Runs& round : Rounds()) {
        const double value = figure(round);
        // Drops the 0 that stands for a missing run, and also NaN and infinity, which fail one of
        // the comparisons.
        if (value > 0 && value < 1e300) values.push_back(value);
    }
    RoundFigure result;
    if (values.empty()) return result;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    // Sorted values 1.1, 1.2, 1.3, 1.9 give middle 2 and a median of (1.2 + 1.3) / 2 = 1.25.
    result.median = values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    result.low = values.front();
    result.high = values.back();
    result.rounds = static_cast<int32_t>(values.size());
    return result;
}

std::string RoundFigureText(const RoundFigure& figure) {
    char text[120];
    std::snprintf(text, sizeof(text), "%.2f (median of %d rounds, spread %.2f-%.2f)", figure.median, figure.rounds,
                  figure.low, figure.high);
    return text;
}

RoundFigure TimeRatioOverRounds(const std::string& first, const std::string& second) {
    return OverRounds([&](const Runs& round) {
        const double a = SecondsOf(FindRun(round, first));
        const double b = SecondsOf(FindRun(round, second));
        // The 0 makes OverRounds leave the round out; 6 ms against 4 ms gives 1.5.
        return a > 0 && b > 0 ? a / b : 0.0;
    });
}

// The library appends settings to a name, so BM_X also finds BM_X/iterations:1, while the slash
// keeps BM_XY out. Of several matches the first in name order wins. The pointer leads into `runs`
// and is valid only while that map lives.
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
    // The accumulated time covers all iterations: 3 s over 1500 iterations is 0.002 s.
    return run->real_accumulated_time / static_cast<double>(run->iterations);
}

} // namespace bench

int main(int argc, char** argv) {
    // Comes before Initialize because --tool is no option of the library; argc >= 3 guarantees the
    // argv[2] that RunToolMode reads.
    if (argc >= 3 && std::strcmp(argv[1], "--tool") == 0) return bench::RunToolMode(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    bench::RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    bench::Rounds().push_back(reporter.GetRuns());
    std::vector<std::string> failures = reporter.GetFailures();
    // The first round is already stored, so a PairCount() of 5 adds four; a fresh reporter keeps
    // each round's map apart.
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
