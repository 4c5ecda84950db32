/*
 * Finds the pitch of each frame in two steps. OnFrame autocorrelates the raw frame for a rough
 * period, which becomes a starting bin. OnSpectrum then derives bin frequencies from the phase
 * change since the previous spectrum and lets Decide pick: it climbs from the starting bin when
 * the autocorrelation was usable and otherwise searches the spectrum with a harmonic product. The
 * tracker's pitch bin and validity flag carry the result from the first hook to the second, so
 * OnFrame has to run first.
 */
#include "audio/analysis/YPitchAnalyzer.h"

#include "audio/dsp/YScratchBlocks.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

// The first position of the largest value in values[from, to); -1 for an empty range.
int32_t PositionOfMaximum(const float* values, int32_t from, int32_t to) {
    if (from >= to) return -1;
    return static_cast<int32_t>(std::max_element(values + from, values + to) - values);
}

} // namespace

YPitchTracker::YPitchTracker() = default;

void YPitchTracker::Configure(double overlap, double sampleRate, int32_t frameSize) {
    const int32_t n = frameSize;
    m_frameSize = n;
    m_sampleRate = sampleRate;
    m_overlap = overlap;
    m_pitchBin = -1;
    m_keepCount = static_cast<int32_t>(std::clamp(std::trunc(overlap * n), 0.0, static_cast<double>(std::max(n - 1, 0))));
    m_keepFraction = n > 0 ? static_cast<double>(m_keepCount) / n : 0.0;
    m_hopFraction = 1.0 - overlap;
    // The phase that bin 1 turns through during one hop; bin k turns k times as far. Keeping half
    // the frame gives pi.
    m_phaseAdvance = (1.0 - m_keepFraction) * 2.0 * kPi;
    m_binWidth = n > 0 ? sampleRate / n : 0.0;
    m_inverseBinWidth = sampleRate > 0.0 ? n / sampleRate : 0.0;
    const int32_t half = std::max(n / 2, 0);
    m_magnitudes.SetCount(half);
    m_phases.SetCount(half);
    m_work.SetCount(half);
    m_frequencies.SetCount(half);
    m_previousPhases.SetCount(half);
    m_previousPhases.Fill(0.0);
    // Bins outside the analysed range read as no frequency at all.
    m_frequencies.Fill(0.0);
    m_magnitudes.Fill(0.0f);
    m_detectedPitch = -1.0;
    if (sampleRate < 1.0) return;
    const int32_t topBin = half - 1;
    // Rounded outwards so that the limits fall inside the range: 20 to 1000 Hz at 44100 Hz and
    // 2048 points gives bins 0 to 47.
    m_lowestBin = std::max(std::min(static_cast<int32_t>(std::floor(m_lowestFrequency * n / sampleRate)), topBin), 0);
    const int32_t highest = static_cast<int32_t>(std::ceil(n * m_highestFrequency / sampleRate));
    m_highestBin = std::max(std::max(std::min(highest, topBin), 0), m_lowestBin);
}

double YPitchTracker::FrequencyOf(int32_t bin) const {
    return bin >= 0 && bin < m_frequencies.GetCount() ? m_frequencies[bin] : 0.0;
}

float YPitchTracker::MagnitudeAt(int32_t bin) const {
    return bin >= 0 && bin < m_magnitudes.GetCount() ? m_magnitudes[bin] : 0.0f;
}

void YPitchTracker::AnalyzeSpectrum(const float* spectrum, int32_t fromBin, int32_t toBin) {
    const int32_t half = m_magnitudes.GetCount();
    float* phases = m_phases.GetItems();
    for (int32_t k = 0; k < half; ++k)
        phases[k] = static_cast<float>(std::atan2(spectrum[2 * k + 1], spectrum[2 * k]));
    const int32_t end = std::min(half, toBin);
    for (int32_t k = std::max(fromBin, 0); k < end; ++k) {
        double delta = phases[k] - m_previousPhases[k] - k * m_phaseAdvance;
        m_previousPhases[k] = phases[k];
        if (delta > 0.0) {
            // Wraps the deviation to within pi of zero: 4.0 gives q = 2 and becomes 4.0 - 2 pi =
            // -2.28, while 3.0 gives q = 1 and stays.
            const int64_t q = static_cast<int64_t>(delta / kPi) + 1;
            delta -= 2.0 * kPi * static_cast<double>(q / 2);
        } else {
            const int64_t q = static_cast<int64_t>(-delta / kPi) + 1;
            delta += 2.0 * kPi * static_cast<double>(q / 2);
        }
        // A deviation of one phase advance is worth one bin: with an advance of pi, bin 10 and a
        // deviation of pi / 2 read as 10.5 bin widths.
        m_frequencies[k] = m_binWidth * (k + delta / m_phaseAdvance);
    }
    float* magnitudes = m_magnitudes.GetItems();
    for (int32_t k = 0; k < half; ++k) magnitudes[k] = std::hypot(spectrum[2 * k], spectrum[2 * k + 1]);
}

