#pragma once

#include "core/Forward.h"
#include "platform/Cpuid.h"
#include "platform/InstructionLevel.h"

#include <cstdint>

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
