#pragma once

#include "system/threads/YThreadPool.h"

// A worker task that runs signal code. Denormal floats make the filters and transforms crawl on
// long decays, so the worker running the body first sets flush-to-zero and denormals-are-zero for
// its thread, as the library's start-up does for the GUI thread; the setting stays with the worker.
class YDSPTask : public YTask {
public:
    void Run(YThreadPool& pool, YWorkerThread& worker) final;

protected:
    // The body, with denormals flushed on the running thread.
    virtual void RunSignalCode(YThreadPool& pool, YWorkerThread& worker) = 0;
};
