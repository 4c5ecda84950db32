#include "platform/LargeBlocks.h"

#include <cstdint>
#include <sys/mman.h>

namespace platform {

void AdviseLargeBlock(void* block, size_t bytes) noexcept {
    constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
    if (!block || bytes < 2 * kHugePage) return;
    // Only the whole huge pages inside the block: the advice applies to page-aligned ranges.
    const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(kHugePage - 1);
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

std::shared_ptr<void> MapZeroedLargeBlock(size_t bytes) noexcept {
    constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
    if (bytes == 0) return nullptr;
    const size_t rounded = (bytes + kHugePage - 1) & ~(kHugePage - 1);
    // Mapped with a huge page to spare, then cut to the aligned part.
    void* mapped = mmap(nullptr, rounded + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    const uintptr_t first = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t start = (first + kHugePage - 1) & ~(kHugePage - 1);
    if (start > first) munmap(mapped, start - first);
    if (const uintptr_t tail = first + kHugePage - start) munmap(reinterpret_cast<void*>(start + rounded), tail);
    void* block = reinterpret_cast<void*>(start);
    AdviseLargeBlock(block, rounded);
    try {
        return std::shared_ptr<void>(block, [rounded](void* mappedBlock) { munmap(mappedBlock, rounded); });
    } catch (...) {
        munmap(block, rounded);
        return nullptr;
    }
}

} // namespace platform
