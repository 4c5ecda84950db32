/*
 * Checks the path from harmonic tables to a wave and back: rendering, analysis of a period,
 * building tables from a sample or a seed, and taking pitch and harmonics from a loaded sample.
 * Tests write to the edited table and call Render, which applies and regenerates, then compare the
 * period with sums of sines. Magnitudes are square roots of amplitudes and phases are counted in
 * turns, which most expected values rest on. The free functions for frame sizes, resampling and
 * cycle averaging are tested on plain buffers.
 */
#include "GeneratorTestSupport.h"
#include "audio/generator/YSampleAnalysis.h"
#include "audio/generator/YSignalGenerator.h"
#include "support/HostFolderSandbox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <vector>

using namespace audiotest;

namespace {

class Harmonics : public ::testing::Test {
protected:
    // Normalizing is switched off so that peaks keep the amplitudes given by the table and can be
    // compared with exact values.
    Harmonics() {
        generator.Normalize = false;
        generator.Mode = YSignalGenerator::kModeHarmonics;
    }
    // Applies before it renders, so edits to the table count from the next call on. The returned
    // copy stays valid after further renders.
    std::vector<float> Render() {
        generator.ApplySettings();
        generator.Regenerate();
        return std::vector<float>(generator.GetWave(), generator.GetWave() + kPeriod);
    }
    // The table to write to; the active one used for rendering follows when ApplySettings runs.
    YHarmonicTable& edited() { return generator.editedHarmonics; }

    kwtest::HostFolderSandbox sandbox{"harmonics"};
    YSignalGenerator generator;
};

float Peak(const std::vector<float>& wave) {
    float peak = 0.0f;
    for (float v : wave) peak = std::max(peak, std::abs(v));
    return peak;
}

} // namespace

TEST_F(Harmonics, SynthesisSquaresMagnitudesAndFollowsPhases) {
    std::vector<float> wave = Render();
    // An untouched table is a full fundamental alone, so the first render is a plain sine. A step
    // of 37 samples covers the whole period cheaply.
    for (int32_t t = 0; t < kPeriod; t += 37)
        ASSERT_NEAR(wave[t], std::sin(2 * kPi * t / kPeriod), 2e-6) << t;
    edited().magnitudes[0] = 0.5f;
    wave = Render();
    // A magnitude of 0.5 is squared to an amplitude of 0.25.
    EXPECT_NEAR(Peak(wave), 0.25f, 1e-6);
    edited().phases[0] = 0.25f;
    wave = Render();
    // A phase of 0.25 is a quarter turn: the sine starts at its top, so the first sample is the
    // full 0.25.
    EXPECT_NEAR(wave[0], 0.25f, 1e-6);
    // A fifth harmonic with its own phase, against the sum written out.
    edited().magnitudes[4] = std::sqrt(0.3f);
    edited().phases[4] = 0.1f;
    wave = Render();
    for (int32_t t = 0; t < kPeriod; t += 41) {
        // The fundamental keeps its quarter turn and so appears as a cosine. Index 4 is the fifth
        // harmonic, and its square root of 0.3 is squared back to 0.3. The sum stays under 1, so
        // no scaling changes it.
        const double expected = 0.25 * std::cos(2 * kPi * t / kPeriod) +
                                0.3 * std::sin(2 * kPi * 5 * t / kPeriod + 2 * kPi * 0.1);
        ASSERT_NEAR(wave[t], expected, 2e-6) << t;
    }
    // Two full harmonics exceed 1 and are scaled to a peak of 1; no harmonics are silence.
    edited().magnitudes[0] = edited().magnitudes[1] = 1.0f;
    edited().magnitudes[4] = 0.0f;
    EXPECT_NEAR(Peak(Render()), 1.0f, 1e-6);
    generator.harmonicCount = 0;
    EXPECT_EQ(Peak(Render()), 0.0f);
    // A damaged count reads no further than the table.
    generator.harmonicCount = 100000;
    // The two full harmonics are still in the table, so the render is as loud as before the count
    // was set to 0.
    EXPECT_NEAR(Peak(Render()), 1.0f, 1e-6);
}

