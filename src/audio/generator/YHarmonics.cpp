/*
 * Turns generator parameters into a table of harmonics, a table into one period of wave, and a
 * wave back into a table. BuildHarmonics blends an analysed sample with a seeded random spectrum
 * and hands the magnitudes to PostProcessHarmonics. RenderHarmonics writes the table as a packed
 * spectrum, transforms it in place and has LevelHarmonicWave set the level. AnalyzeHarmonics runs
 * that path backwards, undoing the squared magnitudes and the phase offset, and then switches the
 * generator to harmonics mode.
 */
#include "audio/dsp/YScratchBlocks.h"
#include "audio/generator/YPeriodSamples.h"
#include "audio/generator/YScratchPool.h"
#include "audio/generator/YSignalGenerator.h"
#include "audio/shapes/YBuiltInShapes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

constexpr int32_t kHarmonics = YHarmonicTable::kCount;

// How strongly each pitch class, in semitones above the fundamental, belongs to a harmonic sound.
constexpr double kPitchClassWeights[12] = {1.0, 0.1, 0.6, 0.3, 0.3, 0.5, 0.15, 0.8, 0.15, 0.4, 0.45, 0.2};

// The harmonics generator's own random sequence, so that a seed always gives the same spectrum.
struct HarmonicRandom {
    explicit HarmonicRandom(int64_t seed) {
        const uint64_t s = static_cast<uint64_t>(seed);
        state = 0xABCDEF12ull * s * (s + 1);
    }
    // The product and sum wrap at 64 bits, which serves as the modulus of the sequence.
    uint64_t Next() {
        state = state * 214013ull + 2531011ull;
        return state == ~uint64_t{0} ? 0 : state;
    }
    double Uniform() { return static_cast<double>(Next()) * 0x1p-64; }
    double Bipolar() { return static_cast<double>(Next()) * 0x1p-63 - 1.0; }

    uint64_t state;
};

// The pieces meet at their borders: h = 0.5 gives the closeness itself, 0 gives 1 for every
// harmonic, and -0.5 gives 1 - closeness. Towards 1 and -1 the exponent rises to 5, so the
// preference for harmonic or inharmonic partials becomes steep.
double HarmonicityFactor(double h, double closeness) {
    if (h >= 0.5) return std::pow(closeness, 8.0 * h - 3.0);
    if (h >= 0.0) return (1.0 - 2.0 * h) + 2.0 * h * closeness;
    if (h > -0.5) return 1.0 + 2.0 * h * closeness;
    return std::pow(1.0 - closeness, -8.0 * h - 3.0);
}

// 0..1: how close harmonic number h lies to a well-weighted pitch class.
double PitchClassCloseness(int32_t harmonic) {
    // Harmonic 3 lies 19.02 semitones up, class 7, and gets about 0.8. Harmonic 7 lies at 33.69,
    // rounds to 34, class 10, and the distance of 0.31 cuts its 0.45 to about 0.06.
    const double semitones = 12.0 * std::log2(static_cast<double>(harmonic));
    const double nearest = std::nearbyint(semitones);
    const double off = semitones - nearest;
    const int32_t pitchClass = static_cast<int32_t>(nearest) % 12;
    return std::max(0.0, kPitchClassWeights[pitchClass] - (2.0 * off) * (2.0 * off));
}

void Sharpen(float* m, double sharpen) {
    // The exponent runs from 1/4 at -1 through 1 at 0 to 4 at 1, so a magnitude of 0.5 becomes
    // 0.84, 0.5 or 0.0625.
    const float e = static_cast<float>(std::pow(2.0, 2.0 * sharpen));
    for (int32_t i = 0; i < kHarmonics; ++i) m[i] = std::pow(m[i], e);
}

// Magnitudes below 0.9 c vanish and those from there to c are stretched by k = 10, which joins
// smoothly at c. With c = 0.5, 0.45 gives 0, 0.475 gives 0.25 and 0.5 stays. The caller must pass
// a positive amount, since c = 0 would divide 0 by 0.
void Clean(float* m, double clean) {
    const float c = static_cast<float>(clean);
    const float low = 0.9f * c;
    const float k = c / (c - low);
    for (int32_t i = 0; i < kHarmonics; ++i)
        if (m[i] < c) m[i] = m[i] < low ? 0.0f : (m[i] - low) * k;
}

