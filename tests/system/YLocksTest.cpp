/*
 * Drives the counting semaphores, the global event lock and the read/write lock through their
 * Lock, Unlock and Wait calls and checks return values and counters. Whether a lock is held is
 * asked from a fresh thread, because the event lock and the read/write lock let their owner in
 * again and a try from the test's own thread would prove nothing. Where another thread has to keep
 * the read/write lock, a Holder takes it, signals the outcome and lets go when told. Before acting
 * on a blocked thread, the tests poll a counter until that thread has been counted as waiting.
 */
#include "system/events/YEventLock.h"
#include "system/threads/YReadWriteLock.h"
#include "system/threads/YSemaphore.h"

#include "SystemTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Tries the lock without waiting and gives it back at once if it was got, so the probe leaves the
// lock as it found it. The join orders the write of took before the read, which is why a plain
// bool is enough.
bool TakenByAnotherThread(YLock& lock, int32_t mode) {
    bool took = false;
    std::thread([&] {
        took = lock.Lock(false, mode, 0);
        if (took) lock.Unlock(mode);
    }).join();
    return took;
}

TEST(YLightSemaphore, TwoReleasesServeTwoWaitsAndAThirdTryFails) {
    YLightSemaphore semaphore;
    semaphore.Release();
    semaphore.Release();
    // True means wait and false means try. The count goes 2, 1, 0, with Lock drawing on the same
    // counter as Wait, so the next try finds nothing.
    EXPECT_TRUE(semaphore.Wait(true));
    EXPECT_TRUE(semaphore.Lock(true, 0, 0));
    EXPECT_FALSE(semaphore.Wait(false));
    EXPECT_FALSE(semaphore.Wait(false));
    EXPECT_EQ(semaphore.GetCounter(), 0); // failed tries give their place back
    semaphore.Unlock(0);
    EXPECT_TRUE(semaphore.Wait(false));
}

TEST(YLightSemaphore, AReleaseWakesASleepingWaiter) {
    YLightSemaphore semaphore;
    TestSignal woke;
    std::thread waiter([&] {
        semaphore.Wait(true);
        woke.Raise();
    });
    // A waiter takes the counter below zero, so -1 means one thread has queued. Without this poll
    // the release could come first and the waiter would pass without ever blocking.
    ASSERT_TRUE(EventuallyTrue([&] { return semaphore.GetCounter() == -1; }));
    EXPECT_FALSE(woke.IsRaised());
    semaphore.Release();
    EXPECT_TRUE(woke.Wait());
    waiter.join();
}

TEST(YSemaphore, CountsLikeTheLockInterfaceAsks) {
    // The constructor's argument is the starting count: one take empties it and Unlock puts it
    // back.
    YSemaphore semaphore(1);
    EXPECT_TRUE(semaphore.Lock(false, 0, 0));
    EXPECT_FALSE(semaphore.Wait(false));
    semaphore.Unlock(0);
    EXPECT_TRUE(semaphore.Wait(true));
}

TEST(GlobalEventLock, IsTakenOnlyWhileThreadsAreActive) {
    // The flag is process-wide. The test needs it up at the start and raises it again before the
    // last checks.
    ASSERT_TRUE(AreThreadsActive());
    EnterEventLock();
    EXPECT_FALSE(TakenByAnotherThread(GetGlobalEventLock(), 0));
    EnterEventLock(); // re-entry by the owner
    LeaveEventLock();
    LeaveEventLock();
    EXPECT_TRUE(TakenByAnotherThread(GetGlobalEventLock(), 0));

    // With the flag down, neither the enter nor the scope takes the lock, so another thread gets
    // it inside both. The leave comes before the flag goes up again, so it pairs with an enter
    // that took nothing.
    SetThreadsActive(false);
    EnterEventLock();
    {
        YEventLockScope scope;
        EXPECT_TRUE(TakenByAnotherThread(GetGlobalEventLock(), 0));
    }
    LeaveEventLock();
    SetThreadsActive(true);
    {
        YEventLockScope scope;
        EXPECT_FALSE(TakenByAnotherThread(GetGlobalEventLock(), 0));
    }
    EXPECT_TRUE(TakenByAnotherThread(GetGlobalEventLock(), 0));
}

// Modes passed to YReadWriteLock. Unlock needs the same mode as the Lock it undoes.
constexpr int32_t kShared = 0;
constexpr int32_t kExclusive = 1;

TEST(YReadWriteLock, WriterReadsAndWritesAgainAndMatchingUnlocksFreeIt) {
    YReadWriteLock lock;
    ASSERT_TRUE(lock.Lock(true, kExclusive, 0));
    ASSERT_TRUE(lock.Lock(false, kShared, 0));
    ASSERT_TRUE(lock.Lock(false, kExclusive, 0));
    // Only the two exclusive locks are counted here; the shared one taken between them is not.
    EXPECT_EQ(lock.GetWriteCount(), 2);
    EXPECT_FALSE(TakenByAnotherThread(lock, kShared));
    lock.Unlock(kExclusive);
    lock.Unlock(kShared);
    // One exclusive lock is left (2 - 1), which still shuts out other threads.
    EXPECT_FALSE(TakenByAnotherThread(lock, kExclusive));
    lock.Unlock(kExclusive);
    EXPECT_TRUE(TakenByAnotherThread(lock, kExclusive));
    EXPECT_EQ(lock.GetReaderCount(), 0);
}

TEST(YReadWriteLock, AnotherThreadCannotReleaseTheWriteLock) {
    YReadWriteLock lock;
    ASSERT_TRUE(lock.Lock(true, kExclusive, 0));
    // Ownership belongs to the thread that locked, so this unlock changes nothing and the count
    // stays 1.
    std::thread([&] { lock.Unlock(kExclusive); }).join();
    EXPECT_EQ(lock.GetWriteCount(), 1);
    EXPECT_FALSE(TakenByAnotherThread(lock, kShared));
    lock.Unlock(kExclusive);
}

