#include "platform/LargeBlocks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

struct FreeBlock {
    void operator()(void* block) const noexcept { std::free(block); }
};

// The pages are backed while the owner writes the blocks from the front, the way a decoder fills
// its channels: backing never changes what was written, and stopping early or twice is harmless.
TEST(LargeBlockPopulator, BackingLeavesTheOwnersWritesAlone) {
    constexpr size_t kValues = size_t{6} << 20;
    std::unique_ptr<uint32_t, FreeBlock> first(static_cast<uint32_t*>(std::aligned_alloc(32, kValues * 4)));
    std::unique_ptr<uint32_t, FreeBlock> second(
        static_cast<uint32_t*>(std::aligned_alloc(32, kValues * 4 - 96)));
    ASSERT_TRUE(first && second);
    const platform::LargeBlockRange ranges[] = {{first.get(), kValues * 4}, {second.get(), kValues * 4 - 96}};
    platform::LargeBlockPopulator populator;
    populator.Finish();
    populator.Start(ranges);
    for (size_t i = 0; i < kValues - 24; ++i) {
        first.get()[i] = static_cast<uint32_t>(i * 2654435761u);
        second.get()[i] = static_cast<uint32_t>(~i);
    }
    populator.Finish();
    populator.Finish();
    size_t wrong = 0;
    for (size_t i = 0; i < kValues - 24; ++i)
        wrong += first.get()[i] != static_cast<uint32_t>(i * 2654435761u) ||
                 second.get()[i] != static_cast<uint32_t>(~i);
    EXPECT_EQ(wrong, 0u);
    // Started again and left running: destruction stops it before the blocks go.
    populator.Start(ranges);
}

// How many of the block's pages are backed.
size_t BackedPages(void* block, size_t bytes) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> resident((bytes + page - 1) / page);
    if (mincore(block, bytes, resident.data()) != 0) return 0;
    size_t backed = 0;
    for (unsigned char bits : resident) backed += bits & 1;
    return backed;
}

// A fresh block is backed at once, every page of it, and keeps what was written before; a system
// that cannot back pages ahead leaves it to first touch.
TEST(LargeBlockPopulator, BackingABlockAtOnceBacksEveryPageAndKeepsItsContent) {
    constexpr size_t kBytes = size_t{5} << 20;
    std::shared_ptr<void> block = platform::MapZeroedLargeBlock(kBytes);
    ASSERT_TRUE(block);
    auto* values = static_cast<uint32_t*>(block.get());
    values[7] = 0xC0FFEEu;
    platform::BackLargeBlock(block.get(), kBytes);
    const size_t pages = kBytes / static_cast<size_t>(sysconf(_SC_PAGESIZE));
#ifdef MADV_POPULATE_WRITE
    if (madvise(block.get(), 4096, MADV_POPULATE_WRITE) == 0) {
        EXPECT_EQ(BackedPages(block.get(), kBytes), pages);
    }
#endif
    size_t wrong = values[7] != 0xC0FFEEu;
    for (size_t i = 8; i < kBytes / 4; ++i) wrong += values[i] != 0;
    EXPECT_EQ(wrong, 0u);
    platform::BackLargeBlock(nullptr, kBytes);
    platform::BackLargeBlock(block.get(), 0);
}

} // namespace