TEST_F(Harmonics, AnalysisGivesBackTheAmplitudesAndPhasesOfARenderedPeriod) {
    generator.harmonicCount = 256;
    // The amplitudes add up to 0.75, below 1, so the scaling to a peak of 1 can't change them
    // before the analysis reads them back. Harmonic 200 is why the count is raised to 256.
    const struct {
        int32_t harmonic;
        float amplitude;
        float phase;
    } parts[] = {{1, 0.4f, 0.0f}, {2, 0.2f, 0.25f}, {7, 0.1f, 0.6f}, {200, 0.05f, 0.9f}};
    // Clears the fundamental that an untouched table starts with, leaving just the listed parts.
    std::fill(std::begin(edited().magnitudes), std::end(edited().magnitudes), 0.0f);
    for (const auto& part : parts) {
        edited().magnitudes[part.harmonic - 1] = std::sqrt(part.amplitude);
        edited().phases[part.harmonic - 1] = part.phase;
    }
    const std::vector<float> wave = Render();
    float magnitudes[256];
    float phases[256];
    generator.AnalyzeHarmonics(wave.data(), magnitudes, phases);
    for (const auto& part : parts) {
        EXPECT_NEAR(magnitudes[part.harmonic - 1], std::sqrt(part.amplitude), 1e-4) << part.harmonic;
        EXPECT_NEAR(phases[part.harmonic - 1], part.phase, 1e-4) << part.harmonic;
    }
    // Harmonic 3 was not rendered. Its magnitude may hold a trace of rounding, but its phase must
    // be exactly 0 and not an angle taken from noise.
    EXPECT_NEAR(magnitudes[2], 0.0f, 1e-3);
    EXPECT_EQ(phases[2], 0.0f);
    // The results go to the caller's arrays; the generator's own count and mode stay as they were.
    EXPECT_EQ(generator.harmonicCount, 256);
    EXPECT_EQ(generator.Mode, YSignalGenerator::kModeHarmonics);
}

TEST_F(Harmonics, ConvertingTheSineGivesTheFundamentalAndHarmonicsModeIgnoresIt) {
    generator.Mode = YSignalGenerator::kModeNormal;
    generator.Normalize = true;
    generator.ConvertToHarmonics();
    EXPECT_EQ(generator.Mode, YSignalGenerator::kModeHarmonics);
    EXPECT_NEAR(generator.activeHarmonics.magnitudes[0], 1.0f, 1e-6);
    // The tolerance is wide because a magnitude is a square root: an amplitude residue of just
    // 0.0001 already shows as 0.01.
    EXPECT_NEAR(generator.activeHarmonics.magnitudes[2], 0.0f, 1e-2);
    edited().magnitudes[0] = 0.25f;
    // The generator is in harmonics mode by now, so this second call must leave the edited table
    // alone; another analysis would overwrite the 0.25.
    generator.ConvertToHarmonics();
    EXPECT_EQ(edited().magnitudes[0], 0.25f);
}

TEST_F(Harmonics, PostProcessingOfSampleHarmonics) {
    // Set by hand, in place of a sample analysis, so that BuildHarmonics takes the magnitudes
    // written below.
    generator.SampleAvailable = true;
    std::fill(std::begin(generator.SampleMagnitudes), std::end(generator.SampleMagnitudes), 0.0f);
    generator.SampleMagnitudes[0] = 1.0f;
    YHarmonicTable table;
    table.settings.SampleRatio = 1.0;
    table.settings.Harmonize = 0.5;
    generator.BuildHarmonics(table);
    // Each doubling of the harmonic halves the value: harmonic 2 gets 0.5, harmonic 4 gets 0.25,
    // and harmonic 256 gets 0.5^8, about 0.0039.
    for (int32_t k = 1, h = 2; h <= 256; ++k, h *= 2) EXPECT_FLOAT_EQ(table.magnitudes[h - 1], std::pow(0.5f, k)) << h;
    // Index 2 is harmonic 3, which is no power of two and so gets nothing from the fundamental.
    EXPECT_EQ(table.magnitudes[2], 0.0f);

    // Sharpen, Clean and Compress on a ramp of sample magnitudes, each as its formula.
    for (int32_t i = 0; i < 256; ++i) generator.SampleMagnitudes[i] = (i + 1) / 256.0f;
    struct Case {
        double sharpen, clean, compress;
        float in, out;
    };
    // Sharpen runs from the fourth root at -1 to the fourth power at 1, so 0.5 becomes about 0.841
    // or 0.0625. Clean at 0.5 drops values below 0.45, ramps up above that (0.47265625 gives
    // 0.2265625) and leaves 0.75 alone. Full Compress lifts 0.5 to about 0.9995.
    const Case cases[] = {
        {-1.0, 0, 0, 0.5f, std::pow(0.5f, 0.25f)}, {1.0, 0, 0, 0.5f, 0.0625f},
        {0, 0.5, 0, 0.44140625f, 0.0f},            {0, 0.5, 0, 0.47265625f, (0.47265625f - 0.45f) * 10.0f},
        {0, 0.5, 0, 0.75f, 0.75f},                 {0, 0, 1.0, 0.5f, (0.5f - 0.001f) * 0.001f / 0.999f + 0.999f},
    };
    for (const Case& c : cases) {
        YHarmonicTable ramp;
        ramp.settings.SampleRatio = 1.0;
        ramp.settings.Sharpen = c.sharpen;
        ramp.settings.Clean = c.clean;
        ramp.settings.Compress = c.compress;
        generator.BuildHarmonics(ramp);
        // The ramp holds (i + 1) / 256 at index i, so an input is found at its value times 256,
        // less one: 0.44140625 is 113/256 and sits at index 112. The inputs are exact multiples of
        // 1/256, so the cast loses nothing.
        const int32_t index = static_cast<int32_t>(c.in * 256.0f) - 1;
        EXPECT_NEAR(ramp.magnitudes[index], c.out, 1e-5) << c.sharpen << " " << c.clean << " " << c.compress;
    }
}

