/*
 * Tests the thread pool's five priority lists, follow-up tasks, requeuing, skipping and shutdown
 * with real worker threads. Task bodies supplied by the tests record their order or block on
 * signals, and the test thread waits until a condition holds instead of sleeping for a fixed time.
 * Many tests queue behind a single held worker, which makes the run order predictable. The pool
 * works on tasks through plain pointers and the tests own them, so a task must be idle or its pool
 * stopped before it is destroyed.
 */
#include "system/threads/YThreadPool.h"

#include "platform/ProcessorTopology.h"

#include "SystemTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// A task whose body is given by the test.
class FunctionTask final : public YTask {
public:
    explicit FunctionTask(std::function<void(YThreadPool&)> body) : m_body(std::move(body)) {}
    // The count goes up before the body runs, so a body sees 1 during its first run. Several
    // bodies below use this to act once and return at once on later runs.
    void Run(YThreadPool& pool, YWorkerThread&) override {
        ++runs;
        m_body(pool);
    }
    // Atomic because the test thread polls it while a worker raises it.
    std::atomic<int> runs{0};

private:
    std::function<void(YThreadPool&)> m_body;
};

// The order in which task bodies ran.
class RunOrder {
public:
    // The name is copied into the returned function, but the recorder is held by pointer and must
    // outlive the tasks that use it.
    std::function<void(YThreadPool&)> Record(std::string name) {
        return [this, name](YThreadPool&) {
            std::lock_guard lock(m_mutex);
            m_names.push_back(name);
        };
    }
    // Gives a copy made under the lock, so the caller can compare it while workers may still add
    // names.
    std::vector<std::string> Names() {
        std::lock_guard lock(m_mutex);
        return m_names;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_names;
};

// A task that has not been queued yet is idle as well. For a follow-up, wait for its run count
// first, or this can return before it has started.
bool BecomesIdle(const YTask& task) {
    return EventuallyTrue([&] { return task.GetState() == YTask::kIdle; });
}

// A pool of one worker held by a blocking task, so that tests can queue behind it.
class BlockedPool : public ::testing::Test {
protected:
    // Waiting for the signal from inside the body makes sure that the only worker has taken the
    // blocker. Tasks added afterwards stay queued until Unblock.
    BlockedPool()
        : m_blocker([this](YThreadPool&) {
              m_entered.Raise();
              (void)m_release.Wait();
          }) {
        m_pool.Create(false, 1);
        m_pool.AddTask(&m_blocker, 2);
        EXPECT_TRUE(m_entered.Wait());
    }
    // Unblocking comes first because a test may have ended early with the worker still held. The
    // pool is stopped here, not by its own destructor, because the signals and the blocker are
    // declared after it and are destroyed before it.
    ~BlockedPool() override {
        Unblock();
        m_pool.Stop();
    }
    void Unblock() { m_release.Raise(); }

