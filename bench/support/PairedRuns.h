#pragma once

// Ratios to an anchor that hold on a loaded machine: ours and the anchor are timed alike (both in
// this process, or both as whole processes started through the shell) in interleaved pairs, the
// side that goes first alternating from pair to pair, and the figure is the median of the pairs'
// ratios with their spread. A side that fails throws, and the benchmark that asked fails with it.

#include <benchmark/benchmark.h>

#include "support/BenchSupport.h"

#include <functional>
#include <string>
#include <vector>

namespace bench {

// The number of pairs: KW_BENCH_PAIRS, at least 5 (the default).
int PairCount();

struct PairedTimes {
    std::vector<double> ours;   // seconds of each pair's run of ours
    std::vector<double> theirs; // seconds of each pair's run of the anchor

    // Ratios are the anchor's time over ours: above 1, ours is faster.
    double MedianRatio() const;
    double MinRatio() const;
    double MaxRatio() const;
    double MedianOurs() const;
    double MedianTheirs() const;
};

// A side of a pair: does one run and returns its seconds; `prepare` (may be empty) runs before
// each timed run, outside the timing (clearing a target folder, syncing the disk).
struct Side {
    std::function<double()> run;
    std::function<void()> prepare;
};

// Times PairCount() pairs; throws std::runtime_error when a run of either side fails.
PairedTimes TimePairs(const Side& ours, const Side& theirs);

// Runs the pairs inside a benchmark of one iteration: the iteration's time is the median of ours,
// and the counters "ours_s", "anchor_s", "ratio", "ratio_min", "ratio_max" and "pairs" keep the
// figures for the summary. A failing run fails the benchmark with its message.
void RunPairs(benchmark::State& state, const Side& ours, const Side& theirs);

// Seconds of a timed call of the routine in this process.
double TimeCall(const std::function<void()>& routine);
// Seconds of the command run as a whole process through /bin/sh; throws when it fails.
double TimeCommand(const std::string& command);
// The command that runs this very program in one of its tool modes (AddToolMode), each
// argument quoted for the shell.
std::string ToolCommand(const std::string& mode, const std::vector<std::string>& arguments);
// Quotes a text for the shell.
std::string Quoted(const std::string& text);

// Registers a mode in which this program, started as `program --tool MODE ARGS...`, does one job
// as a whole process and ends (returning its exit status) before any benchmark runs. Returns true
// so that it can initialise a constant.
bool AddToolMode(const std::string& mode, std::function<int(const std::vector<std::string>&)> job);
// Runs the tool mode that `argv` (program --tool MODE ARGS...) names; the entry point's business.
int RunToolMode(int argc, char** argv);

// "ours 1.234 s, anchor 2.345 s, ratio 1.90 (median of 5 pairs, spread 1.80-2.01)" from the
// counters of a paired run; empty when the run is missing.
std::string PairedText(const benchmark::BenchmarkReporter::Run* run);
// The median ratio of a paired run, 0 when it is missing.
double PairedRatio(const benchmark::BenchmarkReporter::Run* run);

} // namespace bench
