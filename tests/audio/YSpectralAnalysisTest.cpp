/*
 * Checks the analysis chain from window tables through the FFT plan and the framing analyzer to
 * pitch detection. Expected values come from outside the code under test where possible: closed
 * formulas, numpy's FFT run as a separate process, and the aubio pitch command when it is
 * installed. Samples reach those programs through temporary files written by the helpers here. An
 * analyzer needs its frame size and options first, then Setup, and only then Process, which cuts
 * frames from however the input arrives. The pitch tests read the last detected pitch after all
 * samples were processed, with -1 meaning none.
 */
#include "AudioTestSupport.h"
#include "audio/analysis/YFFTAnalyzer.h"
#include "audio/analysis/YPitchAnalyzer.h"
#include "audio/analysis/YSignalWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <vector>

using namespace audiotest;

namespace {

std::vector<float> Sine(double frequency, double rate, int32_t count, double amplitude = 0.5) {
    std::vector<float> samples(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        samples[static_cast<size_t>(i)] = static_cast<float>(amplitude * std::sin(2.0 * kPi * frequency * i / rate));
    return samples;
}

// Reads raw floats in the machine's own byte order, and up to three bytes left over at the end are
// ignored.
std::vector<float> ReadFloats(const std::string& path) {
    const std::vector<uint8_t> bytes = ReadBytes(path);
    std::vector<float> values(bytes.size() / 4);
    std::memcpy(values.data(), bytes.data(), values.size() * 4);
    return values;
}

void WriteFloats(const std::string& path, const std::vector<float>& values) {
    std::vector<uint8_t> bytes(values.size() * 4);
    std::memcpy(bytes.data(), values.data(), bytes.size());
    WriteBytes(path, bytes);
}

// 16-bit mono WAV of the samples, for the command-line pitch tracker.
void WriteWav(const std::string& path, const std::vector<float>& samples, int32_t rate) {
    std::vector<uint8_t> out;
    // WAV fields are stored low byte first, so the bytes are pushed one by one and do not depend
    // on the machine's byte order.
    auto put32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i))); };
    auto put16 = [&](uint16_t v) { out.push_back(static_cast<uint8_t>(v)); out.push_back(static_cast<uint8_t>(v >> 8)); };
    const uint32_t data = static_cast<uint32_t>(samples.size() * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own 8 leading bytes: 44 bytes of header less 8 is 36, plus the
    // samples.
    put32(36 + data);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    // A 16-byte format block: PCM, one channel, the sample rate, bytes per second, 2 bytes per
    // frame and 16 bits per sample.
    put32(16); put16(1); put16(1); put32(static_cast<uint32_t>(rate)); put32(static_cast<uint32_t>(rate * 2)); put16(2); put16(16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put32(data);
    // The clamp comes before the scaling so that a loud sample saturates and cannot overflow 16
    // bits. A sample of 0.5 becomes 16383.5 and is rounded to 16384.
    for (float s : samples) put16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f))));
    WriteBytes(path, out);
}

} // namespace