// A thread that takes the lock in a mode, reports it, and keeps it until told to let go.
class Holder {
public:
    Holder(YReadWriteLock& lock, int32_t mode, bool wait) : m_lock(lock) {
        // Started in the constructor's body, when all members exist, because the thread uses
        // signals that are declared after m_thread.
        m_thread = std::thread([this, mode, wait] {
            m_took = m_lock.Lock(wait, mode, 0);
            // Raised after m_took is set, and after a failed try as well: the signal means that
            // the attempt is over, not that the lock is held.
            m_holds.Raise();
            (void)m_release.Wait();
            if (m_took) m_lock.Unlock(mode);
        });
    }
    // Joins before the members are destroyed, since the thread uses them to its end. A Holder has
    // to be declared after its lock, so that it goes first.
    ~Holder() { Release(); }
    bool WaitHolds() { return m_holds.Wait() && m_took; }
    // Looks without blocking, unlike WaitHolds, so a test can see that a writer is still kept out.
    bool Holds() const { return m_holds.IsRaised() && m_took; }
    // Can be called again: after the first join the thread is no longer joinable, so the
    // destructor's call following an explicit one does not join twice.
    void Release() {
        m_release.Raise();
        if (m_thread.joinable()) m_thread.join();
    }

private:
    YReadWriteLock& m_lock;
    std::thread m_thread;
    TestSignal m_holds;
    TestSignal m_release;
    std::atomic<bool> m_took{false};
};

TEST(YReadWriteLock, WriterWaitsForEveryReader) {
    YReadWriteLock lock;
    Holder first(lock, kShared, true);
    Holder second(lock, kShared, true);
    ASSERT_TRUE(first.WaitHolds());
    ASSERT_TRUE(second.WaitHolds());
    EXPECT_FALSE(TakenByAnotherThread(lock, kExclusive));
    EXPECT_EQ(lock.GetWaitingWriters(), 0); // the failed try withdrew

    Holder writer(lock, kExclusive, true);
    ASSERT_TRUE(EventuallyTrue([&] { return lock.GetWaitingWriters() == 1; }));
    first.Release();
    // One of the two readers is still inside, so the writer must not have got in yet.
    EXPECT_FALSE(writer.Holds());
    second.Release();
    EXPECT_TRUE(writer.WaitHolds());
    EXPECT_EQ(lock.GetWaitingWriters(), 0);
}

TEST(YReadWriteLock, TheOnlyReaderBecomesTheWriterAndOthersWait) {
    YReadWriteLock lock;
    ASSERT_TRUE(lock.Lock(true, kShared, 0));
    // The upgrade succeeds because no other thread reads. It does not use up the shared lock, so
    // both modes have to be unlocked afterwards.
    ASSERT_TRUE(lock.Lock(false, kExclusive, 0));
    EXPECT_FALSE(TakenByAnotherThread(lock, kExclusive));
    EXPECT_FALSE(TakenByAnotherThread(lock, kShared));
    Holder other(lock, kExclusive, true);
    ASSERT_TRUE(EventuallyTrue([&] { return lock.GetWaitingWriters() == 1; }));
    lock.Unlock(kExclusive);
    EXPECT_FALSE(other.Holds()); // still a reader here
    lock.Unlock(kShared);
    EXPECT_TRUE(other.WaitHolds());
}

TEST(YReadWriteLock, AReaderReadsAgainWhileAWriterWaitsButNewReadersGiveWay) {
    YReadWriteLock lock;
    ASSERT_TRUE(lock.Lock(true, kShared, 0));
    Holder writer(lock, kExclusive, true);
    ASSERT_TRUE(EventuallyTrue([&] { return lock.GetWaitingWriters() == 1; }));
    // A thread that already reads must be let in past the waiting writer. If it had to queue
    // behind that writer, each would wait for the other.
    EXPECT_TRUE(lock.Lock(false, kShared, 0));
    EXPECT_EQ(lock.GetReadCountOfCurrentThread(), 2);
    EXPECT_FALSE(TakenByAnotherThread(lock, kShared));
    lock.Unlock(kShared);
    lock.Unlock(kShared);
    EXPECT_TRUE(writer.WaitHolds());
}

TEST(YReadWriteLock, ReadersAndWritersExcludeEachOtherUnderLoad) {
    YReadWriteLock lock;
    std::atomic<int32_t> readers{0};
    std::atomic<int32_t> writers{0};
    std::atomic<bool> broken{false};
    auto work = [&](bool writes) {
        for (int i = 0; i < 2000; ++i) {
            // The guard is declared first in the pass, so it releases the lock only after the
            // counters have been lowered again.
            YLockGuard guard(&lock, true, writes ? kExclusive : kShared);
            if (writes) {
                // A writer has to be alone, while a reader checks only for writers, because
                // readers may overlap. The flag is never lowered, so a single clash in any pass is
                // kept until the threads are joined.
                if (writers.fetch_add(1) != 0 || readers.load() != 0) broken = true;
                writers.fetch_sub(1);
            } else {
                readers.fetch_add(1);
                if (writers.load() != 0) broken = true;
                readers.fetch_sub(1);
            }
        }
    };
    std::thread threads[] = {std::thread(work, true), std::thread(work, false), std::thread(work, true),
                             std::thread(work, false)};
    for (auto& thread : threads) thread.join();
    EXPECT_FALSE(broken);
    EXPECT_EQ(lock.GetReaderCount(), 0);
    EXPECT_EQ(lock.GetWriteCount(), 0);
}

} // namespace
