#include "installer/YDownloadThread.h"

#include "core/YException.h"
#include "installer/YKestrawinEngine.h"

YDownloadThread::~YDownloadThread() {
    RequestStop();
    WaitForEnd(kWaitForever);
}

namespace {
constexpr int32_t kSlice = 20;
}

int32_t YDownloadThread::Run() {
    // Whoever waits for the worker to go idle learns that it never will.
    struct EndNote {
        YKestrawinEngine* owner;
        ~EndNote() {
            // A package being installed beside the downloads belongs to the worker's last step.
            owner->WaitForExtraction();
            owner->GetWorkerIdleSignal().NoteEnded();
        }
    } endNote{m_owner};
    // The stop is tested before the first sleep and after every step; a step in progress is never
    // cut short here (long jobs test the stop themselves).
    const auto stopped = [this] { return IsStopRequested() || m_owner->IsWorkerStopRequested(); };
    while (!stopped()) {
        // Slept in short slices, so a stop request during a long pause (idle polling, a failing
        // download's back-off) ends the thread at once, and a shorter interval set meanwhile (a
        // new request) takes effect at once.
        for (int32_t slept = 0; !stopped();) {
            const int32_t left = m_owner->GetJobInterval() - slept;
            if (left <= 0) break;
            const int32_t slice = left < kSlice ? left : kSlice;
            m_owner->PauseWorker(slice);
            slept += slice;
        }
        if (stopped()) break;
        try {
            m_owner->RunNextJob();
        } catch (const YException& failure) {
            // A job that failed past its own handling ends its request, not the worker: the
            // program can take the next one.
            m_owner->OnJobFailed(failure);
        }
    }
    return 0;
}
