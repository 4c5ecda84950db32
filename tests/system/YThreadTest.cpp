#include "system/threads/YThread.h"

#include "platform/Thread.h"

#include "SystemTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// Records the thread events it receives.
class Listener : public YEventTarget {
public:
    void OnStarted(YThreadEventArgs& args) {
        startedOn = platform::CurrentThreadId();
        startedThread = args.thread;
    }
    void OnFinished(YThreadEventArgs& args) {
        ++finished;
        finishedThread = args.thread;
        finishedOwner = args.owner;
    }

    std::atomic<uint64_t> startedOn{0};
    YThread* startedThread = nullptr;
    int finished = 0;
    YThread* finishedThread = nullptr;
    YPendingEventOwner* finishedOwner = nullptr;
};

TEST(YThread, AnnouncesItsStartOnItsOwnThreadAndItsEndOnlyThroughTheDrain) {
    YPendingEventOwner owner;
    Listener listener;
    YThread thread;
    thread.SetEndOwner(&owner);
    thread.GetStartedEvent().Connect<&Listener::OnStarted>(&listener);
    thread.GetFinishedEvent().Connect<&Listener::OnFinished>(&listener);
    thread.SetTask([](YThread&) { return 7; });
    EXPECT_EQ(thread.GetState(), YThread::kNotRunning);
    thread.Start();
    ASSERT_TRUE(EventuallyTrue([&] { return thread.GetState() == 7u; }));
    EXPECT_EQ(owner.GetCount(), 1);
    EXPECT_EQ(listener.finished, 0); // the end waits for the drain
    EXPECT_NE(listener.startedOn, platform::CurrentThreadId());
    EXPECT_EQ(listener.startedThread, &thread);
    owner.ExecutePendingEvents();
    EXPECT_EQ(listener.finished, 1);
    EXPECT_EQ(listener.finishedThread, &thread);
    EXPECT_EQ(listener.finishedOwner, &owner);
    EXPECT_TRUE(thread.WaitForEnd(YThread::kWaitForever));
}

TEST(YThread, AFailingBodyEndsWithMinusOneAndStillAnnouncesItsEnd) {
    YPendingEventOwner owner;
    Listener listener;
    YThread thread;
    thread.SetEndOwner(&owner);
    thread.GetFinishedEvent().Connect<&Listener::OnFinished>(&listener);
    thread.SetTask([](YThread&) -> int32_t { throw YException("failed", 0); });
    thread.Start();
    ASSERT_TRUE(EventuallyTrue([&] { return owner.GetCount() == 1; }));
    ASSERT_TRUE(EventuallyTrue([&] { return thread.GetState() == 0xFFFFFFFFu; }));
    owner.ExecutePendingEvents();
    EXPECT_EQ(listener.finished, 1);

    YThread empty; // no task: -1
    empty.Start();
    EXPECT_TRUE(EventuallyTrue([&] { return empty.GetState() == 0xFFFFFFFFu; }));
}

TEST(YThread, AStopRequestedBeforeTheBeginningRunsNothing) {
    YPendingEventOwner owner;
    Listener listener;
    YThread thread;
    bool ran = false;
    thread.SetEndOwner(&owner);
    thread.GetStartedEvent().Connect<&Listener::OnStarted>(&listener);
    thread.GetFinishedEvent().Connect<&Listener::OnFinished>(&listener);
    thread.SetTask([&](YThread&) {
        ran = true;
        return 1;
    });
    thread.RequestStop();
    EXPECT_EQ(YThreadProc(&thread), 0);
    EXPECT_EQ(YThreadProc(nullptr), 0);
    EXPECT_FALSE(ran);
    EXPECT_EQ(listener.startedOn, 0u);
    EXPECT_EQ(owner.GetCount(), 0);
    EXPECT_EQ(thread.GetState(), YThread::kNotRunning);
}

// A body that blocks until released and counts how many runs overlap.
struct GatedBody {
    TestSignal release;
    TestSignal entered;
    std::atomic<int> runs{0};
    std::atomic<int> active{0};
    std::atomic<int> mostActive{0};

    int32_t operator()(YThread&) {
        const int now = ++active;
        for (int seen = mostActive; now > seen && !mostActive.compare_exchange_weak(seen, now);) {
        }
        if (++runs == 1) {
            entered.Raise();
            (void)release.Wait();
        }
        --active;
        return 0;
    }
};

TEST(YThread, AGivenUpWaitLeavesTheObjectNotRunningButNeverStartsASecondThreadBesideTheFirst) {
    GatedBody body;
    YThread thread;
    thread.SetTask(std::ref(body));
    thread.Start();
    ASSERT_TRUE(body.entered.Wait());
    EXPECT_FALSE(thread.WaitForEnd(0));
    EXPECT_EQ(thread.GetState(), YThread::kNotRunning);
    EXPECT_TRUE(thread.WaitForEnd(0)); // nothing runs as far as the object is concerned

    TestSignal restarted;
    std::thread starter([&] {
        thread.Start();
        restarted.Raise();
    });
    // A second system thread would start at once; this one must wait for the first run to end.
    EXPECT_FALSE(restarted.Wait(std::chrono::milliseconds(100)));
    EXPECT_EQ(body.runs, 1);
    body.release.Raise();
    EXPECT_TRUE(restarted.Wait());
    starter.join();
    EXPECT_TRUE(thread.WaitForEnd(YThread::kWaitForever));
    EXPECT_EQ(body.runs, 2);
    EXPECT_EQ(body.mostActive, 1);
}

