#include "system/threads/YThreadPool.h"

#include "platform/ProcessorTopology.h"
#include "system/threads/YSpinWait.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

namespace {

std::atomic<bool> g_usePerformanceCores{true};

} // namespace

void SetUsePerformanceCores(bool use) { g_usePerformanceCores.store(use, std::memory_order_relaxed); }

bool GetUsePerformanceCores() { return g_usePerformanceCores.load(std::memory_order_relaxed); }

// --- YTask ----------------------------------------------------------------------------------

YString YTask::GetText() const {
    return YString::FromInteger(static_cast<int64_t>(reinterpret_cast<uintptr_t>(this)), 16);
}

namespace {

// Brings a finishing task back to idle however the end of Execute is left: a task left running
// would hold every thread that waits for it for ever.
class IdleOnExit {
public:
    explicit IdleOnExit(std::atomic<int32_t>& state) : m_state(state) {}
    IdleOnExit(const IdleOnExit&) = delete;
    IdleOnExit& operator=(const IdleOnExit&) = delete;
    ~IdleOnExit() {
        if (m_armed) m_state.store(YTask::kIdle, std::memory_order_release);
    }

    // The normal end: the task becomes idle; returns the state it had.
    int32_t Leave() {
        m_armed = false;
        return m_state.exchange(YTask::kIdle, std::memory_order_acq_rel);
    }
    // The task went back into a list and keeps the state it has there.
    void Keep() { m_armed = false; }

private:
    std::atomic<int32_t>& m_state;
    bool m_armed = true;
};

} // namespace

int32_t YTask::Execute(YThreadPool& pool, YWorkerThread& worker) {
    if (IsSkipped()) {
        m_followUp.store(nullptr, std::memory_order_release);
    } else {
        try {
            Run(pool, worker);
        } catch (const YException& e) {
            AppendError(e.GetMessage());
        }
    }
    return Finish(pool, worker);
}

int32_t YTask::Finish(YThreadPool& pool, YWorkerThread& worker) {
    int32_t wakeUps = 0;
    int32_t state;
    {
        YLockGuard guard(&pool.m_queueLock);
        state = FinishLocked(pool, worker, wakeUps);
    }
    // Released after the lock, so that a woken worker does not come to a lock still held; the
    // task may belong to its creator again by now and is not touched.
    for (; wakeUps > 0; --wakeUps) pool.m_wakeUp.Release();
    return state;
}

int32_t YTask::FinishLocked(YThreadPool& pool, YWorkerThread& worker, int32_t& wakeUps) {
    IdleOnExit idle(m_state);
    worker.m_current.store(nullptr, std::memory_order_release);
    YTask* next = m_followUp.exchange(nullptr, std::memory_order_acq_rel);
    int32_t requeueList = m_requeueList.exchange(-1, std::memory_order_acq_rel);
    if (next == this) {
        // A task that names itself goes round once more, as one queued again while it ran.
        next = nullptr;
        if (requeueList < 0) requeueList = kFollowUpList;
    }
    // A follow-up is queued without a wake-up, and this worker takes its next task itself before
    // the lock goes, instead of waking a sleeping worker and going to sleep in its place: a chain
    // of follow-ups costs no hand-over between threads. A worker asked to stop leaves it to the
    // others.
    bool takeNext = false;
    if (next) {
        try {
            const bool appended = pool.Place(next, kFollowUpList, true) == YTaskQueue::Placement::kAppended;
            takeNext = appended && !worker.IsStopRequested();
            if (appended && !takeNext) ++wakeUps;
        } catch (const YException& e) {
            AppendError(e.GetMessage());
        }
    }
    int32_t state = kRunning;
    if (requeueList >= 0) {
        // Queued again while it ran: it goes straight from running to queued, so no waiter sees
        // it idle in between.
        m_skip = 0;
        pool.Append(this, requeueList);
        ++wakeUps;
        idle.Keep();
    } else {
        state = idle.Leave();
    }
    if (takeNext) worker.m_next = pool.TakeLocked(worker);
    return state;
}

void YTask::AppendError(const YString& message) {
    if (!m_errorText.IsEmpty()) m_errorText.Append(u'\n');
    m_errorText.Append(message);
}