    YThreadPool m_pool;
    RunOrder m_order;

private:
    TestSignal m_entered;
    TestSignal m_release;
    FunctionTask m_blocker;
};

TEST_F(BlockedPool, AHighPriorityTaskRunsBeforeAnEarlierLowPriorityOne) {
    FunctionTask low(m_order.Record("low"));
    FunctionTask middle(m_order.Record("middle"));
    FunctionTask high(m_order.Record("high"));
    ASSERT_TRUE(m_pool.AddTask(&low, 0));
    ASSERT_TRUE(m_pool.AddTask(&middle, 2));
    ASSERT_TRUE(m_pool.AddTask(&high, 4));
    // The refused call does not move the task: it stays in list 0, and list 3 remains empty.
    EXPECT_FALSE(m_pool.AddTask(&low, 3)); // queued already: nothing changes
    EXPECT_EQ(m_pool.GetQueuedCount(0), 1);
    EXPECT_EQ(m_pool.GetQueuedCount(3), 0);
    Unblock();
    // The low task is the last to run on the single worker, so once it is idle the other two have
    // run as well.
    ASSERT_TRUE(BecomesIdle(low));
    EXPECT_EQ(m_order.Names(), (std::vector<std::string>{"high", "middle", "low"}));
}

TEST_F(BlockedPool, WaitingForAQueuedTaskThatHasNotStartedReturnsOnlyAfterItRan) {
    FunctionTask queued(m_order.Record("queued"));
    ASSERT_TRUE(m_pool.AddTask(&queued, 2));
    ASSERT_EQ(queued.GetState(), YTask::kQueued);
    // The worker is held until the other thread lets it go, so the wait starts on a queued task.
    std::thread releaser([this] { Unblock(); });
    queued.WaitUntilIdle(false);
    // Read straight after the wait, before the join gives the worker more time to finish. A wait
    // that returned too early would show 0 here.
    const int runsAtReturn = queued.runs.load();
    releaser.join();
    EXPECT_EQ(runsAtReturn, 1);
    EXPECT_EQ(queued.GetState(), YTask::kIdle);
}

TEST_F(BlockedPool, ASkippedTaskDoesNotRunAndDropsItsFollowUp) {
    FunctionTask followUp(m_order.Record("follow-up"));
    FunctionTask skipped(m_order.Record("skipped"));
    FunctionTask after(m_order.Record("after"));
    skipped.SetNextTask(&followUp);
    ASSERT_TRUE(m_pool.AddTask(&skipped, 1));
    skipped.SetSkip(true);
    // This goes into a lower list than the skipped task, so the worker has dealt with the skipped
    // one by the time this one is idle.
    ASSERT_TRUE(m_pool.AddTask(&after, 0));
    Unblock();
    ASSERT_TRUE(BecomesIdle(after));
    EXPECT_EQ(m_order.Names(), (std::vector<std::string>{"after"}));
    // The follow-up was not even queued, and the link to it is cleared, so both tasks can be used
    // again.
    EXPECT_EQ(followUp.GetState(), YTask::kIdle);
    EXPECT_EQ(skipped.GetNextTask(), nullptr);
}

TEST_F(BlockedPool, FollowUpsRunAfterTheirTaskAndOnlyOneMayBeNamed) {
    FunctionTask first(m_order.Record("first"));
    FunctionTask second(m_order.Record("second"));
    FunctionTask other(m_order.Record("other"));
    first.SetNextTask(&second);
    first.SetNextTask(&second); // the same one again is fine
    try {
        first.SetNextTask(&other);
        FAIL();
    } catch (const YException& e) {
        EXPECT_EQ(TextOf(e.GetMessage()), u"Next task already set.");
    }
    ASSERT_TRUE(m_pool.AddTask(&first, 0));
    Unblock();
    ASSERT_TRUE(EventuallyTrue([&] { return second.runs == 1; }));
    ASSERT_TRUE(BecomesIdle(second));
    EXPECT_EQ(m_order.Names(), (std::vector<std::string>{"first", "second"}));
}

// The follow-up does not run directly after its task but takes its turn in the lists. The task
// from list 4, added while the first body was still running, therefore goes ahead of it.
TEST_F(BlockedPool, AFollowUpWaitsBehindAHigherPriorityTaskQueuedWhileItsTaskRan) {
    FunctionTask followUp(m_order.Record("follow-up"));
    FunctionTask high(m_order.Record("high"));
    FunctionTask first([&](YThreadPool& pool) {
        m_order.Record("first")(pool);
        pool.AddTask(&high, 4);
    });
    first.SetNextTask(&followUp);
    ASSERT_TRUE(m_pool.AddTask(&first, 0));
    Unblock();
    ASSERT_TRUE(EventuallyTrue([&] { return followUp.runs == 1; }));
    ASSERT_TRUE(BecomesIdle(followUp));
    EXPECT_EQ(m_order.Names(), (std::vector<std::string>{"first", "high", "follow-up"}));
}

// A worker hands a follow-up to itself rather than to a sleeping worker; a pool asked to stop
// still ends while two tasks keep naming each other.
TEST(YThreadPool, FollowUpsStayOnTheirWorkerAndAnEndlessChainStillLetsThePoolStop) {
    // The tasks outlive the pool, which unlinks whatever it still holds.
    FunctionTask* pong = nullptr;
    // A link is used up by each run, so both bodies name the other task again every time. The
    // pointer is needed because the second task is declared after this one; it is set before
    // either runs.
    FunctionTask ping([&](YThreadPool&) { ping.SetNextTask(pong); });
    FunctionTask pongTask([&](YThreadPool&) { pongTask.SetNextTask(&ping); });
    pong = &pongTask;
    YThreadPool pool;
    pool.Create(false, 4);
    constexpr int kLength = 50;
    // Sized in full at the start because each task keeps a reference to its own slot; growing the
    // vector later would leave those references dangling.
    std::vector<const YWorkerThread*> workers(kLength, nullptr);
    std::atomic<int> ran{0};
    class WorkerTask final : public YTask {
    public:
        WorkerTask(const YWorkerThread*& ranOn, std::atomic<int>& ran) : m_ranOn(ranOn), m_ran(ran) {}
        void Run(YThreadPool&, YWorkerThread& worker) override {
            m_ranOn = &worker;
            // The slot is a plain pointer written by a worker. The release here pairs with the
            // acquire load in the test, so once the count reaches 50 all slots can be read without
            // a race.
            m_ran.fetch_add(1, std::memory_order_release);
        }
        const YWorkerThread*& m_ranOn;
        std::atomic<int>& m_ran;
    };
    std::vector<std::unique_ptr<YTask>> chain;
    for (int i = 0; i < kLength; ++i) chain.push_back(std::make_unique<WorkerTask>(workers[i], ran));
    for (int i = 0; i + 1 < kLength; ++i) chain[i]->SetNextTask(chain[i + 1].get());
    ASSERT_TRUE(pool.AddTask(chain[0].get(), 2));
    ASSERT_TRUE(EventuallyTrue([&] { return ran.load(std::memory_order_acquire) == kLength; }));
    ASSERT_TRUE(BecomesIdle(*chain.back()));
    // With four workers available, a follow-up handed to another one would leave a different
    // pointer in some slot.
    EXPECT_EQ(std::count(workers.begin(), workers.end(), workers[0]), kLength);

    ASSERT_TRUE(pool.AddTask(&ping, 2));
    // More than 100 runs show that the two tasks really are going round before the stop is asked
    // for.
    ASSERT_TRUE(EventuallyTrue([&] { return pongTask.runs > 100; }));
    pool.Stop();
    EXPECT_EQ(pool.GetWorkerCount(), 0);
}

// Exceptions from a body do not end the worker. Their messages gather in the task over several
// runs, joined by a line feed. The plain counter is enough because the second run is queued only
// after the first has become idle.
TEST(YThreadPool, BodyFailuresCollectTheirMessagesOnePerLine) {
    YThreadPool pool;
    pool.Create(false, 2);
    int failures = 0;
    FunctionTask task(
        [&](YThreadPool&) { throw YException(++failures == 1 ? YString("first") : YString("second"), 0); });
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(pool.AddTask(&task, 2));
        ASSERT_TRUE(BecomesIdle(task));
    }
    EXPECT_EQ(TextOf(task.GetErrorText()), u"first\nsecond");
}

