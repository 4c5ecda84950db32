#pragma once

#include <cstdint>

class YString;

// The processor's instruction-set level, 0 (unusable) to 9 (AVX-512), computed once per run.
int GetCPUInstructionLevel();

// Test hook: while a cap of 0 or more is set, GetCPUInstructionLevel answers at most the cap.
// A negative cap removes it. Only tests call this.
void SetCPUInstructionLevelCapForTesting(int cap);
