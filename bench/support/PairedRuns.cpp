// Interleaved pairs of timed runs, whole-process timing and the tool modes of the benchmark
// programs (PairedRuns.h).

#include "PairedRuns.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>

#include <unistd.h>

namespace bench {
namespace {

// Times two sides in pairs and reduces the times to medians and ratios. RunPairs calls TimePairs
// and stores the results as counters, which PairedText and PairedRatio later read from the
// finished run by the same names. For whole-process timing, ToolCommand builds a command that
// starts this program again, TimeCommand runs it, and in the new process RunToolMode finds the job
// that AddToolMode registered. Failures travel as exceptions up to RunPairs, and as an exit status
// between processes.
double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::vector<double> Ratios(const PairedTimes& times) {
    std::vector<double> ratios;
    // Index i is the same pair in both lists; a zero time for ours gives ratio 0 instead of a
    // division by zero.
    for (std::size_t i = 0; i < times.ours.size() && i < times.theirs.size(); ++i)
        ratios.push_back(times.ours[i] > 0 ? times.theirs[i] / times.ours[i] : 0);
    return ratios;
}

double TimedSide(const Side& side) {
    if (side.prepare) side.prepare();
    return side.run();
}

std::map<std::string, std::function<int(const std::vector<std::string>&)>>& ToolModes() {
    static std::map<std::string, std::function<int(const std::vector<std::string>&)>> modes;
    return modes;
}

std::string Seconds(double seconds) {
    char text[32];
    if (seconds >= 1)
        std::snprintf(text, sizeof(text), "%.3f s", seconds);
    else if (seconds >= 1e-3)
        std::snprintf(text, sizeof(text), "%.3f ms", seconds * 1e3);
    else
        std::snprintf(text, sizeof(text), "%.3f us", seconds * 1e6);
    return text;
}

} // namespace

int PairCount() {
    const char* text = std::getenv("KW_BENCH_PAIRS");
    // Unset, empty, non-numeric or small values all end at 5: atoi turns "abc" into 0 and max
    // lifts it, while 12 stays 12.
    const int count = text && *text ? std::atoi(text) : 5;
    return std::max(count, 5);
}

// Not the ratio of the medians: ours 1, 2, 4 and theirs 2, 2, 12 give ratios 2, 1, 3 and so 2,
// where the two medians would give 1.
double PairedTimes::MedianRatio() const { return Median(Ratios(*this)); }
double PairedTimes::MinRatio() const {
    const std::vector<double> ratios = Ratios(*this);
    return ratios.empty() ? 0 : *std::min_element(ratios.begin(), ratios.end());
}
double PairedTimes::MaxRatio() const {
    const std::vector<double> ratios = Ratios(*this);
    return ratios.empty() ? 0 : *std::max_element(ratios.begin(), ratios.end());
}
double PairedTimes::MedianOurs() const { return Median(ours); }
double PairedTimes::MedianTheirs() const { return Median(theirs); }

PairedTimes TimePairs(const Side& ours, const Side& theirs) {
    PairedTimes times;
    const int pairs = PairCount();
    for (int pair = 0; pair < pairs; ++pair) {
        // Whoever goes second may find the other's leftovers (dirty pages, a warm cache), so the
        // order alternates.
        if (pair % 2 == 0) {
            times.ours.push_back(TimedSide(ours));
            times.theirs.push_back(TimedSide(theirs));
        } else {
            times.theirs.push_back(TimedSide(theirs));
            times.ours.push_back(TimedSide(ours));
        }
    }
    return times;
}

// The benchmark must be registered with UseManualTime for SetIterationTime to count; with more
// than one iteration the counters would keep only the last one's figures.
void RunPairs(benchmark::State& state, const Side& ours, const Side& theirs) {
    for (auto _ : state) {
        try {
            const PairedTimes times = TimePairs(ours, theirs);
            state.SetIterationTime(times.MedianOurs());
            state.counters["ours_s"] = times.MedianOurs();
            state.counters["anchor_s"] = times.MedianTheirs();
            state.counters["ratio"] = times.MedianRatio();
            state.counters["ratio_min"] = times.MinRatio();
            state.counters["ratio_max"] = times.MaxRatio();
            state.counters["pairs"] = static_cast<double>(times.ours.size());
        } catch (const std::exception& failure) {
            state.SkipWithError(failure.what());
            // SkipWithError does not end a range-for loop by itself.
            break;
        }
    }
}

double TimeCall(const std::function<void()>& routine) {
    const auto start = std::chrono::steady_clock::now();
    routine();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double TimeCommand(const std::string& command) {
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The status is -1 when no process could be started and non-zero when the command failed;
    // throwing keeps the time of a failed run out of the medians.
    if (status != 0) throw std::runtime_error("failed: " + command);
    return seconds;
}

std::string Quoted(const std::string& text) {
    std::string quoted(1, '\'');
    for (const char c : text) {
        // Single-quoted shell text has no escapes, so the quote is closed, an escaped one added
        // and a new one opened: it's becomes 'it'\''s'.
        if (c == '\'')
            quoted.append("'\\''");
        else
            quoted.push_back(c);
    }
    quoted.push_back('\'');
    return quoted;
}

std::string ToolCommand(const std::string& mode, const std::vector<std::string>& arguments) {
    char self[4096];
    // The link names the running executable whatever argv[0] or the current folder is; readlink
    // adds no terminator, so the string is built from the length.
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length <= 0) throw std::runtime_error("cannot find this program's path");
    std::string command = Quoted(std::string(self, static_cast<std::size_t>(length))) + " --tool " + mode;
    for (const std::string& argument : arguments) {
        command.push_back(' ');
        command.append(Quoted(argument));
    }
    return command;
}

bool AddToolMode(const std::string& mode, std::function<int(const std::vector<std::string>&)> job) {
    ToolModes()[mode] = std::move(job);
    return true;
}

// Needs an argc of at least 3, which main checks. A non-zero status, such as 2 for an unknown mode
// or 1 for an exception, makes TimeCommand throw in the parent process.
int RunToolMode(int argc, char** argv) {
    const auto found = ToolModes().find(argv[2]);
    if (found == ToolModes().end()) {
        std::fprintf(stderr, "unknown tool mode: %s\n", argv[2]);
        return 2;
    }
    try {
        return found->second(std::vector<std::string>(argv + 3, argv + argc));
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s: %s\n", argv[2], failure.what());
        return 1;
    }
}

std::string PairedText(const benchmark::BenchmarkReporter::Run* run) {
    // A run that did not go through RunPairs has no "pairs" counter, which reads as 0 and gives an
    // empty text.
    if (!run || CounterOf(run, "pairs") <= 0) return std::string();
    char text[160];
    std::snprintf(text, sizeof(text), "ratio %.2f (median of %d pairs, spread %.2f-%.2f)",
                  CounterOf(run, "ratio"), static_cast<int>(CounterOf(run, "pairs")), CounterOf(run, "ratio_min"),
                  CounterOf(run, "ratio_max"));
    return "ours " + Seconds(CounterOf(run, "ours_s")) + ", anchor " + Seconds(CounterOf(run, "anchor_s")) + ", " +
           text;
}

double PairedRatio(const benchmark::BenchmarkReporter::Run* run) { return CounterOf(run, "ratio"); }

} // namespace bench
