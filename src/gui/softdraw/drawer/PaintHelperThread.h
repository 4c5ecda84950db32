#pragma once

// A second thread for the software drawer's large batches: a batch shares its independent pieces
// of work (strips of columns) between the painting thread and this one.

#include "core/values/YRect.h"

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

// From this many pixels the rows of a blit or fill are shared: the painting thread and the paint
// helper thread take the two halves.
constexpr int64_t kSharedRowsPixels = int64_t{1} << 18;

// Runs `rows` over the rectangle's rows, or over its top and bottom halves on two threads at once
// when it is large: for painting whose pixels each depend only on themselves and what is drawn,
// not on the pixels of other rows.
template <class Rows> void ShareRows(const YRect& dest, const Rows& rows) {
    const int64_t pixels = (int64_t{dest.right} - dest.left + 1) * (int64_t{dest.bottom} - dest.top + 1);
    YPaintHelperThread* helper =
        pixels >= kSharedRowsPixels && dest.bottom > dest.top ? YPaintHelperThread::Get() : nullptr;
    if (!helper) {
        rows(dest);
        return;
    }
    const int32_t middle = dest.top + (dest.bottom - dest.top) / 2;
    YWorkShare share(2);
    helper->Run([&] {
        for (int64_t part = 0; share.Next(part);)
            rows(part == 0 ? YRect{dest.left, dest.top, dest.right, middle}
                           : YRect{dest.left, middle + 1, dest.right, dest.bottom});
    });
}

} // namespace softdraw
