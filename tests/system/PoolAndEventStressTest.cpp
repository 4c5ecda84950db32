// Short stress runs of the worker pool and the events, built only into the ThreadSanitizer job
// (KW_STRESS_TESTS): several threads drive the same tasks, targets and queues for a bounded time
// and a bounded number of rounds, and the invariants are checked when they stop. The sanitizer
// reports any unguarded access on the way.

#if defined(KW_STRESS_TESTS)

#include "system/events/YEvent.h"
#include "system/threads/YThreadPool.h"

#include "SystemTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Ends a stress loop after its time or its rounds, whichever comes first.
class Budget {
public:
    Budget(std::chrono::milliseconds time, int64_t rounds) : m_end(Clock::now() + time), m_rounds(rounds) {}
    bool Next() { return m_rounds-- > 0 && Clock::now() < m_end; }

private:
    Clock::time_point m_end;
    int64_t m_rounds;
};

constexpr auto kTime = std::chrono::milliseconds(1500);

// A task whose body names a follow-up among its siblings now and then; every run and every
// accepted queueing gets a ticket from one counter, so a queueing that was lost shows as an
// accepted ticket later than the task's last run.
class StressTask final : public YTask {
public:
    void Run(YThreadPool&, YWorkerThread&) override {
        lastRun.store(++*tickets);
        uint32_t& state = seed;
        state = state * 1664525u + 1013904223u;
        if ((state >> 24) % 3 == 0) {
            try {
                SetNextTask(siblings[(state >> 8) % siblings.size()]);
            } catch (const YException&) {
                ++refusedFollowUps; // only this body names follow-ups of this task: never expected
            }
        }
    }

    std::atomic<uint64_t>* tickets = nullptr;
    std::vector<YTask*> siblings;
    uint32_t seed = 1;
    std::atomic<uint64_t> lastRun{0};
    std::atomic<uint64_t> lastAccepted{0};
    std::atomic<int32_t> refusedFollowUps{0};
};

TEST(PoolAndEventStress, FollowUpsAndRequeuesFromManyThreadsAreNeitherLostNorStuck) {
    YThreadPool pool;
    pool.Create(false, 4);
    std::atomic<uint64_t> tickets{0};
    std::array<StressTask, 12> tasks;
    for (size_t i = 0; i < tasks.size(); ++i) {
        tasks[i].tickets = &tickets;
        tasks[i].seed = static_cast<uint32_t>(i + 1);
        for (StressTask& sibling : tasks) tasks[i].siblings.push_back(&sibling);
    }
    std::vector<std::thread> drivers;
    for (int d = 0; d < 3; ++d)
        drivers.emplace_back([&, d] {
            std::mt19937 random(static_cast<uint32_t>(d));
            Budget budget(kTime, 200000);
            while (budget.Next()) {
                StressTask& task = tasks[random() % tasks.size()];
                const uint64_t ticket = ++tickets;
                if (pool.AddTask(&task, static_cast<int32_t>(random() % 5), true)) {
                    uint64_t seen = task.lastAccepted.load();
                    while (seen < ticket && !task.lastAccepted.compare_exchange_weak(seen, ticket)) {
                    }
                }
                if (random() % 16 == 0) std::this_thread::yield();
            }
        });
    for (std::thread& driver : drivers) driver.join();
    // Follow-ups named by the last runs may still be queued: wait until every task is idle at once.
    ASSERT_TRUE(EventuallyTrue([&] {
        for (const StressTask& task : tasks)
            if (task.GetState() != YTask::kIdle) return false;
        return true;
    })) << "a task stays busy";
    pool.Stop();
    for (const StressTask& task : tasks) {
        EXPECT_GT(task.lastRun.load(), task.lastAccepted.load()) << "an accepted queueing was lost";
        EXPECT_EQ(task.refusedFollowUps.load(), 0);
        EXPECT_TRUE(task.GetErrorText().IsEmpty());
    }
}

