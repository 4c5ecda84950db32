/*
 * Reduces a loaded recording to one period of N samples and its harmonics, and installs or clears
 * a custom period. AnalyzeSample picks a start, estimates the pitch from there, lets AverageCycles
 * sum successive cycles, scales the sum to a peak of 1 and passes it to AnalyzeHarmonics.
 * AverageCycles cuts the region at rising crossings and brings the cycles to a common length with
 * one of the two resamplers. The outcome is reported in SampleAvailable and analysisMessage. The
 * custom sample functions instead set the pending flags and then post an apply request.
 */
#include "audio/generator/YSampleAnalysis.h"

#include "audio/analysis/YPitchAnalyzer.h"
#include "audio/dsp/YScratchBlocks.h"
#include "audio/generator/YPeriodSamples.h"
#include "audio/generator/YSignalGenerator.h"
#include "core/format/YFormatter.h"
#include "core/format/YValueText.h"
#include "core/YException.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace {

// x must not be negative and must lie below the last valid index, because the sample after it is
// read even when the fraction is 0.
float Interpolate(const float* buffer, double x) {
    const int32_t j = static_cast<int32_t>(x);
    return static_cast<float>(buffer[j] + (static_cast<double>(buffer[j + 1]) - buffer[j]) * (x - j));
}

} // namespace

void StretchPeriodLinear(float* buffer, int32_t n) {
    if (n == N || n <= 0) return;
    if (n == 1) {
        std::fill(buffer + 1, buffer + N, buffer[0]);
        return;
    }
    // Maps the ends onto each other, 0 to 0 and 8191 to n - 1. With n = 4096, output 8190 reads at
    // about 4094.5, so the neighbour that Interpolate reads is still inside the source.
    const double a = (n - 1) / 8191.0;
    // Shrinking reads ahead of what it writes, stretching behind it: each order leaves every
    // source sample in place until it has been read.
    if (n > N) {
        for (int32_t i = 1; i <= 8190; ++i) buffer[i] = Interpolate(buffer, i * a);
        buffer[N - 1] = buffer[n - 1];
    } else {
        buffer[N - 1] = buffer[n - 1];
        for (int32_t i = 8190; i >= 1; --i) buffer[i] = Interpolate(buffer, i * a);
    }
}

// The output must not overlap the cycle, since source samples are read again after output has been
// written.
void ResamplePeriodCubic(const float* cycle, int32_t n, float* output, double step) {
    if (n <= 0) return;
    for (int32_t i = 0; i < N; ++i) {
        const double x = i * step;
        const int64_t c = static_cast<int64_t>(x);
        const double f = x - c;
        // The four points wrap at the ends of the cycle: with n = 100 and c = 99 they are samples
        // 98, 99, 0 and 1. The polynomial gives y1 at f = 0 and approaches y2 as f nears 1, so
        // neighbouring pieces join.
        const double y0 = cycle[((c + n - 1) % n + n) % n];
        const double y1 = cycle[(c % n + n) % n];
        const double y2 = cycle[((c + 1) % n + n) % n];
        const double y3 = cycle[((c + 2) % n + n) % n];
        output[i] = static_cast<float>(y1 + f * (y2 - y0) / 2.0 + f * f * (2.0 * y2 + y0 - (5.0 * y1 + y3) / 2.0) +
                                       f * f * f * (3.0 * (y1 - y2) - y0 + y3) / 2.0);
    }
}

int32_t PitchFrameSize(double rate) {
    const int64_t n = std::lrint(4096.0 * rate / 48000.0);
    if (n < 3) return static_cast<int32_t>(std::max<int64_t>(n, 0));
    const int64_t p = static_cast<int64_t>(std::bit_ceil(static_cast<uint64_t>(n)));
    // Takes the nearer of the two powers of two around n, the lower one on a tie. A rate of 44100
    // gives n = 3763 and so 4096; 72000 gives 6144, halfway, and also 4096.
    return static_cast<int32_t>(std::abs(p - n) < std::abs(p / 2 - n) ? p : p / 2);
}

