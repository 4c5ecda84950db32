#include "system/module/YSystem.h"

#include "system/events/YEventLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>

namespace {

// Puts back what the tests change of the process-wide state: the built-in block descriptors and
// the threads-active flag that the test environment keeps set.
class SystemStateRestorer {
public:
    SystemStateRestorer() : m_threadsActive(AreThreadsActive()) {}
    ~SystemStateRestorer() {
        YSystem::SetBuiltInResourceBlock(nullptr, 0);
        YSystem::SetSecondBuiltInBlock(nullptr, 0);
        SetThreadsActive(m_threadsActive);
    }

private:
    bool m_threadsActive;
};

const uint8_t kResources[] = {'Y', 'R', 'F', 0, 1, 2, 3};
const uint8_t kSecond[] = {9, 8, 7};

TEST(YSystem, StartBorrowsTheBuiltInBlocksAndTurnsTheEventLockOn) {
    SystemStateRestorer restorer;
    SetThreadsActive(false);
    YSystem::SetBuiltInResourceBlock(kResources, sizeof(kResources));
    YSystem::SetSecondBuiltInBlock(kSecond, sizeof(kSecond));
    YSystem system;
    EXPECT_FALSE(system.IsStarted());
    system.Start();
    EXPECT_TRUE(system.IsStarted());
    EXPECT_TRUE(AreThreadsActive());

    YMemoryStream& resources = system.GetBuiltInResourceStream();
    EXPECT_EQ(resources.GetData(), kResources); // a view, not a copy
    EXPECT_EQ(resources.GetSize(), static_cast<int64_t>(sizeof(kResources)));
    uint8_t head[3] = {};
    EXPECT_EQ(resources.Read(head, 3), 3);
    EXPECT_EQ(head[2], 'F');
    EXPECT_EQ(system.GetSecondBuiltInStream().GetData(), kSecond);

    // Only the first start does anything.
    YSystem::SetSecondBuiltInBlock(kResources, sizeof(kResources));
    system.Start();
    EXPECT_EQ(system.GetSecondBuiltInStream().GetData(), kSecond);
    EXPECT_EQ(resources.GetPosition(), 3);

    system.Shutdown();
    EXPECT_FALSE(system.IsStarted());
    EXPECT_FALSE(AreThreadsActive());
    EXPECT_EQ(resources.GetSize(), 0);
    EXPECT_EQ(system.GetSecondBuiltInStream().GetSize(), 0);

    // A start after a shutdown starts again.
    system.Start();
    EXPECT_TRUE(system.IsStarted());
    EXPECT_EQ(system.GetSecondBuiltInStream().GetData(), kResources);
}

TEST(YSystem, WithoutBuiltInBlocksTheViewsStayEmpty) {
    SystemStateRestorer restorer;
    YSystem system;
    system.Start();
    EXPECT_EQ(system.GetBuiltInResourceStream().GetSize(), 0);
    EXPECT_EQ(system.GetBuiltInResourceStream().GetData(), nullptr);
    EXPECT_EQ(system.GetSecondBuiltInStream().GetSize(), 0);
}

TEST(YSystem, DestroyingAStartedSystemShutsItDown) {
    SystemStateRestorer restorer;
    {
        YSystem system;
        system.Start();
        EXPECT_TRUE(AreThreadsActive());
    }
    EXPECT_FALSE(AreThreadsActive());
}

// A task that no worker may take, so it stays in its list until someone unlinks it.
class NeverReadyTask final : public YTask {
public:
    void Run(YThreadPool&, YWorkerThread&) override { ++runs; }
    bool IsReady() override { return false; }
    std::atomic<int> runs{0};
};

TEST(YSystem, ShutdownStopsPoolsWithWorkersAndHandsTheirWaitingTasksBack) {
    SystemStateRestorer restorer;
    YSystem system;
    system.Start();
    system.GetGeneralPool().Create(false, 1);
    // The task is its creator's: it may go as soon as the system has let go of it.
    auto waiting = std::make_unique<NeverReadyTask>();
    ASSERT_TRUE(system.GetGeneralPool().AddTask(waiting.get(), 3));
    system.Shutdown();
    EXPECT_EQ(system.GetGeneralPool().GetWorkerCount(), 0);
    EXPECT_EQ(system.GetGeneralPool().GetQueuedCount(3), 0);
    EXPECT_EQ(waiting->GetState(), YTask::kIdle);
    EXPECT_EQ(waiting->runs, 0);
    waiting.reset(); // the pool's destruction below must not touch it
}

} // namespace
