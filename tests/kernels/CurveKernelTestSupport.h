#pragma once

// Shared checks of the envelope segment kernels: every build of a kernel against a scalar reference,
// over counts that reach every group width and the element-by-element rest, in place and into a
// separate array, with the elements past the count left untouched; and the dispatch through the
// kernel pointers.

#include "KernelTestSupport.h"
#include "kernels/YKernelPointer.h"

#include <gtest/gtest.h>

#include <barrier>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace curve_test {

// Tests that run once per build, skipped where the processor lacks it.
class CurveKernelBuild : public ::testing::TestWithParam<Build> {
protected:
    void SetUp() override {
        if (!HostRuns(GetParam())) GTEST_SKIP() << "the processor lacks " << BuildName(GetParam());
    }
};

// Reach every vector width of every build (16, 8, 4 floats; 8, 4, 2 doubles), its neighbours and the
// element-by-element rest; -1 and 0 must write nothing.
constexpr int32_t kCounts[] = {-1, 0, 1, 2, 3, 5, 7, 9, 11, 15, 17, 19, 35, 1000};
constexpr int32_t kGuard = 3;

// One unit in the last place at the magnitude of x.
template <class T> double UlpOf(T x) {
    x = std::fabs(x);
    if (!(x < std::numeric_limits<T>::infinity())) return std::numeric_limits<double>::infinity();
    return static_cast<double>(std::nextafter(x, std::numeric_limits<T>::infinity()) - x);
}

// What a fused a * b + c may differ by from the product and sum rounded one after the other.
template <class T> double FusedTolerance(T product, T addend) {
    return 2 * UlpOf<T>(std::fabs(product) + std::fabs(addend));
}

// Truncation toward zero to 32 bits, -2147483648 outside the range.
inline int32_t Truncate(double q) {
    if (!(std::fabs(q) < 2147483648.0)) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(std::trunc(q));
}

// The reference value at x of a kernel, the element's previous value before (the bells add to it), and
// how far the wide builds may stray from it. The SSE2 builds must give the value exactly.
template <class T> struct Expected {
    T value;
    double tolerance;
};
template <class T> using Reference = Expected<T> (*)(const double* block, double x, T before);

// How a fill forms its positions: ramp-first (start everywhere for |step| < 1e-10, the F kernels then
// rounding to float), carried and rounded to float by the F kernels, or carried in double by both.
enum class Positions { kRampFirst, kCarried, kCarriedDouble };

template <class T> struct MapCase {
    const char* name;
    MapFn<T> builds[3]; // null where a build has no routine of its own
    std::vector<double> block;
    Reference<T> reference;
    double low, high; // the positions' range
};

template <class T> struct FillCase {
    const char* name;
    FillFn<T> builds[3];
    std::vector<double> block;
    Reference<T> reference;
    Positions positions;
    double start;
    std::vector<double> steps;
};

template <class T> bool Matches(T got, const Expected<T>& want, Build build) {
    if (std::isnan(want.value)) return std::isnan(got);
    if (build == kSse2) return got == want.value;
    return std::fabs(static_cast<double>(got) - static_cast<double>(want.value)) <= want.tolerance;
}

// Values that an adding kernel finds in its output before the call; a sentinel otherwise.
template <class T> T Before(int32_t i) { return static_cast<T>(0.25 * std::sin(0.7 * i) - 0.125); }

template <class T> std::vector<T> SpreadPositions(double low, double high) {
    std::vector<T> x(1000);
    uint32_t state = 12345;
    for (size_t i = 0; i < x.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        x[i] = static_cast<T>(low + (high - low) * (state >> 8) / 16777216.0);
    }
    return x;
}

// A build without a routine of its own (the level runs another build's) has nothing to check.
template <class T> void CheckMapCase(const MapCase<T>& c, Build build) {
    if (!c.builds[build]) return;
    const std::vector<T> positions = SpreadPositions<T>(c.low, c.high);
    const T sentinel = static_cast<T>(-777.0);
    for (int32_t count : kCounts) {
        for (bool inPlace : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + " count " + std::to_string(count) +
                         (inPlace ? " in place" : " separate"));
            const int32_t n = count > 0 ? count : 0;
            std::vector<T> input(positions.begin(), positions.begin() + n);
            std::vector<T> output(n + kGuard, sentinel);
            for (int32_t i = 0; i < n; ++i) output[i] = inPlace ? input[i] : Before<T>(i);
            const std::vector<T> before = output;
            c.builds[build](c.block.data(), output.data(), inPlace ? output.data() : input.data(), count);
            for (int32_t i = 0; i < n; ++i) {
                const Expected<T> want = c.reference(c.block.data(), input[i], before[i]);
                ASSERT_TRUE(Matches(output[i], want, build))
                    << "element " << i << " at " << input[i] << ": " << output[i] << " instead of "
                    << want.value << " (tolerance " << want.tolerance << ")";
            }
            for (int32_t i = n; i < n + kGuard; ++i) ASSERT_EQ(output[i], sentinel) << "past the count";
        }
    }
}

template <class T> double FillPosition(Positions rule, double start, double step, double carried) {
    if (rule == Positions::kRampFirst && std::fabs(step) < 1e-10) return static_cast<T>(start);
    if (rule == Positions::kCarriedDouble) return carried;
    return static_cast<T>(carried);
}

