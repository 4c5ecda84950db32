#include "platform/InstructionLevel.h"

#include <algorithm>
#include <atomic>
#include <iterator>

#include <xmmintrin.h>

namespace {

constexpr uint32_t Bit(int n) { return 1u << n; }

bool HasAll(uint64_t word, uint64_t bits) { return (word & bits) == bits; }

// Leaf 1 EDX: FPU, CMOV, MMX, FXSR, SSE.
constexpr uint32_t kSseEdx = Bit(0) | Bit(15) | Bit(23) | Bit(24) | Bit(25);
constexpr uint32_t kSse2Edx = Bit(26);
// Leaf 1 ECX.
constexpr uint32_t kSse3Ecx = Bit(0);
constexpr uint32_t kSsse3Ecx = Bit(9);
constexpr uint32_t kFmaEcx = Bit(12);
constexpr uint32_t kSse41Ecx = Bit(19);
constexpr uint32_t kSse42PopcntEcx = Bit(20) | Bit(23);
constexpr uint32_t kOsxsaveEcx = Bit(27);
constexpr uint32_t kAvxEcx = Bit(28);
// XCR0: XMM and YMM state; opmask, upper halves of ZMM0-15 and ZMM16-31.
constexpr uint64_t kYmmStateXcr0 = Bit(1) | Bit(2);
constexpr uint64_t kZmmStateXcr0 = Bit(5) | Bit(6) | Bit(7);
// Leaf 7 EBX: AVX2; AVX-512 F, DQ, BW, VL (the subsets the level-9 kernels are built for).
constexpr uint32_t kAvx2Ebx = Bit(5);
constexpr uint32_t kAvx512Ebx = Bit(16) | Bit(17) | Bit(30) | Bit(31);
// Leaf 13 EAX: the processor's XSAVE handles the opmask and upper-ZMM components.
constexpr uint32_t kAvx512StateLeaf13 = Bit(5) | Bit(6);

bool HasAvx(const platform::CpuidSnapshot& cpu) {
    return HasAll(cpu.leaf1Ecx, kOsxsaveEcx) && HasAll(cpu.xcr0, kYmmStateXcr0) &&
           HasAll(cpu.leaf1Ecx, kAvxEcx);
}

// The AVX2 kernels fuse multiplications with additions, so the level that picks them needs FMA too.
bool HasAvx2(const platform::CpuidSnapshot& cpu) {
    return cpu.maxLeaf >= 7 && HasAll(cpu.leaf7Ebx, kAvx2Ebx) && HasAll(cpu.leaf1Ecx, kFmaEcx);
}

// A processor may advertise AVX-512 while the operating system leaves the ZMM state unsaved; the
// kernels would then crash or corrupt registers across a context switch.
bool HasAvx512(const platform::CpuidSnapshot& cpu) {
    return cpu.maxLeaf >= 13 && HasAll(cpu.leaf13Eax, kAvx512StateLeaf13) &&
           HasAll(cpu.leaf7Ebx, kAvx512Ebx) && HasAll(cpu.xcr0, kZmmStateXcr0);
}

std::atomic<int32_t> g_instructionLevel{-1};
std::atomic<int32_t> g_instructionLevelCap{-1};

} // namespace

int InstructionLevelFromCpuid(const platform::CpuidSnapshot& cpu) {
    if (cpu.maxLeaf == 0) return 0;
    const bool tests[] = {
        HasAll(cpu.leaf1Edx, kSseEdx),
        HasAll(cpu.leaf1Edx, kSse2Edx),
        HasAll(cpu.leaf1Ecx, kSse3Ecx),
        HasAll(cpu.leaf1Ecx, kSsse3Ecx),
        HasAll(cpu.leaf1Ecx, kSse41Ecx),
        HasAll(cpu.leaf1Ecx, kSse42PopcntEcx),
        HasAvx(cpu),
        HasAvx2(cpu),
        HasAvx512(cpu),
    };
    int level = 0;
    while (level < static_cast<int>(std::size(tests)) && tests[level]) ++level;
    return level;
}

int GetCPUInstructionLevel() {
    int32_t level = g_instructionLevel.load(std::memory_order_relaxed);
    if (level < 0) {
        // Threads that race here each compute the same value; no lock is needed.
        level = InstructionLevelFromCpuid(platform::ReadCpuidSnapshot());
        g_instructionLevel.store(level, std::memory_order_relaxed);
    }
    const int32_t cap = g_instructionLevelCap.load(std::memory_order_relaxed);
    return cap >= 0 ? std::min(level, cap) : level;
}

void SetCPUInstructionLevelCapForTesting(int cap) {
    g_instructionLevelCap.store(cap < 0 ? -1 : cap, std::memory_order_relaxed);
}

namespace platform {

void SetDenormalsToZeroForThread() {
    constexpr unsigned kFlushToZero = 0x8000;
    constexpr unsigned kDenormalsAreZero = 0x0040;
    _mm_setcsr(_mm_getcsr() | kFlushToZero | kDenormalsAreZero);
}

} // namespace platform
