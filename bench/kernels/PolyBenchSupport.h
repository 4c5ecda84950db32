#pragma once

// Registration of the polynomial segment, resampler and scrambler benchmarks as
// "<kernel>/<build>/<count>" for every build the processor runs, beside "<kernel>/autovec/<count>",
// the same computation as a plain loop that the compiler vectorises by itself (the *_autovec.cpp
// sources); the entry point sums them up side by side.

#include "core/YProcessor.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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

// The envelope segment kernels: a map reads positions, a fill ramps them itself.
template <typename T> using MapFn = void (*)(const double*, T*, const T*, int32_t);
template <typename T> using FillFn = void (*)(const double*, T*, double, double, int32_t);

// The stretch of positions a segment benchmark sweeps: [start, start + span).
struct PositionRange {
    double start;
    double span;
};

template <typename T> std::shared_ptr<std::vector<T>> Positions(PositionRange range, int32_t count) {
    auto xs = std::make_shared<std::vector<T>>(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        (*xs)[static_cast<size_t>(i)] = static_cast<T>(range.start + range.span * i / count);
    return xs;
}

template <typename T>
void RegisterMap(const char* name, const MapFn<T> (&builds)[3], const double* block, MapFn<T> autovec,
                 PositionRange range) {
    RegisterKernel(name, [&builds, block, autovec, range](int32_t count) {
        const auto xs = Positions<T>(range, count);
        const auto out = std::make_shared<std::vector<T>>(static_cast<size_t>(count));
        const auto call = [=](MapFn<T> routine) {
            return [=] { routine(block, out->data(), xs->data(), count); };
        };
        return BenchCase{{call(builds[0]), call(builds[1]), call(builds[2])}, call(autovec)};
    });
}

template <typename T>
void RegisterFill(const char* name, const FillFn<T> (&builds)[3], const double* block, FillFn<T> autovec,
                  PositionRange range) {
    RegisterKernel(name, [&builds, block, autovec, range](int32_t count) {
        const auto out = std::make_shared<std::vector<T>>(static_cast<size_t>(count));
        const double step = range.span / count;
        const auto call = [=](FillFn<T> routine) {
            return [=] { routine(block, out->data(), range.start, step, count); };
        };
        return BenchCase{{call(builds[0]), call(builds[1]), call(builds[2])}, call(autovec)};
    });
}

} // namespace poly_bench
