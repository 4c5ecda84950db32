#include "platform/LargeBlocks.h"

#include <algorithm>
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

void LargeBlockPopulator::Start(std::span<const LargeBlockRange> blocks) noexcept {
    Finish();
#ifdef MADV_POPULATE_WRITE
    m_count = std::min(blocks.size(), std::size(m_blocks));
    std::copy_n(blocks.begin(), m_count, m_blocks);
    m_stop.store(false, std::memory_order_relaxed);
    try {
        // Off the owner's processor: there the thread would wait for the owner's turn, while the
        // owner touches the pages first.
        m_thread = std::make_unique<OffProcessorThread>([this] { Run(); }, CurrentProcessor());
    } catch (...) {
        // The pages are backed on first touch instead.
    }
#else
    (void)blocks;
#endif
}

void LargeBlockPopulator::Finish() noexcept {
    if (!m_thread) return;
    m_stop.store(true, std::memory_order_relaxed);
    m_thread.reset();
}

namespace {

// Backs the whole pages of one step of a block; false when the system will not (not supported here,
// or out of memory), and the owner's touches back the rest.
bool BackStep(const LargeBlockRange& range, size_t offset, size_t step) noexcept {
#ifdef MADV_POPULATE_WRITE
    constexpr uintptr_t kPage = 4096;
    // The partial pages at the ends are backed by the owner's writes.
    const uintptr_t first = reinterpret_cast<uintptr_t>(range.block) + offset;
    const uintptr_t last = reinterpret_cast<uintptr_t>(range.block) + std::min(range.bytes, offset + step);
    const uintptr_t start = (first + kPage - 1) & ~(kPage - 1);
    const uintptr_t end = last & ~(kPage - 1);
    return end <= start || madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE) == 0;
#else
    (void)range, (void)offset, (void)step;
    return false;
#endif
}

} // namespace

void BackLargeBlock(void* block, size_t bytes) noexcept {
    if (block && bytes) BackStep({block, bytes}, 0, bytes);
}

void LargeBlockPopulator::Run() noexcept {
    constexpr size_t kStep = size_t{2} << 20;
    size_t largest = 0;
    for (size_t i = 0; i < m_count; ++i) largest = std::max(largest, m_blocks[i].bytes);
    for (size_t offset = 0; offset < largest; offset += kStep)
        for (size_t i = 0; i < m_count; ++i) {
            if (m_stop.load(std::memory_order_relaxed)) return;
            if (offset < m_blocks[i].bytes && !BackStep(m_blocks[i], offset, kStep)) return;
        }
}

} // namespace platform
