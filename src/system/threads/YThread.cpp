#include "system/threads/YThread.h"

#include "core/format/YFormatter.h"
#include "platform/LastError.h"
#include "platform/ProcessorTopology.h"
#include "platform/SystemThread.h"

#include <mutex>

namespace {

// Nice values for the priority levels 0 to 6: idle, lowest, below normal, normal, above normal,
// highest, time critical.
constexpr int32_t kNiceValues[] = {19, 10, 5, 0, -5, -10, -20};

// The processors that threads with the performance flag are bound to, worked out by the first
// thread creation of the process; empty means every processor.
std::vector<int32_t> g_performanceProcessors;
std::once_flag g_performanceProcessorsKnown;

const std::vector<int32_t>& PerformanceProcessors() {
    std::call_once(g_performanceProcessorsKnown, [] {
        RunGuarded("Detect CPU performance information", [] {
            g_performanceProcessors = ReadPerformanceProcessors(platform::kProcessorInfoFolder);
        });
    });
    return g_performanceProcessors;
}

void ThreadEntry(void* thread) { YThreadProc(static_cast<YThread*>(thread)); }

} // namespace

std::vector<int32_t> ReadPerformanceProcessors(const std::string& folder) {
    std::vector<int32_t> processors;
    if (!platform::ReadMultiThreadCoreProcessors(folder, processors))
        throw YException(
            YFormatter("Failed to get processor information: {0}").AddInteger(platform::LastError()));
    return processors;
}

YThread::~YThread() {
    YLockGuard guard(&m_lock);
    if (!m_handle && !m_abandoned) return;
    RequestStop();
    // Releasing a handle waits for its thread: an unstarted one leaves without running the body.
    m_handle.reset();
    m_abandoned.reset();
    m_state = kNotRunning;
    m_stopCounter = 0;
}

void YThread::Create() {
    YLockGuard guard(&m_lock);
    if (m_handle) return;
    const std::vector<int32_t>& performance = PerformanceProcessors();
    Handle handle = platform::SystemThread::CreateSuspended(&ThreadEntry, this);
    if (!handle) throw YException("Could not create system thread.", YErrorCode::General);
    if (m_performance) handle->BindToProcessors(performance);
    m_handle = std::move(handle);
}

void YThread::Start() {
    for (;;) {
        Handle previous;
        {
            YLockGuard guard(&m_lock);
            if (!m_abandoned || m_abandoned->HasEnded()) {
                m_abandoned.reset();
                m_terminated = false;
                m_state = kRunning;
                m_stopCounter = 0;
                Create();
                m_state = kRunning;
                m_handle->Resume();
                return;
            }
            previous = m_abandoned;
        }
        // Waited for without the lock: the old body may still call into this object.
        previous->WaitForEnd(kWaitForever);
    }
}

bool YThread::WaitForEnd(uint32_t milliseconds) {
    Handle handle;
    {
        YLockGuard guard(&m_lock);
        // A thread created suspended and never started stays for Start to resume.
        if (GetState() == kNotRunning || !m_handle) return true;
        handle = m_handle;
    }
    // A body that already ended (its exit code is the state) still holds its system thread, which
    // has only its return left: it is collected here, or the next Start would resume the dead
    // thread instead of running the body.
    if (GetState() != kRunning) milliseconds = kWaitForever;
    const bool ended = handle->WaitForEnd(milliseconds);
    YLockGuard guard(&m_lock);
    if (m_handle != handle) return ended;
    if (ended) {
        m_handle.reset();
        m_stopCounter = 0;
    } else {
        // The stop requests stay, so a body that polls them still ends.
        m_abandoned = std::move(m_handle);
    }
    m_state = kNotRunning;
    return ended;
}

void YThread::Terminate() {
    YLockGuard guard(&m_lock);
    if (GetState() != kRunning || !m_handle) return;
    m_terminated = true; // before the stop request, which may end the body at once
    RequestStop();
    m_abandoned = std::move(m_handle);
    m_state = kNotRunning;
}

void YThread::SetPriority(int32_t level) {
    if (level < 0 || level > 6) throw YException("Could not set thread priority.", YErrorCode::General);
    Create();
    Handle handle;
    {
        YLockGuard guard(&m_lock);
        handle = m_handle;
    }
    if (!handle || !handle->SetNiceValue(kNiceValues[level]))
        throw YException("Could not set thread priority.", YErrorCode::General);
}

int32_t YThread::Run() { return m_task ? m_task(*this) : -1; }

int32_t YThreadProc(YThread* thread) {
    if (!thread || thread->IsStopRequested()) return 0;
    int32_t result;
    try {
        thread->m_startedEvent.ExecuteImmediately({nullptr, thread});
        result = thread->Run();
    } catch (const YException&) {
        result = -1;
    }
    // A terminated run ends as a killed thread would: without its finishing steps.
    if (thread->m_terminated.load(std::memory_order_acquire)) return -1;
    try {
        thread->OnFinished();
        if (YPendingEventOwner* owner = thread->m_endOwner)
            thread->m_finishedEvent.AddPendingEvent(owner, {nullptr, thread});
    } catch (const YException&) {
        return -1;
    } catch (...) {
        ReportUnexpectedException("YThreadProc");
        return -1;
    }
    // Only a run that the object still counts as running leaves its exit code: after a given-up
    // wait or a termination the object stays not running.
    uint32_t running = YThread::kRunning;
    thread->m_state.compare_exchange_strong(running, static_cast<uint32_t>(result),
                                            std::memory_order_acq_rel);
    return result;
}