int32_t AnalysisStart(int32_t length, double position) {
    // The position comes from presets unchecked: the clamping happens in double, where every value
    // fits, before the cast.
    const double start = std::trunc(static_cast<double>(length) * position);
    // The negated test sends NaN to 0 together with negative positions.
    if (!(start > 0)) return 0;
    // Keeps 16384 samples, two periods of N, after the start where the sample is long enough. For
    // length 48000, position 0.5 gives 24000, while 0.9 asks for 43200 and gets 31616; a sample
    // shorter than 16384 starts at 0.
    return static_cast<int32_t>(std::max(0.0, std::min(start, static_cast<double>(length) - 16384.0)));
}

// The accumulator receives a weighted sum that is not divided by the weights; the caller's peak
// scaling takes the factor out.
void AverageCycles(const float* region, int32_t length, double period, double averaging, int32_t detectionMode,
                   float* accumulator, int32_t& cycleLength, int32_t& cycles) {
    const int32_t d = length;
    // A period that is zero, negative or NaN becomes 0, and the cap at N is applied before the
    // cast so that a huge period still fits.
    const int32_t p = period > 0 ? static_cast<int32_t>(std::min(std::trunc(period), static_cast<double>(N))) : 0;
    int32_t t0 = d <= 0 ? 0 : d;
    for (int32_t t = 1; t < d; ++t) {
        if (region[t - 1] < 0.0f && 0.0f <= region[t]) {
            t0 = t;
            break;
        }
    }
    // Without a rising crossing there is no cycle to take, and no level to read.
    const float level = t0 < d ? region[t0] : 0.0f;
    YScratchArea area(2 * N * 4);
    float* periodBuffer = area.TakeFloats(N);
    std::fill(accumulator, accumulator + N, 0.0f);
    std::fill(periodBuffer, periodBuffer + N, 0.0f);
    double weight = averaging;
    int32_t b = 0;
    cycles = 0;
    while (weight > 0.1) {
        if (t0 + p - 1 >= d) {
            // A period of under two samples has no cycle length to report below 0.
            b = std::max(p - 2, 0);
            break;
        }
        bool found = false;
        // The search for the end of the cycle starts two samples short of the expected period, so
        // earlier crossings caused by overtones are passed over. With period 100.4, p is 100 and
        // the first distance tried is 98. The end must rise through the level of the cycle's first
        // sample, not through zero, so that the joined ends match.
        for (b = std::max(p - 2, 1);; ++b) {
            const int32_t e = t0 + b;
            if (e > d - 1) break;
            if (region[e - 1] < level && level <= region[e]) {
                found = true;
                break;
            }
            if (e == d - 1) break;
        }
        if (!found) break;
        const float* cycle = region + t0;
        if (detectionMode == 0) {
            // A cycle longer than the period buffer keeps only what fits.
            const int32_t kept = std::min(b, N);
            std::memcpy(periodBuffer, cycle, sizeof(float) * static_cast<size_t>(kept));
            StretchPeriodLinear(periodBuffer, kept);
        } else if (detectionMode == 1) {
            const float sum = static_cast<float>(b) + level - 1.0f;
            ResamplePeriodCubic(cycle, b, periodBuffer, sum / 8191.0);
        } else if (detectionMode == 2) {
            // Spans the detected fractional period, not the measured b; where the period is longer
            // than b, the cubic wraps around to the start of the cycle.
            ResamplePeriodCubic(cycle, b, periodBuffer, period / 8191.0);
        }
        // An averaging of 2.5 gives the weights 1, 1 and 0.5 and counts three cycles. A remainder
        // of 0.1 or less adds no cycle.
        const float share = weight >= 1.0 ? 1.0f : static_cast<float>(weight);
        for (int32_t i = 0; i < N; ++i) accumulator[i] += periodBuffer[i] * share;
        ++cycles;
        weight -= 1.0;
        t0 += b;
    }
    cycleLength = b;
}