// The early returns leave the detected pitch as it was, so the last one is held while no candidate
// is found or the candidate lies outside the limits.
void YPitchTracker::Decide() {
    const int32_t c = m_autocorrelationValid ? RefineNearBin(m_lowestBin, m_highestBin) : FindSpectralPeak();
    if (c < 1) return;
    const double f = FrequencyOf(c);
    if (f < m_lowestFrequency || f > m_highestFrequency) return;
    m_pitchBin = c;
    m_detectedPitch = f;
}

// Walks to a local maximum one bin at a time. A step needs a strictly larger magnitude, so a
// plateau ends the walk. A start on or outside the limits comes back unchanged, which is why the
// caller clamps the result.
int32_t YPitchTracker::ClimbFrom(int32_t i, int32_t lowest, int32_t top) const {
    while (lowest < i && i < top) {
        if (MagnitudeAt(i + 1) > MagnitudeAt(i - 1)) {
            if (!(MagnitudeAt(i + 1) > MagnitudeAt(i))) break;
            ++i;
        } else {
            if (!(MagnitudeAt(i - 1) > MagnitudeAt(i))) break;
            --i;
        }
    }
    return i;
}

int32_t YPitchTracker::RefineNearBin(int32_t lowestBin, int32_t highestBin) {
    const int32_t half = m_magnitudes.GetCount();
    const int32_t top = std::max(std::min(half - 1, highestBin), lowestBin);
    int32_t d = std::clamp(ClimbFrom(m_pitchBin, lowestBin, top), lowestBin, top);
    // A fundamental far weaker than its octave is taken for the octave's sub-harmonic.
    if (d < half / 2 && FrequencyOf(d) >= 500.0 && MagnitudeAt(d) < MagnitudeAt(2 * d) * 0.0316f)
        d = std::clamp(ClimbFrom(2 * d, lowestBin, top), lowestBin, top);
    m_pitchBin = d;
    return d;
}

int32_t YPitchTracker::FindSpectralPeak() {
    const int32_t half = m_magnitudes.GetCount();
    if (m_frameSize < 2 || half < 1) return -1;
    const float* magnitudes = m_magnitudes.GetItems();
    float* work = m_work.GetItems();
    std::memcpy(work, magnitudes, sizeof(float) * static_cast<size_t>(half));
    if (*std::max_element(magnitudes, magnitudes + half) < 1.0f) return -1;
    const int32_t lowest = m_lowestBin;
    const int32_t highest = std::min(m_highestBin, half);
    int32_t start = lowest;
    const int32_t maxAt = PositionOfMaximum(work, lowest, highest);
    const int32_t peak = maxAt < 0 ? lowest - 1 : maxAt;
    if (peak > lowest) {
        const float threshold = work[peak] * 0.01f;
        // Looks for a lower bin with at least a hundredth of the peak, leaving out the peak's
        // direct neighbour. If the range holds none, the peak is used without a harmonic product;
        // an empty range still gets the product.
        const int32_t below = PositionOfMaximum(work, lowest, peak - 1);
        if (below < 0 || work[below] >= threshold) {
            start = peak;
            // The last hit of this downward walk is the lowest strong bin, where the product
            // starts. Weaker bins are cleared so that PreferSubHarmonic cannot choose them.
            for (int32_t b = peak - 1; b >= lowest; --b) {
                if (work[b] >= threshold)
                    start = b;
                else
                    work[b] = 0.0f;
            }
            MultiplyHarmonics(start);
        }
    }
    const int32_t maxFromStart = PositionOfMaximum(work, start, highest);
    const int32_t d = maxFromStart < 0 ? start - 1 : maxFromStart;
    int32_t result = d;
    if (d <= lowest)
        result = -1;
    else if (d >= 4)
        result = PreferSubHarmonic(d);
    m_pitchBin = result;
    return result;
}

// Multiplies a bin by the magnitudes at two and three times its position: bin 10 by m[20] + m[21],
// then by m[30] + m[31] + m[32]. The sums widen because a fundamental between k and k + 1 puts its
// harmonics anywhere in those bins. Bins without a third harmonic in range are cleared, as their
// products would lack a factor.
void YPitchTracker::MultiplyHarmonics(int32_t start) {
    const int32_t half = m_magnitudes.GetCount();
    const float* m = m_magnitudes.GetItems();
    float* work = m_work.GetItems();
    if (2 * start < half - 2)
        for (int32_t k = start, j = 2 * start; j < half - 2; ++k, j += 2) work[k] *= m[j] + m[j + 1];
    int32_t zeroFrom = start;
    if (3 * start < half - 3) {
        int32_t k = start;
        for (int32_t j = 3 * start; j < half - 3; ++k, j += 3) work[k] *= m[j] + m[j + 1] + m[j + 2];
        zeroFrom = k;
    }
    for (int32_t k = zeroFrom; k < half; ++k) work[k] = 0.0f;
}

