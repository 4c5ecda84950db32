#include "core/YProcessor.h"

#include "core/YException.h"
#include "core/text/YString.h"
#include "platform/LastError.h"
#include "platform/VirtualMemory.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>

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

int ArchitectureIndexFromLevel(int level) { return std::max(level - 1, 0); }

int GetArchitectureIndex() { return ArchitectureIndexFromLevel(GetCPUInstructionLevel()); }

namespace {

struct InstructionSet {
    const char* name;
    const char* reportLabel;
    int level;
};

// The report's third label is the system's own spelling and stays as it is.
constexpr InstructionSet kInstructionSets[] = {
    {"SSE2", "SSE2", 2},   {"SSE3", "SSE3", 3}, {"SSSE3", "SSS3", 4}, {"SSE41", "SSE41", 5},
    {"SSE42", "SSE42", 6}, {"AVX", "AVX", 7},   {"AVX2", "AVX2", 8},  {"AVX512", "AVX512", 9},
};

char16_t FoldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

bool EqualsAsciiNoCase(const YString& text, const char* ascii) {
    return text.VisitText([ascii](const auto* chars, int32_t length) {
        for (int32_t i = 0; i < length; ++i) {
            if (ascii[i] == 0 || FoldAscii(chars[i]) != FoldAscii(static_cast<unsigned char>(ascii[i])))
                return false;
        }
        return ascii[length] == 0;
    });
}

// The number of whole pages that size bytes need; 0 for 0 or less.
int64_t PagesFor(int64_t size, int64_t page) {
    if (size <= 0) return 0;
    return size / page + (size % page != 0 ? 1 : 0);
}

} // namespace

int ArchitectureIndexFromName(const YString& name) {
    for (const InstructionSet& set : kInstructionSets) {
        if (EqualsAsciiNoCase(name, set.name)) return ArchitectureIndexFromLevel(set.level);
    }
    return 0;
}

void GetInstructionSetReportForLevel(int level, YString& report) {
    report = YString("Instruction set support:\n<p>");
    for (const InstructionSet& set : kInstructionSets) {
        report.Append(YString::FromLiteral(set.reportLabel));
        report.Append(YString(": "));
        report.Append(level >= set.level ? YString("<cgreen>yes (not fully used)</cgreen>")
                                         : YString("<cred>no</cred>"));
        report.Append(YString("\n<p>"));
    }
}

void GetInstructionSetReport(YString& report) {
    GetInstructionSetReportForLevel(GetCPUInstructionLevel(), report);
}

int GetHardwareConcurrency() { return static_cast<int>(std::thread::hardware_concurrency()); }

void* ReserveVirtualMemory(int64_t size) {
    if (size <= 0) return nullptr;
    return platform::ReserveMemory(static_cast<size_t>(size));
}

void ResizeVirtualMemory(void* base, int64_t oldSize, int64_t newSize) {
    const int64_t page = static_cast<int64_t>(platform::PageSize());
    const int64_t oldPages = PagesFor(oldSize, page);
    const int64_t newPages = PagesFor(newSize, page);
    if (oldPages == newPages) return;
    const int64_t firstPage = std::min(oldPages, newPages);
    void* start = static_cast<std::byte*>(base) + firstPage * page;
    const size_t length = static_cast<size_t>((std::max(oldPages, newPages) - firstPage) * page);
    const bool done =
        newPages > oldPages ? platform::CommitMemory(start, length) : platform::DecommitMemory(start, length);
    if (!done) {
        YString message("Error reallocating virtual memory: ");
        YString reason;
        GetLastErrorText(reason);
        message.Append(reason);
        throw YException(message, 0);
    }
}

void ReleaseVirtualMemory(void* base) { platform::ReleaseMemory(base); }

void GetLastErrorText(YString& text) {
    const std::string description = platform::ErrorText(platform::LastError());
    // The system's descriptions are English ASCII, so the 8-bit copy loses nothing.
    text = description.empty() ? YString("No error description available.")
                               : YString::FromCString(description.c_str());
}
