#pragma once

// A second thread for the software drawer's large batches: a batch shares its independent pieces
// of work (strips of columns) between the painting thread and this one.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace softdraw {

// Hands out the indexes 0..count-1 one at a time to the threads that share a piece of work.
class YWorkShare {
public:
    explicit YWorkShare(int64_t count) : m_count(count) {}
    // The next index not yet taken; false when all are.
    bool Next(int64_t& index) {
        index = m_next.fetch_add(1, std::memory_order_relaxed);
        return index < m_count;
    }

private:
    const int64_t m_count;
    std::atomic<int64_t> m_next{0};
};

class YPaintHelperThread {
public:
    // The process's helper, made on first use; null when the process may run on one processor
    // only. It sleeps between batches until the process ends.
    static YPaintHelperThread* Get();

    // Runs `part` on the calling thread and, from when it wakes, on the helper; returns when both
    // have returned (a helper that has not woken by then is not waited for). The first exception
    // of either is thrown here. While the helper is busy with another caller's work, `part` runs on
    // the calling thread alone.
    void Run(const std::function<void()>& part);

    YPaintHelperThread(const YPaintHelperThread&) = delete;
    YPaintHelperThread& operator=(const YPaintHelperThread&) = delete;

private:
    YPaintHelperThread();

    void Loop();

    enum class State { kIdle, kPosted, kRunning, kFinished };
    std::mutex m_mutex;
    std::condition_variable m_wake, m_done;
    State m_state = State::kIdle;
    const std::function<void()>* m_part = nullptr;
    std::exception_ptr m_error;
    std::thread m_thread;
};

} // namespace softdraw
