#pragma once

// Timing shared by the drawer's comparison benchmarks: ours and the other library's routine are
// timed in alternating rounds so that both meet the same load on a shared machine.

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace softbench {

// Seconds per call, the median of `rounds` batches of about 20 ms (at most `maxCalls` calls a batch).
inline double SecondsPerCall(const std::function<void()>& routine, int rounds, int maxCalls = 1 << 20) {
    using Clock = std::chrono::steady_clock;
    routine();
    int calls = 1;
    const auto timed = [&](int n) {
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < n; ++i) routine();
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    while (calls < maxCalls && timed(calls) < 20e-3) calls *= 2;
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) times.push_back(timed(calls) / calls);
    std::nth_element(times.begin(), times.begin() + rounds / 2, times.end());
    return times[static_cast<size_t>(rounds / 2)];
}

struct PairedTimes {
    double ours = 0;   // mean seconds per call over the rounds
    double theirs = 0; // 0 when there is no routine to compare with
    double ratio = 0;  // median of theirs / ours, 0 when there is no routine to compare with
    double lowest = 0; // the spread of the rounds' ratios
    double highest = 0;
};

// Five alternating rounds of ours then theirs (theirs may be empty), three batches a side a round.
inline PairedTimes TimePair(const std::function<void()>& ours, const std::function<void()>& theirs,
                            int maxCalls = 1 << 20) {
    const int rounds = 5;
    PairedTimes result;
    std::vector<double> ratios;
    for (int round = 0; round < rounds; ++round) {
        const double a = SecondsPerCall(ours, 3, maxCalls);
        const double b = theirs ? SecondsPerCall(theirs, 3, maxCalls) : 0.0;
        result.ours += a / rounds;
        result.theirs += b / rounds;
        if (theirs) ratios.push_back(b / a);
    }
    if (!ratios.empty()) {
        std::sort(ratios.begin(), ratios.end());
        result.ratio = ratios[rounds / 2];
        result.lowest = ratios.front();
        result.highest = ratios.back();
    }
    return result;
}

} // namespace softbench
