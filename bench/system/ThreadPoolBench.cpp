// Throughput of empty tasks: the worker pool running a batch of tasks that do nothing, beside
// std::async starting the same batch, each waiting until the whole batch has run. What is left
// is the cost of handing a task to another thread and learning that it has finished.

#include "SystemBenchSupport.h"
#include "system/YFrameworkGlobals.h"
#include "system/YSystem.h"
#include "system/YThreadPool.h"

#include <algorithm>
#include <cstdio>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace system_bench;

constexpr int32_t kBatch = 1024;

class EmptyTask final : public YTask {
public:
    void Run(YThreadPool&, YWorkerThread&) override {}
};

int32_t WorkerCount() { return static_cast<int32_t>(std::max(2u, std::thread::hardware_concurrency())); }

void BM_EmptyTasks_YThreadPool(benchmark::State& state) {
    // As in the program, the system is started before a pool gets its workers.
    GetSystem().Start();
    YThreadPool pool;
    pool.Create(false, WorkerCount());
    const auto tasks = std::make_unique<EmptyTask[]>(kBatch);
    for (auto _ : state) {
        for (int32_t i = 0; i < kBatch; ++i) pool.AddTask(&tasks[i], 2);
        for (int32_t i = 0; i < kBatch; ++i) tasks[i].WaitUntilIdle(false);
    }
    pool.Stop();
    state.SetItemsProcessed(state.iterations() * kBatch);
    state.counters["workers"] = WorkerCount();
}
BENCHMARK(BM_EmptyTasks_YThreadPool)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EmptyTasks_StdAsync(benchmark::State& state) {
    std::vector<std::future<void>> done;
    done.reserve(kBatch);
    for (auto _ : state) {
        for (int32_t i = 0; i < kBatch; ++i) done.push_back(std::async(std::launch::async, [] {}));
        for (std::future<void>& future : done) future.get();
        done.clear();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_EmptyTasks_StdAsync)->Unit(benchmark::kMillisecond)->UseRealTime();

const bool kSummary = AddSummary([](const Runs& runs) {
    const double pool = CounterOf(FindRun(runs, "BM_EmptyTasks_YThreadPool"), "items_per_second");
    const double async = CounterOf(FindRun(runs, "BM_EmptyTasks_StdAsync"), "items_per_second");
    if (pool <= 0 || async <= 0) return;
    std::printf("\nEmpty tasks in batches of %d, tasks/s (ratio: YThreadPool / std::async, above 1: ours is "
                "faster)\n",
                kBatch);
    std::printf("  %-22s %12.0f\n", "YThreadPool", pool);
    std::printf("  %-22s %12.0f   ratio %6.2f\n", "std::async", async, pool / async);
});

} // namespace
