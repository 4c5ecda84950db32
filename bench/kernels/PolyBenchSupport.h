#pragma once

// Registration of the polynomial, power, periodic, resampler and scrambler benchmarks as
// "<kernel>/<build>/<count>" for every build the processor runs, each beside
// "<kernel>/plain_<build>/<count>", the same computation as a plain loop compiled with that build's
// flags (the *_autovec*.cpp sources); the entry point sums them up side by side. The segment kernels
// also carry the counters "ulps" and "range_ulps": the largest distance of the build's results from the
// baseline's plain loop, one library call per element, in units in the last place of the kernel's
// precision (see Errors), and the
// counter "plain_x": the build against its plain loop in alternating batches (KernelDuel.h).

#include "KernelDuel.h"
#include "core/YProcessor.h"
#include "kernels/YKernelList.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace poly_bench {

inline constexpr int32_t kCounts[] = {64, 1024, 65536};

// A build's largest distance from the reference in units in the last place: element by element, and
// in units of the last place of the largest value of the whole output (the scale of the curve, which
// keeps a value that crosses zero from counting a tiny absolute difference as a huge one).
struct Errors {
    double element;
    double range;
};

// One size of one kernel: a call of each build (sse2, avx2, avx512 in this order) and of the plain
// loops, all over the same data. Older registrations give one plain loop, for the baseline only, as
// `autovec`; the summary marks ratios taken against it.
struct BenchCase {
    std::function<void()> builds[3];
    std::function<void()> autovec;
    std::function<void()> plain[3] = {};
    // The largest errors of each build; empty where they mean nothing.
    std::function<Errors()> errors[3] = {};
};

// make(count) builds the case; it is called once per registered benchmark.
inline void RegisterKernel(const std::string& name, std::function<BenchCase(int32_t)> make) {
    enum class Source { kBuild, kPlain, kAutovec };
    struct Entry {
        const char* label;
        Source source;
        int build; // index into BenchCase::builds and BenchCase::plain
        int level;
    };
    constexpr Entry kEntries[] = {
        {"sse2", Source::kBuild, 0, 2},       {"avx2", Source::kBuild, 1, 8},
        {"avx512", Source::kBuild, 2, 9},     {"plain_sse2", Source::kPlain, 0, 2},
        {"plain_avx2", Source::kPlain, 1, 8}, {"plain_avx512", Source::kPlain, 2, 9},
        {"autovec", Source::kAutovec, -1, 0}};
    const int host = GetCPUInstructionLevel();
    // Which sources this kernel has: the probe is built once, for the smallest count.
    const BenchCase probe = make(kCounts[0]);
    for (const int32_t count : kCounts) {
        for (const Entry& e : kEntries) {
            if (host < e.level) continue;
            if (e.source == Source::kPlain && !probe.plain[e.build]) continue;
            if (e.source == Source::kAutovec && !probe.autovec) continue;
            const std::string full = name + "/" + e.label + "/" + std::to_string(count);
            benchmark::RegisterBenchmark(full.c_str(), [make, count, e](benchmark::State& state) {
                const BenchCase c = make(count);
                const std::function<void()>& call = e.source == Source::kBuild   ? c.builds[e.build]
                                                    : e.source == Source::kPlain ? c.plain[e.build]
                                                                                 : c.autovec;
                for (auto _ : state) {
                    call();
                    benchmark::ClobberMemory();
                }
                if (e.source != Source::kBuild) return;
                if (c.errors[e.build]) {
                    const Errors errors = c.errors[e.build]();
                    state.counters["ulps"] = errors.element;
                    state.counters["range_ulps"] = errors.range;
                }
                if (c.plain[e.build])
                    kernel_bench::SetDuelCounters(state, kernel_bench::DuelRatio(call, c.plain[e.build]));
            })->MinTime(0.05);
        }
    }
}

// The distance of two values in units in the last place: the number of representable values from one
// to the other, 0 between +0 and -0 and between two NaNs, infinite between a NaN and a number.
template <typename T> double UlpDistance(T a, T b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b) ? 0 : HUGE_VAL;
    using Bits = std::conditional_t<sizeof(T) == 4, int32_t, int64_t>;
    const auto ordered = [](T x) {
        Bits bits;
        std::memcpy(&bits, &x, sizeof bits);
        // Negative values count down from zero, so that the order of the integers is that of the values.
        return bits >= 0 ? static_cast<double>(bits)
                         : static_cast<double>(std::numeric_limits<Bits>::min()) - static_cast<double>(bits);
    };
    return std::fabs(ordered(a) - ordered(b));
}

