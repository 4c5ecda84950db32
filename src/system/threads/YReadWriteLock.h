#pragma once

#include "core/containers/YInlineArray.h"
#include "core/YLockGuard.h"

#include <atomic>
#include <cstdint>
#include <mutex>

// A re-entrant reader-writer lock with the lock interface: mode 0 reads (shared), any other mode
// writes (exclusive). A thread may take it several times in the same mode, the writer may also
// read, and the only reader may become the writer. Waiting threads spin with growing pauses, then
// yield; the third argument of Lock set makes them keep to long pauses instead of yielding.
//
// Waiting writers hold back new readers (not threads that already read) for half of their tries,
// so a stream of readers cannot starve a writer and a waiting writer cannot starve readers.
class YReadWriteLock final : public YLock {
public:
    YReadWriteLock() = default;
    YReadWriteLock(const YReadWriteLock&) = delete;
    YReadWriteLock& operator=(const YReadWriteLock&) = delete;

    bool Lock(bool wait, int32_t exclusive, int32_t spin) override;
    // Releases one lock of the calling thread in the given mode; a thread that holds no such lock
    // releases nothing.
    void Unlock(int32_t exclusive) override;

    // What the lock holds now, for callers that check their own state.
    int32_t GetReaderCount() const;
    int32_t GetReadCountOfCurrentThread() const;
    int32_t GetWriteCount() const { return m_writeCount.load(std::memory_order_acquire); }
    int32_t GetWaitingWriters() const { return m_waitingWriters.load(std::memory_order_acquire); }

private:
    struct Reader {
        uint64_t thread;
        int32_t count;
    };

    bool LockExclusive(uint64_t thread, bool wait, bool spin);
    bool LockShared(uint64_t thread, bool wait, bool spin);
    bool TryExclusive(uint64_t thread);
    bool TryShared(uint64_t thread, bool giveWayToWriters);
    void AddRead(uint64_t thread);
    int32_t FindReader(uint64_t thread) const;

    mutable std::mutex m_guard;           // held only for the checks and changes of the fields below
    YAlignedArray16x32<Reader> m_readers; // one entry per reading thread
    std::atomic<int32_t> m_writeCount{0};
    std::atomic<int32_t> m_waitingWriters{0};
    int32_t m_readersFirst = 0;
    std::atomic<uint64_t> m_owner{0};
};
