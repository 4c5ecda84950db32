#pragma once

#include "core/YLockGuard.h"
#include "system/events/YEvent.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class SystemThread;
}

// One system thread. It is created suspended and started by resuming it; a stop request is a
// counter that the body polls; the thread announces its start on its own thread (the started
// event) and its end as a queued call on the end owner (the finished event), so the GUI thread
// learns of it when it drains that owner. Threads with the performance flag run only on the
// processor's performance cores.
//
// A class that overrides Run must end the thread in its own destructor (RequestStop and
// WaitForEnd): by the time this base destructor waits, the derived part is gone.
class YThread {
public:
    static constexpr uint32_t kNotRunning = 0x80000001u;
    static constexpr uint32_t kRunning = 0x80000000u;
    static constexpr uint32_t kWaitForever = 0xFFFFFFFFu;

    YThread() = default;
    YThread(const YThread&) = delete;
    YThread& operator=(const YThread&) = delete;
    // Requests a stop and waits, without limit, for a system thread that still runs on this object.
    virtual ~YThread();

    // Creates the suspended system thread unless there is one. Throws "Could not create system
    // thread.".
    void Create();
    // Creates the thread if needed and lets it run. A thread whose earlier run was given up by
    // WaitForEnd or Terminate while it still ran is waited for first, so that two system threads
    // never run on one object.
    void Start();
    // Asks the body to stop; the body decides when.
    void RequestStop() { m_stopCounter.fetch_add(1, std::memory_order_acq_rel); }
    // True when the thread was not running or ended within the time (kWaitForever: no limit).
    // Either way the object counts as not running afterwards, without its exit code, and the next
    // Start runs the body anew (also after a body that had ended before this call); a thread that
    // is still running is given up, not forgotten: Start and the destructor wait for it.
    bool WaitForEnd(uint32_t milliseconds);
    // Gives up a running thread at once. A system thread cannot be killed safely, so the body is
    // asked to stop and left to end on its own, skipping its finishing steps (the finishing hook
    // and the finished event); the object counts as not running.
    void Terminate();
    // Levels 0 (idle) to 6 (time critical), 3 normal. Creates the thread (suspended) if needed.
    // Throws "Could not set thread priority.".
    void SetPriority(int32_t level);

    uint32_t GetState() const { return m_state.load(std::memory_order_acquire); }
    int32_t GetStopCounter() const { return m_stopCounter.load(std::memory_order_acquire); }
    bool IsStopRequested() const { return GetStopCounter() > 0; }

    // What the base Run calls; empty by default.
    void SetTask(std::function<int32_t(YThread&)> task) { m_task = std::move(task); }
    // Where the finished event is queued; null: nowhere.
    void SetEndOwner(YPendingEventOwner* owner) { m_endOwner = owner; }
    YPendingEventOwner* GetEndOwner() const { return m_endOwner; }
    // Bind the thread to the performance cores when it is created.
    void SetPerformanceFlag(bool performance) { m_performance = performance; }

    YEvent16& GetFinishedEvent() { return m_finishedEvent; }
    YEvent16& GetStartedEvent() { return m_startedEvent; }

protected:
    // The body: the base calls the task and returns its result, or -1 without a task.
    virtual int32_t Run();
    // Called on the thread after the body.
    virtual void OnFinished() {}

private:
    friend int32_t YThreadProc(YThread* thread);

    using Handle = std::shared_ptr<platform::SystemThread>;

    std::atomic<uint32_t> m_state{kNotRunning};
    std::function<int32_t(YThread&)> m_task;
    std::atomic<int32_t> m_stopCounter{0};
    YCriticalSection m_lock;
    YPendingEventOwner* m_endOwner = nullptr;
    YEvent16 m_finishedEvent;
    YEvent16 m_startedEvent;
    bool m_performance = false;
    std::atomic<bool> m_terminated{false};
    Handle m_handle;    // the current system thread
    Handle m_abandoned; // a run that was given up while it still ran
};

// The function each system thread runs: the started event, the body, the finishing hook and the
// finished event. A thread whose stop was requested before it began returns 0 and does nothing.
int32_t YThreadProc(YThread* thread);

// The processors of the two-thread cores that the folder describes (the system's processor folder
// or a copy of its layout); empty when there are none, meaning every processor. Throws
// "Failed to get processor information: {0}" with the system's error code.
std::vector<int32_t> ReadPerformanceProcessors(const std::string& folder);
