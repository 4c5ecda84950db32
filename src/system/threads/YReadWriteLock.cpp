/*
 * Lets several threads read or one thread write, with nested locking by the same thread. m_owner
 * holds the writer's thread id, or 0, and m_guard protects the reader list and the taking of
 * ownership. Waiting repeats the Try methods through SpinUntil, while m_waitingWriters makes new
 * readers hold back.
 */
#include "system/threads/YReadWriteLock.h"

#include "platform/Thread.h"
#include "system/threads/YSpinWait.h"

bool YReadWriteLock::Lock(bool wait, int32_t exclusive, int32_t spin) {
    const uint64_t thread = platform::CurrentThreadId();
    return exclusive ? LockExclusive(thread, wait, spin != 0) : LockShared(thread, wait, spin != 0);
}

void YReadWriteLock::Unlock(int32_t exclusive) {
    const uint64_t thread = platform::CurrentThreadId();
    std::lock_guard guard(m_guard);
    if (exclusive) {
        // An unlock by a thread that does not hold the lock is ignored.
        if (m_owner.load(std::memory_order_relaxed) != thread) return;
        // fetch_sub returns the old count, so 1 means the outermost write lock ends; at 2 the
        // thread stays owner.
        if (m_writeCount.fetch_sub(1, std::memory_order_acq_rel) <= 1)
            m_owner.store(0, std::memory_order_release);
        return;
    }
    const int32_t index = FindReader(thread);
    if (index < 0) return;
    if (--m_readers[index].count > 0) return;
    m_readers.RemoveAt(index);
    // Up to 32 readers the entries stay inside the lock; a list that grew beyond shrinks to fit.
    if (m_readers.GetCount() > 32) m_readers.Truncate(m_readers.GetCount());
}

// Counts reading threads, not their nested locks.
int32_t YReadWriteLock::GetReaderCount() const {
    std::lock_guard guard(m_guard);
    return m_readers.GetCount();
}

int32_t YReadWriteLock::GetReadCountOfCurrentThread() const {
    std::lock_guard guard(m_guard);
    const int32_t index = FindReader(platform::CurrentThreadId());
    return index < 0 ? 0 : m_readers[index].count;
}

bool YReadWriteLock::LockExclusive(uint64_t thread, bool wait, bool spin) {
    if (m_owner.load(std::memory_order_acquire) == thread) {
        m_writeCount.fetch_add(1, std::memory_order_relaxed);
        return true;
    }
    // Announced before the first attempt so that readers give way; TryExclusive takes it back on
    // success.
    m_waitingWriters.fetch_add(1, std::memory_order_acq_rel);
    if (!wait) {
        if (TryExclusive(thread)) return true;
        m_waitingWriters.fetch_sub(1, std::memory_order_acq_rel);
        return false;
    }
    SpinUntil([&](uint32_t) { return TryExclusive(thread); }, spin);
    return true;
}

bool YReadWriteLock::LockShared(uint64_t thread, bool wait, bool spin) {
    // The writer may also read, but TryShared refuses while any owner is set, so its read is added
    // here.
    if (m_owner.load(std::memory_order_acquire) == thread) {
        std::lock_guard guard(m_guard);
        AddRead(thread);
        return true;
    }
    if (!wait) return TryShared(thread, true);
    // Attempts 0 to 7 give way to waiting writers and 8 to 15 do not, so a steady run of writers
    // cannot shut readers out.
    SpinUntil([&](uint32_t number) { return TryShared(thread, number % 16 < 8); }, spin);
    return true;
}

bool YReadWriteLock::TryExclusive(uint64_t thread) {
    if (m_owner.load(std::memory_order_acquire) != 0) return false;
    std::lock_guard guard(m_guard);
    // Checked again under the guard, as another thread may have become owner since the first look.
    if (m_owner.load(std::memory_order_relaxed) != 0) return false;
    // A thread that is the sole reader may become the writer and keeps its read entry.
    const bool free = m_readers.IsEmpty() || (m_readers.GetCount() == 1 && m_readers[0].thread == thread);
    if (!free) return false;
    m_waitingWriters.fetch_sub(1, std::memory_order_acq_rel);
    m_writeCount.store(1, std::memory_order_relaxed);
    m_owner.store(thread, std::memory_order_release);
    return true;
}

bool YReadWriteLock::TryShared(uint64_t thread, bool giveWayToWriters) {
    if (m_owner.load(std::memory_order_acquire) != 0) return false;
    std::lock_guard guard(m_guard);
    if (m_owner.load(std::memory_order_relaxed) != 0) return false;
    // A thread already reading is let in again; otherwise it would wait for a writer that waits
    // for it.
    const bool mayRead = !giveWayToWriters || m_readersFirst != 0 ||
                         m_waitingWriters.load(std::memory_order_acquire) == 0 || FindReader(thread) >= 0;
    if (!mayRead) return false;
    AddRead(thread);
    return true;
}

// The caller holds m_guard, as for FindReader.
void YReadWriteLock::AddRead(uint64_t thread) {
    const int32_t index = FindReader(thread);
    if (index >= 0)
        ++m_readers[index].count;
    else
        m_readers.Add({thread, 1});
}

int32_t YReadWriteLock::FindReader(uint64_t thread) const {
    for (int32_t i = 0; i < m_readers.GetCount(); ++i)
        if (m_readers[i].thread == thread) return i;
    return -1;
}
