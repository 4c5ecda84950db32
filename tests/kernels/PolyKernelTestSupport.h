#pragma once

#include "KernelTestSupport.h"
#include "kernels/YKernelPointer.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// One kernel's row of a dispatch table: how to put its pointer back to the wrapper, whether it holds
// the routine expected at a level, and a call through the pointer that returns what it computed.
struct DispatchCase {
    std::string name;
    std::function<void()> reset;
    std::function<bool(int level)> holdsRoutineOfLevel;
    std::function<std::vector<double>()> call;
};

// expected names the routine each level must end up with: sse2 for levels up to 7, avx2 for 8,
// avx512 for 9 (where a kernel reuses another build, that routine).
template <typename Fn>
DispatchCase MakeDispatchCase(std::string name, YKernelPointer<Fn>& pointer, YKernelVariants<Fn> expected,
                              std::function<std::vector<double>()> call) {
    return {std::move(name), [&pointer] { pointer.ResetForTesting(); },
            [&pointer, expected](int level) {
                const Fn want = level >= 9 ? expected.avx512 : level == 8 ? expected.avx2 : expected.sse2;
                return pointer.Get() == want;
            },
            std::move(call)};
}

inline bool SameResults(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (!(a[i] == b[i] || (a[i] != a[i] && b[i] != b[i]))) return false;
    }
    return true;
}

// With the level capped at 2, 8 and 9 in turn (levels the host lacks are skipped): after a reset and
// one call through the pointer, the pointer holds the routine of that level, and the first call
// computed what a later call computes.
inline void CheckDispatchAtEachLevel(const std::vector<DispatchCase>& cases) {
    const int host = HostInstructionLevel();
    for (const int level : {2, 8, 9}) {
        if (host < level) {
            std::cout << "[ SKIPPED  ] level " << level << ": the host runs at level " << host << "\n";
            continue;
        }
        ScopedInstructionLevelCap cap(level);
        for (const DispatchCase& c : cases) {
            SCOPED_TRACE(c.name + " at level " + std::to_string(level));
            c.reset();
            const std::vector<double> first = c.call();
            EXPECT_TRUE(c.holdsRoutineOfLevel(level));
            EXPECT_TRUE(SameResults(first, c.call()));
        }
    }
    for (const DispatchCase& c : cases) c.reset();
}

// Several threads make the first call of each kernel at once; each gets the result a resolved
// pointer gives, and the pointer ends up holding the host level's routine.
inline void CheckConcurrentFirstCalls(const std::vector<DispatchCase>& cases) {
    const int host = HostInstructionLevel();
    constexpr int kThreads = 8;
    for (const DispatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.reset();
        const std::vector<double> expected = c.call();
        c.reset();
        std::vector<std::vector<double>> results(kThreads);
        {
            std::vector<std::jthread> threads;
            for (int t = 0; t < kThreads; ++t)
                threads.emplace_back([&results, &c, t] { results[t] = c.call(); });
        }
        for (const std::vector<double>& r : results) EXPECT_TRUE(SameResults(r, expected));
        EXPECT_TRUE(c.holdsRoutineOfLevel(host));
        c.reset();
    }
}
