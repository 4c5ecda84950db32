// The shape renderers (kernel positions 5 to 33) in each build at 8192 samples, beside the plain loop of
// their reference formula that the compiler vectorises by itself, with a ratio table at the end: the AVX2
// build against the SSE2 build (goal: at least 3) and against the plain loop (goal: at least 1.5).

#include "ShapeAutovec.h"
#include "core/YProcessor.h"
#include "kernels/shapes/ShapeKernels.h"
#include "support/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Also the table length: T in the plain loops wraps with the mask 8191, so the two must change
// together.
constexpr int32_t kSamples = 8192;
constexpr const char* kBuildNames[] = {"sse2", "avx2", "avx512", "autovec"};
// Lowest GetCPUInstructionLevel result at which each build is registered, in the order of
// kBuildNames. Index 3 is the plain loop, which has no entry in Renderer::builds.
constexpr int kBuildLevels[] = {2, 8, 9, 0};

struct Renderer {
    const char* name;
    int position;
    ShapeRendererFn builds[3];
};

#define KW_RENDERER(name, position)                                                                          \
    {                                                                                                        \
#name, position, { &kernels_sse2::name, &kernels_avx2::name, &kernels_avx512::name }                 \
    }
// The position has to select the same formula in AutovecShapeRender; a wrong one would still run,
// but the ratios would compare different work.
const Renderer kRenderers[] = {
    KW_RENDERER(ShapeSkewPhase, 5),
    KW_RENDERER(ShapePowerPhase, 6),
    KW_RENDERER(ShapeSqueezePhase, 7),
    KW_RENDERER(ShapeSyncPhase, 8),
    KW_RENDERER(ShapeSyncFadeEdges, 9),
    KW_RENDERER(ShapeSyncHann, 10),
    KW_RENDERER(ShapeSineRing, 11),
    KW_RENDERER(ShapeChirpPhase, 12),
    KW_RENDERER(ShapeChirpFadeEdges, 13),
    KW_RENDERER(ShapeChirpHann, 14),
    KW_RENDERER(ShapeSCurvePhase, 15),
    KW_RENDERER(ShapeOffsetPhase, 16),
    KW_RENDERER(ShapeTwoCyclePhase, 17),
    KW_RENDERER(ShapeSkewMirroredPhase, 18),
    KW_RENDERER(ShapePowerMirroredPhase, 19),
    KW_RENDERER(ShapeReversePhaseAbove, 20),
    KW_RENDERER(ShapeMirrorBlend, 21),
    KW_RENDERER(ShapeInvertAbovePhase, 22),
    KW_RENDERER(ShapeFoldAboveLevel, 23),
    KW_RENDERER(ShapeFloorAtLevel, 24),
    KW_RENDERER(ShapeGateBelowLevel, 25),
    KW_RENDERER(ShapeSignedPower, 26),
    KW_RENDERER(ShapeStairsPhase, 27),
    KW_RENDERER(ShapeShiftedProduct, 28),
    KW_RENDERER(ShapeMirrorProductBlend, 29),
    KW_RENDERER(ShapeSelfLookupBlend, 30),
    KW_RENDERER(ShapeSelfLookupBlendTwice, 31),
    KW_RENDERER(ShapeScaledSelfLookup, 32),
    KW_RENDERER(ShapeScaledSelfLookupTwice, 33),
};
#undef KW_RENDERER

// A table with its guards, one period of phases and a parameter ramp over [0, 1].
struct Fixture {
    // One guard sample before the table and two after it. The table pointer aims into memory, so
    // memory must be declared first, and a copied Fixture would still point into the original's
    // buffer.
    std::vector<float> memory = std::vector<float>(kSamples + 3);
    const float* table = memory.data() + 1;
    std::vector<float> phase = std::vector<float>(kSamples);
    std::vector<float> param = std::vector<float>(kSamples);
    std::vector<float> out = std::vector<float>(kSamples);
    Fixture() {
        for (int32_t n = 0; n < kSamples; ++n) {
            memory[n + 1] = static_cast<float>(0.7 * std::sin(2 * M_PI * n / kSamples) +
                                               0.25 * std::sin(6 * M_PI * n / kSamples));
            phase[n] = static_cast<float>(n) / kSamples;
            // Dividing by 8191 makes the last parameter exactly 1, while the phase stops at
            // 8191/8192, short of the next period.
            param[n] = static_cast<float>(n) / (kSamples - 1);
        }
        // The guards continue the period: table[-1] equals table[8191], table[8192] equals
        // table[0] and table[8193] equals table[1].
        memory[0] = memory[kSamples];
        memory[kSamples + 1] = memory[1];
        memory[kSamples + 2] = memory[2];
    }
};