void Compress(float* m, double compress) {
    // Two straight lines meet at r, which maps to 1 - r, while 0 and 1 stay fixed. With compress =
    // 1, r is 0.001 and a magnitude of 0.001 rises to 0.999. The 0.499 keeps r above zero for the
    // division.
    const float r = static_cast<float>(0.5 - 0.499 * compress);
    for (int32_t i = 0; i < kHarmonics; ++i)
        m[i] = m[i] < r ? m[i] * (1.0f - r) / r : (m[i] - r) * r / (1.0f - r) + (1.0f - r);
}

// Each of the first 128 harmonics adds W, W^2, ... of its value from before this step to its
// octaves, up to harmonic 256.
void Harmonize(float* m, double harmonize) {
    const float w = static_cast<float>(harmonize);
    // Counting down matters: additions land on higher entries, which have already been spread, so
    // no contribution is passed on twice.
    for (int32_t j = 127; j >= 0; --j) {
        float v = m[j];
        if (v < 1e-5f) continue;
        for (int32_t t = 2 * (j + 1);; t *= 2) {
            v *= w;
            m[t - 1] += v;
            if (t > 128 || v < 1e-5f) break;
        }
    }
}

float LargestAbsolute(const float* values, int32_t count) {
    float peak = 0.0f;
    for (int32_t i = 0; i < count; ++i) peak = std::max(peak, std::abs(values[i]));
    return peak;
}

} // namespace

void YSignalGenerator::BuildHarmonics(YHarmonicTable& table) {
    YLockGuard guard(m_lock, true, 1);
    const YHarmonicsGeneratorSettings& p = table.settings;
    double w = 1.0;
    // w is the share of the generated spectrum. Without a sample it is 1; with one, SampleRatio =
    // 1 makes it 0 and leaves the sample's harmonics as they are.
    if (SampleAvailable) {
        std::copy(std::begin(SampleMagnitudes), std::end(SampleMagnitudes), table.magnitudes);
        std::copy(std::begin(SamplePhases), std::end(SamplePhases), table.phases);
        w = 1.0 - p.SampleRatio;
    }
    HarmonicRandom random(Seed);
    const bool generate = std::abs(w) >= 1e-10;
    if (generate) {
        // The offset and span turn a uniform draw into a gate. Fullness 1 gives the draw itself;
        // fullness 0 gives -1000 + 1201 u, which is zero up to u = 0.833 and almost at once 1
        // above it, so about one harmonic in six remains.
        const double x = std::pow(1.0 - p.Fullness, 10.0);
        const double gateOffset = -1000.0 * x;
        const double gateSpan = 1.0 + 1200.0 * x;
        const double slopeExponent = 10.0 * p.Slope * p.Slope;
        float generated[kHarmonics];
        generated[0] = static_cast<float>(p.FundamentalMinimum + random.Uniform() * (1.0 - p.FundamentalMinimum));
        table.phases[0] = static_cast<float>(table.phases[0] * (1.0 - w));
        for (int32_t i = 1; i < kHarmonics; ++i) {
            // The phase is drawn before the gate for each harmonic. Changing the order or number
            // of draws would change the spectrum that a stored seed stands for.
            table.phases[i] = static_cast<float>(random.Uniform() * w + table.phases[i] * (1.0 - w));
            const double harmonicity = HarmonicityFactor(p.Harmonicity, PitchClassCloseness(i + 1));
            const double gate = std::max(0.0, std::min(1.0, gateOffset + random.Uniform() * gateSpan));
            const double t = i / 256.0;
            // A positive slope favours high harmonics and a negative one low harmonics; 0 makes
            // the exponent 0 and the spectrum flat. At -0.5 the exponent is 2.5, so i = 128 gets
            // 0.18.
            const double base = p.Slope >= 0.0 ? t : 1.0 - t;
            const double slope = std::pow(base, slopeExponent);
            generated[i] = static_cast<float>(slope * gate * harmonicity);
        }
        if (std::abs(w - 1.0) < 1e-10) {
            std::copy(generated, generated + kHarmonics, table.magnitudes);
        } else {
            const float keep = static_cast<float>(1.0 - w);
            const float add = static_cast<float>(w);
            for (int32_t i = 0; i < kHarmonics; ++i) table.magnitudes[i] = table.magnitudes[i] * keep + generated[i] * add;
        }
    }
    PostProcessHarmonics(table.magnitudes, p, random.state);
}

