/*
 * Checks that a failed platform call leaves its error code with the calling thread alone, and that
 * codes turn into the system's text or an empty string.
 */
#include "platform/LastError.h"
#include "platform/VirtualMemory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

namespace {

TEST(LastError, FailingCallSetsItForItsOwnThreadOnly) {
    platform::SetLastError(0);
    int x = 0;
    // The address of a local variable is not the base of a reserved region, so the release must
    // fail.
    EXPECT_FALSE(platform::ReleaseMemory(&x));
    EXPECT_EQ(platform::LastError(), EINVAL);
    int otherThreads = -1;
    std::thread([&] { otherThreads = platform::LastError(); }).join();
    EXPECT_EQ(otherThreads, 0);
    EXPECT_EQ(platform::LastError(), EINVAL);
}

TEST(LastError, TextIsTheSystemsOrEmptyForUnknownCodes) {
    EXPECT_EQ(platform::ErrorText(ENOENT), "No such file or directory");
    EXPECT_EQ(platform::ErrorText(ENOMEM), "Cannot allocate memory");
    EXPECT_EQ(platform::ErrorText(99999), "");
    EXPECT_EQ(platform::ErrorText(-1), "");
}

} // namespace
