/*
 * Lends one sleeping thread to one caller at a time through a single slot guarded by m_mutex. Run
 * posts a pointer to its work, Loop takes it and marks it finished, and Run alone returns the
 * state to idle, which opens the slot to the next caller.
 */
#include "gui/softdraw/drawer/PaintHelperThread.h"

#include "platform/ProcessorTopology.h"

namespace softdraw {

YPaintHelperThread* YPaintHelperThread::Get() {
    // Never destroyed: the helper may be asleep in its wait when the process ends.
    static YPaintHelperThread* const helper =
        platform::UsableProcessorCount() >= 2 ? new YPaintHelperThread : nullptr;
    return helper;
}

// m_thread is declared last, so the mutex, conditions and state that Loop uses are constructed
// before the thread starts.
YPaintHelperThread::YPaintHelperThread() : m_thread([this] { Loop(); }) {}

void YPaintHelperThread::Run(const std::function<void()>& part) {
    bool posted = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_state == State::kIdle) {
            m_part = &part;
            m_error = nullptr;
            m_state = State::kPosted;
            posted = true;
        }
    }
    // A nested Run from inside a part also lands here, since the slot is still taken; waiting for
    // it would deadlock.
    if (!posted) {
        part();
        return;
    }
    m_wake.notify_one();
    std::exception_ptr mine;
    try {
        part();
    } catch (...) {
        mine = std::current_exception();
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_state == State::kPosted) {
        // The helper did not wake in time: nothing is left for it.
        m_state = State::kIdle;
    } else {
        m_done.wait(lock, [&] { return m_state == State::kFinished; });
        m_state = State::kIdle;
    }
    m_part = nullptr;
    // If both threads threw, the caller's exception wins and the helper's is dropped.
    const std::exception_ptr error = mine ? mine : m_error;
    m_error = nullptr;
    lock.unlock();
    if (error) std::rethrow_exception(error);
}

void YPaintHelperThread::Loop() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [&] { return m_state == State::kPosted; });
        m_state = State::kRunning;
        const std::function<void()>* part = m_part;
        lock.unlock();
        std::exception_ptr error;
        try {
            (*part)();
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        m_error = error;
        m_state = State::kFinished;
        m_done.notify_one();
    }
}

} // namespace softdraw
