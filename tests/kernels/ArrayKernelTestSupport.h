#pragma once

// Shared harness of the array, stereo and double-vector kernel tests: a build of a kernel runs on
// random arrays with guard zones and must match a scalar reference, and a kernel pointer must resolve
// to the routine of the capped level.

#include "KernelTestSupport.h"
#include "kernels/YKernelPointer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <latch>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace kernel_test {

template <typename Fn> Fn Pick(Build build, const YKernelVariants<Fn>& routines) {
    switch (build) {
    case kSse2: return routines.sse2;
    case kAvx2: return routines.avx2;
    case kAvx512: return routines.avx512;
    }
    return nullptr;
}

// a * b + c, rounded once where the build fuses.
inline float MulAdd(bool fused, float a, float b, float c) { return fused ? std::fma(a, b, c) : a * b + c; }

// The scale and offset of the scale-and-offset cases, in the element type.
template <typename T> constexpr T kScale = static_cast<T>(-1.3);
template <typename T> constexpr T kOffset = static_cast<T>(0.75);

// Counts around every lane width and step of the three builds, and none at all.
inline const std::vector<int32_t>& Counts() {
    static const std::vector<int32_t> counts{-1, 0,  1,  3,  4,  5,  7,  8,  9,  15,  16,  17,
                                             19, 31, 32, 33, 35, 63, 64, 65, 67, 131, 1000};
    return counts;
}

// The same bits, or both NaN (which NaN an operation returns is no part of any kernel's contract).
template <typename T> bool SameValue(T a, T b) {
    return BitsOf(a) == BitsOf(b) || (std::isnan(a) && std::isnan(b));
}

// Random values in [-4, 4] with a sprinkling of zeros of both signs, infinities, NaNs and tiny values.
template <typename T> void FillRandom(T* data, int32_t size, uint32_t seed, bool specials) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<T> value(T(-4), T(4));
    const T special[] = {T(0),
                         -T(0),
                         std::numeric_limits<T>::infinity(),
                         -std::numeric_limits<T>::infinity(),
                         std::numeric_limits<T>::quiet_NaN(),
                         std::numeric_limits<T>::denorm_min(),
                         T(1e-7)};
    for (int32_t i = 0; i < size; ++i) {
        data[i] = value(random);
        if (specials && random() % 23 == 0) data[i] = special[random() % std::size(special)];
    }
}

// One kernel of a family described for the agreement harness. The arrays it touches are numbered;
// sizes gives each one's element count for a kernel count, run calls the build under test and
// reference writes what the kernel should into copies of the same arrays. Each entry of aliases
// (a, b) is also run with array a being the very array b.
template <typename T> struct KernelCase {
    const char* name;
    std::function<std::vector<int32_t>(int32_t count)> sizes;
    std::vector<std::pair<int, int>> aliases;
    std::function<void(Build build, T* const* arrays, int32_t count)> run;
    std::function<void(bool fused, T* const* arrays, int32_t count)> reference;
    bool specials = true;
    // For a build that fuses: besides matching the fused reference bit for bit, each result must lie
    // within 4 units of the last place of the unfused reference, measured against the unfused result
    // plus this bound of the magnitudes that are multiplied and summed.
    T termScale = 0;
};

inline std::vector<int32_t> SameSizes(int arrays, int32_t count) {
    return std::vector<int32_t>(static_cast<size_t>(arrays), count > 0 ? count : 0);
}

template <typename T> class ArrayRig {
public:
    static constexpr int32_t kGuard = 5;
    static constexpr T kSentinel = T(-12345.5);

    ArrayRig(const std::vector<int32_t>& sizes, int32_t guard, uint32_t seed, bool specials) {
        for (size_t k = 0; k < sizes.size(); ++k) {
            std::vector<T> buffer(static_cast<size_t>(sizes[k] + 2 * guard), kSentinel);
            FillRandom(buffer.data() + guard, sizes[k], seed + static_cast<uint32_t>(k) * 7919u, specials);
            m_buffers.push_back(std::move(buffer));
        }
        m_guard = guard;
    }

    // Pointers to each array; an aliased array points into the buffer of the array it stands for.
    std::vector<T*> Arrays(std::pair<int, int> alias) {
        std::vector<T*> arrays;
        for (auto& buffer : m_buffers) arrays.push_back(buffer.data() + m_guard);
        if (alias.first >= 0)
            arrays[static_cast<size_t>(alias.first)] = arrays[static_cast<size_t>(alias.second)];
        return arrays;
    }

    const std::vector<std::vector<T>>& Buffers() const { return m_buffers; }

private:
    std::vector<std::vector<T>> m_buffers;
    int32_t m_guard = 0;
};

