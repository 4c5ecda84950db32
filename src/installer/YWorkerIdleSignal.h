#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

// Tells a waiting thread when the worker has nothing left to do: a job step that began after the
// wait started found no job, or the worker ended. Lets a caller (a test, a silent run) wait for
// the work it queued instead of polling or sleeping.
class YWorkerIdleSignal {
public:
    // The worker begins a job step; returns its number for NoteIdle.
    uint64_t BeginStep();
    // The step found no job to do.
    void NoteIdle(uint64_t step);
    // The worker thread ended (or was never started): no step will come.
    void NoteEnded();
    // The worker thread starts.
    void NoteStarted();
    // Waits for an idle step that began after this call, or for the worker's end; false when the
    // time limit passed first.
    bool Wait(uint32_t timeoutMilliseconds);

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    uint64_t m_stepsBegun = 0;
    uint64_t m_lastIdleStep = 0;
    uint64_t m_ends = 0;
    bool m_running = false;
};