TEST_F(Harmonics, GeneratedSpectraFollowTheSeededSequence) {
    // Slope 0, fullness 1 and harmonicity 0: each magnitude above the fundamental is its gate draw.
    // The draws are computed again here by the interpreter's exact integers.
    generator.Seed = 12345;
    YHarmonicTable table;
    table.settings.Slope = 0.0;
    table.settings.Fullness = 1.0;
    table.settings.Harmonicity = 0.0;
    table.settings.FundamentalMinimum = 0.75;
    generator.SampleAvailable = false;
    generator.BuildHarmonics(table);
    // The first draw sets the fundamental between 0.75 and 1. The other 255 harmonics take two
    // draws apiece, of which the script keeps the second. Everything is then divided by the
    // largest value. Python's integers don't wrap, so the reduction modulo 2^64 is written out.
    const std::string script =
        "M=2**64\ns=(0xABCDEF12*12345*12346)%M\ndef d():\n global s\n s=(s*214013+2531011)%M\n"
        " return (0 if s==M-1 else s)/2.0**64\nf=0.75+d()*0.25\ng=[]\nfor i in range(1,256):\n d()\n g.append(d())\n"
        "top=max([f]+g)\nprint(' '.join(repr(x/top) for x in [f]+g))";
    YTempFolder dir;
    WriteBytes(dir / "draws.py", std::vector<uint8_t>(script.begin(), script.end()));
    std::istringstream values(RunCommand(std::string(KW_PYTHON) + " " + (dir / "draws.py")));
    for (int32_t i = 0; i < 256; ++i) {
        double expected = -1.0;
        // Stops at the first missing number, so a script that fails or prints too little doesn't
        // go on to compare the placeholder -1.
        ASSERT_TRUE(values >> expected);
        ASSERT_NEAR(table.magnitudes[i], expected, 1e-6) << i;
    }
    EXPECT_EQ(table.phases[0], 0.0f);
    // The same seed gives the same table; another seed another one.
    YHarmonicTable again;
    // Only the settings are copied, so the magnitudes compared next have to be built anew.
    again.settings = table.settings;
    generator.BuildHarmonics(again);
    EXPECT_EQ(std::memcmp(again.magnitudes, table.magnitudes, sizeof table.magnitudes), 0);
    generator.Seed = 1;
    generator.BuildHarmonics(again);
    EXPECT_NE(std::memcmp(again.magnitudes, table.magnitudes, sizeof table.magnitudes), 0);
}

