/*
 * Checks how a CPUID snapshot becomes an instruction level from 0 to 9 and then an architecture
 * index from 0 to 8, and how names and report lines relate to that index. Hand-built snapshots
 * make the level table independent of the host, while a few tests compare the running machine with
 * what the kernel reports. The level cap is state shared by the whole process, so tests that read
 * the host level remove it first with a negative value. The rest covers the processor count,
 * reserving and resizing virtual memory by pages, and the text for system errors.
 */
#include "core/YProcessor.h"

#include "support/TextTestSupport.h"
#include "core/YException.h"
#include "core/text/YString.h"
#include "platform/LastError.h"
#include "platform/VirtualMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <set>
#include <sstream>
#include <string>

#include <cerrno>
#include <unistd.h>

namespace {

constexpr uint32_t Bit(int n) { return 1u << n; }

// A processor with everything the top level needs, and an operating system that saves all of it.
platform::CpuidSnapshot FullProcessor() {
    platform::CpuidSnapshot s;
    // 13 is the highest leaf the cases depend on: a maximum of 12 costs the AVX-512 level, and a
    // maximum of 6 costs the AVX2 level too.
    s.maxLeaf = 13;
    s.leaf1Edx = Bit(0) | Bit(15) | Bit(23) | Bit(24) | Bit(25) | Bit(26);
    s.leaf1Ecx = Bit(0) | Bit(9) | Bit(12) | Bit(19) | Bit(20) | Bit(23) | Bit(27) | Bit(28);
    s.leaf7Ebx = Bit(5) | Bit(16) | Bit(17) | Bit(30) | Bit(31);
    // Bits 5 and 6 are the opmask and upper ZMM state components. Bit 7 is left clear here, and
    // the "everything" case still expects level 9.
    s.leaf13Eax = Bit(5) | Bit(6);
    // What the operating system has enabled: x87, XMM, YMM, then the three AVX-512 components in
    // bits 5 to 7. A processor feature without its state here must not raise the level.
    s.xcr0 = Bit(0) | Bit(1) | Bit(2) | Bit(5) | Bit(6) | Bit(7);
    return s;
}

struct LevelCase {
    const char* name;
    platform::CpuidSnapshot cpu;
    int level;
    int architectureIndex;
};

// The pointer to member picks the register word to change, so one helper serves leaves 1, 7 and
// 13. Without(&S::leaf1Ecx, Bit(12)) clears FMA and keeps AVX and AVX2.
platform::CpuidSnapshot Without(uint32_t platform::CpuidSnapshot::*word, uint32_t bits) {
    platform::CpuidSnapshot s = FullProcessor();
    s.*word &= ~bits;
    return s;
}

// The mask is 64 bits wide before it is inverted, so clearing a low bit leaves the upper half of
// the word alone.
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
    // A level counts only when the ones below it hold: without SSSE3 the answer is 3, although the
    // SSE4.1 to AVX-512 bits are still set. Missing XMM state gives 6 rather than 1, because the
    // operating system's saved state matters from AVX upwards. The index is the level minus one,
    // except that level 0 also maps to index 0.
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

// Returns the flags of the first processor listed. The set is empty when the file cannot be opened
// or has no such line, which the caller treats as a reason to skip.
std::set<std::string> HostCpuFlags() {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        // Searching backwards from position 0 can match only at the start of the line, so this is
        // a prefix test.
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
    // The groups stand in level order: the first is level 1 and the ninth is level 9. "pni" is the
    // kernel's name for SSE3.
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
    // Counts complete groups and stops at the first missing flag. With "sse4_2" but no "popcnt",
    // five groups are complete and the result is 5, even if "avx" is present.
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
    // A cap left in place would lower GetCPUInstructionLevel but not the level computed from the
    // flags.
    SetCPUInstructionLevelCapForTesting(-1);
    EXPECT_EQ(GetCPUInstructionLevel(), LevelFromHostFlags(flags));
    EXPECT_EQ(GetCPUInstructionLevel(), InstructionLevelFromCpuid(platform::ReadCpuidSnapshot()));
    EXPECT_EQ(GetArchitectureIndex(), ArchitectureIndexFromLevel(GetCPUInstructionLevel()));
}

TEST(InstructionLevel, CapLowersTheAnswerUntilRemoved) {
    SetCPUInstructionLevelCapForTesting(-1);
    const int host = GetCPUInstructionLevel();
    SetCPUInstructionLevelCapForTesting(2);
    // The minimum keeps the test valid on a host whose own level is below 2.
    EXPECT_EQ(GetCPUInstructionLevel(), std::min(host, 2));
    EXPECT_EQ(GetArchitectureIndex(), ArchitectureIndexFromLevel(std::min(host, 2)));
    SetCPUInstructionLevelCapForTesting(0);
    EXPECT_EQ(GetCPUInstructionLevel(), 0);
    SetCPUInstructionLevelCapForTesting(100);
    EXPECT_EQ(GetCPUInstructionLevel(), host);
    // Another negative value removes the cap just as -1 does, and the test ends with no cap set
    // for those that follow.
    SetCPUInstructionLevelCapForTesting(-5);
    EXPECT_EQ(GetCPUInstructionLevel(), host);
}

TEST(ArchitectureIndexFromName, MatchesTheEightNamesIgnoringCase) {
    // The whole name has to match: one character less, one more or a trailing blank gives 0, the
    // index for no match. Narrow and UTF-16 names are both tried.
    const struct {
        YString name;
        int index;
    } cases[] = {
        {"SSE2", 1},
        {"sse3", 2},
        {"SsSe3", 3},
        {"SSE41", 4},
        {"sse42", 5},
        {"AVX", 6},
        {"avx2", 7},
        {"Avx512", 8},
        {YString(u"aVX512"), 8},
        {"SSE4.1", 0},
        {"SSS3", 0},
        {"AVX2 ", 0},
        {"AVX51", 0},
        {"AVX5120", 0},
        {"", 0},
        {YString(u"AVX\u00B2"), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ArchitectureIndexFromName(c.name), c.index) << ::testing::PrintToString(Text(c.name));
}

TEST(InstructionSetReport, LevelEightSaysYesUpToAvx2AndNoForAvx512) {
    YString report;
    // Level 8 is index 7, so the first seven lines say yes and the eighth, which needs level 9,
    // says no.
    GetInstructionSetReportForLevel(8, report);
    EXPECT_EQ(Text(report), u"Instruction set support:\n<p>"
                            u"SSE2: <cgreen>yes (not fully used)</cgreen>\n<p>"
                            u"SSE3: <cgreen>yes (not fully used)</cgreen>\n<p>"
                            u"SSS3: <cgreen>yes (not fully used)</cgreen>\n<p>"
                            u"SSE41: <cgreen>yes (not fully used)</cgreen>\n<p>"
                            u"SSE42: <cgreen>yes (not fully used)</cgreen>\n<p>"
                            u"AVX: <cgreen>yes (not fully used)</cgreen>\n<p>"
                            u"AVX2: <cgreen>yes (not fully used)</cgreen>\n<p>"
                            u"AVX512: <cred>no</cred>\n<p>");
}

TEST(InstructionSetReport, EachLineFollowsItsLevelAndTheHostReportUsesTheHostLevel) {
    YString report;
    GetInstructionSetReportForLevel(2, report);
    const std::u16string text = Text(report);
    EXPECT_NE(text.find(u"SSE2: <cgreen>"), std::u16string::npos);
    EXPECT_NE(text.find(u"SSE3: <cred>no</cred>"), std::u16string::npos);

    SetCPUInstructionLevelCapForTesting(-1);
    YString host, expected;
    GetInstructionSetReport(host);
    GetInstructionSetReportForLevel(GetCPUInstructionLevel(), expected);
    EXPECT_EQ(Text(host), Text(expected));
}

TEST(HardwareConcurrency, IsTheNumberOfOnlineProcessors) {
    EXPECT_EQ(GetHardwareConcurrency(), static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)));
}