TEST(YThreadPool, ARunningTaskQueuedAgainRunsOnceMore) {
    YThreadPool pool;
    pool.Create(false, 1);
    FunctionTask* self = nullptr;
    FunctionTask requeuing([&](YThreadPool& owner) {
        if (self->runs != 1) return;
        // While the task is running, the third argument decides: false refuses the request, true
        // accepts it for one more run after this one.
        EXPECT_FALSE(owner.AddTask(self, 3, false));
        EXPECT_TRUE(owner.AddTask(self, 3, true));
    });
    self = &requeuing;
    ASSERT_TRUE(pool.AddTask(&requeuing, 1));
    ASSERT_TRUE(EventuallyTrue([&] { return requeuing.runs == 2; }));
    requeuing.WaitUntilIdle(false);
    EXPECT_EQ(requeuing.runs, 2);
}

// A requeue and a follow-up must not overwrite each other. The body is held between two signals so
// that the test can requeue it either before or after the follow-up is named. The second run
// returns at once, which is why the task ends with 2 runs and the follow-up with 1.
TEST(YThreadPool, ARequeueAndAFollowUpNamedByTheBodyBothHappenInEitherOrder) {
    for (const bool requeueFirst : {true, false}) {
        SCOPED_TRACE(requeueFirst ? "queued again before the body names its follow-up"
                                  : "queued again after");
        YThreadPool pool;
        pool.Create(false, 1);
        TestSignal entered;
        TestSignal release;
        FunctionTask followUp([](YThreadPool&) {});
        FunctionTask* self = nullptr;
        FunctionTask task([&](YThreadPool&) {
            if (self->runs != 1) return;
            if (!requeueFirst) self->SetNextTask(&followUp);
            entered.Raise();
            (void)release.Wait();
            if (requeueFirst) self->SetNextTask(&followUp);
        });
        self = &task;
        ASSERT_TRUE(pool.AddTask(&task, 1));
        ASSERT_TRUE(entered.Wait());
        bool accepted = false;
        EXPECT_NO_THROW(accepted = pool.AddTask(&task, 3, true));
        release.Raise();
        EXPECT_TRUE(accepted);
        ASSERT_TRUE(EventuallyTrue([&] { return task.runs == 2 && followUp.runs == 1; }));
        ASSERT_TRUE(BecomesIdle(task));
        ASSERT_TRUE(BecomesIdle(followUp));
        EXPECT_EQ(TextOf(task.GetErrorText()), u"");
        EXPECT_EQ(task.GetNextTask(), nullptr);
    }
}

