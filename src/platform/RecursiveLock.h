#pragma once

#include <atomic>
#include <cstddef>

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
    // The system's mutex is built in this storage on first use, so that the header needs no system
    // header and the object stays constant-initialised: zeroed bytes and a state word.
    static constexpr std::size_t kStorageSize = 40;
    enum : int { kUnmade = 0, kMaking = 1, kReady = 2 };

    void* Mutex();

    alignas(8) unsigned char m_storage[kStorageSize]{};
    std::atomic<int> m_state{kUnmade};
};

} // namespace platform
