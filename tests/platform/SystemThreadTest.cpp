#include "platform/Semaphore.h"
#include "platform/SystemThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sched.h>

namespace {

using platform::SystemThread;

struct Probe {
    std::atomic<int> calls{0};
    std::atomic<int> processor{-1};
    platform::Semaphore release; // the entry waits here until the test lets it go
    bool waits = false;
};

void ProbeEntry(void* parameter) {
    auto* probe = static_cast<Probe*>(parameter);
    probe->processor = sched_getcpu();
    ++probe->calls;
    if (probe->waits) probe->release.Wait();
}

TEST(SystemThread, WaitsAtTheGateUntilResumedAndLeavesWithoutRunningWhenNeverResumed) {
    Probe probe;
    {
        auto thread = SystemThread::CreateSuspended(&ProbeEntry, &probe);
        ASSERT_TRUE(thread);
        EXPECT_FALSE(thread->WaitForEnd(20));
        EXPECT_FALSE(thread->IsResumed());
    }
    EXPECT_EQ(probe.calls, 0);

    auto thread = SystemThread::CreateSuspended(&ProbeEntry, &probe);
    thread->Resume();
    thread->Resume();
    EXPECT_TRUE(thread->WaitForEnd(SystemThread::kWaitForever));
    EXPECT_TRUE(thread->HasEnded());
    EXPECT_EQ(probe.calls, 1);
}

TEST(SystemThread, WaitWithALimitGivesUpWhileTheEntryRuns) {
    Probe probe;
    probe.waits = true;
    auto thread = SystemThread::CreateSuspended(&ProbeEntry, &probe);
    thread->Resume();
    EXPECT_FALSE(thread->WaitForEnd(0));
    EXPECT_FALSE(thread->WaitForEnd(10));
    probe.release.Post();
    EXPECT_TRUE(thread->WaitForEnd(60000));
}

TEST(SystemThread, LowersItsPriorityAndCarriesOnWhenARaiseIsRefused) {
    Probe probe;
    auto thread = SystemThread::CreateSuspended(&ProbeEntry, &probe);
    ASSERT_TRUE(thread->SetNiceValue(10));
    EXPECT_EQ(thread->GetNiceValue(), 10);
    // Only a privileged process may raise it again; either way the call counts as done.
    EXPECT_TRUE(thread->SetNiceValue(-20));
    EXPECT_TRUE(thread->GetNiceValue() == -20 || thread->GetNiceValue() == 10);
    thread->Resume();
}

TEST(SystemThread, BindsToTheGivenProcessorsWhateverTheirNumbers) {
    Probe probe;
    auto thread = SystemThread::CreateSuspended(&ProbeEntry, &probe);
    // A processor number far beyond any fixed-size set still fits the set built for it.
    ASSERT_TRUE(thread->BindToProcessors({0, 5000}));
    thread->Resume();
    ASSERT_TRUE(thread->WaitForEnd(60000));
    EXPECT_EQ(probe.processor, 0);
    EXPECT_TRUE(thread->BindToProcessors({})); // leaves it free
}

TEST(Semaphore, CountsPostsAndRefusesATryWhenEmpty) {
    platform::Semaphore semaphore(1);
    semaphore.Post();
    EXPECT_TRUE(semaphore.TryWait());
    semaphore.Wait();
    EXPECT_FALSE(semaphore.TryWait());
}

} // namespace