TEST(SampleAnalysis, FrameSizesAndPeriodResampling) {
    // At 48000 and 96000 the frame covers the same time, about 85 ms; 44100 shares the 4096 of
    // 48000.
    EXPECT_EQ(PitchFrameSize(48000.0), 4096);
    EXPECT_EQ(PitchFrameSize(44100.0), 4096);
    EXPECT_EQ(PitchFrameSize(96000.0), 8192);
    std::vector<float> buffer(kPeriod, 0.0f);
    for (int32_t i = 0; i < 109; ++i) buffer[static_cast<size_t>(i)] = static_cast<float>(i);
    // Works in place: 109 samples go in and 8192 come out, so the buffer needs room for the full
    // period from the start.
    StretchPeriodLinear(buffer.data(), 109);
    EXPECT_EQ(buffer[0], 0.0f);
    EXPECT_EQ(buffer[kPeriod - 1], 108.0f);
    // First and last samples map onto each other, so output t reads position t * 108 / 8191; for
    // 4096 that is about 54.007.
    EXPECT_NEAR(buffer[4096], 4096 * 108.0 / 8191.0, 1e-3);
    // Shrinking a longer period keeps its ends too.
    std::vector<float> longer(20000);
    for (size_t i = 0; i < longer.size(); ++i) longer[i] = static_cast<float>(i);
    StretchPeriodLinear(longer.data(), 20000);
    EXPECT_EQ(longer[kPeriod - 1], 19999.0f);
    // The same rule when shrinking: output 100 reads position 100 * 19999 / 8191, about 244.16.
    EXPECT_NEAR(longer[100], 100 * 19999.0 / 8191.0, 1e-2);
    // The cubic through a sampled sine reads the sine between its samples.
    std::vector<float> cycle(100);
    for (int32_t i = 0; i < 100; ++i) cycle[static_cast<size_t>(i)] = static_cast<float>(std::sin(2 * kPi * i / 100.0));
    std::vector<float> out(kPeriod);
    // The step is the period over 8192, not over 8191 as in the linear version, so the end is not
    // repeated. The last outputs read past sample 99, where the curve has to continue into the
    // start of the cycle.
    ResamplePeriodCubic(cycle.data(), 100, out.data(), 100.0 / 8192.0);
    for (int32_t i = 0; i < kPeriod; i += 53) ASSERT_NEAR(out[i], std::sin(2 * kPi * i / 8192.0), 2e-4) << i;
}

namespace {

// The third harmonic has half the fundamental's amplitude, so the magnitudes expected after
// analysis are in the ratio 1 to the square root of 0.5.
void FillSample(YSampleBuffer& buffer, double rate, int32_t length, double frequency) {
    buffer.SetFormat(1, rate, length, true);
    float* samples = buffer.GetChannel(0);
    for (int32_t i = 0; i < length; ++i)
        samples[i] = static_cast<float>(0.5 * std::sin(2 * kPi * frequency * i / rate) +
                                        0.25 * std::sin(2 * kPi * 3 * frequency * i / rate));
}

} // namespace

TEST_F(Harmonics, SampleAnalysisFindsThePitchAndTheSampleHarmonics) {
    generator.Mode = YSignalGenerator::kModeNormal;
    // No sample has been loaded yet, so this call can only report failure through the message.
    generator.AnalyzeSample();
    EXPECT_EQ(Utf8(generator.analysisMessage), "Sample was not loaded or is too short.");
    EXPECT_FALSE(generator.SampleAvailable);

    generator.loadedSample.SetFormat(1, 48000.0, 48000, true);
    generator.AnalyzeSample();
    EXPECT_EQ(Utf8(generator.analysisMessage), "Unable to detect the sample pitch.");
    // A failed analysis leaves the mode alone; switching to harmonics belongs to success.
    EXPECT_EQ(generator.Mode, YSignalGenerator::kModeNormal);

    FillSample(generator.loadedSample, 48000.0, 48000, 440.0);
    generator.Normalize = true;
    for (int32_t mode : {0, 1, 2}) {
        generator.DetectionMode = mode;
        generator.SampleAveraging = 2.5;
        generator.AnalyzeSample();
        ASSERT_TRUE(generator.SampleAvailable) << Utf8(generator.analysisMessage);
        const std::string message = Utf8(generator.analysisMessage);
        // Checks just the leading digit of the pitch, as the exact value depends on the detection
        // mode. At 48000 a tone of 440 has a period of about 109.09 samples, hence the "10" looked
        // for next.
        EXPECT_EQ(message.rfind("Sample was analyzed successfully.\nDetected pitch 4", 0), 0u) << message;
        EXPECT_NE(message.find("length of a period 10"), std::string::npos) << message;
        // The fundamental and the third harmonic, in the ratio of their amplitudes' square roots.
        EXPECT_NEAR(generator.SampleMagnitudes[0], 1.0f, 0.02f) << mode;
        EXPECT_NEAR(generator.SampleMagnitudes[2], std::sqrt(0.5f), 0.05f) << mode;
        EXPECT_LT(generator.SampleMagnitudes[1], 0.2f) << mode;
        EXPECT_EQ(generator.Mode, YSignalGenerator::kModeHarmonics);
        EXPECT_EQ(generator.analysedPeriod.GetLength(), kPeriod);
    }
    // No period taken: the analysed period is silent and the harmonics 0.
    generator.SampleAveraging = 0.05;
    // An averaging too short for one cycle still counts as a success, so SampleAvailable alone
    // doesn't mean that the harmonics hold anything.
    generator.AnalyzeSample();
    EXPECT_TRUE(generator.SampleAvailable);
    EXPECT_EQ(generator.SampleMagnitudes[0], 0.0f);
}

