#include "system/threads/YSemaphore.h"

bool YLightSemaphore::Wait(bool wait) {
    if (m_counter.fetch_sub(1, std::memory_order_acquire) > 0) return true;
    if (wait) {
        m_system.Wait();
        return true;
    }
    // Give the place in the queue back, so the counter keeps meaning what it says. A release that
    // saw our decrement has posted (or is about to post) the system semaphore for us; then the
    // counter cannot be restored and the post is taken instead.
    for (;;) {
        if (m_system.TryWait()) return true;
        int32_t counter = m_counter.load(std::memory_order_relaxed);
        while (counter < 0) {
            if (m_counter.compare_exchange_weak(counter, counter + 1, std::memory_order_relaxed))
                return false;
        }
    }
}

void YLightSemaphore::Release() {
    if (m_counter.fetch_add(1, std::memory_order_release) < 0) m_system.Post();
}

bool YLightSemaphore::Lock(bool wait, int32_t /*mode*/, int32_t /*reserved*/) { return Wait(wait); }

void YLightSemaphore::Unlock(int32_t /*mode*/) { Release(); }

bool YSemaphore::Wait(bool wait) {
    if (wait) {
        m_system.Wait();
        return true;
    }
    return m_system.TryWait();
}

void YSemaphore::Release() { m_system.Post(); }

bool YSemaphore::Lock(bool wait, int32_t /*mode*/, int32_t /*reserved*/) { return Wait(wait); }

void YSemaphore::Unlock(int32_t /*mode*/) { Release(); }
