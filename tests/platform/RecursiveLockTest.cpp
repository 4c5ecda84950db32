/*
 * Checks that a constant-initialised lock can be taken twice by its owner, refuses another thread
 * meanwhile, and opens to others once it is unlocked as often as it was taken.
 */
#include "platform/RecursiveLock.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

constinit platform::RecursiveLock g_staticLock;

TEST(RecursiveLock, OwnerMayTakeItAgainOtherThreadsMayNot) {
    g_staticLock.Lock();
    EXPECT_TRUE(g_staticLock.TryLock());
    bool otherTook = true;
    std::thread([&] { otherTook = g_staticLock.TryLock(); }).join();
    EXPECT_FALSE(otherTook);
    g_staticLock.Unlock();
    g_staticLock.Unlock();
    std::thread([&] {
        otherTook = g_staticLock.TryLock();
        if (otherTook) g_staticLock.Unlock();
    }).join();
    EXPECT_TRUE(otherTook);
}

} // namespace
