/*
 * Runs tasks on worker threads that draw from several lists. AddTask appends a task to a list and
 * releases the wake-up semaphore; a worker waiting in Run then takes a ready task and executes it.
 * A task goes from idle to queued to running, and then back to idle or, if added again meanwhile,
 * to queued. List links and counts change under the queue lock, which Append and Unlink expect
 * their caller to hold.
 */
#include "system/YThreadPool.h"

#include "platform/ProcessorTopology.h"
#include "system/YSpinWait.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace {

// Read when Create builds workers, so a change does not reach existing ones. It guards no other
// data, so relaxed access is enough.
std::atomic<bool> g_usePerformanceCores{true};

} // namespace

void SetUsePerformanceCores(bool use) { g_usePerformanceCores.store(use, std::memory_order_relaxed); }

bool GetUsePerformanceCores() { return g_usePerformanceCores.load(std::memory_order_relaxed); }

// --- YTask ----------------------------------------------------------------------------------

YString YTask::GetText() const {
    return YString::FromInteger(static_cast<int64_t>(reinterpret_cast<uintptr_t>(this)), 16);
}

int32_t YTask::Execute(YThreadPool& pool, YWorkerThread& worker) {
    if (IsSkipped()) {
        // A skipped task also drops its follow-up, including a request to queue itself again.
        m_followUp = nullptr;
    } else {
        try {
            Run(pool, worker);
        } catch (const YException& e) {
            if (!m_errorText.IsEmpty()) m_errorText.Append(u'\n');
            m_errorText.Append(e.GetMessage());
        }
    }
    // Held to the end, so AddTask cannot find the task still running and set a follow-up after
    // m_followUp has been read here.
    YLockGuard guard(&pool.m_queueLock);
    worker.m_current = nullptr;
    YTask* next = m_followUp;
    m_followUp = nullptr;
    if (next == this) {
        // Queued again while it ran: it goes straight from running to queued, so no waiter sees
        // it idle in between.
        m_skip = 0;
        pool.Append(this, m_followUpPriority);
        return kRunning;
    }
    // AddTask takes the queue lock a second time on this thread, so the lock must be re-entrant.
    if (next) pool.AddTask(next, m_followUpPriority, true);
    // Going idle comes last: a waiter that sees kIdle finds the follow-up already queued.
    return m_state.exchange(kIdle, std::memory_order_acq_rel);
}

void YTask::SetNextTask(YTask* task) {
    // Setting the same task twice is harmless; a different one throws instead of replacing the
    // first.
    if (m_followUp == task) return;
    if (m_followUp) throw YException("Next task already set.", 0);
    m_followUp = task;
    m_followUpPriority = 2;
}

// Must not be called from the task's own Run, where the state cannot become idle and the wait
// would not end.
void YTask::WaitUntilIdle(bool spin) const {
    SpinUntil([this](uint32_t) { return GetState() == kIdle; }, spin);
}

// --- YTaskQueue -----------------------------------------------------------------------------

YTaskQueue::~YTaskQueue() { UnlinkAll(); }

bool YTaskQueue::AddTask(YTask* task, int32_t index, bool requeue) {
    if (index < 0 || index >= kListCount) throw YException("Index out of range.", 0);
    {
        YLockGuard guard(&m_queueLock);
        const int32_t state = task->GetState();
        if (state == YTask::kQueued) return false;
        if (state == YTask::kRunning) {
            if (!requeue) return false;
            // A task that is its own follow-up is queued again by Execute when this run ends.
            // Asking again only changes the list index; if another follow-up is already set,
            // SetNextTask throws.
            task->SetNextTask(task);
            task->m_followUpPriority = index;
            return true;
        }
        task->m_skip = 0;
        task->m_state = YTask::kQueued;
        Append(task, index);
    }
    return true;
}

void YTaskQueue::Append(YTask* task, int32_t index) {
    List& list = m_lists[index];
    task->m_state = YTask::kQueued;
    task->m_previous = list.last;
    task->m_next = nullptr;
    (list.last ? list.last->m_next : list.first) = task;
    list.last = task;
    ++list.count;
    // One wake-up per queued task; releasing under the lock does no harm and keeps the count exact.
    m_wakeUp.Release();
}

void YTaskQueue::Unlink(YTask* task, List& list) {
    (task->m_previous ? task->m_previous->m_next : list.first) = task->m_next;
    (task->m_next ? task->m_next->m_previous : list.last) = task->m_previous;
    task->m_previous = task->m_next = nullptr;
    --list.count;
}