template <typename T> Errors MaxErrors(const std::vector<T>& got, const std::vector<T>& want) {
    Errors worst{0, 0};
    T scale = 0;
    for (const T y : want)
        if (std::isfinite(y)) scale = std::max(scale, std::fabs(y));
    const double scaleUlp =
        static_cast<double>(std::nextafter(scale, std::numeric_limits<T>::infinity()) - scale);
    for (size_t i = 0; i < got.size(); ++i) {
        worst.element = std::max(worst.element, UlpDistance(got[i], want[i]));
        const double difference = std::fabs(static_cast<double>(got[i]) - static_cast<double>(want[i]));
        if (std::isfinite(difference)) worst.range = std::max(worst.range, difference / scaleUlp);
    }
    return worst;
}

// A kernel list row's three builds by the rule of the row, as the table the registrations take:
// k<name>Builds. Include a list with KW_KERNEL defined as this.
#define KW_KERNEL_BENCH_BUILDS(name, Routine, builds)                                                        \
    [[maybe_unused]] const name##Fn k##name##Builds[3] KW_RULE_##builds(name);
// The name of a listed kernel and its builds' table, as the registrations take them.
#define KW_BENCH_NAME_AND_BUILDS(name) #name, k##name##Builds
// The plain loops of one computation, one per build's flags, as a table that lives as long as the
// program (the registrations keep references to their tables).
#define KW_PLAIN_BUILDS(name)                                                                                \
    poly_bench::StaticTable<&autovec::name, &autovec_avx2::name, &autovec_avx512::name>()

// The envelope segment kernels: a map reads positions, a fill ramps them itself.
template <typename T> using MapFn = void (*)(const double*, T*, const T*, int32_t);
template <typename T> using FillFn = void (*)(const double*, T*, double, double, int32_t);

template <auto First, auto Second, auto Third> const auto& StaticTable() {
    static const decltype(First) table[3] = {First, Second, Third};
    return table;
}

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

// The case of a segment kernel whose routines run(routine, output) writes count values: every build
// and plain loop into one shared output, and the errors measured against reference (the baseline's
// plain loop) in fresh arrays.
template <typename T, typename Fn, typename Run>
BenchCase SegmentCase(const Fn (&builds)[3], const Fn* plain, Fn autovec, Fn reference, int32_t count,
                      Run run) {
    const auto out = std::make_shared<std::vector<T>>(static_cast<size_t>(count));
    const auto timed = [=](Fn routine) { return [=] { run(routine, out->data()); }; };
    const auto error = [=](Fn routine) {
        return [=] {
            std::vector<T> got(static_cast<size_t>(count)), want(static_cast<size_t>(count));
            run(routine, got.data());
            run(reference, want.data());
            return MaxErrors(got, want);
        };
    };
    BenchCase c{{timed(builds[0]), timed(builds[1]), timed(builds[2])}, nullptr};
    if (autovec) c.autovec = timed(autovec);
    for (int k = 0; k < 3; ++k) {
        if (plain) c.plain[k] = timed(plain[k]);
        c.errors[k] = error(builds[k]);
    }
    return c;
}

// Maps and fills beside their plain loops compiled for each build (plain), or beside the baseline's
// plain loop alone (autovec).
template <typename T>
void RegisterMap(const char* name, const MapFn<T> (&builds)[3], const double* block,
                 const MapFn<T> (&plain)[3], PositionRange range) {
    RegisterKernel(name, [&builds, block, &plain, range](int32_t count) {
        const auto xs = Positions<T>(range, count);
        return SegmentCase<T>(builds, plain, MapFn<T>{}, plain[0], count,
                              [=](MapFn<T> routine, T* out) { routine(block, out, xs->data(), count); });
    });
}

template <typename T>
void RegisterMap(const char* name, const MapFn<T> (&builds)[3], const double* block, MapFn<T> autovec,
                 PositionRange range) {
    RegisterKernel(name, [&builds, block, autovec, range](int32_t count) {
        const auto xs = Positions<T>(range, count);
        return SegmentCase<T>(builds, static_cast<const MapFn<T>*>(nullptr), autovec, autovec, count,
                              [=](MapFn<T> routine, T* out) { routine(block, out, xs->data(), count); });
    });
}

template <typename T>
void RegisterFill(const char* name, const FillFn<T> (&builds)[3], const double* block,
                  const FillFn<T> (&plain)[3], PositionRange range) {
    RegisterKernel(name, [&builds, block, &plain, range](int32_t count) {
        const double step = range.span / count;
        return SegmentCase<T>(builds, plain, FillFn<T>{}, plain[0], count, [=](FillFn<T> routine, T* out) {
            routine(block, out, range.start, step, count);
        });
    });
}

template <typename T>
void RegisterFill(const char* name, const FillFn<T> (&builds)[3], const double* block, FillFn<T> autovec,
                  PositionRange range) {
    RegisterKernel(name, [&builds, block, autovec, range](int32_t count) {
        const double step = range.span / count;
        return SegmentCase<T>(
            builds, static_cast<const FillFn<T>*>(nullptr), autovec, autovec, count,
            [=](FillFn<T> routine, T* out) { routine(block, out, range.start, step, count); });
    });
}

} // namespace poly_bench
