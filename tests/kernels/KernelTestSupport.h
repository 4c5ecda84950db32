#pragma once

#include "core/YProcessor.h"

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