// Whether a byte can be read, found without touching it: the kernel copies it into a pipe or fails.
bool IsReadable(const void* address) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    // For an address it cannot read, the kernel makes write return -1 instead of raising a signal.
    // One byte fits into the empty pipe, so the call does not block.
    const bool readable = write(fds[1], address, 1) == 1;
    close(fds[0]);
    close(fds[1]);
    return readable;
}

// Gives each test three reserved pages with nothing committed, and releases them afterwards.
class VirtualMemoryRegion : public ::testing::Test {
protected:
    void SetUp() override {
        m_base = static_cast<unsigned char*>(ReserveVirtualMemory(3 * m_page));
        // A failure here skips the test body, but TearDown still runs and passes null to
        // ReleaseVirtualMemory.
        ASSERT_NE(m_base, nullptr);
    }
    void TearDown() override { ReleaseVirtualMemory(m_base); }

    const int64_t m_page = static_cast<int64_t>(platform::PageSize());
    unsigned char* m_base = nullptr;
};

TEST_F(VirtualMemoryRegion, ReservedPagesAreNotCommitted) {
    EXPECT_FALSE(IsReadable(m_base));
    EXPECT_FALSE(IsReadable(m_base + 3 * m_page - 1));
}

TEST_F(VirtualMemoryRegion, GrowingWithinTheLastPageDoesNothing) {
    ResizeVirtualMemory(m_base, 0, 1);
    m_base[0] = 0x77;
    m_base[m_page - 1] = 0x78;
    // Sizes are in bytes but memory is committed in whole pages: 1 and m_page both round up to one
    // page, so nothing changes.
    ResizeVirtualMemory(m_base, 1, m_page);
    EXPECT_EQ(m_base[0], 0x77);
    EXPECT_FALSE(IsReadable(m_base + m_page));
}

