#pragma once

#include "core/YLockGuard.h"

// The one lock of the event system. It guards every event's handlers and queued calls, every
// event target's list of events and the pending-event owners' lists; no handler ever runs under it.
//
// It is taken only while the threads-active flag is set (from the system's start to its shutdown):
// before and after, the program has one thread, and events are used without any lock.

// The critical section behind the global event lock.
YCriticalSection& GetGlobalEventLock();

// Takes and releases the global event lock; each does nothing while the threads-active flag is
// clear (the flag is read at each call). Leaving never throws.
void EnterEventLock();
void LeaveEventLock() noexcept;

// Whether the calling thread holds the global event lock, taken through EnterEventLock or
// YEventLockScope (always false while the threads-active flag is clear).
bool HoldsEventLock();

// The threads-active flag: set while the system is started.
void SetThreadsActive(bool active);
bool AreThreadsActive();

// Holds the global event lock for one block. It remembers whether it took the lock, so the flag
// changing inside the block cannot unbalance it.
class YEventLockScope {
public:
    YEventLockScope();
    ~YEventLockScope();
    YEventLockScope(const YEventLockScope&) = delete;
    YEventLockScope& operator=(const YEventLockScope&) = delete;

private:
    bool m_locked;
};
