/*
 * Runs queued steps one at a time, in the order added, on a single thread that the first accepted
 * Add starts and the destructor joins. One condition variable tells the thread of new work and the
 * waiters of its completion. A failed step empties the queue and turns further steps away until
 * Finish collects its message.
 */
#include "installer/YExtractionLane.h"

#include "core/YException.h"

#include <exception>
#include <utility>

YExtractionLane::~YExtractionLane() {
    {
        std::unique_lock<std::mutex> guard(m_lock);
        // Steps still queued are run, not dropped, before the thread is told to end.
        m_changed.wait(guard, [this] { return m_steps.empty() && !m_running; });
        m_ending = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

void YExtractionLane::Add(std::function<void()> step) {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Behind a failure nothing more is installed until the worker has collected it.
        if (m_failed) return;
        m_steps.push_back(std::move(step));
        if (!m_thread.joinable()) m_thread = std::thread([this] { Run(); });
    }
    m_changed.notify_all();
}

YString YExtractionLane::Finish() {
    std::unique_lock<std::mutex> guard(m_lock);
    m_changed.wait(guard, [this] { return m_steps.empty() && !m_running; });
    YString failure;
    if (m_failed) failure = std::exchange(m_failure, YString());
    // Add takes steps again from here; Wait leaves the failure standing.
    m_failed = false;
    return failure;
}

void YExtractionLane::Wait() {
    std::unique_lock<std::mutex> guard(m_lock);
    m_changed.wait(guard, [this] { return m_steps.empty() && !m_running; });
}

bool YExtractionLane::HasFailed() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_failed;
}

bool YExtractionLane::IsBusy() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_running || !m_steps.empty();
}

void YExtractionLane::Run() {
    std::unique_lock<std::mutex> guard(m_lock);
    for (;;) {
        m_changed.wait(guard, [this] { return m_ending || !m_steps.empty(); });
        if (m_steps.empty()) return;
        std::function<void()> step = std::move(m_steps.front());
        m_steps.pop_front();
        // Set before unlocking: with the last step taken the queue is empty, and waiters would
        // otherwise think it finished.
        m_running = true;
        guard.unlock();
        YString failure;
        bool failed = false;
        try {
            step();
        } catch (const YException& error) {
            failed = true;
            failure = error.GetMessage();
        } catch (const std::exception& error) {
            failed = true;
            failure = YString::FromCString(error.what());
        }
        guard.lock();
        m_running = false;
        if (failed && !m_failed) {
            m_failed = true;
            m_failure = failure;
            // With A, B and C queued and B throwing, C never runs and Finish returns B's message.
            m_steps.clear();
        }
        m_changed.notify_all();
    }
}