template <class T> void CheckFillCase(const FillCase<T>& c, Build build) {
    if (!c.builds[build]) return;
    const T sentinel = static_cast<T>(-777.0);
    for (double step : c.steps) {
        for (int32_t count : kCounts) {
            SCOPED_TRACE(std::string(c.name) + " count " + std::to_string(count) + " step " +
                         std::to_string(step));
            const int32_t n = count > 0 ? count : 0;
            std::vector<T> output(n + kGuard, sentinel);
            for (int32_t i = 0; i < n; ++i) output[i] = Before<T>(i);
            const std::vector<T> before = output;
            c.builds[build](c.block.data(), output.data(), c.start, step, count);
            double carried = c.start;
            for (int32_t i = 0; i < n; ++i) {
                const double x = FillPosition<T>(c.positions, c.start, step, carried);
                const Expected<T> want = c.reference(c.block.data(), x, before[i]);
                ASSERT_TRUE(Matches(output[i], want, build))
                    << "element " << i << " at " << x << ": " << output[i] << " instead of " << want.value
                    << " (tolerance " << want.tolerance << ")";
                carried += step;
            }
            for (int32_t i = n; i < n + kGuard; ++i) ASSERT_EQ(output[i], sentinel) << "past the count";
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Dispatch: after a reset and one call through the pointer, the pointer holds the routine that the
// level chooses; the first call computes what later calls compute.

struct DispatchRow {
    std::string name;
    std::function<void()> reset;
    std::function<bool(int level)> holdsRoutineFor;
    std::function<std::vector<double>()> callThroughPointer;
    std::function<std::vector<double>(int level)> callRoutineFor;
};

// invoke(routine) calls the routine on a fixed fixture and returns its outputs.
template <class Fn, class Invoke>
DispatchRow MakeDispatchRow(std::string name, YKernelPointer<Fn>& pointer, YKernelVariants<Fn> expected,
                            Invoke invoke) {
    return {std::move(name), [&pointer] { pointer.ResetForTesting(); },
            [&pointer, expected](int level) { return pointer.Get() == ChooseKernelVariant(level, expected); },
            [&pointer, invoke] { return invoke([&pointer](auto... args) { pointer(args...); }); },
            [expected, invoke](int level) { return invoke(ChooseKernelVariant(level, expected)); }};
}

// The fixed fixture of a kernel's dispatch row: 37 positions from start by step, written over
// outputs that hold before (what an adding kernel adds to).
struct DispatchFixture {
    double start, step, before;
};

template <class T, class Fn>
std::vector<double> CallMap(Fn routine, const std::vector<double>& block, DispatchFixture at) {
    std::vector<T> x(37), y(37);
    for (size_t i = 0; i < x.size(); ++i) {
        x[i] = static_cast<T>(at.start + at.step * i);
        y[i] = static_cast<T>(at.before);
    }
    routine(block.data(), y.data(), x.data(), 37);
    return {y.begin(), y.end()};
}
template <class T, class Fn>
std::vector<double> CallFill(Fn routine, const std::vector<double>& block, DispatchFixture at) {
    std::vector<T> y(37, static_cast<T>(at.before));
    routine(block.data(), y.data(), at.start, at.step, 37);
    return {y.begin(), y.end()};
}

// The dispatch row of a kernel of a list, its routines called on the block at the fixture. The
// block must outlive the row.
template <class Fn>
DispatchRow ListedRow(const char* name, YKernelPointer<Fn>& pointer, const YKernelVariants<Fn>& variants,
                      const std::vector<double>& block, DispatchFixture at) {
    return MakeDispatchRow(name, pointer, variants, [&block, at](auto routine) {
        if constexpr (std::is_same_v<Fn, FillFn<float>>)
            return CallFill<float>(routine, block, at);
        else if constexpr (std::is_same_v<Fn, FillFn<double>>)
            return CallFill<double>(routine, block, at);
        else if constexpr (std::is_same_v<Fn, MapFn<float>>)
            return CallMap<float>(routine, block, at);
        else
            return CallMap<double>(routine, block, at);
    });
}

inline bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::isnan(a[i]) != std::isnan(b[i])) return false;
        if (!std::isnan(a[i]) && a[i] != b[i]) return false;
    }
    return true;
}

inline void CheckDispatch(const std::vector<DispatchRow>& rows) {
    for (int level : {2, 8, 9}) {
        if (HostInstructionLevel() < level) continue;
        ScopedInstructionLevelCap cap(level);
        for (const DispatchRow& row : rows) {
            SCOPED_TRACE(row.name + " at level " + std::to_string(level));
            row.reset();
            const std::vector<double> first = row.callThroughPointer();
            EXPECT_TRUE(row.holdsRoutineFor(level));
            const std::vector<double> later = row.callThroughPointer();
            EXPECT_TRUE(SameBits(first, later));
            EXPECT_TRUE(SameBits(first, row.callRoutineFor(level)));
        }
    }
}

// Several threads make the first call of each kernel at once; every one must get the right values.
inline void CheckConcurrentFirstCalls(const std::vector<DispatchRow>& rows) {
    constexpr int kThreads = 8;
    const int level = HostInstructionLevel();
    for (const DispatchRow& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<double> want = row.callRoutineFor(level);
        row.reset();
        std::vector<std::vector<double>> got(kThreads);
        std::barrier start(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                start.arrive_and_wait();
                got[t] = row.callThroughPointer();
            });
        }
        for (std::thread& thread : threads) thread.join();
        for (const std::vector<double>& g : got) EXPECT_TRUE(SameBits(g, want));
        EXPECT_TRUE(row.holdsRoutineFor(level));
    }
}

} // namespace curve_test