void YSignalGenerator::AnalyzeSample() {
    YLockGuard guard(m_lock, true, 1);
    const int32_t length = loadedSample.GetLength();
    // The later steps rely on this minimum: with AnalysisStart it guarantees that at least N
    // samples follow the start.
    if (length < N || loadedSample.GetChannelCount() < 1) {
        analysisMessage = YString("Sample was not loaded or is too short.");
        SampleAvailable = false;
        return;
    }
    const int32_t start = AnalysisStart(length, SamplePosition);
    const float* region = loadedSample.GetChannel(0) + start;
    const int32_t d = length - start;
    const double rate = loadedSample.GetSampleRate();
    YPitchAnalyzer analyzer;
    analyzer.GetTracker().SetFrequencyLimits(20.0, analyzer.GetTracker().GetHighestFrequency());
    if (rate >= 1.0) {
        const int32_t frame = PitchFrameSize(rate);
        // The analyser is set up again only when the frame size changes, and before the tracker is
        // configured with the overlap and the frame.
        if (frame != analyzer.GetFrameSize()) {
            analyzer.SetFrameSize(frame);
            analyzer.Setup();
        }
        analyzer.GetTracker().Configure(analyzer.GetOverlap(), rate, frame);
        analyzer.Reset();
    }
    const int64_t second = std::lrint(rate);
    // Analyses about one second, but at least N samples. The lower bound cannot run past the
    // region because d is never below N here: a rate of 4000 still reads 8192 samples.
    analyzer.Process(region, static_cast<int32_t>(std::max<int64_t>(N, std::min<int64_t>(second, d))));
    const double pitch = analyzer.GetDetectedPitch();
    // Rejects NaN as well as low results, and so keeps the division below away from zero.
    if (!(pitch > 10.0)) {
        analysisMessage = YString("Unable to detect the sample pitch.");
        SampleAvailable = false;
        return;
    }
    const double period = rate / pitch;
    YScratchArea area(N * 4);
    float* accumulator = area.TakeFloats(N);
    int32_t cycleLength = 0;
    int32_t cycles = 0;
    AverageCycles(region, d, period, SampleAveraging, DetectionMode, accumulator, cycleLength, cycles);
    float peak = 0.0f;
    for (int32_t i = 0; i < N; ++i) peak = std::max(peak, std::abs(accumulator[i]));
    // A nearly silent sum is left unscaled, which avoids dividing by zero or blowing noise up to
    // full level.
    if (peak > 0.0001f)
        for (int32_t i = 0; i < N; ++i) accumulator[i] /= peak;
    analysedPeriod.SetFormat(1, rate, N, false);
    // Copied before the harmonic analysis is handed the working buffer, so the stored period does
    // not depend on what that call does with it.
    std::memcpy(analysedPeriod.GetChannel(0), accumulator, sizeof(float) * N);
    AnalyzeHarmonics(accumulator, SampleMagnitudes, SamplePhases);

    YString periodText, analysedText, noteText;
    SecondsToMillisecondsText(periodText, cycleLength / rate);
    SecondsToMillisecondsText(analysedText, static_cast<double>(cycleLength) * cycles / rate);
    FrequencyToNoteText(noteText, pitch);
    YFormatter format(YString("Sample was analyzed successfully.\nDetected pitch {0} Hz ({4}), length of a period "
                              "{1} samples ({2}), analyzed {3}"));
    // Placeholders follow the order of the additions: the note name is {4} and so must be added
    // last, although it appears second in the text.
    format.AddDouble(pitch).AddInteger(cycleLength).AddText(periodText).AddText(analysedText).AddText(noteText);
    analysisMessage = format.GetResult();
    SampleAvailable = true;
}

// Resamples the caller's own buffer to N samples, so the sample passed in is changed.
void YSignalGenerator::SetCustomSample(YSampleBuffer& sample) {
    if (sample.GetLength() < 1 || sample.GetChannelCount() < 1) throw YException("The specified sample is empty.");
    sample.Resample(N, true, false);
    const float* channel = sample.GetChannel(0);
    std::copy(channel, channel + N, customSample.begin());
    float peak = 0.0f;
    for (float v : customSample) peak = std::max(peak, std::abs(v));
    // Only scales down: a peak of 2 is halved, while a quiet sample keeps its level.
    if (peak > 1.0f)
        for (float& v : customSample) v /= peak;
    customSamplePresent = true;
    applyPending = true;
    harmonicsRebuildPending = false;
    PostApplyRequest();
}

void YSignalGenerator::ClearCustomSample() {
    // The samples stay in customSample; rendering consults this flag before it uses them.
    customSamplePresent = false;
    applyPending = true;
    harmonicsRebuildPending = false;
    PostApplyRequest();
}
