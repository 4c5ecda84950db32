#pragma once

#include "core/YLockGuard.h"
#include "core/containers/YIntrusiveList.h"
#include "core/containers/YPointerArray.h"
#include "core/text/YString.h"
#include "system/threads/YSemaphore.h"
#include "system/threads/YThread.h"

#include <atomic>
#include <cstdint>

class YThreadPool;
class YWorkerThread;

// A unit of work for a worker pool. Tasks belong to their creators; a pool only links them while
// they wait. A task may name a follow-up that is queued when it finishes.
class YTask {
public:
    static constexpr int32_t kIdle = 0;
    static constexpr int32_t kQueued = 1;
    static constexpr int32_t kRunning = 2;

    YTask() = default;
    YTask(const YTask&) = delete;
    YTask& operator=(const YTask&) = delete;
    virtual ~YTask() = default;

    // The body, run by a worker of the pool.
    virtual void Run(YThreadPool& pool, YWorkerThread& worker) = 0;
    // Whether a worker may take the task now.
    virtual bool IsReady() { return true; }
    // A text for the task: its address in upper-case hexadecimal digits.
    virtual YString GetText() const;

    // The list into which a follow-up named by SetNextTask goes.
    static constexpr int32_t kFollowUpList = 2;

    // Runs the body unless the skip flag is set (then the follow-up is dropped), queues the
    // follow-up and, when the task was queued again while it ran, the task itself; returns the
    // state the task had before it became idle again (running, when it went straight back into a
    // list).
    int32_t Execute(YThreadPool& pool, YWorkerThread& worker);
    // Names the follow-up (queued into list 2). Throws "Next task already set." when another one
    // is named already. Any thread may call it, the task's own body included.
    void SetNextTask(YTask* task);
    // Returns when the task is idle: spins, then yields (or, with spin set, keeps to long pauses).
    void WaitUntilIdle(bool spin) const;

    int32_t GetState() const { return m_state.load(std::memory_order_acquire); }
    // A set skip flag makes a worker drop the task without running it; queueing clears it.
    void SetSkip(bool skip) { m_skip.store(skip ? 1 : 0, std::memory_order_release); }
    bool IsSkipped() const { return m_skip.load(std::memory_order_acquire) != 0; }
    YTask* GetNextTask() const { return m_followUp.load(std::memory_order_acquire); }
    // The messages of the YExceptions the body threw, one per line.
    const YString& GetErrorText() const { return m_errorText; }

private:
    friend class YTaskQueue;

    // The end of Execute: its work under the queue lock, then the wake-ups that it owes.
    int32_t Finish(YThreadPool& pool, YWorkerThread& worker);
    // Counts in wakeUps the tasks it queued that no worker takes by itself.
    int32_t FinishLocked(YThreadPool& pool, YWorkerThread& worker, int32_t& wakeUps);
    void AppendError(const YString& message);

    YIntrusiveListNode<YTask> m_link;
    std::atomic<int32_t> m_skip{0};
    std::atomic<int32_t> m_state{kIdle};
    // Named by SetNextTask from any thread and taken by the worker that finishes the task: every
    // change is one atomic exchange, so neither side can overwrite or lose the other's.
    std::atomic<YTask*> m_followUp{nullptr};
    // The list the task goes back to when it finishes, set by AddTask while the task runs; -1:
    // none. It is kept apart from the follow-up, so that a queued-again task and a follow-up
    // named by its body both happen, whichever comes first.
    std::atomic<int32_t> m_requeueList{-1};
    YString m_errorText;
};

// Five priority lists of waiting tasks (list 4 is served first) and the semaphore that wakes one
// worker per queued task.
class YTaskQueue {
public:
    static constexpr int32_t kListCount = 5;

    YTaskQueue() = default;
    YTaskQueue(const YTaskQueue&) = delete;
    YTaskQueue& operator=(const YTaskQueue&) = delete;
    // Tasks still waiting are unlinked and left idle for their creators.
    ~YTaskQueue();

    // Queues the task at the end of list index (0 to 4; others throw "Index out of range.").
    // A task that is queued already is left alone (false). A running task is queued again into
    // list index when it finishes if requeue is set (true), and left alone otherwise (false);
    // that holds whatever follow-up the task names.
    bool AddTask(YTask* task, int32_t index, bool requeue = false);
    // The first ready task, from list 4 down to 0, now running on the worker; null when none.
    YTask* TakeTask(YWorkerThread& worker);

    int32_t GetQueuedCount(int32_t index) const;

    // Unlinks every waiting task, leaving it idle (the tasks belong to their creators).
    void UnlinkAll();

protected:

    mutable YCriticalSection m_queueLock; // the lists, the waiting tasks' states, current tasks, follow-ups
    YLightSemaphore m_wakeUp;

private:
    friend class YTask;
    friend class YWorkerThread;

    using List = YIntrusiveList<YTask, &YTask::m_link>;

    enum class Placement { kLeft, kAppended, kRequeued };
    // AddTask's work under the queue lock; an appended task is owed one wake-up (or one take by
    // the caller), which the caller gives once the lock is released.
    Placement Place(YTask* task, int32_t index, bool requeue);
    // TakeTask's work, under the queue lock.
    YTask* TakeLocked(YWorkerThread& worker);
    void Append(YTask* task, int32_t index);

    List m_lists[kListCount];
};

// A thread of a pool: it sleeps on the pool's semaphore and runs the tasks it takes.
class YWorkerThread final : public YThread {
public:
    YWorkerThread(YThreadPool& pool, int32_t preferredList) : m_pool(pool), m_preferredList(preferredList) {}
    ~YWorkerThread() override;

    YThreadPool& GetPool() const { return m_pool; }
    int32_t GetPreferredList() const { return m_preferredList; }
    YTask* GetCurrentTask() const { return m_current.load(std::memory_order_acquire); }

protected:
    int32_t Run() override;

private:
    friend class YTaskQueue;
    friend class YTask;

    YThreadPool& m_pool;
    int32_t m_preferredList;
    std::atomic<YTask*> m_current{nullptr}; // changed under the queue lock, read from anywhere
    // Taken by this worker when it queued a follow-up without a wake-up; run next.
    YTask* m_next = nullptr;
};

// A task queue with its own workers.
class YThreadPool : public YTaskQueue {
public:
    YThreadPool() = default;
    ~YThreadPool();

    // Builds count workers (negative: the number of hardware threads, at least 8), bound to the
    // performance cores when performance and the process-wide switch are set. A count equal to
    // the current one changes nothing; another count stops the old workers first.
    void Create(bool performance, int32_t count);
    // Ends and deletes the workers; a worker finishes the task it runs.
    void Stop();
    // Gives every worker the priority level (0 to 6), now and when they are created.
    void SetPriority(int32_t level);

    int32_t GetPriorityLevel() const { return m_priorityLevel; }
    int32_t GetWorkerCount() const { return m_workers.GetCount(); }
    YWorkerThread* GetWorker(int32_t index) const { return m_workers[index]; }

private:
    YOwnedArray<YWorkerThread> m_workers;
    int32_t m_priorityLevel = 3;
};

// The process-wide switch of the settings that lets pools use the performance cores; on by
// default.
void SetUsePerformanceCores(bool use);
bool GetUsePerformanceCores();
