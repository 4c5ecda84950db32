// Queued calls as worker threads post them to the GUI thread: the time per call of draining a
// queue of 10 k, 100 k and 1 M calls of one event (a handler that only counts), and of queueing
// them. Taking a call off the queue must cost the same however many wait behind it, so the time
// per call should stay flat as the queue grows.

#include "SystemBenchSupport.h"
#include "system/events/YEvent.h"
#include "system/module/YFrameworkGlobals.h"
#include "system/module/YSystem.h"

#include <cstdint>
#include <cstdio>

namespace {

using namespace system_bench;

class Counter : public YEventTarget {
public:
    void OnNotify(YNotifyEventArgs& args) { m_sum += args.value; }
    int64_t GetSum() const { return m_sum; }

private:
    int64_t m_sum = 0;
};

void Queue(YNotifyEvent& event, YPendingEventOwner& owner, int64_t count) {
    for (int64_t i = 0; i < count; ++i)
        event.AddPendingEvent(&owner, {nullptr, nullptr, static_cast<intptr_t>(i)});
}

void BM_DrainQueuedCalls(benchmark::State& state) {
    // The event lock is taken as in a started program.
    GetSystem().Start();
    const int64_t count = state.range(0);
    YNotifyEvent event;
    Counter counter;
    event.Connect<&Counter::OnNotify>(&counter);
    YPendingEventOwner owner;
    for (auto _ : state) {
        state.PauseTiming();
        Queue(event, owner, count);
        state.ResumeTiming();
        owner.ExecutePendingEvents();
    }
    benchmark::DoNotOptimize(counter.GetSum());
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["ns_per_call"] =
        benchmark::Counter(static_cast<double>(state.iterations() * count),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DrainQueuedCalls)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_QueueCalls(benchmark::State& state) {
    GetSystem().Start();
    const int64_t count = state.range(0);
    YNotifyEvent event;
    Counter counter;
    event.Connect<&Counter::OnNotify>(&counter);
    YPendingEventOwner owner;
    for (auto _ : state) {
        Queue(event, owner, count);
        state.PauseTiming();
        owner.ExecutePendingEvents();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_QueueCalls)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

const bool kSummary = AddSummary([](const Runs& runs) {
    const char* sizes[] = {"10000", "100000", "1000000"};
    double first = 0;
    bool header = false;
    for (const char* size : sizes) {
        const std::string name = std::string("BM_DrainQueuedCalls/") + size;
        const double drain = CounterOf(FindRun(runs, name), "items_per_second");
        const double queue =
            CounterOf(FindRun(runs, std::string("BM_QueueCalls/") + size), "items_per_second");
        if (drain <= 0) continue;
        if (!header) {
            std::printf(
                "\nQueued calls, ns per call (flat as the queue grows: the ratio to the 10 k queue stays "
                "near 1)\n");
            std::printf("  %-10s %12s %12s %10s\n", "queue", "drain", "queue", "drain/10k");
            header = true;
        }
        const double ns = 1e9 / drain;
        if (first <= 0) first = ns;
        std::printf("  %-10s %12.1f %12.1f %10.2f\n", size, ns, queue > 0 ? 1e9 / queue : 0.0, ns / first);
    }
});

} // namespace
