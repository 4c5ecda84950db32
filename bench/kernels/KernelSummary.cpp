// The summary of the kernel benchmarks, after the usual table. Benchmarks named
// "<kernel>/<build>/<count>" are summed up at the end of the run beside "<kernel>/plain_<build>/<count>",
// the same computation as a plain loop that the compiler vectorises by itself with the same flags as
// the build (or beside "<kernel>/autovec/<count>", the baseline's plain loop, where a kernel has no
// other). A run that reports the counter "ulps" shows its largest error; one that reports bytes and the
// counter "copy_bytes" also stands beside "memcpy/<copy_bytes>" and "copy_avx2/<copy_bytes>". With
// repetitions, every figure is the median. Times are the thread's processor time, not the wall clock:
// on a shared machine a kernel loses the processor to other programs for stretches that say nothing
// about it.

#include "support/BenchSupport.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using Run = benchmark::BenchmarkReporter::Run;

struct Result {
    double nanoseconds = 0;
    double bytesPerSecond = 0;
    double copyBytes = 0;
    double ulps = -1;
    double rangeUlps = -1;
    double duel = 0;
    double duelLow = 0;
    double duelHigh = 0;
    bool median = false;
};

std::vector<std::string> SplitName(const std::string& name) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (;;) {
        const std::string::size_type slash = name.find('/', start);
        const std::string part = name.substr(start, slash - start);
        // Options such as "min_time:0.050" are no part of the name.
        if (part.find(':') == std::string::npos) parts.push_back(part);
        if (slash == std::string::npos) return parts;
        start = slash + 1;
    }
}

std::string JoinName(const std::vector<std::string>& parts) {
    std::string name;
    for (const std::string& part : parts) name += (name.empty() ? "" : "/") + part;
    return name;
}

double Counter(const Run& run, const char* name, double otherwise) {
    const auto counter = run.counters.find(name);
    return counter == run.counters.end() ? otherwise : static_cast<double>(counter->second);
}

// The runs by their names without options, in the order of those names: the median where the run
// was repeated, else the one run.
std::map<std::string, Result> Results(const bench::Runs& runs) {
    std::map<std::string, Result> results;
    for (const auto& [name, run] : runs) {
        const bool aggregate = run.run_type == Run::RT_Aggregate;
        if (aggregate && run.aggregate_name != "median") continue;
        Result& r = results[JoinName(SplitName(run.run_name.str()))];
        if (r.median && !aggregate) continue;
        r.median = aggregate;
        r.nanoseconds = run.GetAdjustedCPUTime();
        r.bytesPerSecond = Counter(run, "bytes_per_second", 0);
        r.copyBytes = Counter(run, "copy_bytes", 0);
        r.ulps = Counter(run, "ulps", -1);
        r.rangeUlps = Counter(run, "range_ulps", -1);
        r.duel = Counter(run, "plain_x", 0);
        r.duelLow = Counter(run, "plain_lo", 0);
        r.duelHigh = Counter(run, "plain_hi", 0);
    }
    return results;
}

double RateOf(const std::map<std::string, Result>& results, const std::string& name) {
    const auto found = results.find(name);
    return found == results.end() ? 0 : found->second.bytesPerSecond;
}

// Units in the last place, or nothing where the run reports none.
std::string Ulps(double ulps) {
    if (ulps < 0) return "";
    char text[32];
    std::snprintf(text, sizeof text, ulps < 1e6 ? "%.0f" : "%.1e", ulps);
    return text;
}

// GB/s with two decimals, or nothing where the run reports no bytes.
std::string Rate(double bytesPerSecond) {
    if (bytesPerSecond <= 0) return "";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", bytesPerSecond / 1e9);
    return text;
}

const bool kSummary = bench::AddSummary([](const bench::Runs& runs) {
    const std::map<std::string, Result> results = Results(runs);
    std::printf("\n%-30s %-7s %6s %9s %7s %11s %8s %7s %8s %8s %8s %8s\n", "kernel", "build", "count", "ns/elem",
                "plain/x", "spread", "runs/x", "ulps", "rng ulps", "GB/s", "memcpy", "avx2cpy");
    bool baselineOnly = false;
    for (const auto& [name, result] : results) {
        const std::vector<std::string> parts = SplitName(name);
        if (parts.size() != 3) continue;
        const std::string& build = parts[1];
        if (build != "sse2" && build != "avx2" && build != "avx512") continue;
        const double count = std::stod(parts[2]);
        auto plain = results.find(parts[0] + "/plain_" + build + "/" + parts[2]);
        const char* mark = " ";
        if (plain == results.end()) {
            plain = results.find(parts[0] + "/autovec/" + parts[2]);
            if (plain != results.end() && build != "sse2") mark = "*";
        }
        baselineOnly |= *mark == '*';
        const double ratio = plain != results.end() && result.nanoseconds > 0
                                 ? plain->second.nanoseconds / result.nanoseconds
                                 : 0;
        const std::string ulps = Ulps(result.ulps), rangeUlps = Ulps(result.rangeUlps);
        double copyRate = 0, wideCopyRate = 0;
        if (result.copyBytes > 0) {
            const std::string bytes = std::to_string(static_cast<long>(result.copyBytes));
            copyRate = RateOf(results, "memcpy/" + bytes);
            wideCopyRate = RateOf(results, "copy_avx2/" + bytes);
        }
        char duel[16] = "", spread[32] = "";
        if (result.duel > 0) std::snprintf(duel, sizeof duel, "%.2f", result.duel);
        if (result.duelHigh > 0) std::snprintf(spread, sizeof spread, "%.2f-%.2f", result.duelLow, result.duelHigh);
        std::printf("%-30s %-7s %6s %9.3f %7s %11s %7.2f%s %7s %8s %8s %8s %8s\n", parts[0].c_str(), build.c_str(),
                    parts[2].c_str(), result.nanoseconds / count, duel, spread, ratio, mark, ulps.c_str(),
                    rangeUlps.c_str(), Rate(result.bytesPerSecond).c_str(), Rate(copyRate).c_str(),
                    Rate(wideCopyRate).c_str());
    }
    std::printf("ns/elem: processor time of the thread per element.\n");
    std::printf("plain/x: time of the plain loop compiled with the build's flags divided by the build's time,"
                " timed in alternating batches (above 1: the build is faster); spread: the 10th and 90th"
                " percentiles of the 101 batch ratios.\n");
    std::printf("runs/x: the same ratio from the two benchmarks' own runs, one after the other.\n");
    if (baselineOnly)
        std::printf("*: no plain loop for this build; the ratio is to the baseline's plain loop.\n");
    std::printf(
        "ulps: largest distance from the baseline's plain loop (one library call per element) in units"
        " in the last place; rng ulps: the same in units in the last place of the output's largest value.\n");
    std::printf(
        "memcpy, avx2cpy: GB/s of the C library's memcpy and of a plain AVX2 copy loop over the output"
        " array's size.\n");
});

} // namespace
