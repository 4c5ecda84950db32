#pragma once

#include "core/Forward.h"
#include "platform/Cpuid.h"

#include <cstdint>

// The processor's instruction-set level, 0 (unusable) to 9 (AVX-512), computed once per run.
int GetCPUInstructionLevel();

// Test hook: while a cap of 0 or more is set, GetCPUInstructionLevel answers at most the cap.
// A negative cap removes it. Only tests call this.
void SetCPUInstructionLevelCapForTesting(int cap);

// The level that the given feature words allow: 1 SSE, 2 SSE2, 3 SSE3, 4 SSSE3, 5 SSE4.1,
// 6 SSE4.2 with POPCNT, 7 AVX with the YMM state saved, 8 AVX2 with FMA, 9 AVX-512 F/BW/DQ/VL with the
// opmask and ZMM state saved. Each level needs every test of the levels below it.
int InstructionLevelFromCpuid(const platform::CpuidSnapshot& cpu);

// The installer's architecture index of a level: the level - 1, at least 0.
int ArchitectureIndexFromLevel(int level);

// The architecture index of this processor.
int GetArchitectureIndex();

// The architecture index of an instruction-set name ("SSE2", "SSE3", "SSSE3", "SSE41", "SSE42", "AVX",
// "AVX2", "AVX512" give 1 to 8, letter case ignored); any other name gives 0.
int ArchitectureIndexFromName(const YString& name);

// The support of each instruction set as markup text for the GUI, for this processor or for a level.
void GetInstructionSetReport(YString& report);
void GetInstructionSetReportForLevel(int level, YString& report);

// The number of hardware threads, or 0 when unknown.
int GetHardwareConcurrency();

// Reserves address space of size bytes (rounded up to whole pages) with no page committed; null for a
// size of 0 or less or when the system refuses.
void* ReserveVirtualMemory(int64_t size);

// Commits or decommits pages at the end of a region from ReserveVirtualMemory so that exactly the
// pages covering newSize bytes are committed. Throws YException when the system refuses.
void ResizeVirtualMemory(void* base, int64_t oldSize, int64_t newSize);

// Releases a whole region from ReserveVirtualMemory; null does nothing.
void ReleaseVirtualMemory(void* base);

// The system's text for the calling thread's last error.
void GetLastErrorText(YString& text);