// Used both for registering and for finding the results again, so the two agree, as in
// ShapeSkewPhase/avx2/8192.
std::string BenchName(const Renderer& r, int build) {
    return std::string(r.name) + "/" + kBuildNames[build] + "/" + std::to_string(kSamples);
}

bool RegisterRenderers() {
    const int host = GetCPUInstructionLevel();
    for (const Renderer& r : kRenderers) {
        for (int build = 0; build < 4; ++build) {
            if (host < kBuildLevels[build]) continue;
            // The lambda runs after this loop has ended: r may be captured by reference because
            // kRenderers has static storage, but build has to be copied.
            benchmark::RegisterBenchmark(BenchName(r, build).c_str(), [&r, build](benchmark::State& state) {
                Fixture f;
                for (auto _ : state) {
                    if (build == 3) {
                        AutovecShapeRender(r.position, f.table, f.out.data(), f.phase.data(), f.param.data(),
                                           kSamples);
                    } else {
                        r.builds[build](&f.table, f.out.data(), f.phase.data(), f.param.data(), 0, kSamples,
                                        0);
                    }
                    // Makes the compiler treat the output as read, so that it cannot drop the
                    // writes.
                    benchmark::ClobberMemory();
                }
                state.SetItemsProcessed(state.iterations() * kSamples);
            })->MinTime(0.05);
        }
    }
    return true;
}

// Registers during static initialisation, before main can start the benchmarks.
const bool kRegistered = RegisterRenderers();

// ns per sample of a benchmark by its name without options such as "min_time:", 0 when it did not run.
double NanosecondsPerSample(const bench::Runs& runs, const std::string& name) {
    for (const auto& [full, run] : runs) {
        if (full.compare(0, name.size(), name) != 0) continue;
        // The name must end here or go on with an option: .../8192 accepts .../8192/min_time:0.050
        // but not .../81920.
        if (full.size() > name.size() && full[name.size()] != '/') continue;
        return run.GetAdjustedRealTime() / kSamples;
    }
    return 0;
}

const bool kSummary = bench::AddSummary([](const bench::Runs& runs) {
    std::printf("\nShape renderers, ns per sample at %d samples (linear lookup, one parameter per sample)\n",
                kSamples);
    std::printf("%-28s %8s %8s %8s %8s %10s %12s\n", "renderer", "sse2", "avx2", "avx512", "autovec",
                "avx2/sse2", "avx2/autovec");
    int missed = 0;
    for (const Renderer& r : kRenderers) {
        double ns[4] = {0, 0, 0, 0};
        for (int build = 0; build < 4; ++build) ns[build] = NanosecondsPerSample(runs, BenchName(r, build));
        // Without an AVX2 time, as on a host below level 8, there is nothing to compare, and the
        // divisions below would be by zero.
        if (ns[1] <= 0) continue;
        // The slower build's time goes on top: 0.9 ns against 0.3 ns gives 3, so AVX2 is 3 times
        // as fast.
        const double overSse2 = ns[0] / ns[1];
        const double overLoop = ns[3] / ns[1];
        const bool met = overSse2 >= 3.0 && overLoop >= 1.5;
        missed += met ? 0 : 1;
        std::printf("%-28s %8.3f %8.3f %8.3f %8.3f %10.2f %12.2f%s\n", r.name, ns[0], ns[1], ns[2], ns[3],
                    overSse2, overLoop, met ? "" : "  (goal missed)");
    }
    std::printf(
        "Goals: AVX2 at least 3 times its SSE2 build and 1.5 times the plain loop; %d renderers miss one.\n",
        missed);
});

} // namespace