TEST(SignalWindow, CoefficientsAtTheEndsAndTheMiddle) {
    struct Case {
        int32_t type;
        int32_t size;
        std::vector<float> expected;
    };
    // The curves are spread over size - 1 steps, so both ends are part of the table: entry 1 of
    // the 8-point Hann is 0.5 - 0.5 cos(2 pi / 7) = 0.188255.
    const Case cases[] = {
        {YSignalWindow::kHann, 8, {0.0f, 0.188255f, 0.61126f, 0.950484f, 0.950484f, 0.61126f, 0.188255f, 0.0f}},
        {YSignalWindow::kHamming, 5, {0.07672f, 0.53836f, 1.0f, 0.53836f, 0.07672f}},
        {YSignalWindow::kRectangle, 3, {1.0f, 1.0f, 1.0f}},
        {YSignalWindow::kBlackman, 5, {0.0f, 0.34f, 1.0f, 0.34f, 0.0f}},
        {YSignalWindow::kSine, 5, {0.0f, 0.707107f, 1.0f, 0.707107f, 0.0f}},
        // x runs from -1 to 1 in radians: sin(1)/1 at the ends.
        {YSignalWindow::kSinc, 3, {0.841471f, 1.0f, 0.841471f}},
        {YSignalWindow::kBartlett, 5, {0.0f, 0.5f, 1.0f, 0.5f, 0.0f}},
        // c = 2, sigma = 0.8: exp(-0.5 (2/0.8)^2) at the ends.
        {YSignalWindow::kGaussian, 5, {0.0439369f, 0.457833f, 1.0f, 0.457833f, 0.0439369f}},
        // Below three points the zero-ended shapes stay all ones.
        {YSignalWindow::kHann, 2, {1.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        YSignalWindow window;
        window.Generate(c.size, c.type, false);
        ASSERT_EQ(window.GetSize(), c.size);
        // The window's own sum is compared with the sum of the expected entries, so it has to be
        // the plain total of the table, not an average.
        float sum = 0.0f;
        for (int32_t i = 0; i < c.size; ++i) {
            EXPECT_NEAR(window.GetTable()[i], c.expected[static_cast<size_t>(i)], 2e-6) << "type " << c.type << " n " << i;
            sum += c.expected[static_cast<size_t>(i)];
        }
        EXPECT_NEAR(window.GetSum(), sum, 1e-5) << "type " << c.type;
    }
    YSignalWindow hann;
    hann.Generate(8, YSignalWindow::kHann, false);
    // For a Hann window spread this way the sum is (size - 1) / 2, here 7 / 2.
    EXPECT_NEAR(hann.GetSum(), 3.5f, 1e-6);
}

TEST(SignalWindow, KaiserCentresOnHalfTheSizeAndNeedsTwentyDecibels) {
    YSignalWindow window;
    EXPECT_DOUBLE_EQ(window.GetKaiserAttenuation(), 170.0);
    window.Generate(8, YSignalWindow::kKaiser, false);
    const double beta = 0.1102 * (170.0 - 8.7);
    EXPECT_NEAR(beta, 17.77526, 1e-5);
    // At the first entry the Bessel argument is 0 and I0(0) is 1, which leaves 1 / I0(beta).
    EXPECT_NEAR(window.GetTable()[0], 1.0 / BesselI0(beta), 1e-9);
    // The peak sits exactly on entry 4 of 8, not between entries 3 and 4, so this window is not
    // symmetric over its table as the others are.
    EXPECT_FLOAT_EQ(window.GetTable()[4], 1.0f);
    // The series against the tabulated I0(1) and I0(5).
    EXPECT_NEAR(BesselI0(1.0), 1.2660658777520082, 1e-8);
    EXPECT_NEAR(BesselI0(5.0), 27.239871823604442, 1e-6);
    // An attenuation of 19 is below the 20 decibels the shape needs, and the table turns into a
    // rectangle.
    window.SetKaiserAttenuation(19.0);
    window.Generate(7, YSignalWindow::kKaiser, false);
    for (int32_t i = 0; i < 7; ++i) EXPECT_FLOAT_EQ(window.GetTable()[i], 1.0f);
}

TEST(SignalWindow, RegeneratesOnlyOnAChangeOfTypeOrSize) {
    YSignalWindow window;
    // Set compares type and size with the current ones and skips the work when both match, while
    // Generate builds the table each time it is called.
    window.Set(8, YSignalWindow::kHann, false);
    const float first = window.GetTable()[0];
    // The complementary flag alone changes nothing.
    window.Set(8, YSignalWindow::kHann, true);
    EXPECT_EQ(window.GetTable()[0], first);
    // The first entry becomes 1 - w(4) = 0.049516, and entry 3 becomes 1 - w(7) = 1, because the
    // Hann window ends at 0.
    window.Generate(8, YSignalWindow::kHann, true);
    // w(i) = 1 - w(i + 4) for the first half.
    EXPECT_NEAR(window.GetTable()[0], 1.0f - 0.950484f, 2e-6);
    EXPECT_NEAR(window.GetTable()[3], 1.0f, 1e-6);
    // Five entries fit into the storage for eight, which is kept, so the capacity and the size can
    // differ.
    window.Set(5, YSignalWindow::kHamming, false);
    EXPECT_EQ(window.GetCapacity(), 8);
    EXPECT_NEAR(window.GetTable()[2], 1.0f, 1e-6);
}

TEST(SignalWindow, AnUnknownTypeThrowsOnceAndKeepsItsTypeAndSize) {
    YSignalWindow window;
    EXPECT_EQ(MessageOf([&] { window.Generate(16, 9, false); }), "Unknown signal window type.");
    EXPECT_EQ(MessageOf([&] { window.Generate(16, -1, false); }), "Unknown signal window type.");
    // The size is taken over even though the call threw, and the sum is 0. A caller that catches
    // the exception must not divide by that sum.
    EXPECT_EQ(window.GetSize(), 16);
    EXPECT_EQ(window.GetSum(), 0.0f);
    // The failed call left type -1 and size 16 in place, so Set sees no change and does not
    // generate again; hence no second exception.
    EXPECT_EQ(MessageOf([&] { window.Set(16, -1, false); }), "");
}

TEST(FFTPlan, ForwardTransformsEqualNumpysRealFFTInThePackedLayout) {
    YTempFolder dir;
    for (int32_t n : {2, 8, 256, 4096}) {
        // Seeding with the size gives the same samples on each run.
        std::mt19937 random(static_cast<uint32_t>(n));
        std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
        std::vector<float> samples(static_cast<size_t>(n));
        for (float& s : samples) s = uniform(random);
        const std::string in = dir.Path() + "/in.f32";
        const std::string out = dir.Path() + "/out.f32";
        WriteFloats(in, samples);
        // The packed layout fits the spectrum into n floats: element 0 is bin 0, element 1 is bin
        // n/2, both purely real, and then come the real and imaginary parts of bins 1 to n/2 - 1.
        // For n = 8 the last pair, elements 6 and 7, is bin 3. numpy calculates in double
        // precision and rounds at the end.
        const std::string script =
            "import numpy as np; x = np.fromfile('" + in + "', dtype=np.float32).astype(np.float64); "
            "s = np.fft.rfft(x); n = len(x); p = np.empty(n); p[0] = s[0].real; p[1] = s[n // 2].real; "
            "p[2::2] = s[1:n // 2].real; p[3::2] = s[1:n // 2].imag; p.astype(np.float32).tofile('" + out + "')";
        int status = -1;
        RunCommand(std::string(KW_PYTHON) + " -c \"" + script + "\"", &status);
        // Checked before the output is read, because a file left from the previous size would
        // otherwise be taken for this result.
        ASSERT_EQ(status, 0);
        const std::vector<float> expected = ReadFloats(out);
        ASSERT_EQ(expected.size(), samples.size());

        // Once on an aligned copy, once one float in, so the unaligned path is used too.
        for (int32_t offset : {0, 1}) {
            std::vector<float> data(static_cast<size_t>(n + offset));
            std::copy(samples.begin(), samples.end(), data.begin() + offset);
            // With true, the inverse divides by the length, so Forward followed by Inverse must
            // give back the input.
            YFFTPlan plan(true);
            plan.Prepare(n);
            plan.Forward(data.data() + offset);
            // Spectrum values are sums over n samples, so the permitted error grows with n. After
            // the inverse, a fixed limit is enough.
            const double tolerance = 1e-5 * n;
            for (int32_t i = 0; i < n; ++i)
                ASSERT_NEAR(data[static_cast<size_t>(i + offset)], expected[static_cast<size_t>(i)], tolerance)
                    << "n " << n << " element " << i << " offset " << offset;
            plan.Inverse(data.data() + offset);
            for (int32_t i = 0; i < n; ++i)
                ASSERT_NEAR(data[static_cast<size_t>(i + offset)], samples[static_cast<size_t>(i)], 1e-5);
        }
    }
}

TEST(FFTPlan, PreparesOncePerSizeAndNeverForNoPoints) {
    YFFTPlan plan(false);
    plan.Prepare(1024);
    plan.Prepare(1024);
    // The second call with an equal size does no work. The order is the base-2 logarithm of the
    // length: 2^10 = 1024.
    EXPECT_EQ(plan.GetPreparationCount(), 1);
    EXPECT_EQ(plan.GetOrder(), 10);
    // A size between powers of two transforms its leading power of two.
    plan.Prepare(1000);
    // 512 is the largest power of two within 1000, so the order drops to 9.
    EXPECT_EQ(plan.GetOrder(), 9);
    EXPECT_EQ(plan.GetTransformLength(), 512);
    for (int32_t n : {0, -4}) {
        plan.Prepare(n);
        EXPECT_EQ(plan.GetSize(), 0);
        EXPECT_EQ(plan.GetTransformLength(), 0);
        float untouched[2] = {3.0f, 4.0f};
        // With no points prepared, the transform must leave the data alone.
        plan.Forward(untouched);
        EXPECT_EQ(untouched[0], 3.0f);
    }
    // Without the divide flag the round trip multiplies by N.
    plan.Prepare(4);
    float data[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    plan.Forward(data);
    // Element 0 is the sum 1 + 2 + 3 + 4 = 10 and element 1 the alternating sum 1 - 2 + 3 - 4 =
    // -2.
    EXPECT_FLOAT_EQ(data[0], 10.0f);
    EXPECT_FLOAT_EQ(data[1], -2.0f);
    plan.Inverse(data);
    EXPECT_FLOAT_EQ(data[3], 16.0f);
}

namespace {

// Records where each frame began in the input, by the sample values (the input is 0, 1, 2, ...).
class FrameRecorder : public YFFTAnalyzer {
public:
    std::vector<int32_t> starts;
    int32_t spectra = 0;

protected:
    // Reading the position from the first sample works only as long as OnFrame receives the
    // samples before a window has scaled them.
    void OnFrame(int32_t, float* frame) override { starts.push_back(static_cast<int32_t>(frame[0])); }
    // Counts the calls so that the test can demand one spectrum for each frame.
    void OnSpectrum(int32_t, float*) override { ++spectra; }
};

} // namespace

TEST(FFTAnalyzer, FramesAdvanceByTheHopThatTheOverlapLeaves) {
    struct Case {
        double overlap;
        int32_t keep;
        std::vector<int32_t> starts;
    };
    // The hop is the frame size less the kept samples: overlap 0.5 keeps 4 of 8 and advances by 4.
    // A full overlap would leave a hop of 0, so at most 7 are kept. A frame counts only when
    // complete: with 20 samples the last can start at 12, and without overlap a third would need
    // 24.
    const Case cases[] = {
        {0.5, 4, {0, 4, 8, 12}},
        {0.875, 7, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {1.0, 7, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {0.0, 0, {0, 8}},
    };
    std::vector<float> input(20);
    for (size_t i = 0; i < input.size(); ++i) input[i] = static_cast<float>(i);
    for (const Case& c : cases) {
        FrameRecorder analyzer;
        analyzer.SetFrameSize(8);
        analyzer.SetOverlap(c.overlap);
        analyzer.Setup();
        analyzer.Reset();
        EXPECT_EQ(analyzer.GetKeepCount(), c.keep);
        // Fed in uneven pieces: frames do not depend on how the input is cut.
        analyzer.Process(input.data(), 3);
        analyzer.Process(input.data() + 3, 17);
        EXPECT_EQ(analyzer.starts, c.starts) << "overlap " << c.overlap;
        EXPECT_EQ(analyzer.spectra, static_cast<int32_t>(c.starts.size()));
    }
    FrameRecorder half;
    half.SetFrameSize(8);
    half.SetOverlap(0.5);
    half.Setup();
    half.Process(input.data(), 20);
    // After the last full frame, the four kept samples, 16 to 19, already wait as the start of the
    // next.
    EXPECT_EQ(half.GetFill(), 4);
}

TEST(FFTAnalyzer, DoesNothingUntilItsFrameIsSetUp) {
    FrameRecorder analyzer;
    const float samples[4] = {1, 2, 3, 4};
    analyzer.Process(samples, 4);
    analyzer.SetFrameSize(2);
    analyzer.Process(samples, 4); // the arrays were never sized: nothing is written
    EXPECT_TRUE(analyzer.starts.empty());
    // Reset, too, must cope with arrays that were never sized.
    analyzer.Reset();
}

namespace {

double DetectPitch(const std::vector<float>& samples, double rate, int32_t frameSize = 4096) {
    YPitchAnalyzer analyzer;
    // The tracker gets its rate before Setup. The result is the pitch held after the last frame,
    // or -1 when none was found.
    analyzer.GetTracker().SetSampleRate(rate);
    analyzer.SetFrameSize(frameSize);
    analyzer.Setup();
    analyzer.Process(samples.data(), static_cast<int32_t>(samples.size()));
    return analyzer.GetDetectedPitch();
}

std::vector<float> HarmonicTone(double f0, double rate, int32_t count) {
    std::vector<float> samples(static_cast<size_t>(count), 0.0f);
    // Five harmonics, each shifted by a different phase so that their peaks do not line up. The
    // amplitudes add up to 0.95, so the tone stays within the range from -1 to 1.
    const double amplitudes[] = {0.4, 0.25, 0.15, 0.1, 0.05};
    for (int32_t h = 0; h < 5; ++h)
        for (int32_t i = 0; i < count; ++i)
            samples[static_cast<size_t>(i)] +=
                static_cast<float>(amplitudes[h] * std::sin(2.0 * kPi * f0 * (h + 1) * i / rate + h));
    return samples;
}

std::vector<float> Noise(int32_t count, uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> uniform(-0.5f, 0.5f);
    std::vector<float> samples(static_cast<size_t>(count));
    for (float& s : samples) s = uniform(random);
    return samples;
}

} // namespace

TEST(PitchAnalyzer, ConfigureSetsTheBinRangeFromTheFrequencyLimits) {
    YPitchTracker tracker;
    tracker.Configure(0.5, 48000.0, 4096);
    EXPECT_EQ(tracker.GetLowestBin(), 1);
    // A bin is 48000 / 4096 = 11.72 Hz wide, which puts bin 86 at about 1008 Hz.
    EXPECT_EQ(tracker.GetHighestBin(), 86);
    EXPECT_EQ(tracker.GetKeepCount(), 2048);
    // An overlap of one half advances by 2048 samples, during which bin 1 turns by 2 pi * 2048 /
    // 4096 = pi.
    EXPECT_NEAR(tracker.GetPhaseAdvance(), kPi, 1e-12);
    // A rate of 0 keeps the range and forgets the pitch.
    tracker.Configure(0.5, 0.0, 4096);
    EXPECT_EQ(tracker.GetLowestBin(), 1);
    EXPECT_EQ(tracker.GetHighestBin(), 86);
    EXPECT_EQ(tracker.GetDetectedPitch(), -1.0);
}

TEST(PitchAnalyzer, FindsTonesAndNothingInSilence) {
    const double rate = 48000.0;
    struct Case {
        const char* name;
        std::vector<float> samples;
        double expected;
    };
    const Case cases[] = {
        {"sine 440", Sine(440.0, rate, 48000), 440.0},
        {"sine 110", Sine(110.0, rate, 48000), 110.0},
        {"sine 880", Sine(880.0, rate, 48000), 880.0},
        {"harmonic 220", HarmonicTone(220.0, rate, 48000), 220.0},
        {"harmonic 98", HarmonicTone(98.0, rate, 48000), 98.0},
    };
    for (const Case& c : cases) {
        // The deviation is measured in cents, 100 to the semitone, which treats low and high tones
        // alike: 25 cents at 440 Hz is about 6.4 Hz, and an octave error would be 1200. A result
        // of -1 makes the logarithm a NaN, and the check fails.
        const double pitch = DetectPitch(c.samples, rate);
        // Within a quarter of a semitone.
        EXPECT_NEAR(1200.0 * std::log2(pitch / c.expected), 0.0, 25.0) << c.name << ": " << pitch;
    }
    EXPECT_EQ(DetectPitch(std::vector<float>(48000, 0.0f), rate), -1.0);
}

TEST(PitchAnalyzer, ATonePastTheHighestFrequencyLeavesThePitchItFoundBefore) {
    const double rate = 48000.0;
    std::vector<float> samples = Sine(220.0, rate, 24000);
    const std::vector<float> high = Sine(440.0, rate, 24000);
    samples.insert(samples.end(), high.begin(), high.end());
    YPitchAnalyzer analyzer;
    analyzer.GetTracker().SetSampleRate(rate);
    // The upper limit of 300 Hz lies between the two tones, so the second one cannot be reported.
    analyzer.GetTracker().SetFrequencyLimits(20.0, 300.0);
    analyzer.SetFrameSize(4096);
    analyzer.Setup();
    // Frames of 4096 every 2048 samples: the one ending at 26624 is the last to hold some of the
    // low tone.
    analyzer.Process(samples.data(), 26624);
    const double before = analyzer.GetDetectedPitch();
    EXPECT_NEAR(before, 220.0, 220.0 * 0.015);
    analyzer.Process(samples.data() + 26624, 48000 - 26624);
    // Compared for exact equality: frames without a usable pitch keep the old value and do not set
    // it to -1.
    EXPECT_EQ(analyzer.GetDetectedPitch(), before);
}

TEST(PitchAnalyzer, AgreesWithAubioOnTonesAndFindsNoStablePitchInNoise) {
    // An empty answer means that the shell did not find the program, and the test is skipped, not
    // failed.
    if (RunCommand("command -v aubiopitch").empty()) GTEST_SKIP() << "aubiopitch is not installed";
    YTempFolder dir;
    const double rate = 44100.0;
    struct Case {
        const char* name;
        std::vector<float> samples;
    };
    const Case cases[] = {
        {"sine330", Sine(330.0, rate, 44100)},
        {"harm147", HarmonicTone(147.0, rate, 44100)},
        {"harm523", HarmonicTone(523.25, rate, 44100)},
    };
    for (const Case& c : cases) {
        const std::string path = dir.Path() + "/" + c.name + ".wav";
        WriteWav(path, c.samples, static_cast<int32_t>(rate));
        std::istringstream lines(RunCommand("aubiopitch -i " + path + " 2>/dev/null"));
        std::vector<double> estimates;
        double time = 0.0;
        double hz = 0.0;
        // Each output line is read as a time and a frequency. Frequencies of 0 carry no pitch and
        // would pull the median down.
        while (lines >> time >> hz)
            if (hz > 0.0) estimates.push_back(hz);
        ASSERT_FALSE(estimates.empty()) << c.name;
        std::sort(estimates.begin(), estimates.end());
        // The median keeps a few stray estimates, such as those at the start or end of the tone,
        // from deciding the comparison.
        const double theirs = estimates[estimates.size() / 2];
        const double ours = DetectPitch(c.samples, rate);
        EXPECT_NEAR(1200.0 * std::log2(ours / theirs), 0.0, 25.0) << c.name << ": ours " << ours << ", aubio " << theirs;
    }
    // Noise: no pitch, or one that does not hold from one second of noise to the next.
    const double first = DetectPitch(Noise(48000, 1), 48000.0);
    const double second = DetectPitch(Noise(48000, 2), 48000.0);
    // If either run found no pitch, that alone meets the expectation. Only two actual pitches have
    // to differ, by more than the 25 cents allowed for tones.
    if (first > 0.0 && second > 0.0) {
        EXPECT_GT(std::abs(1200.0 * std::log2(first / second)), 25.0) << first << " " << second;
    }
}
