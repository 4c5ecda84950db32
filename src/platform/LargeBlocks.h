#pragma once

#include "platform/SystemThread.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <span>

namespace platform {

// Advises the system to back a large heap block with huge pages where it can, so that filling it
// costs a page fault per 2 MiB instead of one per 4 KiB. Only advice: blocks below a few
// megabytes, or a system without huge pages, are left as they are.
void AdviseLargeBlock(void* block, size_t bytes) noexcept;

// A block of at least the given size, 2 MiB aligned and advised as above, mapped fresh from the
// system: the system hands it out zero-filled, so no one has to clear it again. The block is
// unmapped when the last owner lets it go; null when the system refuses it.
std::shared_ptr<void> MapZeroedLargeBlock(size_t bytes) noexcept;

// Backs the whole pages of the block at once, on the calling thread, so that the writes that fill it
// later fault none. Only advice: a system that cannot back pages ahead of time leaves them to be
// backed on first touch.
void BackLargeBlock(void* block, size_t bytes) noexcept;

// A block whose pages a LargeBlockPopulator backs.
struct LargeBlockRange {
    void* block;
    size_t bytes;
};

// Backs the pages of large blocks on a thread of its own while their owner fills them from the
// front. The system clears every fresh page when it first backs it; done here, that clearing runs
// beside the filling instead of inside it. The pages are backed without being written, so the owner
// may write the blocks all the while. Only advice: a system that cannot back pages ahead of time, or
// refuses the thread, leaves the pages to be backed on first touch. The blocks must stay allocated
// until Finish has returned.
class LargeBlockPopulator {
public:
    LargeBlockPopulator() = default;
    LargeBlockPopulator(const LargeBlockPopulator&) = delete;
    LargeBlockPopulator& operator=(const LargeBlockPopulator&) = delete;
    ~LargeBlockPopulator() { Finish(); }

    // Starts backing the blocks (at most eight), taken in step: the first 2 MiB of each, then the
    // next 2 MiB of each, as a decoder fills its channels. Finishes an earlier run first.
    void Start(std::span<const LargeBlockRange> blocks) noexcept;
    // Stops backing pages and waits for the thread; nothing when none runs.
    void Finish() noexcept;

private:
    void Run() noexcept;

    LargeBlockRange m_blocks[8] = {};
    size_t m_count = 0;
    std::atomic<bool> m_stop{false};
    std::unique_ptr<OffProcessorThread> m_thread;
};

} // namespace platform
