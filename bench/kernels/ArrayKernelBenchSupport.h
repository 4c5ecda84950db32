#pragma once

// Registration of the array, stereo and double-vector kernel benchmarks: every build the processor
// runs and the auto-vectorised loop, at 64, 1024 and 65536 elements, with bytes moved per second and a
// memcpy of the output array's size beside them.

#include "core/YProcessor.h"
#include "kernels/YKernelPointer.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace array_bench {

inline constexpr int32_t kCounts[] = {64, 1024, 65536};

// The arrays of one benchmark: count * perElement values in [-1, 1] each.
template <typename T> class BenchArrays {
public:
    BenchArrays(int arrays, int32_t count, int32_t perElement) {
        std::mt19937 random(7);
        std::uniform_real_distribution<T> value(T(-1), T(1));
        for (int k = 0; k < arrays; ++k) {
            std::vector<T> array(static_cast<size_t>(count) * static_cast<size_t>(perElement));
            for (T& x : array) x = value(random);
            m_arrays.push_back(std::move(array));
        }
    }
    T* operator[](int k) { return m_arrays[static_cast<size_t>(k)].data(); }

private:
    std::vector<std::vector<T>> m_arrays;
};

// A kernel's shape for the benchmark: how many arrays it touches, how many of them it reads and writes
// (for bytes per second), and how many T make one counted element (2 for pairs and 2D vectors).
struct Shape {
    int arrays;
    int moved;
    int32_t perElement = 1;
};

// Registers "<name>/<build>/<count>" for the builds the processor runs and "<name>/autovec/<count>".
// invoke(routine, arrays, count) makes one call.
template <typename T, typename Fn, typename Invoke>
void RegisterKernel(const std::string& name, const YKernelVariants<Fn>& builds, Fn autovec, Shape shape,
                    Invoke invoke) {
    struct Entry {
        const char* label;
        Fn routine;
        int level;
    };
    const Entry entries[] = {{"sse2", builds.sse2, 2},
                             {"avx2", builds.avx2, 8},
                             {"avx512", builds.avx512, 9},
                             {"autovec", autovec, 0}};
    const int host = GetCPUInstructionLevel();
    for (int32_t count : kCounts) {
        for (const Entry& e : entries) {
            if (host < e.level) continue;
            const std::string full = name + "/" + e.label + "/" + std::to_string(count);
            benchmark::RegisterBenchmark(full.c_str(), [=](benchmark::State& state) {
                BenchArrays<T> arrays(shape.arrays, count, shape.perElement);
                for (auto _ : state) {
                    invoke(e.routine, arrays, count);
                    benchmark::ClobberMemory();
                }
                const int64_t bytes = int64_t{count} * shape.perElement * int64_t{sizeof(T)};
                state.SetBytesProcessed(state.iterations() * bytes * shape.moved);
                state.counters["copy_bytes"] = static_cast<double>(bytes);
            })->MinTime(0.05);
        }
    }
}

// "memcpy/<bytes>" for arrays of each count of elements of elementBytes, each size registered once.
inline void RegisterCopies(int64_t elementBytes) {
    static std::set<int64_t> registered;
    for (int32_t count : kCounts) {
        const int64_t bytes = int64_t{count} * elementBytes;
        if (!registered.insert(bytes).second) continue;
        const std::string name = "memcpy/" + std::to_string(bytes);
        benchmark::RegisterBenchmark(name.c_str(), [bytes](benchmark::State& state) {
            std::vector<char> from(static_cast<size_t>(bytes), 1), to(static_cast<size_t>(bytes));
            for (auto _ : state) {
                std::memcpy(to.data(), from.data(), static_cast<size_t>(bytes));
                benchmark::ClobberMemory();
            }
            state.SetBytesProcessed(state.iterations() * bytes * 2);
        })->MinTime(0.05);
    }
}

} // namespace array_bench
