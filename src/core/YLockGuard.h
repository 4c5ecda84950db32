#pragma once

#include "core/YException.h"
#include "core/text/YString.h"
#include "platform/RecursiveLock.h"

#include <cstdint>

// A lock that a YLockGuard can drive. The mode is the lock's own business (a reader-writer lock
// tells shared from exclusive use by it); the third argument of Lock is always 0.
class YLock {
public:
    virtual bool Lock(bool wait, int32_t mode, int32_t reserved) = 0;
    virtual void Unlock(int32_t mode) = 0;

protected:
    constexpr YLock() = default;
    YLock(const YLock&) = default;
    YLock& operator=(const YLock&) = default;
    ~YLock() = default;
};

// A recursive lock for one owning thread at a time. It is constant-initialised, so a global one can
// be taken by static initialisers in any order.
class YCriticalSection final : public YLock {
public:
    constexpr YCriticalSection() = default;
    YCriticalSection(const YCriticalSection&) = delete;
    YCriticalSection& operator=(const YCriticalSection&) = delete;

    // With wait the call blocks until the lock is taken; without it, it only tries.
    bool Lock(bool wait, int32_t mode, int32_t reserved) override;
    void Unlock(int32_t mode) override;

private:
    platform::RecursiveLock m_lock;
};

// Holds a lock for one block: taken (or "Could not acquire lock." thrown) at construction,
// released with the same mode at the end of the scope, also when an exception leaves it.
class YLockGuard {
public:
    // A null lock gives a guard that holds nothing.
    explicit YLockGuard(YLock* lock, bool wait = true, int32_t mode = 0) : m_mode(mode) {
        if (lock) Take(*lock, wait);
    }
    // The form for a lock that is never null.
    static YLockGuard LockOrThrow(YLock& lock, bool wait = true, int32_t mode = 0) {
        return YLockGuard(lock, wait, mode);
    }
    YLockGuard(const YLockGuard&) = delete;
    YLockGuard& operator=(const YLockGuard&) = delete;
    ~YLockGuard() {
        if (m_lock) m_lock->Unlock(m_mode);
    }

private:
    YLockGuard(YLock& lock, bool wait, int32_t mode) : m_mode(mode) { Take(lock, wait); }
    void Take(YLock& lock, bool wait) {
        if (!lock.Lock(wait, m_mode, 0)) throw YException("Could not acquire lock.", YErrorCode::General);
        m_lock = &lock;
    }

    YLock* m_lock = nullptr;
    int32_t m_mode = 0;
};

// The hook that receives the report texts of entry points that must not fail. It discards them.
void ReportSystemException(const YString& report) noexcept;

// Test hook: while set, every report text is also passed to the observer. Null removes it.
using YSystemExceptionObserver = void (*)(const YString& report);
void SetSystemExceptionObserverForTesting(YSystemExceptionObserver observer);

// Reports an unexpected exception at an entry point: "SYSTEM EXCEPTION! " and the context, the
// class and method joined by "::". Never throws.
void ReportUnexpectedException(const YString& context) noexcept;

// Runs the block of an entry point that must not fail: a YException is swallowed, any other
// exception is reported with the context text, and the caller goes on either way.
template <class Block> void RunGuarded(const YString& context, Block&& block) noexcept {
    try {
        block();
    } catch (const YException&) {
    } catch (...) {
        ReportUnexpectedException(context);
    }
}
