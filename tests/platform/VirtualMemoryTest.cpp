/*
 * Checks the life of a memory region: reserved, committed, partly decommitted, committed again and
 * released. Reserving gives address space that cannot be accessed yet, committing makes pages
 * usable, and decommitting drops their content. Failures show in the return value and in the
 * thread's last error, which is cleared before a failing call so that an old code cannot pass for
 * a new one.
 */
#include "platform/LastError.h"
#include "platform/VirtualMemory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {

TEST(VirtualMemory, CommittedPagesAreWritableAndRecommittedOnesReadZero) {
    const size_t page = platform::PageSize();
    // One byte more than three pages: the reservation must round up to four, since the commit
    // below covers all four.
    auto* base = static_cast<unsigned char*>(platform::ReserveMemory(3 * page + 1));
    ASSERT_NE(base, nullptr);
    ASSERT_TRUE(platform::CommitMemory(base, 4 * page));
    std::memset(base, 0x5A, 4 * page);
    EXPECT_EQ(base[4 * page - 1], 0x5A);

    ASSERT_TRUE(platform::DecommitMemory(base + 2 * page, 2 * page));
    ASSERT_TRUE(platform::CommitMemory(base + 2 * page, 2 * page));
    EXPECT_EQ(base[2 * page - 1], 0x5A); // below the decommitted range: kept
    EXPECT_EQ(base[2 * page], 0);
    EXPECT_EQ(base[4 * page - 1], 0);
    EXPECT_TRUE(platform::ReleaseMemory(base));
}

TEST(VirtualMemory, ReleaseNeedsARegionBase) {
    const size_t page = platform::PageSize();
    auto* base = static_cast<unsigned char*>(platform::ReserveMemory(2 * page));
    ASSERT_NE(base, nullptr);
    platform::SetLastError(0);
    EXPECT_FALSE(platform::ReleaseMemory(base + page));
    EXPECT_EQ(platform::LastError(), EINVAL);
    EXPECT_TRUE(platform::ReleaseMemory(base));
    EXPECT_FALSE(platform::ReleaseMemory(base)); // already released
    EXPECT_TRUE(platform::ReleaseMemory(nullptr));
}

TEST(VirtualMemory, ZeroOrHugeReservationFails) {
    platform::SetLastError(0);
    EXPECT_EQ(platform::ReserveMemory(0), nullptr);
    EXPECT_EQ(platform::LastError(), EINVAL);
    platform::SetLastError(0);
    // Rounding SIZE_MAX up to whole pages would overflow, and any error code is accepted for it.
    EXPECT_EQ(platform::ReserveMemory(SIZE_MAX), nullptr);
    EXPECT_NE(platform::LastError(), 0);
    platform::SetLastError(0);
    EXPECT_EQ(platform::ReserveMemory(size_t{1} << 62), nullptr);
    EXPECT_EQ(platform::LastError(), ENOMEM);
}

TEST(VirtualMemoryDeathTest, ReservedButUncommittedPagesAreNotAccessible) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The volatile access keeps the compiler from dropping a write that nothing reads. Only the
    // death test's child process makes it; the parent goes on to release the region.
    auto* base = static_cast<volatile unsigned char*>(platform::ReserveMemory(platform::PageSize()));
    ASSERT_NE(base, nullptr);
    EXPECT_DEATH(base[0] = 1, "");
    platform::ReleaseMemory(const_cast<unsigned char*>(base));
}

} // namespace
