#include "platform/PopulatedMemory.h"

#include "platform/LastError.h"

#include <cstdint>
#include <sys/mman.h>

namespace platform {

void* AllocatePopulatedMemory() {
    // Twice the size is mapped so that an aligned region lies inside; the rest is unmapped.
    const size_t mapped = 2 * kPopulatedRegionSize;
    void* memory = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        SetLastErrorFromErrno();
        return nullptr;
    }
    auto* start = static_cast<char*>(memory);
    const uintptr_t address = reinterpret_cast<uintptr_t>(start);
    char* region =
        reinterpret_cast<char*>((address + kPopulatedRegionSize - 1) & ~uintptr_t{kPopulatedRegionSize - 1});
    if (region > start) munmap(start, static_cast<size_t>(region - start));
    char* end = region + kPopulatedRegionSize;
    if (start + mapped > end) munmap(end, static_cast<size_t>(start + mapped - end));
    // Both are advice: a system without huge pages or without populating still gives working
    // memory, backed page by page on first touch.
    madvise(region, kPopulatedRegionSize, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
    madvise(region, kPopulatedRegionSize, MADV_POPULATE_WRITE);
#endif
    return region;
}

void FreePopulatedMemory(void* memory, size_t size) noexcept {
    if (memory) munmap(memory, size);
}

} // namespace platform
