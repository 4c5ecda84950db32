#include "system/YEventLock.h"

#include <atomic>

namespace {

constinit YCriticalSection g_eventLock;
// Set and cleared only while one thread runs; atomic so that threads started later read it cleanly.
constinit std::atomic<bool> g_threadsActive{false};

} // namespace

YCriticalSection& GetGlobalEventLock() { return g_eventLock; }

void EnterGlobalEventLock() {
    if (g_threadsActive.load(std::memory_order_relaxed)) g_eventLock.Lock(true, 0, 0);
}

void LeaveGlobalEventLock() noexcept {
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
