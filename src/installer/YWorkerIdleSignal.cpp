#include "installer/YWorkerIdleSignal.h"

#include <chrono>

uint64_t YWorkerIdleSignal::BeginStep() {
    std::lock_guard<std::mutex> guard(m_lock);
    return ++m_stepsBegun;
}

void YWorkerIdleSignal::NoteIdle(uint64_t step) {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (step > m_lastIdleStep) m_lastIdleStep = step;
    }
    m_changed.notify_all();
}

void YWorkerIdleSignal::NoteStarted() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_running = true;
}

void YWorkerIdleSignal::NoteEnded() {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_running = false;
        ++m_ends;
    }
    m_changed.notify_all();
}

bool YWorkerIdleSignal::Wait(uint32_t timeoutMilliseconds) {
    std::unique_lock<std::mutex> guard(m_lock);
    // A step already running may have picked its job before the caller queued more work: only a
    // step that begins later proves the queue empty.
    const uint64_t after = m_stepsBegun;
    const uint64_t ends = m_ends;
    return m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMilliseconds), [&] {
        return m_lastIdleStep > after || m_ends != ends || !m_running;
    });
}
