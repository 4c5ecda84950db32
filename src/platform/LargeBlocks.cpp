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

} // namespace platform
