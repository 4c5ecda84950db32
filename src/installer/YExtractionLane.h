#pragma once

#include "core/text/YString.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// Installation steps run one after another on a thread of their own, beside the worker: a package
// is extracted while the worker downloads the next one. A step that throws ends the run of the
// steps queued behind it (they are dropped) and leaves its message for the worker to collect; the
// worker alone decides what a failure means for the request.
class YExtractionLane {
public:
    YExtractionLane() = default;
    YExtractionLane(const YExtractionLane&) = delete;
    YExtractionLane& operator=(const YExtractionLane&) = delete;
    // Lets the queued steps end, then ends the thread.
    ~YExtractionLane();

    // Queues a step; the thread starts with the first one.
    void Add(std::function<void()> step);
    // Waits until no step is queued or running. Returns the message of a step that failed since the
    // last call (and forgets it), or an empty text.
    YString Finish();
    // Waits until no step is queued or running; a failure stays for Finish.
    void Wait();
    // Whether a step failed and its failure was not collected yet.
    bool HasFailed() const;
    // Whether a step is queued or running.
    bool IsBusy() const;

private:
    void Run();

    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_steps;
    bool m_running = false; // a step is being run
    bool m_ending = false;
    bool m_failed = false;
    YString m_failure;
    std::thread m_thread;
};
