/*
 * Checks threads that are created suspended, set up by their creator and then resumed. ProbeEntry
 * runs on the new thread and records its processor and nice value in a Probe, which the test reads
 * once the thread has ended. Start settings are made before Resume, so the entry must already find
 * them in force. Nice values and processor sets belong to single threads on Linux, so the tests
 * also check that the creating thread keeps its own.
 */
#include "platform/Semaphore.h"
#include "platform/SystemThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <sched.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

using platform::SystemThread;

// The start values are ones no run can record: nice values lie between -20 and 19 and processor
// numbers begin at 0, so -100 and -1 mean that nothing was stored.
struct Probe {
    std::atomic<int> calls{0};
    std::atomic<int> processor{-1};
    std::atomic<int> nice{-100};
    platform::Semaphore release; // the entry waits here until the test lets it go
    bool waits = false;
};

void ProbeEntry(void* parameter) {
    auto* probe = static_cast<Probe*>(parameter);
    probe->processor = sched_getcpu();
    // A nice value of -1 is valid and looks like the error return, so errno is cleared first and
    // decides whether the call failed.
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    if (errno == 0) probe->nice = nice;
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
    // A second Resume must not run the entry again: calls stays at 1.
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
    // Without this post the entry would stay in its wait and the thread could not end.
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
    // The value is -20 where the raise was allowed, otherwise still the 10 set before.
    EXPECT_TRUE(thread->GetNiceValue() == -20 || thread->GetNiceValue() == 10);
    // The test ends without waiting. The thread is declared after the probe, so it is destroyed
    // first, while the probe its entry writes to still exists.
    thread->Resume();
}

TEST(SystemThread, GivesItselfTheStartNiceValueBeforeItsEntryRuns) {
    Probe probe;
    auto thread = SystemThread::CreateSuspended(&ProbeEntry, &probe);
    thread->SetStartNiceValue(12);
    thread->Resume();
    ASSERT_TRUE(thread->WaitForEnd(60000));
    EXPECT_EQ(probe.nice, 12);
    // The value the others see is the thread's own, not the creator's.
    errno = 0;
    EXPECT_NE(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())), 12);
}

TEST(SystemThread, AThreadOfAnyKindLowersOnlyItsOwnPriority) {
    errno = 0;
    const int before = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    ASSERT_EQ(errno, 0);
    int nice = -100;
    std::thread([&] {
        // Raising the nice value needs no privilege, so the target lies above the current value
        // where possible: 13 from the usual 0, or 19 when the process already runs at 13 or more.
        platform::SetCallingThreadNiceValue(before < 13 ? 13 : 19);
        errno = 0;
        const int own = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
        if (errno == 0) nice = own;
    }).join();
    EXPECT_EQ(nice, before < 13 ? 13 : 19);
    // The calling thread's creator keeps its own, and so does the process.
    errno = 0;
    EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())), before);
    // The process id is also the id of the main thread, so this reads the main thread's value.
    EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(getpid())), before);
}

TEST(SystemThread, LeavesTheStartProcessorToLeaveBeforeItsEntryRuns) {
    cpu_set_t process;
    ASSERT_EQ(sched_getaffinity(0, sizeof(process), &process), 0);
    if (CPU_COUNT(&process) < 2) GTEST_SKIP() << "one processor only";
    const int own = sched_getcpu();
    Probe probe;
    auto thread = SystemThread::CreateSuspended(&ProbeEntry, &probe);
    thread->SetStartProcessorToLeave(own);
    thread->Resume();
    ASSERT_TRUE(thread->WaitForEnd(60000));
    EXPECT_GE(probe.processor, 0);
    EXPECT_NE(probe.processor, own);
}

// A thread keeps off a processor only where the process has others; the thread that asks for it
// is the only one bound.
TEST(SystemThread, AThreadKeepsOffAProcessorOnlyWhereThereAreOthers) {
    cpu_set_t process;
    ASSERT_EQ(sched_getaffinity(0, sizeof(process), &process), 0);
    const int processor = sched_getcpu();
    ASSERT_GE(processor, 0);
    // Runs keepOff on a fresh thread and returns the processors that thread may use afterwards. A
    // new thread inherits its creator's set, so each case starts from the same one, and the join
    // makes sure the set is written before it is returned.
    const auto allowedAfter = [](const std::function<void()>& keepOff) {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        std::thread([&] {
            keepOff();
            sched_getaffinity(0, sizeof(allowed), &allowed);
        }).join();
        return allowed;
    };
    const cpu_set_t kept = allowedAfter([&] { platform::KeepCallingThreadOffProcessor(processor); });
    if (CPU_COUNT(&process) > 1) {
        EXPECT_FALSE(CPU_ISSET(processor, &kept));
        EXPECT_EQ(CPU_COUNT(&kept), CPU_COUNT(&process) - 1);
    } else {
        EXPECT_TRUE(CPU_EQUAL(&kept, &process));
    }
    // With one processor left, and for a processor the process may not use, nothing changes.
    cpu_set_t single;
    // A local cpu_set_t starts with undefined bits, so it is emptied before the one processor is
    // added.
    CPU_ZERO(&single);
    CPU_SET(processor, &single);
    const cpu_set_t alone = allowedAfter([&] {
        sched_setaffinity(0, sizeof(single), &single);
        platform::KeepCallingThreadOffProcessor(processor);
    });
    EXPECT_TRUE(CPU_EQUAL(&alone, &single));
    const cpu_set_t unknown = allowedAfter([] { platform::KeepCallingThreadOffProcessor(-1); });
    EXPECT_TRUE(CPU_EQUAL(&unknown, &process));
    cpu_set_t own;
    ASSERT_EQ(sched_getaffinity(0, sizeof(own), &own), 0);
    EXPECT_TRUE(CPU_EQUAL(&own, &process));
}

TEST(SystemThread, BindsToTheGivenProcessorsWhateverTheirNumbers) {
    Probe probe;
    auto thread = SystemThread::CreateSuspended(&ProbeEntry, &probe);
    // A processor number far beyond any fixed-size set still fits the set built for it.
    ASSERT_TRUE(thread->BindToProcessors({0, 5000}));
    thread->Resume();
    ASSERT_TRUE(thread->WaitForEnd(60000));
    // The kernel ignores processors in the set that the machine does not have, which normally
    // leaves processor 0 as the one to run on.
    EXPECT_EQ(probe.processor, 0);
    EXPECT_TRUE(thread->BindToProcessors({})); // leaves it free
}

TEST(Semaphore, CountsPostsAndRefusesATryWhenEmpty) {
    // The start count of 1 and one post allow two waits. If either were lost, Wait would block for
    // good instead of failing.
    platform::Semaphore semaphore(1);
    semaphore.Post();
    EXPECT_TRUE(semaphore.TryWait());
    semaphore.Wait();
    EXPECT_FALSE(semaphore.TryWait());
}

} // namespace
