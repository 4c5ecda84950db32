// Throughput of the worker pool beside a plain fixed worker queue (one mutex, one condition
// variable, the same number of threads), both in this process, in interleaved pairs of rounds of
// batches:
// - empty tasks: a batch of tasks that do nothing, waiting until the whole batch has run;
// - follow-up chains: batches of chains in which each task's follow-up is the next one, so every
//   hand-over goes through the end of a task.
// Both sides wait for a task the same way (spin, then yield), so what is left is the cost of
// handing a task to another thread and learning that it has finished.

#include "SystemBenchSupport.h"
#include "support/PairedRuns.h"
#include "system/module/YFrameworkGlobals.h"
#include "system/threads/YSpinWait.h"
#include "system/module/YSystem.h"
#include "system/threads/YThreadPool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace system_bench;

constexpr int32_t kBatch = 1024;
constexpr int32_t kChains = 64;
constexpr int32_t kChainLength = 16;

int32_t WorkerCount() { return static_cast<int32_t>(std::max(2u, std::thread::hardware_concurrency())); }

// --- The plain fixed worker queue -----------------------------------------------------------

class FixedWorkerQueue;

// A job of the fixed queue: queued once, run once, then marked done; it may name the job that
// is queued when it has run.
struct Job {
    Job* followUp = nullptr;
    std::atomic<bool> done{true};
};

class FixedWorkerQueue {
public:
    explicit FixedWorkerQueue(int32_t threads) {
        for (int32_t i = 0; i < threads; ++i) m_threads.emplace_back([this] { Work(); });
    }
    ~FixedWorkerQueue() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        for (std::thread& thread : m_threads) thread.join();
    }
    FixedWorkerQueue(const FixedWorkerQueue&) = delete;
    FixedWorkerQueue& operator=(const FixedWorkerQueue&) = delete;

    void Push(Job* job) {
        job->done.store(false, std::memory_order_relaxed);
        {
            std::lock_guard lock(m_mutex);
            m_jobs.push_back(job);
        }
        m_wake.notify_one();
    }

private:
    void Work() {
        for (;;) {
            Job* job;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
                if (m_jobs.empty()) return;
                job = m_jobs.front();
                m_jobs.pop_front();
            }
            // The body is empty; the follow-up is queued before the job counts as done, as the
            // pool queues a follow-up before its task becomes idle.
            Job* next = job->followUp;
            job->followUp = nullptr;
            if (next) Push(next);
            job->done.store(true, std::memory_order_release);
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job*> m_jobs;
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};

void WaitUntilDone(const Job& job) {
    SpinUntil([&](uint32_t) { return job.done.load(std::memory_order_acquire); }, false);
}

// --- The pool ---------------------------------------------------------------------------------

class EmptyTask final : public YTask {
public:
    void Run(YThreadPool&, YWorkerThread&) override {}
};

// As in the program, the system is started before a pool gets its workers.
class StartedPool {
public:
    StartedPool() {
        GetSystem().Start();
        m_pool.Create(false, WorkerCount());
    }
    ~StartedPool() { m_pool.Stop(); }
    YThreadPool& Get() { return m_pool; }

private:
    YThreadPool m_pool;
};

// Batches a timed round: enough for some tens of milliseconds on either side.
constexpr int32_t kRoundBatches = 200;

void EmptyBatch(YThreadPool& pool, EmptyTask* tasks) {
    for (int32_t i = 0; i < kBatch; ++i) pool.AddTask(&tasks[i], 2);
    for (int32_t i = 0; i < kBatch; ++i) tasks[i].WaitUntilIdle(false);
}

void EmptyBatch(FixedWorkerQueue& queue, Job* jobs) {
    for (int32_t i = 0; i < kBatch; ++i) queue.Push(&jobs[i]);
    for (int32_t i = 0; i < kBatch; ++i) WaitUntilDone(jobs[i]);
}

// Times rounds of batches on both sides, the tasks counted per second.
template <typename OurBatch, typename PlainBatch>
void PairRounds(benchmark::State& state, int64_t tasksPerBatch, OurBatch ourBatch, PlainBatch plainBatch) {
    ourBatch();
    plainBatch();
    const auto rounds = [](auto& batch) {
        return [&batch] {
            return bench::TimeCall([&] {
                for (int32_t i = 0; i < kRoundBatches; ++i) batch();
            });
        };
    };
    bench::RunPairs(state, {rounds(ourBatch), {}}, {rounds(plainBatch), {}});
    state.SetItemsProcessed(state.iterations() * tasksPerBatch * kRoundBatches);
    state.counters["workers"] = WorkerCount();
}

