#pragma once

#include "core/YProcessor.h"
#include "kernels/YKernelList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

// Caps the processor level for the lifetime of the object; the level answers at most the cap.
class ScopedInstructionLevelCap {
public:
    explicit ScopedInstructionLevelCap(int cap) { SetCPUInstructionLevelCapForTesting(cap); }
    ~ScopedInstructionLevelCap() { SetCPUInstructionLevelCapForTesting(-1); }
    ScopedInstructionLevelCap(const ScopedInstructionLevelCap&) = delete;
    ScopedInstructionLevelCap& operator=(const ScopedInstructionLevelCap&) = delete;
};

// The level of the processor the tests run on, without any cap.
inline int HostInstructionLevel() {
    SetCPUInstructionLevelCapForTesting(-1);
    return GetCPUInstructionLevel();
}

// The builds of a kernel in the order of the variant records, and the processor level each needs.
enum Build { kSse2, kAvx2, kAvx512 };
constexpr Build kBuilds[] = {kSse2, kAvx2, kAvx512};
constexpr int kBuildLevel[] = {2, 8, 9};
inline const char* BuildName(Build b) {
    static const char* const names[] = {"SSE2", "AVX2", "AVX-512"};
    return names[b];
}
inline bool HostRuns(Build b) { return HostInstructionLevel() >= kBuildLevel[b]; }

inline std::string BuildParamName(const ::testing::TestParamInfo<Build>& info) {
    static const char* const names[] = {"Sse2", "Avx2", "Avx512"};
    return names[info.param];
}

// The routines of the segment kernels: a map of given positions, a fill of evenly spaced ones.
template <class T> using MapFn = void (*)(const double*, T*, const T*, int32_t);
template <class T> using FillFn = void (*)(const double*, T*, double, double, int32_t);

// The bit pattern of a float or a double, for comparing results exactly.
template <typename T> using Bits = std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>;

template <typename T> Bits<T> BitsOf(T value) {
    Bits<T> bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// A kernel list row's promise: k<name> holds the routines its rule gives levels 0 to 7, 8 and 9.
#define KW_KERNEL_EXPECTED_BUILDS(name, Routine, builds)                                                     \
    [[maybe_unused]] const YKernelVariants<name##Fn> k##name KW_RULE_##builds(name);