TEST_F(VirtualMemoryRegion, OneByteMoreCommitsOnePage) {
    ResizeVirtualMemory(m_base, 0, m_page);
    // One byte past the page boundary raises the need from one page to two. The write below
    // reaches the last byte of the second page, and the third stays uncommitted.
    ResizeVirtualMemory(m_base, m_page, m_page + 1);
    m_base[2 * m_page - 1] = 0x42;
    EXPECT_EQ(m_base[2 * m_page - 1], 0x42);
    EXPECT_FALSE(IsReadable(m_base + 2 * m_page));
}

TEST_F(VirtualMemoryRegion, ShrinkingDecommitsTheTailAndKeepsTheRest) {
    ResizeVirtualMemory(m_base, 0, 3 * m_page);
    m_base[0] = 1;
    m_base[2 * m_page] = 2;
    ResizeVirtualMemory(m_base, 3 * m_page, m_page);
    EXPECT_EQ(m_base[0], 1);
    EXPECT_FALSE(IsReadable(m_base + m_page));
    EXPECT_FALSE(IsReadable(m_base + 2 * m_page));
    // Growing again commits fresh pages that read as zero, so the 2 written earlier must not
    // reappear.
    ResizeVirtualMemory(m_base, m_page, 3 * m_page);
    EXPECT_EQ(m_base[2 * m_page], 0); // decommitted contents are gone
}

TEST(VirtualMemory, ReserveRefusesEmptySizes) {
    EXPECT_EQ(ReserveVirtualMemory(0), nullptr);
    EXPECT_EQ(ReserveVirtualMemory(-4096), nullptr);
    // Releasing null must be accepted; the check is that the call returns.
    ReleaseVirtualMemory(nullptr);
}

TEST(VirtualMemory, FailedCommitThrowsWithTheSystemsReason) {
    // The first pages of the address space are never mapped, so committing there fails.
    void* unmapped = reinterpret_cast<void*>(platform::PageSize());
    try {
        // Going from 0 to 1 byte asks for one page to be committed at that address.
        ResizeVirtualMemory(unmapped, 0, 1);
        FAIL() << "no exception";
    } catch (const YException& e) {
        EXPECT_EQ(Text(e.GetMessage()), u"Error reallocating virtual memory: Cannot allocate memory");
        // The system's reason travels in the message, so the code stays 0.
        EXPECT_EQ(e.GetCode(), 0);
    }
}

TEST(LastErrorText, SystemTextOrFallback) {
    YString text;
    // Setting the error directly keeps the test independent of whatever system call failed last.
    platform::SetLastError(ENOENT);
    GetLastErrorText(text);
    EXPECT_EQ(Text(text), u"No such file or directory");
    // A number without a system description must give the fixed fallback text.
    platform::SetLastError(99999);
    GetLastErrorText(text);
    EXPECT_EQ(Text(text), u"No error description available.");
}

} // namespace
