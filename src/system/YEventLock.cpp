#include "system/YEventLock.h"

#include "core/YUndestroyed.h"

#include <atomic>

namespace {

// Never destroyed: event targets and pending-event owners that go at exit, after any unit's
// globals, may still take it.
constinit YUndestroyed<YCriticalSection> g_eventLockStorage;
YCriticalSection& g_eventLock = g_eventLockStorage.value;
// Set and cleared only while one thread runs; atomic so that threads started later read it cleanly.
constinit std::atomic<bool> g_threadsActive{false};

} // namespace

YCriticalSection& GetGlobalEventLock() { return g_eventLock; }

void EnterEventLock() {
    if (g_threadsActive.load(std::memory_order_relaxed)) g_eventLock.Lock(true, 0, 0);
}

void LeaveEventLock() noexcept {
    if (g_threadsActive.load(std::memory_order_relaxed)) g_eventLock.Unlock(0);
}

void SetThreadsActive(bool active) { g_threadsActive.store(active, std::memory_order_relaxed); }

bool AreThreadsActive() { return g_threadsActive.load(std::memory_order_relaxed); }

YEventLockScope::YEventLockScope() : m_locked(AreThreadsActive()) {
    if (m_locked) g_eventLock.Lock(true, 0, 0);
}

YEventLockScope::~YEventLockScope() {
    if (m_locked) g_eventLock.Unlock(0);
}