// A target that knows whether it is still whole; its handler counts calls that find it being
// destroyed (or gone).
class CheckedTarget : public YEventTarget {
public:
    static constexpr uint32_t kWhole = 0x600DF00Du;

    ~CheckedTarget() override {
        DisconnectAllEvents();
        m_mark.store(0);
    }
    int32_t OnEvent(YNotifyEventArgs& args) {
        if (m_mark.load() != kWhole) static_cast<std::atomic<int32_t>*>(args.sender)->fetch_add(1);
        m_calls.fetch_add(1);
        return 1;
    }

private:
    std::atomic<uint32_t> m_mark{kWhole};
    std::atomic<int32_t> m_calls{0};
};

TEST(PoolAndEventStress, TargetsDestroyedOnOtherThreadsAreNeverCalledAfterwards) {
    YNotifyEvent event;
    YPendingEventOwner owner;
    std::atomic<int32_t> brokenCalls{0};
    std::atomic<bool> stop{false};
    const YNotifyEventArgs args{nullptr, &brokenCalls, 0};
    std::vector<std::thread> threads;
    // Two threads fire at once, one queues, one drains, two build and destroy targets.
    for (int i = 0; i < 2; ++i)
        threads.emplace_back([&] {
            while (!stop) {
                YNotifyEventArgs copy = args;
                event.ExecuteImmediately(copy);
            }
        });
    threads.emplace_back([&] {
        while (!stop) {
            event.AddPendingEvent(&owner, args);
            std::this_thread::yield();
        }
    });
    threads.emplace_back([&] {
        while (!stop) owner.ExecutePendingEvents();
    });
    std::vector<std::thread> churners;
    for (int i = 0; i < 2; ++i)
        churners.emplace_back([&] {
            Budget budget(kTime, 20000);
            while (budget.Next()) {
                auto target = std::make_unique<CheckedTarget>();
                event.Connect<&CheckedTarget::OnEvent>(target.get());
                std::this_thread::yield();
            }
        });
    for (std::thread& churner : churners) churner.join();
    stop = true;
    for (std::thread& thread : threads) thread.join();
    owner.ExecutePendingEvents();
    EXPECT_EQ(brokenCalls.load(), 0);
    EXPECT_EQ(event.GetHandlerCount(), 0);
}

// The queued calls of one producer, as its handler sees them: each must follow the one before.
struct ProducerOrder {
    std::atomic<int32_t> next{0};
    std::atomic<int32_t> outOfOrder{0};
};

class OrderTarget : public YEventTarget {
public:
    void OnEvent(YNotifyEventArgs& args) {
        auto* order = static_cast<ProducerOrder*>(args.sender);
        if (order->next.load() != args.value) order->outOfOrder.fetch_add(1);
        order->next.store(static_cast<int32_t>(args.value) + 1);
    }
};

TEST(PoolAndEventStress, BurstsOfQueuedCallsDrainInOrderWhileProducersKeepQueueing) {
    constexpr int kProducers = 3;
    constexpr int32_t kBurst = 40000;
    YNotifyEvent event;
    OrderTarget target;
    event.Connect<&OrderTarget::OnEvent>(&target);
    YPendingEventOwner owner;
    std::array<ProducerOrder, kProducers> orders;
    std::atomic<int> finished{0};
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
        producers.emplace_back([&, p] {
            Budget budget(kTime, kBurst);
            for (int32_t i = 0; budget.Next(); ++i) event.AddPendingEvent(&owner, {nullptr, &orders[p], i});
            ++finished;
        });
    while (finished < kProducers) owner.ExecutePendingEvents();
    for (std::thread& producer : producers) producer.join();
    owner.ExecutePendingEvents();
    EXPECT_EQ(owner.GetCount(), 0);
    EXPECT_EQ(event.GetPendingCount(), 0);
    for (const ProducerOrder& order : orders) {
        EXPECT_EQ(order.outOfOrder.load(), 0);
        EXPECT_GT(order.next.load(), 0);
    }
}

} // namespace

#endif
