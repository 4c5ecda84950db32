#include "system/YSpinWait.h"

#include "platform/SystemTime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(SpinWaitWhileEqual, ReturnsAtOnceWhenTheValuesDiffer) {
    const std::atomic<int32_t> watched{1};
    const std::atomic<int32_t> compared{0};
    for (bool keepSpinning : {false, true}) SpinWaitWhileEqual(watched, compared, keepSpinning);
}

TEST(SpinWaitWhileEqual, GivesUpAfterOneRoundWhileTheValuesStayEqual) {
    const std::atomic<int32_t> watched{5};
    const std::atomic<int32_t> compared{5};
    // Each call returns by itself; a wait without end would hang the test.
    for (bool keepSpinning : {false, true})
        for (int i = 0; i < 100; ++i) SpinWaitWhileEqual(watched, compared, keepSpinning);
}

TEST(SpinWaitWhileEqual, CalledInALoopSeesAnotherThreadsChange) {
    std::atomic<int32_t> busy{3};
    const std::atomic<int32_t> idle{0};
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i) {
            SleepMilliseconds(1);
            busy.fetch_sub(1);
        }
    });
    while (busy.load() != 0) SpinWaitWhileEqual(busy, busy, false); // as the pool waits for its busy count
    worker.join();
    EXPECT_EQ(busy.load(), idle.load());
}

TEST(SleepMilliseconds, WaitsAtLeastTheTimeAsked) {
    const uint32_t start = platform::MonotonicMilliseconds();
    SleepMilliseconds(20);
    EXPECT_GE(platform::MonotonicMilliseconds() - start, 20u);
    SleepMilliseconds(0); // only gives the time slice away
}

} // namespace
