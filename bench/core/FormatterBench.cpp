// YFormatter beside snprintf building the same typical message: a text, an integer and a double
// with four decimals. The ratio of the pair is printed at the end of the core benchmark run.

#include "core/format/YFormatter.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr const char* kNames[] = {"preset.xml", "Warm Pad.ybx", "drums"};
constexpr int64_t kCounts[] = {42, 1234, 7};
constexpr double kTimes[] = {3.14159, 12.5, 0.0625};

// Both sides must build the same text, or the ratio compares different work.
bool SameMessages() {
    for (int i = 0; i < 3; ++i) {
        YFormatter formatter("Loaded {0}: {1} items in {2} ms");
        formatter.AddText(YString::FromLiteral(kNames[i])).AddInteger(kCounts[i]).AddDouble(kTimes[i]);
        char buffer[128];
        const int length = std::snprintf(buffer, sizeof(buffer), "Loaded %s: %lld items in %.4f ms",
                                         kNames[i], static_cast<long long>(kCounts[i]), kTimes[i]);
        const YString& result = formatter.GetResult();
        if (result.GetLength() != length) return false;
        for (int k = 0; k < length; ++k) {
            if (result.GetAt(k) != static_cast<unsigned char>(buffer[k])) return false;
        }
    }
    return true;
}

void BM_Message_YFormatter(benchmark::State& state) {
    if (!SameMessages()) {
        state.SkipWithError("YFormatter and snprintf build different texts");
        return;
    }
    int i = 0;
    for (auto _ : state) {
        YFormatter formatter("Loaded {0}: {1} items in {2} ms");
        formatter.AddText(YString::FromLiteral(kNames[i])).AddInteger(kCounts[i]).AddDouble(kTimes[i]);
        benchmark::DoNotOptimize(formatter.GetResult());
        i = i == 2 ? 0 : i + 1;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Message_Snprintf(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) {
        char buffer[128];
        std::snprintf(buffer, sizeof(buffer), "Loaded %s: %lld items in %.4f ms", kNames[i],
                      static_cast<long long>(kCounts[i]), kTimes[i]);
        benchmark::DoNotOptimize(buffer);
        benchmark::ClobberMemory();
        i = i == 2 ? 0 : i + 1;
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_Message_YFormatter);
BENCHMARK(BM_Message_Snprintf);
