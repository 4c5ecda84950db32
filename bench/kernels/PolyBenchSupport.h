#pragma once

// Registration of the polynomial segment, resampler and scrambler benchmarks as
// "<kernel>/<build>/<count>" for every build the processor runs, beside "<kernel>/autovec/<count>",
// the same computation as a plain loop that the compiler vectorises by itself (the *_autovec.cpp
// sources); the entry point sums them up side by side.

#include "core/YProcessor.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <string>

namespace poly_bench {

inline constexpr int32_t kCounts[] = {64, 1024, 65536};

// One size of one kernel: a call of each build (sse2, avx2, avx512 in this order) and of the plain
// loop, all over the same data.
struct BenchCase {
    std::function<void()> builds[3];
    std::function<void()> autovec;
};

// make(count) builds the case; it is called once per registered benchmark.
inline void RegisterKernel(const std::string& name, std::function<BenchCase(int32_t)> make) {
    struct Entry {
        const char* label;
        int build; // index into BenchCase::builds, or -1 for the plain loop
        int level;
    };
    constexpr Entry kEntries[] = {{"sse2", 0, 2}, {"avx2", 1, 8}, {"avx512", 2, 9}, {"autovec", -1, 0}};
    const int host = GetCPUInstructionLevel();
    for (const int32_t count : kCounts) {
        for (const Entry& e : kEntries) {
            if (host < e.level) continue;
            const std::string full = name + "/" + e.label + "/" + std::to_string(count);
            benchmark::RegisterBenchmark(full.c_str(), [make, count, e](benchmark::State& state) {
                const BenchCase c = make(count);
                const std::function<void()>& call = e.build < 0 ? c.autovec : c.builds[e.build];
                for (auto _ : state) {
                    call();
                    benchmark::ClobberMemory();
                }
            })->MinTime(0.05);
        }
    }
}

} // namespace poly_bench