void YSignalGenerator::PostProcessHarmonics(float* m, const YHarmonicsGeneratorSettings& p, uint64_t& state) {
    const float top = *std::max_element(m, m + kHarmonics);
    // A silent table is left alone instead of being divided by almost nothing.
    if (top > 1e-10f) {
        const float scale = 1.0f / top;
        for (int32_t i = 0; i < kHarmonics; ++i) m[i] *= scale;
    }
    bool changed = false;
    if (std::abs(p.Sharpen) >= 1e-10) Sharpen(m, p.Sharpen), changed = true;
    if (p.Noise > 1e-5) {
        // The noise continues the generator's sequence where the spectrum left it.
        HarmonicRandom random(0);
        random.state = state;
        const float amount = static_cast<float>(p.Noise);
        // Starts at 1, so the fundamental receives no noise.
        for (int32_t i = 1; i < kHarmonics; ++i)
            m[i] = std::max(0.0f, std::min(1.0f, static_cast<float>(m[i] + amount * random.Bipolar())));
        state = random.state;
        changed = true;
    }
    if (p.Clean > 1e-5) Clean(m, p.Clean), changed = true;
    if (p.Compress > 1e-5) Compress(m, p.Compress), changed = true;
    if (p.Harmonize > 1e-5) Harmonize(m, p.Harmonize), changed = true;
    // Harmonize can push sums above 1, so the range is restored after the last step.
    if (changed)
        for (int32_t i = 0; i < kHarmonics; ++i) m[i] = std::clamp(m[i], 0.0f, 1.0f);
}

void YSignalGenerator::RenderHarmonics(float* wave, const YHarmonicTable& table, bool final) {
    // Only a damaged preset could carry a count outside the table.
    const int32_t n = std::clamp(harmonicCount, 0, kHarmonics);
    // Clearing everything also leaves slots 0 and 1, the two real bins, and the bins above
    // harmonic n at zero.
    std::fill(wave, wave + N, 0.0f);
    constexpr float kTwoPi = 6.2831854820251465f;
    for (int32_t k = 0; k < n; ++k) {
        const float angle = table.phases[k] * kTwoPi;
        // Tables hold square roots of amplitudes, so a magnitude of 0.5 sounds with amplitude
        // 0.25.
        const float a = table.magnitudes[k] * table.magnitudes[k];
        wave[2 * (k + 1)] = a * std::sin(angle);
        wave[2 * (k + 1) + 1] = -a * std::cos(angle);
    }
    if (spectrumSwitch && final) {
        // Copied now because the inverse transform overwrites wave.
        std::copy(wave, wave + N, storedSpectrum.begin());
        const float top = n > 0 ? *std::max_element(table.magnitudes, table.magnitudes + n) : 0.0f;
        // Falls back to 1 if the search finds nothing above the threshold, as in a silent table,
        // and to 0 when no harmonics are in use.
        significantHarmonics = n <= 0 ? n : 1;
        for (int32_t k = n; k >= 1; --k) {
            if (table.magnitudes[k - 1] > 1e-6f * top) {
                significantHarmonics = k;
                break;
            }
        }
    }
    YFFTPlan& plan = GetSharedShapePlan();
    {
        YScratchHolderScope holder(plan.GetWorkSize());
        plan.Inverse(wave, holder.GetBuffer());
    }
    if (plan.NeedsOutputScale())
        for (int32_t i = 0; i < N; ++i) wave[i] *= plan.GetOutputScale();
    LevelHarmonicWave(wave);
}

