/*
 * Wraps a recursive pthread mutex that is made on first use. Each operation goes through Mutex(),
 * which moves the state from unmade over making to ready exactly once, whichever thread comes
 * first.
 */
#include "platform/RecursiveLock.h"

#include <new>
#include <pthread.h>
#include <sched.h>

namespace platform {

namespace {

// The mutex was built by placement new in a byte array, so the pointer is laundered before use as
// a mutex.
pthread_mutex_t* AsMutex(void* storage) { return std::launder(static_cast<pthread_mutex_t*>(storage)); }

} // namespace

static_assert(sizeof(pthread_mutex_t) <= 40 && alignof(pthread_mutex_t) <= 8,
              "the lock's storage must hold the system mutex");

void* RecursiveLock::Mutex() {
    int state = m_state.load(std::memory_order_acquire);
    if (state == kReady) return m_storage;
    // Only one thread wins this exchange and builds the mutex; the losers fall through to the wait
    // below.
    if (state == kUnmade && m_state.compare_exchange_strong(state, kMaking, std::memory_order_acquire)) {
        pthread_mutexattr_t attributes;
        pthread_mutexattr_init(&attributes);
        pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
        pthread_mutex_init(new (m_storage) pthread_mutex_t, &attributes);
        pthread_mutexattr_destroy(&attributes);
        // Release pairs with the acquire loads: a thread that sees kReady also sees the finished
        // mutex.
        m_state.store(kReady, std::memory_order_release);
        return m_storage;
    }
    // Another thread is making the mutex: it takes a few instructions.
    while (m_state.load(std::memory_order_acquire) != kReady) sched_yield();
    return m_storage;
}

RecursiveLock::~RecursiveLock() {
    // A lock that was never taken has no mutex to destroy.
    if (m_state.load(std::memory_order_acquire) == kReady) pthread_mutex_destroy(AsMutex(m_storage));
}

void RecursiveLock::Lock() { pthread_mutex_lock(AsMutex(Mutex())); }

bool RecursiveLock::TryLock() { return pthread_mutex_trylock(AsMutex(Mutex())) == 0; }

void RecursiveLock::Unlock() { pthread_mutex_unlock(AsMutex(Mutex())); }

} // namespace platform