void BM_EmptyTasks_YThreadPool_vs_FixedQueue(benchmark::State& state) {
    StartedPool pool;
    FixedWorkerQueue queue(WorkerCount());
    const auto tasks = std::make_unique<EmptyTask[]>(kBatch);
    const auto jobs = std::make_unique<Job[]>(kBatch);
    PairRounds(
        state, kBatch, [&] { EmptyBatch(pool.Get(), tasks.get()); }, [&] { EmptyBatch(queue, jobs.get()); });
}
BENCHMARK(BM_EmptyTasks_YThreadPool_vs_FixedQueue)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// A task of a chain; the last one of each chain counts the chains that have run through.
class ChainTask final : public YTask {
public:
    void Run(YThreadPool&, YWorkerThread&) override {
        if (finished) finished->fetch_add(1, std::memory_order_release);
    }
    std::atomic<int32_t>* finished = nullptr;
};

void ChainBatch(YThreadPool& pool, ChainTask* tasks, std::atomic<int32_t>& finished) {
    finished.store(0, std::memory_order_relaxed);
    for (int32_t c = 0; c < kChains; ++c) {
        ChainTask* chain = &tasks[c * kChainLength];
        for (int32_t i = 0; i + 1 < kChainLength; ++i) chain[i].SetNextTask(&chain[i + 1]);
        pool.AddTask(chain, 2);
    }
    SpinUntil([&](uint32_t) { return finished.load(std::memory_order_acquire) == kChains; }, false);
    for (int32_t i = 0; i < kChains * kChainLength; ++i) tasks[i].WaitUntilIdle(false);
}

void ChainBatch(FixedWorkerQueue& queue, Job* jobs) {
    for (int32_t c = 0; c < kChains; ++c) {
        Job* chain = &jobs[c * kChainLength];
        for (int32_t i = 0; i < kChainLength; ++i) {
            chain[i].done.store(false, std::memory_order_relaxed);
            chain[i].followUp = i + 1 < kChainLength ? &chain[i + 1] : nullptr;
        }
        queue.Push(chain);
    }
    for (int32_t i = kChains * kChainLength - 1; i >= 0; --i) WaitUntilDone(jobs[i]);
}

void BM_FollowUpChains_YThreadPool_vs_FixedQueue(benchmark::State& state) {
    StartedPool pool;
    FixedWorkerQueue queue(WorkerCount());
    const auto tasks = std::make_unique<ChainTask[]>(kChains * kChainLength);
    const auto jobs = std::make_unique<Job[]>(kChains * kChainLength);
    std::atomic<int32_t> finished{0};
    for (int32_t c = 0; c < kChains; ++c) tasks[c * kChainLength + kChainLength - 1].finished = &finished;
    PairRounds(
        state, kChains * kChainLength, [&] { ChainBatch(pool.Get(), tasks.get(), finished); },
        [&] { ChainBatch(queue, jobs.get()); });
}
BENCHMARK(BM_FollowUpChains_YThreadPool_vs_FixedQueue)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

const bool kSummary = AddSummary([](const Runs& runs) {
    if (!FindRun(runs, "BM_EmptyTasks_YThreadPool_vs_FixedQueue") &&
        !FindRun(runs, "BM_FollowUpChains_YThreadPool_vs_FixedQueue"))
        return;
    std::printf("\nThe worker pool beside a fixed worker queue of %d threads, both in process (ratio above 1: "
                "ours is faster)\n",
                WorkerCount());
    if (const auto* run = FindRun(runs, "BM_EmptyTasks_YThreadPool_vs_FixedQueue"))
        std::printf("  empty tasks in batches of %d: %s\n", kBatch, bench::PairedText(run).c_str());
    if (const auto* run = FindRun(runs, "BM_FollowUpChains_YThreadPool_vs_FixedQueue"))
        std::printf("  follow-up chains, %d chains of %d tasks: %s (goal: >= 1.0)\n", kChains, kChainLength,
                    bench::PairedText(run).c_str());
});

} // namespace
