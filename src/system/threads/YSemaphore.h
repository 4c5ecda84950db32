#pragma once

#include "core/YLockGuard.h"
#include "platform/Semaphore.h"

#include <atomic>
#include <cstdint>

// A semaphore whose takes and releases cost no system call while releases are waiting to be
// taken: the counter holds the releases not yet taken, or minus the number of threads that wait
// in the system semaphore. Works with the lock interface (Lock waits, Unlock releases).
class YLightSemaphore final : public YLock {
public:
    YLightSemaphore() = default;
    YLightSemaphore(const YLightSemaphore&) = delete;
    YLightSemaphore& operator=(const YLightSemaphore&) = delete;

    // Takes one release: with wait, blocks until there is one; without, only tries.
    bool Wait(bool wait);
    void Release();

    bool Lock(bool wait, int32_t mode, int32_t reserved) override;
    void Unlock(int32_t mode) override;

    int32_t GetCounter() const { return m_counter.load(std::memory_order_relaxed); }

private:
    std::atomic<int32_t> m_counter{0};
    platform::Semaphore m_system;
};

// A plain counting semaphore of the system, with the lock interface.
class YSemaphore final : public YLock {
public:
    explicit YSemaphore(uint32_t initialCount = 0) : m_system(initialCount) {}
    YSemaphore(const YSemaphore&) = delete;
    YSemaphore& operator=(const YSemaphore&) = delete;

    bool Wait(bool wait);
    void Release();

    bool Lock(bool wait, int32_t mode, int32_t reserved) override;
    void Unlock(int32_t mode) override;

private:
    platform::Semaphore m_system;
};