// One worker is held inside the busy task, which has already named its own follow-up, while the
// other runs a task whose follow-up is that busy one. Handing over must neither block nor fail
// because the busy task already has a link.
TEST(YThreadPool, ATaskWhoseFollowUpIsRunningWithAFollowUpOfItsOwnStillBecomesIdle) {
    YThreadPool pool;
    pool.Create(false, 2);
    TestSignal entered;
    TestSignal release;
    FunctionTask last([](YThreadPool&) {});
    FunctionTask* busySelf = nullptr;
    FunctionTask busy([&](YThreadPool&) {
        if (busySelf->runs != 1) return;
        busySelf->SetNextTask(&last);
        entered.Raise();
        (void)release.Wait();
    });
    busySelf = &busy;
    FunctionTask first([](YThreadPool&) {});
    ASSERT_TRUE(pool.AddTask(&busy, 2));
    ASSERT_TRUE(entered.Wait());
    first.SetNextTask(&busy);
    ASSERT_TRUE(pool.AddTask(&first, 2));
    // Measured before the release, since becoming idle afterwards would prove nothing. The
    // assertion comes after the release, so that leaving the test early does not keep the worker
    // held.
    const bool firstBecameIdle = BecomesIdle(first);
    release.Raise();
    ASSERT_TRUE(firstBecameIdle);
    EXPECT_EQ(TextOf(first.GetErrorText()), u"");
    // The busy task goes round once more as first's follow-up, and its own follow-up runs too.
    ASSERT_TRUE(EventuallyTrue([&] { return busy.runs == 2 && last.runs == 1; }));
    ASSERT_TRUE(BecomesIdle(busy));
    ASSERT_TRUE(BecomesIdle(last));
    EXPECT_EQ(TextOf(busy.GetErrorText()), u"");
}

// With 4 hardware threads the pool gets 8 workers, with 16 it gets 16. Asking for the same count
// again keeps the existing workers, which the unchanged pointer shows; a different count brings
// the number to 2.
TEST(YThreadPool, CreateBuildsOneWorkerPerHardwareThreadAtLeastEightAndKeepsThemWhenTheCountIsTheSame) {
    YThreadPool pool;
    EXPECT_EQ(pool.GetPriorityLevel(), 3);
    pool.Create(true, -1);
    ASSERT_EQ(pool.GetWorkerCount(), std::max(platform::HardwareThreadCount(), 8));
    YWorkerThread* first = pool.GetWorker(0);
    EXPECT_EQ(first->GetPreferredList(), 4);
    EXPECT_EQ(pool.GetWorker(3)->GetPreferredList(), 3);
    pool.Create(true, -1);
    EXPECT_EQ(pool.GetWorker(0), first);
    pool.SetPriority(4);
    EXPECT_EQ(pool.GetPriorityLevel(), 4);
    pool.Create(false, 2);
    EXPECT_EQ(pool.GetWorkerCount(), 2);
    pool.Stop();
    EXPECT_EQ(pool.GetWorkerCount(), 0);
}

// The pool has no workers, so the task can only wait. Destroying the pool must unlink it and set
// it back to idle without running it. List 4 is accepted and 5 throws.
TEST(YThreadPool, TasksLeftInAPoolWithoutWorkersGoBackToTheirCreators) {
    FunctionTask task([](YThreadPool&) {});
    {
        YThreadPool pool;
        ASSERT_TRUE(pool.AddTask(&task, 4));
        EXPECT_EQ(task.GetState(), YTask::kQueued);
        EXPECT_THROW(pool.AddTask(&task, 5), YException);
    }
    EXPECT_EQ(task.GetState(), YTask::kIdle);
    EXPECT_EQ(task.runs, 0);
}

TEST(YTask, TextIsTheAddressInUpperCaseHexadecimal) {
    FunctionTask task([](YThreadPool&) {});
    char expected[32];
    std::snprintf(expected, sizeof expected, "%llX",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(&task)));
    const YString text = task.GetText();
    // The expected text holds only ASCII digits and letters, so widening it character by character
    // is exact.
    std::u16string wide(expected, expected + std::strlen(expected));
    EXPECT_EQ(TextOf(text), wide);
}

} // namespace
