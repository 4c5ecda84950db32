#include "system/threads/YSpinWait.h"

#include "platform/SystemTime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Runs the wait on a second thread and reports whether it came back within a generous number of
// looks (each look gives the processor away once). A wait that never returns fails the test instead of
// hanging it; its thread then keeps only state that outlives the test.
template <class Wait> bool ReturnsWithinLooks(Wait wait) {
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread waiter([done, wait] {
        wait();
        done->store(true);
    });
    for (int look = 0; look < 50'000'000 && !done->load(); ++look) std::this_thread::yield();
    if (!done->load()) {
        waiter.detach();
        return false;
    }
    waiter.join();
    return true;
}

TEST(SpinWaitWhileEqual, ReturnsWhenTheValuesDifferOrTheRoundEnds) {
    static const std::atomic<int32_t> one{1};
    static const std::atomic<int32_t> zero{0};
    static const std::atomic<int32_t> five{5};
    for (bool keepSpinning : {false, true}) {
        EXPECT_TRUE(ReturnsWithinLooks([=] { SpinWaitWhileEqual(one, zero, keepSpinning); }));
        // Equal values: each call ends after its round of tries, so a hundred calls end too.
        EXPECT_TRUE(ReturnsWithinLooks([=] {
            for (int i = 0; i < 100; ++i) SpinWaitWhileEqual(five, five, keepSpinning);
        }));
    }
}

TEST(SpinUntil, CountsTriesFromZeroAndStopsAtTheFirstTrue) {
    for (bool spin : {false, true}) {
        std::vector<uint32_t> numbers;
        SpinUntil(
            [&](uint32_t number) {
                numbers.push_back(number);
                return number == 2000; // past one round, so the give-away step is crossed
            },
            spin);
        ASSERT_EQ(numbers.size(), 2001u);
        for (uint32_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], i);
    }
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