YTask* YTaskQueue::TakeTask(YWorkerThread& worker) {
    YLockGuard guard(&m_queueLock);
    bool lookedAt = false;
    // The highest index goes first, and within a list the oldest task. One that is not ready is
    // passed over, so a ready task in list 1 runs even while list 2 holds only unready ones.
    for (int32_t index = kListCount - 1; index >= 0; --index) {
        List& list = m_lists[index];
        for (YTask* task = list.first; task; task = task->m_next) {
            lookedAt = true;
            if (!task->IsReady()) continue;
            Unlink(task, list);
            worker.m_current = task;
            task->m_state = YTask::kRunning;
            return task;
        }
    }
    // Tasks wait that are not ready yet: another worker is woken to look again.
    if (lookedAt) m_wakeUp.Release();
    return nullptr;
}

int32_t YTaskQueue::GetQueuedCount(int32_t index) const {
    if (index < 0 || index >= kListCount) throw YException("Index out of range.", 0);
    YLockGuard guard(&m_queueLock);
    return m_lists[index].count;
}

void YTaskQueue::UnlinkAll() {
    YLockGuard guard(&m_queueLock);
    for (List& list : m_lists) {
        // Unlink moves list.first on, which ends the loop. The tasks are not run or deleted, but
        // going idle frees those waiting in WaitUntilIdle.
        while (YTask* task = list.first) {
            Unlink(task, list);
            task->m_state = YTask::kIdle;
        }
    }
}

// --- YWorkerThread --------------------------------------------------------------------------

YWorkerThread::~YWorkerThread() {
    // The loop runs on this object's own part, which goes before the base destructor waits; a
    // worker deleted without its pool's Stop is ended here.
    if (GetState() != kRunning) return;
    RequestStop();
    m_pool.m_wakeUp.Release();
    WaitForEnd(kWaitForever);
}

int32_t YWorkerThread::Run() {
    while (!IsStopRequested()) {
        // The try lies inside the loop, so a YException costs one round and not the worker.
        try {
            if (!m_pool.m_wakeUp.Wait(true)) continue;
            // The wake-up may have come from Stop, so the request is checked again before a task
            // is taken.
            if (IsStopRequested()) break;
            if (YTask* task = m_pool.TakeTask(*this)) task->Execute(m_pool, *this);
        } catch (const YException&) {
        }
    }
    return 1;
}

// --- YThreadPool ----------------------------------------------------------------------------

YThreadPool::~YThreadPool() { Stop(); }

void YThreadPool::Create(bool performance, int32_t count) {
    // A negative count means one worker per hardware thread but at least 8: 4 threads give 8
    // workers, 16 give 16.
    if (count < 0) count = std::max(platform::HardwareThreadCount(), 8);
    if (count == GetWorkerCount()) return;
    Stop();
    const bool bind = performance && GetUsePerformanceCores();
    for (int32_t i = 0; i < count; ++i) {
        // The second argument falls by one every two workers: 4 for workers 0 and 1, 3 for 2 and
        // 3, down to 0 for 8 and 9, then -1 for the rest.
        auto worker = std::make_unique<YWorkerThread>(*this, i < 10 ? 4 - i / 2 : -1);
        worker->SetPerformanceFlag(bind);
        worker->Start();
        // If Add throws, the unique_ptr still owns the worker, whose destructor ends the started
        // thread.
        m_workers.Add(worker.get());
        worker.release(); // the array owns it now
    }
    SetPriority(m_priorityLevel);
}

void YThreadPool::Stop() {
    const int32_t count = m_workers.GetCount();
    // All requests are set before the first release, because any worker may take any wake-up;
    // whichever wakes then leaves its loop. Workers are deleted only after all have ended.
    for (int32_t i = 0; i < count; ++i) m_workers[i]->RequestStop();
    for (int32_t i = 0; i < count; ++i) m_wakeUp.Release();
    for (int32_t i = 0; i < count; ++i) m_workers[i]->WaitForEnd(YThread::kWaitForever);
    m_workers.DeleteAll();
}

void YThreadPool::SetPriority(int32_t level) {
    // Kept so that Create can give the same level to workers built later.
    m_priorityLevel = level;
    for (int32_t i = 0; i < m_workers.GetCount(); ++i) m_workers[i]->SetPriority(level);
}
