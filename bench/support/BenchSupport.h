#pragma once

// Shared by every benchmark program: the one entry point prints the usual table, then the
// summaries that the benchmark files register, in the order they registered.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace bench {

// Every run of the table by its name.
using Runs = std::map<std::string, benchmark::BenchmarkReporter::Run>;

// Adds a printer that runs after the table; a benchmark file registers its own from a static
// initialiser. Returns true so that it can initialise a constant.
bool AddSummary(std::function<void(const Runs&)> printer);

// Asks for the whole table to run in PairCount() rounds (PairedRuns.h), so that the benchmarks of
// a pair, registered next to each other, alternate round by round; the table is printed for the
// first round. Returns true so that it can initialise a constant.
bool UseRounds();
// Every round's runs, in the order they ran (one round unless UseRounds was asked for).
const std::vector<Runs>& AllRounds();

// A figure computed from each round's runs (rounds where it is not positive are left out): its
// median and spread.
struct RoundFigure {
    double median = 0;
    double low = 0;
    double high = 0;
    int32_t rounds = 0;
};
RoundFigure OverRounds(const std::function<double(const Runs&)>& figure);
// "1.23 (median of 5 rounds, spread 1.10-1.31)".
std::string RoundFigureText(const RoundFigure& figure);
// The time per iteration of the first benchmark over the second's, in each round.
RoundFigure TimeRatioOverRounds(const std::string& first, const std::string& second);

// The completed run of the benchmark (its name up to the first "/"), or null when it was skipped
// or filtered out.
const benchmark::BenchmarkReporter::Run* FindRun(const Runs& runs, const std::string& benchmark);
// A counter of the run, 0 when there is no run or no such counter.
double CounterOf(const benchmark::BenchmarkReporter::Run* run, const std::string& counter);
// The wall-clock seconds of one iteration, 0 when there is no run.
double SecondsOf(const benchmark::BenchmarkReporter::Run* run);

} // namespace bench