TEST_F(Harmonics, APresetsSamplePositionOfAnySizeAnalysesFromInsideTheSample) {
    // Silence up to the last 16384 samples, which hold the tone: only a start clamped to the end
    // finds a pitch.
    FillSample(generator.loadedSample, 48000.0, 96000, 440.0);
    std::fill(generator.loadedSample.GetChannel(0), generator.loadedSample.GetChannel(0) + 96000 - 16384, 0.0f);
    generator.SamplePosition = 1e12;
    generator.AnalyzeSample();
    EXPECT_TRUE(generator.SampleAvailable) << Utf8(generator.analysisMessage);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        int32_t length;
        double position;
        int32_t start;
    };
    // The position is a fraction of the length: 0.2 of 96000 is 19200. The start is held to at
    // most the length less 16384, which is 79616 here, and to 0 for samples shorter than that,
    // negative positions and NaN. A product such as 1e12 * 96000 doesn't fit an int32_t, so the
    // limit must be applied before the conversion.
    const Case cases[] = {
        {96000, 0.2, 19200}, {96000, 1.0, 79616}, {96000, 1e12, 79616}, {96000, inf, 79616},
        {96000, -1e12, 0},   {96000, -inf, 0},    {96000, nan, 0},      {8192, 0.5, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(AnalysisStart(c.length, c.position), c.start) << c.length << " " << c.position;
}

TEST(SampleAnalysis, ACycleLengthIsNeverNegative) {
    // No rising crossing, so no cycle is taken; a period of under two samples (or none at all)
    // still reports no negative length.
    std::vector<float> region(1000, 0.5f);
    std::vector<float> accumulator(kPeriod);
    for (double period : {0.0, 1.5, 2.5, 100.0, -3.0}) {
        // Both outputs start at -7, a value the checks reject, so AverageCycles has to write them
        // even when it takes no cycle.
        int32_t length = -7, cycles = -7;
        AverageCycles(region.data(), 1000, period, 2.0, 2, accumulator.data(), length, cycles);
        EXPECT_GE(length, 0) << period;
        EXPECT_EQ(cycles, 0) << period;
    }
}

TEST_F(Harmonics, TheCustomSampleComesFromChannelZeroResampledToOnePeriod) {
    YSampleBuffer empty;
    // An empty buffer is refused with an exception, and the generator still reports no custom
    // sample.
    EXPECT_EQ(MessageOf([&] { generator.SetCustomSample(empty); }), "The specified sample is empty.");
    EXPECT_FALSE(generator.customSamplePresent);
    YSampleBuffer stereo;
    stereo.SetFormat(2, 48000.0, 1000, true);
    for (int32_t i = 0; i < 1000; ++i) {
        // Twice full scale, so the peak of 1 checked below shows that the stored sample is scaled
        // to fit.
        stereo.GetChannel(0)[i] = 2.0f * static_cast<float>(std::sin(2 * kPi * i / 1000.0));
        stereo.GetChannel(1)[i] = 0.0f;
    }
    generator.SetCustomSample(stereo);
    // The caller's own buffer is resampled: its 1000 samples have become 8192. Pass a copy if the
    // original is still needed.
    EXPECT_EQ(stereo.GetLength(), kPeriod);
    EXPECT_TRUE(generator.customSamplePresent);
    EXPECT_TRUE(generator.applyPending);
    float peak = 0.0f;
    for (float v : generator.customSample) peak = std::max(peak, std::abs(v));
    EXPECT_NEAR(peak, 1.0f, 1e-6);
    // Index 2048 is a quarter of the period, where the sine has its top.
    EXPECT_NEAR(generator.customSample[2048], 1.0f, 0.01f);
    // A full custom-sample depth makes it the wave.
    generator.Mode = YSignalGenerator::kModeNormal;
    // Normalizing would rescale the wave, and the exact comparison with the stored sample would no
    // longer hold.
    generator.Normalize = false;
    generator.editedSettings.Depth = 1.0;
    generator.ApplySettings();
    generator.Regenerate();
    EXPECT_EQ(generator.GetWave()[100], generator.customSample[100]);
    generator.ClearCustomSample();
    EXPECT_FALSE(generator.customSamplePresent);
    generator.Regenerate();
    // The depth goes together with the sample: it is 0 after the Regenerate, although the test set
    // it to 1.0 and did not reset it.
    EXPECT_EQ(generator.activeSettings.Depth, 0.0);
}
