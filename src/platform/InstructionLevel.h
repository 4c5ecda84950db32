#pragma once

// The processor's instruction-set level. It sits on the platform layer, under everything else, because
// the vector kernels choose their builds by it before any framework service exists; the names are the
// framework's own.

#include "platform/Cpuid.h"

// The processor's instruction-set level, 0 (unusable) to 9 (AVX-512), computed once per run.
int GetCPUInstructionLevel();

// Test hook: while a cap of 0 or more is set, GetCPUInstructionLevel answers at most the cap.
// A negative cap removes it. Only tests call this.
void SetCPUInstructionLevelCapForTesting(int cap);

// The level that the given feature words allow: 1 SSE, 2 SSE2, 3 SSE3, 4 SSSE3, 5 SSE4.1,
// 6 SSE4.2 with POPCNT, 7 AVX with the YMM state saved, 8 AVX2 with FMA, 9 AVX-512 F/BW/DQ/VL with the
// opmask and ZMM state saved. Each level needs every test of the levels below it.
int InstructionLevelFromCpuid(const platform::CpuidSnapshot& cpu);

namespace platform {

// Sets flush-to-zero and denormals-are-zero for the calling thread's SSE arithmetic.
void SetDenormalsToZeroForThread();

} // namespace platform
