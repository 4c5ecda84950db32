#include "core/YProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <set>
#include <sstream>
#include <string>

namespace {

constexpr uint32_t Bit(int n) { return 1u << n; }

// A processor with everything the top level needs, and an operating system that saves all of it.
platform::CpuidSnapshot FullProcessor() {
    platform::CpuidSnapshot s;
    s.maxLeaf = 13;
    s.leaf1Edx = Bit(0) | Bit(15) | Bit(23) | Bit(24) | Bit(25) | Bit(26);
    s.leaf1Ecx = Bit(0) | Bit(9) | Bit(12) | Bit(19) | Bit(20) | Bit(23) | Bit(27) | Bit(28);
    s.leaf7Ebx = Bit(5) | Bit(16) | Bit(17) | Bit(30) | Bit(31);
    s.leaf13Eax = Bit(5) | Bit(6);
    s.xcr0 = Bit(0) | Bit(1) | Bit(2) | Bit(5) | Bit(6) | Bit(7);
    return s;
}

struct LevelCase {
    const char* name;
    platform::CpuidSnapshot cpu;
    int level;
    int architectureIndex;
};

platform::CpuidSnapshot Without(uint32_t platform::CpuidSnapshot::*word, uint32_t bits) {
    platform::CpuidSnapshot s = FullProcessor();
    s.*word &= ~bits;
    return s;
}

platform::CpuidSnapshot WithoutXcr0(uint64_t bits) {
    platform::CpuidSnapshot s = FullProcessor();
    s.xcr0 &= ~bits;
    return s;
}

platform::CpuidSnapshot WithMaxLeaf(uint32_t maxLeaf) {
    platform::CpuidSnapshot s = FullProcessor();
    s.maxLeaf = maxLeaf;
    return s;
}

using S = platform::CpuidSnapshot;

TEST(InstructionLevel, EachMissingFeatureStopsAtTheLevelBelowIt) {
    const LevelCase cases[] = {
        {"everything", FullProcessor(), 9, 8},
        {"no leaf above 0", WithMaxLeaf(0), 0, 0},
        {"no FPU", Without(&S::leaf1Edx, Bit(0)), 0, 0},
        {"no CMOV", Without(&S::leaf1Edx, Bit(15)), 0, 0},
        {"no SSE", Without(&S::leaf1Edx, Bit(25)), 0, 0},
        {"no SSE2", Without(&S::leaf1Edx, Bit(26)), 1, 0},
        {"no SSE3", Without(&S::leaf1Ecx, Bit(0)), 2, 1},
        {"no SSSE3", Without(&S::leaf1Ecx, Bit(9)), 3, 2},
        {"no SSE4.1", Without(&S::leaf1Ecx, Bit(19)), 4, 3},
        {"no POPCNT", Without(&S::leaf1Ecx, Bit(23)), 5, 4},
        {"no SSE4.2", Without(&S::leaf1Ecx, Bit(20)), 5, 4},
        {"no OSXSAVE", Without(&S::leaf1Ecx, Bit(27)), 6, 5},
        {"AVX2 without OS YMM state", WithoutXcr0(Bit(2)), 6, 5},
        {"no OS XMM state", WithoutXcr0(Bit(1)), 6, 5},
        {"no AVX", Without(&S::leaf1Ecx, Bit(28)), 6, 5},
        {"no leaf 7", WithMaxLeaf(6), 7, 6},
        {"no AVX2", Without(&S::leaf7Ebx, Bit(5)), 7, 6},
        {"AVX2 without FMA", Without(&S::leaf1Ecx, Bit(12)), 7, 6},
        {"no leaf 13", WithMaxLeaf(12), 8, 7},
        {"no XSAVE opmask state", Without(&S::leaf13Eax, Bit(5)), 8, 7},
        {"no XSAVE ZMM state", Without(&S::leaf13Eax, Bit(6)), 8, 7},
        {"no AVX-512 F", Without(&S::leaf7Ebx, Bit(16)), 8, 7},
        {"no AVX-512 DQ", Without(&S::leaf7Ebx, Bit(17)), 8, 7},
        {"no AVX-512 BW", Without(&S::leaf7Ebx, Bit(30)), 8, 7},
        {"no AVX-512 VL", Without(&S::leaf7Ebx, Bit(31)), 8, 7},
        {"AVX-512 without any OS ZMM state", WithoutXcr0(Bit(5) | Bit(6) | Bit(7)), 8, 7},
        {"AVX-512 without OS opmask state", WithoutXcr0(Bit(5)), 8, 7},
        {"AVX-512 without OS upper ZMM16-31", WithoutXcr0(Bit(7)), 8, 7},
    };
    for (const LevelCase& c : cases) {
        const int level = InstructionLevelFromCpuid(c.cpu);
        EXPECT_EQ(level, c.level) << c.name;
        EXPECT_EQ(ArchitectureIndexFromLevel(level), c.architectureIndex) << c.name;
    }
}

std::set<std::string> HostCpuFlags() {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("flags", 0) != 0) continue;
        std::istringstream words(line.substr(line.find(':') + 1));
        std::set<std::string> flags;
        for (std::string word; words >> word;) flags.insert(word);
        return flags;
    }
    return {};
}

// The kernel clears "avx" and the AVX-512 flags when it does not save their state, so its flags
// give the level by an independent route.
int LevelFromHostFlags(const std::set<std::string>& flags) {
    const std::initializer_list<const char*> levels[] = {
        {"fpu", "cmov", "mmx", "fxsr", "sse"},
        {"sse2"},
        {"pni"},
        {"ssse3"},
        {"sse4_1"},
        {"sse4_2", "popcnt"},
        {"avx"},
        {"avx2", "fma"},
        {"avx512f", "avx512bw", "avx512dq", "avx512vl"},
    };
    int level = 0;
    for (const auto& needed : levels) {
        for (const char* flag : needed)
            if (!flags.count(flag)) return level;
        ++level;
    }
    return level;
}

TEST(InstructionLevel, HostLevelAgreesWithTheKernelsCpuFlags) {
    const std::set<std::string> flags = HostCpuFlags();
    if (flags.empty()) GTEST_SKIP() << "/proc/cpuinfo has no flags line";
    SetCPUInstructionLevelCapForTesting(-1);
    EXPECT_EQ(GetCPUInstructionLevel(), LevelFromHostFlags(flags));
    EXPECT_EQ(GetCPUInstructionLevel(), InstructionLevelFromCpuid(platform::ReadCpuidSnapshot()));
    EXPECT_EQ(GetArchitectureIndex(), ArchitectureIndexFromLevel(GetCPUInstructionLevel()));
}

TEST(InstructionLevel, CapLowersTheAnswerUntilRemoved) {
    SetCPUInstructionLevelCapForTesting(-1);
    const int host = GetCPUInstructionLevel();
    SetCPUInstructionLevelCapForTesting(2);
    EXPECT_EQ(GetCPUInstructionLevel(), std::min(host, 2));
    EXPECT_EQ(GetArchitectureIndex(), ArchitectureIndexFromLevel(std::min(host, 2)));
    SetCPUInstructionLevelCapForTesting(0);
    EXPECT_EQ(GetCPUInstructionLevel(), 0);
    SetCPUInstructionLevelCapForTesting(100);
    EXPECT_EQ(GetCPUInstructionLevel(), host);
    SetCPUInstructionLevelCapForTesting(-5);
    EXPECT_EQ(GetCPUInstructionLevel(), host);
}

} // namespace