TEST(YThread, TheDestructorWaitsForARunThatAWaitGaveUp) {
    auto thread = std::make_unique<YThread>();
    TestSignal entered;
    std::atomic<bool> stillUsedAfterStop{false};
    // The body keeps reading its thread object until it sees the stop request.
    thread->SetTask([&](YThread& self) {
        entered.Raise();
        while (!self.IsStopRequested()) std::this_thread::yield();
        stillUsedAfterStop = self.GetStopCounter() > 0;
        return 0;
    });
    thread->Start();
    ASSERT_TRUE(entered.Wait());
    EXPECT_FALSE(thread->WaitForEnd(0));
    thread.reset(); // must stop and wait for the body, not free the object under it
    EXPECT_TRUE(stillUsedAfterStop);
}

TEST(YThread, TerminateGivesUpARunningThreadThatThenStopsWithoutFinishing) {
    YPendingEventOwner owner;
    Listener listener;
    YThread thread;
    TestSignal entered;
    std::atomic<int> runs{0};
    thread.SetEndOwner(&owner);
    thread.GetFinishedEvent().Connect<&Listener::OnFinished>(&listener);
    thread.SetTask([&](YThread& self) {
        if (++runs == 1) {
            entered.Raise();
            while (!self.IsStopRequested()) std::this_thread::yield();
        }
        return runs.load();
    });
    thread.Start();
    ASSERT_TRUE(entered.Wait());
    thread.Terminate();
    EXPECT_EQ(thread.GetState(), YThread::kNotRunning);
    thread.Start(); // waits for the terminated run to leave, then runs anew
    ASSERT_TRUE(EventuallyTrue([&] { return thread.GetState() == 2u; }));
    EXPECT_EQ(owner.GetCount(), 1); // only the second run announced its end
}

TEST(YThread, StartAfterTheBodyEndedDoesNotRunItAgainUntilTheEndIsCollected) {
    std::atomic<int> runs{0};
    YThread thread;
    thread.SetTask([&](YThread&) { return ++runs; });
    thread.Start();
    ASSERT_TRUE(EventuallyTrue([&] { return thread.GetState() == 1u; }));
    thread.Start();
    EXPECT_TRUE(thread.WaitForEnd(YThread::kWaitForever));
    EXPECT_EQ(runs, 1);
    thread.Start(); // the end was collected: a new system thread
    EXPECT_TRUE(EventuallyTrue([&] { return runs == 2; }));
}

// The worker's stop: the body sees the request and ends before the owner waits for it. The wait
// must still collect the ended thread, or the next start resumes it instead of running the body.
TEST(YThread, ABodyThatEndedBeforeTheWaitRunsAgainOnEveryStart) {
    std::atomic<int> runs{0};
    YThread thread;
    thread.SetTask([&](YThread& self) {
        ++runs;
        while (!self.IsStopRequested()) std::this_thread::yield();
        return 0;
    });
    for (int round = 1; round <= 20; ++round) {
        thread.Start();
        ASSERT_TRUE(EventuallyTrue([&] { return runs == round; })) << "round " << round;
        thread.RequestStop();
        ASSERT_TRUE(EventuallyTrue([&] { return thread.GetState() == 0u; })) << "round " << round;
        EXPECT_TRUE(thread.WaitForEnd(0));
        EXPECT_EQ(thread.GetState(), YThread::kNotRunning);
    }
}

TEST(YThread, SetPriorityCreatesTheThreadSuspendedAndRejectsUnknownLevels) {
    std::atomic<int> runs{0};
    YThread thread;
    thread.SetTask([&](YThread&) { return ++runs; });
    thread.SetPriority(1);
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(thread.WaitForEnd(0)); // not running
    thread.SetPriority(6);             // a raise needs rights; without them the thread carries on
    for (int32_t level : {-1, 7}) {
        try {
            thread.SetPriority(level);
            FAIL() << level;
        } catch (const YException& e) {
            EXPECT_EQ(TextOf(e.GetMessage()), u"Could not set thread priority.");
        }
    }
    thread.SetPerformanceFlag(true); // too late to bind: the thread exists already
    thread.Start();
    EXPECT_TRUE(thread.WaitForEnd(YThread::kWaitForever));
    EXPECT_EQ(runs, 1);

    YThread performance;
    performance.SetPerformanceFlag(true);
    performance.SetTask([](YThread&) { return 3; });
    performance.Start();
    EXPECT_TRUE(EventuallyTrue([&] { return performance.GetState() == 3u; }));
}

TEST(YThread, ProcessorInformationThatCannotBeReadNamesTheError) {
    try {
        ReadPerformanceProcessors("/nonexistent/cpu");
        FAIL();
    } catch (const YException& e) {
        EXPECT_EQ(TextOf(e.GetMessage()), u"Failed to get processor information: 2");
    }
}

} // namespace
