#include "platform/PopulatedMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

// A region is aligned to its size, reads as zero, takes writes everywhere, and its halves go back
// to the system one at a time, as the document pools hand them out.
TEST(PopulatedMemory, RegionsAreAlignedZeroedAndFreedInParts) {
    constexpr size_t kSize = platform::kPopulatedRegionSize;
    auto* region = static_cast<unsigned char*>(platform::AllocatePopulatedMemory());
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(region) % kSize, 0u);
    for (size_t i = 0; i < kSize; i += 4096) ASSERT_EQ(region[i], 0) << i;
    EXPECT_EQ(region[kSize - 1], 0);
    std::memset(region, 0x5A, kSize);
    EXPECT_EQ(region[kSize / 2], 0x5A);
    auto* other = static_cast<unsigned char*>(platform::AllocatePopulatedMemory());
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, region);
    EXPECT_EQ(other[0], 0);
    platform::FreePopulatedMemory(region + kSize / 2, kSize / 2);
    EXPECT_EQ(region[0], 0x5A);
    platform::FreePopulatedMemory(region, kSize / 2);
    platform::FreePopulatedMemory(other, kSize);
    platform::FreePopulatedMemory(nullptr, kSize);
}

} // namespace