// Later tests overwrite earlier ones, so the lowest divisor result with a tenth of the peak's
// value wins. Peak 25 tries 12, 13, 11, then 8, 9, 7, then 6, 7, 5. The minimum peaks of 4
// (checked by the caller), 6 and 8 keep c at 2 or more, so the result is at least 1.
int32_t YPitchTracker::PreferSubHarmonic(int32_t peak) const {
    const float* work = m_work.GetItems();
    const float enough = work[peak] * 0.1f;
    int32_t result = peak;
    auto test = [&](int32_t c) {
        if (work[c] >= enough)
            result = c;
        else if (work[c + 1] >= enough)
            result = c + 1;
        else if (work[c - 1] >= enough)
            result = c - 1;
    };
    test(peak / 2);
    if (peak >= 6) test(peak / 3);
    if (peak >= 8) test(peak / 4);
    return result;
}

int32_t EstimatePitchLag(int32_t frameSize, const float* frame, int32_t& bin, YFFTPlan& plan) {
    const int32_t n = frameSize;
    bin = -1;
    if (n < 1) return -1;
    // Zero padding to twice the frame keeps the circular correlation from wrapping onto lags below
    // n: 1000 samples use 2048 points.
    const int32_t t = n < 2 ? 2 * n : static_cast<int32_t>(std::bit_ceil(static_cast<uint32_t>(2 * n)));
    YScratchArea area((t * 4 + 31) / 32 * 32);
    float* r = area.TakeFloats(t);
    std::memcpy(r, frame, sizeof(float) * static_cast<size_t>(n));
    std::memset(r + n, 0, sizeof(float) * static_cast<size_t>(t - n));
    plan.Prepare(t);
    plan.Forward(r);
    r[0] *= r[0];
    r[1] *= r[1];
    for (int32_t k = 1; k < t / 2; ++k) {
        r[2 * k] = r[2 * k] * r[2 * k] + r[2 * k + 1] * r[2 * k + 1];
        r[2 * k + 1] = 0.0f;
    }
    // The inverse transform of the power spectrum is the autocorrelation, with the frame's energy
    // at r[0].
    plan.Inverse(r);
    if (plan.NeedsOutputScale())
        for (int32_t i = 0; i < t; ++i) r[i] *= plan.GetOutputScale();
    if (r[0] <= 1e-5f) return -1;
    // Steps over the positive lobe around lag 0 and the negative one after it; otherwise the
    // search would settle on the large values next to lag 0.
    int32_t u = 1;
    while (u < n && r[u] >= 0.0f) ++u;
    while (u < n && r[u] <= 0.0f) ++u;
    const int32_t v = u >= 4 ? u : 3;
    int32_t position = -1;
    if (v < n) {
        // The first smallest and the first largest value, as the search takes them.
        const float* lo = std::min_element(r + v, r + n);
        const float* hi = std::max_element(r + v, r + n);
        position = static_cast<int32_t>(std::abs(*hi) > std::abs(*lo) ? hi - (r + v) : lo - (r + v));
    }
    const int32_t lag = v + position;
    bin = lag > 0 ? n / lag : -1;
    return lag;
}

YPitchAnalyzer::YPitchAnalyzer() { SetOverlap(0.5); }

void YPitchAnalyzer::Setup() {
    YFFTAnalyzer::Setup();
    // The sample rate has to be set on the tracker before this call. Without it the tracker keeps
    // its old frame size, and OnSpectrum ignores spectra of a different size.
    if (m_tracker.GetSampleRate() >= 1.0) {
        m_tracker.Configure(GetOverlap(), m_tracker.GetSampleRate(), GetFrameSize());
        YFFTAnalyzer::Reset();
    }
}

void YPitchAnalyzer::OnFrame(int32_t size, float* frame) {
    YPitchTracker& t = m_tracker;
    t.AutocorrelationValid() = t.GetHighestFrequency() < 5001.0;
    if (!t.AutocorrelationValid()) return;
    const int32_t lag = EstimatePitchLag(size, frame, t.PitchBin(), t.GetPlan());
    // This frame's spectrum is not analysed yet, so the frequency read here comes from the
    // previous one. At 500 Hz or more the lag is dropped and Decide searches the spectrum instead.
    if (t.PitchBin() > 0 && t.FrequencyOf(t.PitchBin()) >= 500.0) {
        t.AutocorrelationValid() = false;
        t.PitchBin() = -1;
    } else {
        t.AutocorrelationValid() = lag > 0;
    }
}

void YPitchAnalyzer::OnSpectrum(int32_t /*size*/, float* spectrum) {
    YPitchTracker& t = m_tracker;
    if (t.GetFrameSize() != GetFrameSize()) return;
    t.AnalyzeSpectrum(spectrum, t.GetLowestBin(), t.GetHighestBin());
    t.Decide();
}
