#pragma once

#include "core/YProcessor.h"
#include "kernels/YKernelList.h"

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

// A kernel list row's promise: k<name> holds the routines its rule gives levels 0 to 7, 8 and 9.
#define KW_KERNEL_EXPECTED_BUILDS(name, Routine, builds)                                                     \
    [[maybe_unused]] const YKernelVariants<name##Fn> k##name KW_RULE_##builds(name);
