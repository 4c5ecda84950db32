#pragma once

#include <pthread.h>

namespace platform {

// A recursive lock that needs no start-up code: it is constant-initialised, so a global one can be
// taken by other static initialisers in any order.
class RecursiveLock {
public:
    constexpr RecursiveLock() = default;
    ~RecursiveLock();
    RecursiveLock(const RecursiveLock&) = delete;
    RecursiveLock& operator=(const RecursiveLock&) = delete;

    void Lock();
    bool TryLock();
    void Unlock();

private:
    pthread_mutex_t m_mutex = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
};

} // namespace platform