void YTask::SetNextTask(YTask* task) {
    YTask* named = nullptr;
    if (m_followUp.compare_exchange_strong(named, task, std::memory_order_acq_rel) || named == task) return;
    throw YException("Next task already set.", 0);
}

void YTask::WaitUntilIdle(bool spin) const {
    SpinUntil([this](uint32_t) { return GetState() == kIdle; }, spin);
}

// --- YTaskQueue -----------------------------------------------------------------------------

YTaskQueue::~YTaskQueue() { UnlinkAll(); }

bool YTaskQueue::AddTask(YTask* task, int32_t index, bool requeue) {
    const Placement placement = Place(task, index, requeue);
    // The wake-up goes after the lock, as the end of a task releases its own.
    if (placement == Placement::kAppended) m_wakeUp.Release();
    return placement != Placement::kLeft;
}

YTaskQueue::Placement YTaskQueue::Place(YTask* task, int32_t index, bool requeue) {
    if (index < 0 || index >= kListCount) throw YException("Index out of range.", 0);
    YLockGuard guard(&m_queueLock);
    const int32_t state = task->GetState();
    if (state == YTask::kQueued) return Placement::kLeft;
    if (state == YTask::kRunning) {
        if (!requeue) return Placement::kLeft;
        // Read by the worker that finishes the task, under this lock.
        task->m_requeueList.store(index, std::memory_order_release);
        return Placement::kRequeued;
    }
    task->m_skip = 0;
    task->m_state = YTask::kQueued;
    Append(task, index);
    return Placement::kAppended;
}

void YTaskQueue::Append(YTask* task, int32_t index) {
    task->m_state = YTask::kQueued;
    m_lists[index].Append(task);
}

YTask* YTaskQueue::TakeTask(YWorkerThread& worker) {
    YLockGuard guard(&m_queueLock);
    return TakeLocked(worker);
}

YTask* YTaskQueue::TakeLocked(YWorkerThread& worker) {
    bool lookedAt = false;
    for (int32_t index = kListCount - 1; index >= 0; --index) {
        List& list = m_lists[index];
        for (YTask* task = list.GetFirst(); task; task = List::NextOf(*task)) {
            lookedAt = true;
            if (!task->IsReady()) continue;
            list.Unlink(task);
            worker.m_current.store(task, std::memory_order_release);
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
    return m_lists[index].GetCount();
}

void YTaskQueue::UnlinkAll() {
    YLockGuard guard(&m_queueLock);
    for (List& list : m_lists) {
        while (YTask* task = list.TakeFirst()) task->m_state = YTask::kIdle;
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
    // A task taken at the end of the last one runs whatever comes: it is running already.
    while (!IsStopRequested() || m_next) {
        try {
            YTask* task = std::exchange(m_next, nullptr);
            if (!task) {
                if (!m_pool.m_wakeUp.Wait(true)) continue;
                if (IsStopRequested()) break;
                task = m_pool.TakeTask(*this);
            }
            if (task) task->Execute(m_pool, *this);
        } catch (const YException&) {
        }
    }
    return 1;
}

// --- YThreadPool ----------------------------------------------------------------------------

YThreadPool::~YThreadPool() { Stop(); }

void YThreadPool::Create(bool performance, int32_t count) {
    if (count < 0) count = std::max(platform::HardwareThreadCount(), 8);
    if (count == GetWorkerCount()) return;
    Stop();
    const bool bind = performance && GetUsePerformanceCores();
    for (int32_t i = 0; i < count; ++i) {
        auto worker = std::make_unique<YWorkerThread>(*this, i < 10 ? 4 - i / 2 : -1);
        worker->SetPerformanceFlag(bind);
        worker->Start();
        m_workers.Add(worker.get());
        worker.release(); // the array owns it now
    }
    SetPriority(m_priorityLevel);
}

void YThreadPool::Stop() {
    const int32_t count = m_workers.GetCount();
    for (int32_t i = 0; i < count; ++i) m_workers[i]->RequestStop();
    for (int32_t i = 0; i < count; ++i) m_wakeUp.Release();
    for (int32_t i = 0; i < count; ++i) m_workers[i]->WaitForEnd(YThread::kWaitForever);
    m_workers.DeleteAll();
}

void YThreadPool::SetPriority(int32_t level) {
    m_priorityLevel = level;
    for (int32_t i = 0; i < m_workers.GetCount(); ++i) m_workers[i]->SetPriority(level);
}
