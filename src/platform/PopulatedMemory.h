#pragma once

#include <cstddef>

namespace platform {

// The size and alignment of the regions AllocatePopulatedMemory gives: one huge page.
inline constexpr size_t kPopulatedRegionSize = size_t{2} << 20;

// Readable and writable memory of kPopulatedRegionSize bytes, aligned to its size, asked to be one
// huge page and backed before it is returned. Touching fresh 4 KiB pages one by one costs a fault
// each, far more in virtual machines than the work done in them; pools that fill what they take
// at once spare that. Null, with the last error set, when the system refuses.
void* AllocatePopulatedMemory();

// Gives back whole pages of such memory: a region or any page-aligned part of one. Null does
// nothing.
void FreePopulatedMemory(void* memory, size_t size) noexcept;

} // namespace platform
