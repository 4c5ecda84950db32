/*
 * Times two ways of sampling one envelope at a million positions: a single Render call for the
 * whole block, and RenderByValue with its look-up per sample. Both read the same table and write
 * the same output buffer, held in a fixture that is built on first use and kept until the process
 * ends. Besides the two registered benchmarks, a summary times both ways itself and prints how
 * much faster the block call is.
 */
#include "EnvelopeValueLoop.h"

#include "graph/YEnvelopeSegments.h"

#include "support/BenchSupport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int32_t kSamples = 1000000;
constexpr int32_t kPoints = 64;

// A 64-point envelope that cycles through the curve types an envelope editor offers.
void BuildEnvelope(YEnvelope& e) {
    // The cycle is 14 long: point 14 starts over with type 1, and the last point, 63, takes
    // types[7], which is 6.
    const int32_t types[] = {1, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1};
    for (int32_t i = 0; i < kPoints; ++i) {
        // 37 and 64 share no factor, so all 64 heights differ: point 1 gets 37/64, point 2 gets 74
        // % 64 = 10, so 10/64.
        auto* p = new YEnvelopePoint(i / double(kPoints - 1), (i * 37 % 64) / 64.0, 0.4);
        p->type = types[i % 14];
        p->cx = 0.3;
        e.AppendPoint(p);
    }
    e.Validate();
}

struct Fixture {
    Fixture() : out(kSamples) {
        BuildEnvelope(envelope);
        // The table is filled from the envelope, so the points must be complete by now.
        table.Update(envelope, false, false);
    }
    YEnvelope envelope;
    YEnvelopeSegments table;
    std::vector<float> out;
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

// The samples cover 0 up to but not including 1; the last lies at 0.999999.
constexpr double kStep = 1.0 / kSamples;

void BM_EnvelopeBlockRender(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) {
        f.table.Render(f.out.data(), 0.0, kStep, kSamples);
        benchmark::DoNotOptimize(f.out.data());
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_EnvelopeBlockRender)->Unit(benchmark::kMillisecond);

void BM_EnvelopeValueLoop(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) {
        RenderByValue(f.table, f.out.data(), 0.0, kStep, kSamples);
        benchmark::DoNotOptimize(f.out.data());
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_EnvelopeValueLoop)->Unit(benchmark::kMillisecond);

template <class Work> double Seconds(Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Five interleaved pairs, timed alike in this process; the ratio of each pair, then their median.
const bool kSummary = bench::AddSummary([](const bench::Runs&) {
    Fixture& f = Shared();
    std::vector<double> ratios;
    for (int pair = 0; pair < 5; ++pair) {
        const double loop = Seconds([&] { RenderByValue(f.table, f.out.data(), 0.0, kStep, kSamples); });
        const double block = Seconds([&] { f.table.Render(f.out.data(), 0.0, kStep, kSamples); });
        // Loop time over block time, so a figure above 1 means the block render is faster.
        ratios.push_back(loop / block);
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf("envelope block render of %d samples, %d points, against the per-sample loop: "
                "%.2fx faster (median of 5 pairs, spread %.2f to %.2f; goal 4x)\n",
                kSamples, kPoints, ratios[2], ratios.front(), ratios.back());
});

} // namespace
