#pragma once

// A kernel against its yardstick in one stretch of time. On a machine shared with other programs, two
// benchmarks run one after the other meet different loads, and their ratio can swing by a fifth either
// way; timed in alternating batches, the two routines meet the same load, and the median of the
// per-round ratios keeps whatever hits one batch alone out of the result.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

namespace kernel_bench {

// The ratios (time of plain / time of ours) over the rounds: their median, and the 10th and 90th
// percentiles as the spread; above 1, ours is faster.
struct DuelResult {
    double median = 0;
    double low = 0;
    double high = 0;
};

// Each round a batch of each routine, the order alternating from round to round.
inline DuelResult DuelRatio(const std::function<void()>& ours, const std::function<void()>& plain) {
    using Clock = std::chrono::steady_clock;
    const auto timeBatch = [](const std::function<void()>& routine, int calls) {
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < calls; ++i) routine();
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    // Batches of about 20 microseconds: long beside the clock's own cost, short beside a time slice.
    ours();
    plain();
    int calls = 1;
    while (calls < (1 << 20) && timeBatch(ours, calls) < 20e-6) calls *= 2;
    constexpr int kRounds = 101;
    std::vector<double> ratios;
    ratios.reserve(kRounds);
    for (int round = 0; round < kRounds; ++round) {
        double oursTime, plainTime;
        if (round % 2 == 0) {
            oursTime = timeBatch(ours, calls);
            plainTime = timeBatch(plain, calls);
        } else {
            plainTime = timeBatch(plain, calls);
            oursTime = timeBatch(ours, calls);
        }
        ratios.push_back(plainTime / oursTime);
    }
    std::sort(ratios.begin(), ratios.end());
    return {ratios[kRounds / 2], ratios[kRounds / 10], ratios[kRounds - 1 - kRounds / 10]};
}

// The result as the benchmark's counters, which the summary reads back.
template <typename State>
void SetDuelCounters(State& state, const DuelResult& result) {
    state.counters["plain_x"] = result.median;
    state.counters["plain_lo"] = result.low;
    state.counters["plain_hi"] = result.high;
}

} // namespace kernel_bench
