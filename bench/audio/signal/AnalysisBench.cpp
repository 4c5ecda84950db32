/*
 * Times two parts of the audio analysis beside outside anchors: the analyser's Fourier transform
 * beside direct FFTW calls, and the pitch analysis beside aubiopitch. Each benchmark describes its
 * two sides as timed calls and hands them to bench::RunPairs. The transforms run in process on the
 * same noise. The pitch analysis runs as whole processes on one generated WAV file, ours through
 * the tool mode registered here.
 */
#include "audio/analysis/YFFTPlan.h"
#include "audio/analysis/YPitchAnalyzer.h"
#include "audio/buffer/YSampleBuffer.h"
#include "core/text/YString.h"
#include "support/PairedRuns.h"

#include <fftw3.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <vector>

namespace {

// Enough transforms per timed run that one run of the smallest size lasts some milliseconds.
int32_t Repeats(int32_t n) { return std::max(16, (1 << 24) / n / 4); }

void BM_FFTThroughTheAnalyserPlan(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    // Size 256 gives 16,384 transforms a run, size 65,536 gives 64.
    const int32_t repeats = Repeats(n);
    // FFTW's own allocation gives all buffers the same alignment, which the direct plan relies on
    // when it is run on another buffer than it was made for.
    float* ours = fftwf_alloc_real(static_cast<size_t>(n));
    float* input = fftwf_alloc_real(static_cast<size_t>(n));
    // A real transform of n values has n / 2 + 1 distinct complex bins.
    fftwf_complex* spectrum = fftwf_alloc_complex(static_cast<size_t>(n / 2 + 1));
    // The fixed seed gives every run the same noise.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    for (int32_t i = 0; i < n; ++i) input[i] = uniform(random);
    YFFTPlan plan(true);
    plan.Prepare(n);
    // FFTW_ESTIMATE plans without trial transforms, so the noise already in the input is not
    // overwritten.
    fftwf_plan direct = fftwf_plan_dft_r2c_1d(n, input, spectrum, FFTW_ESTIMATE);
    const bench::Side mine{[&] {
                               return bench::TimeCall([&] {
                                   for (int32_t r = 0; r < repeats; ++r) {
                                       std::copy(input, input + n, ours);
                                       plan.Forward(ours);
                                   }
                                   benchmark::DoNotOptimize(ours);
                               });
                           },
                           {}};
    // The anchor copies its input too, so both sides pay for the same memory traffic.
    const bench::Side theirs{[&] {
                                 return bench::TimeCall([&] {
                                     for (int32_t r = 0; r < repeats; ++r) {
                                         std::copy(input, input + n, ours);
                                         // The plan was made for input but runs on ours; FFTW
                                         // allows that for arrays of equal size and alignment that
                                         // are likewise out of place.
                                         fftwf_execute_dft_r2c(direct, ours, spectrum);
                                     }
                                     benchmark::DoNotOptimize(spectrum);
                                 });
                             },
                             {}};
    bench::RunPairs(state, mine, theirs);
    fftwf_destroy_plan(direct);
    fftwf_free(ours);
    fftwf_free(input);
    fftwf_free(spectrum);
}
BENCHMARK(BM_FFTThroughTheAnalyserPlan)->RangeMultiplier(4)->Range(256, 65536)->Iterations(1)->UseManualTime();

// Ten minutes of a gliding harmonic tone at 44.1 kHz, 16-bit mono.
std::string TenMinuteFile() {
    const std::string path = (std::filesystem::temp_directory_path() / "kw-pitch-bench.wav").string();
    const int32_t rate = 44100;
    const int64_t count = int64_t{rate} * 600;
    // A complete file is 44 header bytes and two per sample, 52,920,044 in all. Any other size,
    // such as from an interrupted run, is written again.
    if (std::filesystem::exists(path) && std::filesystem::file_size(path) == static_cast<uintmax_t>(44 + count * 2))
        return path;
    std::ofstream out(path, std::ios::binary);
    // WAV fields are little-endian, so the lowest byte goes first on any host.
    auto put = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.put(static_cast<char>(v >> (8 * i)));
    };
    out.write("RIFF", 4);
    // The RIFF size leaves out its first 8 bytes: 44 - 8 = 36 plus the samples.
    put(static_cast<uint32_t>(36 + count * 2), 4);
    out.write("WAVEfmt ", 8);
    put(16, 4), put(1, 2), put(1, 2), put(rate, 4), put(rate * 2, 4), put(2, 2), put(16, 2);
    out.write("data", 4);
    put(static_cast<uint32_t>(count * 2), 4);
    double phase = 0.0;
    for (int64_t i = 0; i < count; ++i) {
        // The exponent swings between -2 and 2 every 20 seconds, so the tone glides between 27.5
        // and 440 Hz.
        const double f = 110.0 * std::pow(2.0, 2.0 * std::sin(2.0 * std::numbers::pi * i / (rate * 20.0)));
        // Summing the phase step by step keeps the wave continuous while the frequency changes.
        phase += 2.0 * std::numbers::pi * f / rate;
        // The three parts add up to 0.7 at most, so no sample leaves the 16-bit range.
        const double s = 0.4 * std::sin(phase) + 0.2 * std::sin(2 * phase) + 0.1 * std::sin(3 * phase);
        put(static_cast<uint16_t>(static_cast<int16_t>(std::lround(s * 32767.0))), 2);
    }
    return path;
}

// Our pitch analysis as a whole process: the file loaded and analysed in frames of 4096, hop 2048.
const bool kPitchTool = bench::AddToolMode("pitch", [](const std::vector<std::string>& arguments) {
    YSampleBuffer buffer;
    buffer.LoadFile(YString::FromCString(arguments.at(0).c_str()));
    YPitchAnalyzer analyzer;
    // The rate comes from the loaded file and is set, like the frame size, before Setup.
    analyzer.GetTracker().SetSampleRate(buffer.GetSampleRate());
    analyzer.SetFrameSize(4096);
    analyzer.Setup();
    analyzer.Process(buffer.GetChannel(0), buffer.GetLength());
    std::printf("%f\n", analyzer.GetDetectedPitch());
    return 0;
});

void BM_PitchTenMinutesBesideAubio(benchmark::State& state) {
    // The file is made before either side is timed.
    const std::string path = TenMinuteFile();
    const bench::Side mine{[&] { return bench::TimeCommand(bench::ToolCommand("pitch", {path}) + " >/dev/null"); }, {}};
    const bench::Side theirs{
        [&] { return bench::TimeCommand("aubiopitch -B 4096 -H 2048 -i " + bench::Quoted(path) + " >/dev/null"); }, {}};
    bench::RunPairs(state, mine, theirs);
}
BENCHMARK(BM_PitchTenMinutesBesideAubio)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace
