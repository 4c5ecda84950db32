#pragma once

#include <cstdint>

namespace platform {

// The processor's feature words as CPUID and XGETBV report them. Leaves the processor does not offer,
// and XGETBV when the operating system has not enabled XSAVE, are left zero, so a snapshot can always be
// read field by field.
struct CpuidSnapshot {
    uint32_t maxLeaf = 0; // leaf 0 EAX
    uint32_t leaf1Ecx = 0;
    uint32_t leaf1Edx = 0;
    uint32_t leaf7Ebx = 0; // leaf 7, sub-leaf 0
    uint32_t leaf7Ecx = 0;
    uint32_t leaf13Eax = 0; // leaf 13, sub-leaf 0: the XSAVE state components the processor supports
    uint64_t xcr0 = 0;      // XGETBV(0): the state components the operating system saves
};

// Reads the running processor's feature words.
CpuidSnapshot ReadCpuidSnapshot();

} // namespace platform
