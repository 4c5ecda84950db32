#include "system/events/YEventLock.h"

#include "core/YUndestroyed.h"

#include <atomic>
#include <cstdint>

namespace {

// Never destroyed: event targets and pending-event owners that go at exit, after any unit's
// globals, may still take it.
constinit YUndestroyed<YCriticalSection> g_eventLockStorage;
YCriticalSection& g_eventLock = g_eventLockStorage.value;
// Set and cleared only while one thread runs; atomic so that threads started later read it cleanly.
constinit std::atomic<bool> g_threadsActive{false};
// How often the calling thread holds the lock (it is re-entrant).
constinit thread_local int32_t t_lockDepth = 0;

} // namespace

YCriticalSection& GetGlobalEventLock() { return g_eventLock; }

void EnterEventLock() {
    if (!g_threadsActive.load(std::memory_order_relaxed)) return;
    g_eventLock.Lock(true, 0, 0);
    ++t_lockDepth;
}

void LeaveEventLock() noexcept {
    if (!g_threadsActive.load(std::memory_order_relaxed)) return;
    --t_lockDepth;
    g_eventLock.Unlock(0);
}

bool HoldsEventLock() { return t_lockDepth > 0; }

void SetThreadsActive(bool active) { g_threadsActive.store(active, std::memory_order_relaxed); }

bool AreThreadsActive() { return g_threadsActive.load(std::memory_order_relaxed); }

YEventLockScope::YEventLockScope() : m_locked(AreThreadsActive()) {
    if (!m_locked) return;
    g_eventLock.Lock(true, 0, 0);
    ++t_lockDepth;
}

YEventLockScope::~YEventLockScope() {
    if (!m_locked) return;
    --t_lockDepth;
    g_eventLock.Unlock(0);
}