// Runs the case on every count, separate and with each alias, with and without guard zones (without
// them the sanitizer sees any read past the end). Reports the first difference per buffer.
template <typename T> void ExpectAgreement(const KernelCase<T>& c, Build build) {
    const bool fused = build != kSse2;
    std::vector<std::pair<int, int>> aliasings{{-1, -1}};
    aliasings.insert(aliasings.end(), c.aliases.begin(), c.aliases.end());
    for (int32_t count : Counts()) {
        for (const auto& alias : aliasings) {
            for (int32_t guard : {ArrayRig<T>::kGuard, 0}) {
                const uint32_t seed = static_cast<uint32_t>(count + 1000) * 31u;
                const std::vector<int32_t> sizes = c.sizes(count);
                ArrayRig<T> expected(sizes, guard, seed, c.specials);
                ArrayRig<T> plain(sizes, guard, seed, c.specials);
                ArrayRig<T> got(sizes, guard, seed, c.specials);
                c.reference(fused, expected.Arrays(alias).data(), count);
                c.reference(false, plain.Arrays(alias).data(), count);
                c.run(build, got.Arrays(alias).data(), count);
                for (size_t k = 0; k < sizes.size(); ++k) {
                    const std::vector<T>& want = expected.Buffers()[k];
                    const std::vector<T>& unfused = plain.Buffers()[k];
                    const std::vector<T>& have = got.Buffers()[k];
                    for (size_t i = 0; i < want.size(); ++i) {
                        const T tolerance =
                            4 * std::numeric_limits<T>::epsilon() * (std::abs(unfused[i]) + c.termScale);
                        const bool near = std::isfinite(unfused[i])
                                              ? std::abs(have[i] - unfused[i]) <= tolerance
                                              : SameValue(have[i], unfused[i]);
                        if (!SameValue(want[i], have[i]) || !near) {
                            ADD_FAILURE() << c.name << ": count " << count << ", array " << k << ", element "
                                          << static_cast<int64_t>(i) - guard
                                          << (alias.first >= 0 ? ", aliased " : ", separate ") << alias.first
                                          << "=" << alias.second << ", guard " << guard << ": expected "
                                          << want[i] << " (unfused " << unfused[i] << "), got " << have[i];
                            break;
                        }
                    }
                }
            }
        }
    }
}

// The pointer's routine after its first call at levels 2, 8 and 9 (those the host has), the first
// call's result against a later one's, and several threads racing through the first call.
// call(pointer) runs the kernel through the pointer on fixed inputs and returns what it wrote.
template <typename Fn, typename Call>
void ExpectDispatch(const char* name, YKernelPointer<Fn>& pointer, const YKernelVariants<Fn>& routines,
                    Call call) {
    SCOPED_TRACE(name);
    const int host = HostInstructionLevel();
    for (Build build : kBuilds) {
        if (host < kBuildLevel[build]) continue;
        ScopedInstructionLevelCap cap(kBuildLevel[build]);
        pointer.ResetForTesting();
        EXPECT_FALSE(pointer.IsResolved());
        const auto first = call(pointer);
        EXPECT_EQ(pointer.Get(), Pick(build, routines)) << "at level " << kBuildLevel[build];
        const auto later = call(pointer);
        EXPECT_EQ(first, later) << "at level " << kBuildLevel[build];
    }

    const auto wanted = call(pointer);
    pointer.ResetForTesting();
    constexpr int kThreads = 8;
    std::latch start(kThreads);
    std::vector<int> correct(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            correct[static_cast<size_t>(t)] = call(pointer) == wanted ? 1 : 0;
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(std::vector<int>(kThreads, 1), correct);
    const Fn held = pointer.Get();
    EXPECT_TRUE(held == routines.sse2 || held == routines.avx2 || held == routines.avx512);
}

} // namespace kernel_test
