#pragma once

// Registration of the array, stereo and double-vector kernel benchmarks: every build the processor
// runs beside the plain loop compiled with that build's flags, at 64, 1024 and 65536 elements, with
// bytes moved per second, and two copies of the output array's size beside them: the C library's
// memcpy and a plain AVX2 copy loop.

#include "ArrayKernelsAutovec.h"
#include "KernelDuel.h"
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

template <typename Fn> YKernelVariants<Fn> Variants(Fn sse2, Fn avx2, Fn avx512) {
    return {sse2, avx2, avx512};
}

// A listed kernel's shape and call: invoke(routine, arrays, count).
template <typename Invoke> struct Case {
    Shape shape;
    Invoke invoke;
};

// One routine to time under "<name>/<label>/<count>", run when the processor reaches level; where it
// has a yardstick, the two also meet in a duel (KernelDuel.h), reported as the counter "plain_x".
template <typename Fn> struct Entry {
    const char* label;
    Fn routine;
    int level;
    Fn yardstick = nullptr;
};

template <typename T, typename Fn, typename Invoke, size_t N>
void RegisterEntries(const std::string& name, const Entry<Fn> (&entries)[N], Shape shape, Invoke invoke) {
    const int host = GetCPUInstructionLevel();
    for (int32_t count : kCounts) {
        for (const Entry<Fn>& e : entries) {
            if (host < e.level) continue;
            const std::string full = name + "/" + e.label + "/" + std::to_string(count);
            benchmark::RegisterBenchmark(full.c_str(), [=](benchmark::State& state) {
                BenchArrays<T> arrays(shape.arrays, count, shape.perElement);
                for (auto _ : state) {
                    invoke(e.routine, arrays, count);
                    benchmark::ClobberMemory();
                }
                if (e.yardstick) {
                    kernel_bench::SetDuelCounters(state, kernel_bench::DuelRatio(
                        [&] {
                            invoke(e.routine, arrays, count);
                            benchmark::ClobberMemory();
                        },
                        [&] {
                            invoke(e.yardstick, arrays, count);
                            benchmark::ClobberMemory();
                        }));
                }
                const int64_t bytes = int64_t{count} * shape.perElement * int64_t{sizeof(T)};
                state.SetBytesProcessed(state.iterations() * bytes * shape.moved);
                state.counters["copy_bytes"] = static_cast<double>(bytes);
            })->MinTime(0.05);
        }
    }
}

// Registers "<name>/<build>/<count>" for the builds the processor runs, each beside
// "<name>/plain_<build>/<count>", the plain loop compiled with the same flags.
// invoke(routine, arrays, count) makes one call.
template <typename T, typename Fn, typename Invoke>
void RegisterKernel(const std::string& name, const YKernelVariants<Fn>& builds,
                    const YKernelVariants<Fn>& plain, Shape shape, Invoke invoke) {
    const Entry<Fn> entries[] = {{"sse2", builds.sse2, 2, plain.sse2},
                                 {"avx2", builds.avx2, 8, plain.avx2},
                                 {"avx512", builds.avx512, 9, plain.avx512},
                                 {"plain_sse2", plain.sse2, 2},
                                 {"plain_avx2", plain.avx2, 8},
                                 {"plain_avx512", plain.avx512, 9}};
    RegisterEntries<T>(name, entries, shape, invoke);
}

// The same with one plain loop for the baseline only, "<name>/autovec/<count>": the summary marks the
// wide builds' ratios to it as taken against the baseline.
template <typename T, typename Fn, typename Invoke>
void RegisterKernel(const std::string& name, const YKernelVariants<Fn>& builds, Fn autovec, Shape shape,
                    Invoke invoke) {
    const Entry<Fn> entries[] = {{"sse2", builds.sse2, 2},
                                 {"avx2", builds.avx2, 8},
                                 {"avx512", builds.avx512, 9},
                                 {"autovec", autovec, 0}};
    RegisterEntries<T>(name, entries, shape, invoke);
}

// "memcpy/<bytes>" and "copy_avx2/<bytes>" for arrays of each count of elements of elementBytes, each
// size registered once.
inline void RegisterCopies(int64_t elementBytes) {
    static std::set<int64_t> registered;
    using Copy = void (*)(void*, const void*, int64_t);
    struct Anchor {
        const char* name;
        Copy copy;
        int level;
    };
    static constexpr Anchor kAnchors[] = {
        {"memcpy",
         [](void* to, const void* from, int64_t n) { std::memcpy(to, from, static_cast<size_t>(n)); }, 0},
        {"copy_avx2", &autovec_avx2::CopyBytes, 8}};
    const int host = GetCPUInstructionLevel();
    for (int32_t count : kCounts) {
        const int64_t bytes = int64_t{count} * elementBytes;
        if (!registered.insert(bytes).second) continue;
        for (const Anchor& anchor : kAnchors) {
            if (host < anchor.level) continue;
            const std::string name = std::string(anchor.name) + "/" + std::to_string(bytes);
            benchmark::RegisterBenchmark(name.c_str(), [bytes, copy = anchor.copy](benchmark::State& state) {
                std::vector<char> from(static_cast<size_t>(bytes), 1), to(static_cast<size_t>(bytes));
                for (auto _ : state) {
                    copy(to.data(), from.data(), bytes);
                    benchmark::ClobberMemory();
                }
                state.SetBytesProcessed(state.iterations() * bytes * 2);
            })->MinTime(0.05);
        }
    }
}

} // namespace array_bench

// Registers the kernel of a list row beside its plain loops: the builds as the row's rule gives them
// to levels 2, 8 and 9, with the shape and call of bench_case::name.
#define KW_ARRAY_KERNEL_BENCH(Element, name, builds)                                                         \
    array_bench::RegisterKernel<Element>(                                                                    \
        #name, YKernelVariants<name##Fn> KW_RULE_##builds(name),                                             \
        array_bench::Variants(&autovec::name, &autovec_avx2::name, &autovec_avx512::name),                   \
        bench_case::name.shape, bench_case::name.invoke);