void YSignalGenerator::LevelHarmonicWave(float* wave) {
    const float peak = LargestAbsolute(wave, N);
    float factor = 1.0f;
    if (Normalize) {
        if (peak > 1e-10f) factor = 1.0f / peak;
    } else {
        // Without normalizing, the gain is a fixed 4096 unless that would exceed full scale: a
        // peak of 0.0001 gives 0.41, while 0.001 is limited to 1.
        factor = 4096.0f * peak > 1.0f ? 1.0f / peak : 4096.0f;
    }
    if (factor != 1.0f) {
        for (int32_t i = 0; i < N; ++i) wave[i] *= factor;
        if (spectral)
            for (float& v : storedSpectrum) v *= factor;
    }
    if (Invert) {
        for (int32_t i = 0; i < N; ++i) wave[i] = -wave[i];
        if (spectral)
            for (float& v : storedSpectrum) v = -v;
    }
}

void YSignalGenerator::RenderEditedWave(float* wave) {
    if (Mode == kModeNormal) {
        RenderShape(wave, editedSettings, false);
    } else if (Mode == kModeHarmonics) {
        if (harmonicsRebuildPending) {
            // Cleared so that later renders reuse the built table until a rebuild is requested
            // again.
            harmonicsRebuildPending = false;
            BuildHarmonics(editedHarmonics);
        }
        RenderHarmonics(wave, editedHarmonics, false);
    }
}

void YSignalGenerator::AnalyzeHarmonics(const float* wave, float* magnitudes, float* phases) {
    YScratchArea area(N * 4 + 2 * kHarmonics * 4);
    float* spectrum = area.TakeFloats(N);
    float* x = area.TakeFloats(kHarmonics);
    float* p = area.TakeFloats(kHarmonics);
    {
        // The lock covers the use of the shared plan and is released before ApplySettings and
        // Regenerate run below.
        YLockGuard guard(m_lock, true, 1);
        std::memcpy(spectrum, wave, sizeof(float) * N);
        YFFTPlan& plan = GetSharedShapePlan();
        YScratchHolderScope holder(plan.GetWorkSize());
        plan.Forward(spectrum, holder.GetBuffer());
    }
    for (int32_t k = 0; k < kHarmonics; ++k) {
        const float re = spectrum[2 * (k + 1)];
        const float im = spectrum[2 * (k + 1) + 1];
        x[k] = std::sqrt(re * re + im * im);
        p[k] = std::atan2(im, re);
    }
    if (Normalize) {
        const auto [low, high] = std::minmax_element(x, x + kHarmonics);
        const float mn = *low;
        const float mx = *high;
        if (std::abs(mx - mn) >= 1e-10f) {
            const float scale = 1.0f / (mx - mn);
            for (int32_t k = 0; k < kHarmonics; ++k) x[k] = (x[k] - mn) * scale;
        }
    } else {
        // The factor is 1 / 4096, the inverse of the fixed gain in LevelHarmonicWave.
        for (int32_t k = 0; k < kHarmonics; ++k) x[k] = std::clamp(x[k] * 0.000244140625f, 0.0f, 1.0f);
    }
    for (int32_t k = 0; k < kHarmonics; ++k) {
        const float magnitude = std::sqrt(x[k]);
        magnitudes[k] = magnitude;
        // The angle of a nearly silent harmonic is mostly rounding noise, so its phase is set to
        // 0.
        if (magnitude <= 0.001f) {
            phases[k] = 0.0f;
            continue;
        }
        // RenderHarmonics stores (sin, -cos), whose angle lags the phase by a quarter turn, which
        // is added back here. The extra full turn keeps fmod's argument positive; an angle of 0
        // gives q = 0.25.
        const double q =
            std::fmod(p[k] + std::numbers::pi / 2.0 + 2.0 * std::numbers::pi, 2.0 * std::numbers::pi) /
            (2.0 * std::numbers::pi);
        // Values just short of a full turn become 0, so rounding to float cannot yield 1.
        phases[k] = q < 0.99999 ? static_cast<float>(q) : 0.0f;
    }
    Mode = kModeHarmonics;
    harmonicCount = kHarmonics;
    ApplySettings();
    Regenerate();
}

void YSignalGenerator::ConvertToHarmonics() {
    // A second call does nothing, because the first leaves the generator in harmonics mode.
    if (Mode != kModeNormal) return;
    AnalyzeHarmonics(m_wave, editedHarmonics.magnitudes, editedHarmonics.phases);
    ApplySettings();
    Mode = kModeHarmonics;
    ApplySettings();
    Regenerate();
}
