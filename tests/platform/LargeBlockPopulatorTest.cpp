#include "platform/LargeBlocks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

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

} // namespace
