/*
 * Times the signal generator's table playback beside direct evaluation of each shape's formula.
 * Both sides fill the same buffer with the same length and step, and bench::RunPairs compares
 * them. Rendering the table is part of our time, so the table has to earn back its own cost.
 */
#include "ShapeFormulaLoop.h"
#include "audio/generator/YSignalGenerator.h"
#include "kernels/shapes/ShapeKernels.h"
#include "support/PairedRuns.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

// Ten seconds at 48 kHz.
constexpr int32_t kTenSeconds = 480000;
// The step is in periods per sample: a 220 Hz tone moves on by about 0.00458, so one period spans
// some 218 samples.
constexpr double kStep = 220.0 / 48000.0;

// The generator keeps a presets file name; its host folders point at a scratch tree.
YSignalGenerator& Generator() {
    static const bool folders = [] {
        const auto root = std::filesystem::temp_directory_path() / "kw-shape-bench";
        std::filesystem::create_directories(root);
        // The last argument keeps a value that is already set. Both variables must stand before
        // the generator below is constructed.
        setenv("KW_USER_DATA_DIR", root.c_str(), 0);
        setenv("KW_COMMON_DATA_DIR", root.c_str(), 0);
        return true;
    }();
    (void)folders;
    static YSignalGenerator generator;
    return generator;
}

// One shape's period rendered by the generator and played for ten seconds through the table
// oscillator, beside the shape's formula evaluated for every sample.
void BM_ShapeTenSecondsBesideItsFormula(benchmark::State& state) {
    const int32_t shape = static_cast<int32_t>(state.range(0));
    YSignalGenerator& generator = Generator();
    generator.Normalize = false;
    std::vector<float> out(kTenSeconds);
    const bench::Side mine{[&] {
                               return bench::TimeCall([&] {
                                   // The setting takes effect through ApplySettings and
                                   // Regenerate, so GetWave is asked only afterwards.
                                   generator.editedSettings.value = shape;
                                   generator.ApplySettings();
                                   generator.Regenerate();
                                   const float* table = generator.GetWave();
                                   ShapeTableOscillatorLinear(&table, out.data(), 0.0, kStep, kTenSeconds);
                                   benchmark::DoNotOptimize(out.data());
                               });
                           },
                           {}};
    const bench::Side theirs{[&] {
                                 return bench::TimeCall([&] {
                                     RenderShapeByFormula(shape, out.data(), kStep, kTenSeconds);
                                     benchmark::DoNotOptimize(out.data());
                                 });
                             },
                             {}};
    bench::RunPairs(state, mine, theirs);
}
// The shapes 0 to 13 run as separate benchmarks.
BENCHMARK(BM_ShapeTenSecondsBesideItsFormula)->DenseRange(0, 13)->Iterations(1)->UseManualTime();

} // namespace
