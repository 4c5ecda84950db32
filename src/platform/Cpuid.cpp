#include "platform/Cpuid.h"

#include <cpuid.h>

namespace platform {

namespace {

constexpr uint32_t kOsxsaveBit = 1u << 27;

struct CpuidRegisters {
    uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
};

CpuidRegisters Cpuid(uint32_t leaf, uint32_t subLeaf) {
    CpuidRegisters r;
    __cpuid_count(leaf, subLeaf, r.eax, r.ebx, r.ecx, r.edx);
    return r;
}

// XGETBV faults unless the operating system has set CR4.OSXSAVE, which CPUID leaf 1 mirrors; the
// caller checks that bit first. Encoded as bytes so no target option is needed for the instruction.
uint64_t ReadXcr0() {
    uint32_t eax = 0, edx = 0;
    __asm__ volatile(".byte 0x0f, 0x01, 0xd0" : "=a"(eax), "=d"(edx) : "c"(0));
    return (static_cast<uint64_t>(edx) << 32) | eax;
}

} // namespace

CpuidSnapshot ReadCpuidSnapshot() {
    CpuidSnapshot s;
    s.maxLeaf = Cpuid(0, 0).eax;
    if (s.maxLeaf >= 1) {
        const CpuidRegisters leaf1 = Cpuid(1, 0);
        s.leaf1Ecx = leaf1.ecx;
        s.leaf1Edx = leaf1.edx;
    }
    if (s.maxLeaf >= 7) {
        const CpuidRegisters leaf7 = Cpuid(7, 0);
        s.leaf7Ebx = leaf7.ebx;
        s.leaf7Ecx = leaf7.ecx;
    }
    if (s.maxLeaf >= 13) s.leaf13Eax = Cpuid(13, 0).eax;
    if (s.leaf1Ecx & kOsxsaveBit) s.xcr0 = ReadXcr0();
    return s;
}

} // namespace platform
