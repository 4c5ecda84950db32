/*
 * Renders one period of N samples from the shape settings and the generator's own fields.
 * RenderShape mixes the sources (built-in shapes, envelope, steps, custom sample), then warps the
 * mix in a fixed order, and finally sets its level. The warps that move samples copy w to b and
 * read it back at new positions, so b and c are scratch that a later stage may overwrite. A final
 * render also passes through UpdateSpectrumCache, which stores the spectrum and the number of
 * significant harmonics.
 */
#include "audio/dsp/YScratchBlocks.h"
#include "audio/generator/YScratchPool.h"
#include "audio/generator/YPeriodSamples.h"
#include "audio/generator/YSignalGenerator.h"
#include "audio/shapes/YBuiltInShapes.h"
#include "core/values/YCurveSegments.h"
#include "graph/YEnvelopeSegments.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Depths below kLow count as absent and depths from kHigh on as full, which lets RenderShape skip
// layers that would have practically no weight.
constexpr double kLow = 0.00001;
constexpr double kHigh = 0.99999;
constexpr double kZero = 1e-10;

void Copy(float* to, const float* from) { std::memcpy(to, from, sizeof(float) * N); }

// to = a x wa + b x wb
void Blend(float* to, const float* a, double wa, const float* b, double wb) {
    const float fa = static_cast<float>(wa);
    const float fb = static_cast<float>(wb);
    for (int32_t i = 0; i < N; ++i) to[i] = a[i] * fa + b[i] * fb;
}

void Scale(float* to, const float* from, double factor) {
    const float f = static_cast<float>(factor);
    for (int32_t i = 0; i < N; ++i) to[i] = from[i] * f;
}

void MultiplyAdd(float* to, const float* from, double factor) {
    const float f = static_cast<float>(factor);
    for (int32_t i = 0; i < N; ++i) to[i] += from[i] * f;
}

// The period read at a fractional index, linearly between the two samples around it; indexes
// outside the period wrap.
float ReadAt(const float* period, double q) {
    const double whole = std::trunc(q);
    const int64_t i0 = ((static_cast<int64_t>(whole) % N) + N) % N;
    // The last sample's neighbour is the first: q = 8191.5 gives the mean of samples 8191 and 0.
    const int64_t i1 = (i0 + 1) % N;
    return static_cast<float>(period[i0] + (period[i1] - period[i0]) * (q - whole));
}

// An envelope sampled at count evenly spaced x from 0 by step.
void SampleEnvelope(const YEnvelope& envelope, float* out, double step) {
    YEnvelopeSegments segments;
    segments.Update(envelope, false, false);
    // Cleared first, so that points the sweep does not write read as 0.
    std::fill(out, out + N, 0.0f);
    segments.RenderSweep(out, 0.0, step, N);
    segments.Clear();
}

struct WorkArrays {
    // The size is in bytes, three arrays of N floats. The pointers lead into the area and are
    // valid only as long as this object lives.
    explicit WorkArrays() : area(3 * N * 4) {
        w = area.TakeFloats(N);
        b = area.TakeFloats(N);
        c = area.TakeFloats(N);
    }
    YScratchArea area;
    float* w;
    float* b;
    float* c;
};

void Rotate(float* w, float* b, double phase) {
    // A phase of 0.25 gives s = 2048 and moves the period that much later; -0.25 becomes 6144. A
    // phase of 1 or more, or of -1 or less, falls outside the range checked below and leaves the
    // wave as it is.
    int64_t s = std::llround(phase * N);
    if (s < 0) s += N;
    if (s < 1 || s > N - 1) return;
    Copy(b, w);
    for (int32_t i = 0; i < N; ++i) w[i] = b[(i - s + N) % N];
}

void Skew(float* w, float* b, double skew) {
    Copy(b, w);
    // The slope of the reading curve at both ends. Skew 0 would give slope 1, a straight line;
    // skew 1 gives 3, so the ends are read faster and the middle slower.
    const double g = std::pow(3.0, skew);
    YCubic cubic;
    CubicFromEndSlopes(cubic, YDoublePoint{0.0, 0.0}, g, YDoublePoint{1.0, 1.0}, g);
    for (int32_t i = 0; i < N; ++i) {
        const double x = i / 8191.0;
        const float y = static_cast<float>(((cubic.a * x + cubic.b) * x + cubic.c) * x + cubic.d);
        w[i] = ReadAt(b, static_cast<double>(y) * 8191.0);
    }
}

void FullSkew(float* w, float* b, double fullSkew) {
    Copy(b, w);
    const double e = std::pow(10.0, std::abs(fullSkew));
    for (int32_t i = 0; i < N; ++i) {
        const double x = i / 8191.0;
        // Positive and negative values mirror each other. At 0.30103, e is about 2 and the middle
        // of the output reads a quarter of the way into the period; at -0.30103 it reads three
        // quarters of the way in.
        const double q = fullSkew > 0.0 ? std::pow(x, e) * 8191.0 : (1.0 - std::pow(1.0 - x, e)) * 8191.0;
        w[i] = ReadAt(b, q);
    }
}

// One half of the period (from..from+4095 of b) resampled into w[to..to+length).
void ResampleHalf(float* w, const float* b, int32_t from, int32_t to, int32_t length) {
    w[to] = b[from];
    // A single sample has no last one to place, and the division by length - 1 below would be by
    // zero.
    if (length < 2) return;
    for (int32_t j = 1; j < length - 1; ++j) w[to + j] = ReadAt(b, from + j * 4095.0 / (length - 1));
    w[to + length - 1] = b[from + 4095];
}

void Halve(float* w, float* b, double halve) {
    // Beyond a whole half the middle would leave the period.
    const int32_t n = static_cast<int32_t>(std::clamp(std::trunc(halve * 4094.0), -4095.0, 4095.0));
    if (n == 0) return;
    Copy(b, w);
    const int32_t mid = 4096 + n;
    ResampleHalf(w, b, 0, 0, mid);
    ResampleHalf(w, b, 4096, mid, N - mid);
}

bool HasHarmonics(const YSignalShapeSettings& settings) {
    for (double h : settings.Harmonic)
        if (std::abs(h) >= kZero) return true;
    return false;
}

void AddHarmonics(float* w, float* b, const YSignalShapeSettings& settings, double fundamental) {
    // The harmonics are read from this copy, so one harmonic is not built on top of another
    // already added to w.
    Copy(b, w);
    if (std::abs(fundamental - 1.0) >= kZero) Scale(w, b, fundamental);
    for (int32_t index = 0; index < YSignalShapeSettings::kHarmonicCount; ++index) {
        const double level = settings.Harmonic[index];
        if (std::abs(level) < kZero) continue;
        // The array starts at the second harmonic, which runs through the period twice: output
        // 5000 reads sample 10000 - 8192 = 1808.
        const int32_t h = index + 2;
        // Whole turns drop out here, so a phase of 1 takes the exact path without interpolation.
        const double phase = std::fmod(settings.HarmonicPhase[index], 1.0);
        const float f = static_cast<float>(level);
        if (std::abs(phase) < kZero) {
            for (int32_t i = 0; i < N; ++i) w[i] += b[(static_cast<int64_t>(i) * h) % N] * f;
        } else {
            const double q0 = phase * N;
            for (int32_t i = 0; i < N; ++i) w[i] += ReadAt(b, q0 + static_cast<double>(i) * h) * f;
        }
    }
}

void TransformPhase(float* w, float* b, float* c, const YEnvelope& transform) {
    Copy(b, w);
    // The step makes the last point fall on x = 1, so the transform is used over its full width.
    SampleEnvelope(transform, c, 1.0 / 8191.0);
    for (int32_t i = 0; i < N; ++i) {
        const double x = std::clamp(static_cast<double>(c[i]), 0.0, 1.0);
        // An envelope value of 1 reads at N, which wraps to the first sample.
        w[i] = ReadAt(b, x * N);
    }
}

void PostProcess(float* wave, const YSignalShapeSettings& settings) {
    const float scale = static_cast<float>(settings.PostScale);
    // The offset grows with the scale: PostScale 1 and PostAdd 0.5 add 1, moving a wave of -1..1
    // to 0..2.
    const float add = static_cast<float>((1.0 + settings.PostScale) * settings.PostAdd);
    for (int32_t i = 0; i < N; ++i) wave[i] = wave[i] * scale + add;
    if (settings.PostWrap) {
        // Folds values back into -1..1 by whole multiples of 2: 1.5 becomes -0.5. Halves round
        // away from zero, so exactly 1 becomes -1 and -1 becomes 1.
        for (int32_t i = 0; i < N; ++i) wave[i] -= 2.0f * std::round(wave[i] * 0.5f);
    } else {
        for (int32_t i = 0; i < N; ++i) wave[i] = std::clamp(wave[i], -1.0f, 1.0f);
    }
}

} // namespace

void YSignalGenerator::RenderSteps(const YSignalShapeSettings& settings, float* out, double amplitude) const {
    const int32_t count = std::min(StepItemCount, kMaxSteps);
    if (count <= 0) {
        std::fill(out, out + N, 0.0f);
        return;
    }
    int32_t start = 0;
    for (int32_t j = 0; j < count; ++j) {
        // Ends are computed from the step number, not by adding up a rounded length, so the steps
        // fill N exactly: three steps end at 2730, 5461 and 8192.
        const int32_t end = static_cast<int32_t>((static_cast<int64_t>(j) + 1) * N / count);
        const int32_t length = end - start;
        const double v = settings.StepValues[j] * amplitude;
        // Types come from documents: an unknown one is the nearest known.
        const int32_t type = std::clamp(Types[j], 0, builtinshapes::kStepShapeCount - 1);
        float* step = out + start;
        if (type == 0) {
            std::fill(step, step + length, static_cast<float>(v));
        } else {
            const float* shape = GetStepShape(type);
            // With the lowest base, shapes rise from -1 instead of 0: for v = 0.5, shape value 0
            // gives -1 and 1 gives 0.5.
            const float height = static_cast<float>(StepBaseLowest ? v + 1.0 : v);
            const float offset = StepBaseLowest ? -1.0f : 0.0f;
            // Spreads the 1024 points of a shape over the step: in a step of 2730 samples, k =
            // 1365 reads point 512.
            for (int32_t k = 0; k < length; ++k)
                step[k] = shape[(static_cast<int64_t>(k) * 1024) / length] * height + offset;
        }
        start = end;
    }
}

// Also writes to the settings: value is brought into 0..15, and Depth is reset when there is no
// custom sample.
void YSignalGenerator::RenderShape(float* wave, YSignalShapeSettings& settings, bool final) {
    WorkArrays work;
    float* w = work.w;
    float* b = work.b;
    float* c = work.c;

    double p = settings.value;
    if (!(p >= 0.0)) p = 0.0; // below 0 and not a number alike
    p = std::min(15.0, p);
    settings.value = p;
    // The values for p = 15, which has no shape after it: the pair 14 and 15 with all the weight
    // on 15. Otherwise 3.25 mixes three quarters of shape 3 with one quarter of shape 4.
    int32_t index = 14;
    double fraction = 1.0;
    if (p < 15.0) {
        index = static_cast<int32_t>(p);
        fraction = p - index;
    }
    m_morphFraction = fraction;
    const float* shapeA = GetMainShape(index);
    const float* shapeB = GetMainShape(index + 1);
    if (spectral && index == builtinshapes::kRectangleIndex) shapeA = GetHardSquare();
    if (spectral && index + 1 == builtinshapes::kRectangleIndex) shapeB = GetHardSquare();

    const double e = settings.EnvelopeDepth;
    const double s = settings.StepDepth;
    const auto morph = [&] { Blend(w, shapeA, 1.0 - fraction, shapeB, fraction); };
    // The step is 1 / N because the period repeats: x = 1 would be the first sample of the next
    // one.
    const auto envelope = [&](float* out) { SampleEnvelope(Envelope, out, 1.0 / N); };
    bool layered = false;
    if (customSamplePresent && settings.Depth >= kHigh) {
        Copy(w, customSample.data());
        layered = true;
    }
    if (!layered) {
        if (!customSamplePresent) settings.Depth = 0.0;
        const double d = settings.Depth;
        const bool custom = customSamplePresent && d >= kLow;
        if (s >= kLow) {
            if (s >= kHigh && !custom) {
                RenderSteps(settings, w, s);
                layered = true;
            } else {
                // Kept in c until the mixing below, which is why the envelope is rendered into b.
                RenderSteps(settings, c, s);
            }
        }
        if (!layered && s < kLow && !custom) {
            if (e >= kHigh) {
                envelope(w);
                layered = true;
            } else if (e < kLow) {
                morph();
                layered = true;
            }
        }
        // Only reached with steps present, since the case without them was settled above, so c has
        // been filled.
        if (!layered && e >= kHigh && !custom) {
            Scale(w, c, s);
            envelope(b);
            MultiplyAdd(w, b, 1.0 - s);
            layered = true;
        }
        if (!layered) {
            // The shapes are rendered only if a later layer leaves them some weight. Layers are
            // laid over one another in order: with e = 0.5, s = 0.5 and no custom sample, shapes
            // and envelope each end at 0.25 and the steps are weighted 0.5.
            if (e < kHigh && s < kHigh)
                morph();
            else
                std::fill(w, w + N, 0.0f);
            if (e >= kLow && s < kHigh) {
                envelope(b);
                Blend(w, w, 1.0 - e, b, e);
            }
            if (s >= kLow) Blend(w, w, 1.0 - s, c, s);
            if (custom) Blend(w, w, 1.0 - d, customSample.data(), d);
        }
    }

    if (std::abs(settings.Phase) >= kZero) Rotate(w, b, settings.Phase);
    if (std::abs(settings.Skew) >= kZero) Skew(w, b, settings.Skew);
    if (std::abs(settings.FullSkew) >= kZero) FullSkew(w, b, settings.FullSkew);
    if (std::abs(settings.Halve) >= kZero) Halve(w, b, settings.Halve);
    if (HasHarmonics(settings)) AddHarmonics(w, b, settings, Fundamental);
    if (TransformEnable) TransformPhase(w, b, c, Transform);
    if (settings.Smoothness > kZero) {
        // The smoothing filter is a shared member; the lock covers both calls so that another
        // render cannot change the width between them.
        YLockGuard guard = YLockGuard::LockOrThrow(m_filterLock);
        m_smoothing.SetWidth(std::max(1.0, std::min(256.0, settings.Smoothness * 256.0)), 0.0);
        m_smoothing.Apply(w, w, N, true);
    }

    if (Normalize) {
        // The floor limits the gain to 10: a peak of 0.5 is raised to 1, but one of 0.05 only to
        // 0.5.
        float peak = 0.1f;
        for (int32_t i = 0; i < N; ++i) peak = std::max(peak, std::abs(w[i]));
        Scale(wave, w, 1.0 / peak);
    } else {
        Copy(wave, w);
    }
    if (AmplitudeTransformEnable) {
        YEnvelopeSegments segments;
        segments.Update(AmplitudeTransform, false, false);
        // The wave's own values are the positions at which the envelope is read, and the copy
        // keeps them intact while wave is overwritten.
        Copy(c, wave);
        segments.RenderAt(wave, c, N);
        segments.Clear();
    }
    if (settings.PostEnable) PostProcess(wave, settings);
    // Taken before the inversion, so the stored spectrum is that of the wave before its sign is
    // flipped.
    if (final) UpdateSpectrumCache(wave);
    if (Invert)
        for (int32_t i = 0; i < N; ++i) wave[i] = -wave[i];
}

void YSignalGenerator::UpdateSpectrumCache(const float* wave) {
    if (!spectrumSwitch) {
        // The largest int32 lies above any harmonic number, so the count excludes nothing while no
        // spectrum is kept.
        significantHarmonics = 2147483647;
        return;
    }
    float* spectrum = storedSpectrum.data();
    std::memcpy(spectrum, wave, sizeof(float) * N);
    YFFTPlan& plan = GetSharedShapePlan();
    {
        // The inner block returns the holder to the pool as soon as the transform is done.
        YScratchHolderScope holder(plan.GetWorkSize());
        plan.Forward(spectrum, holder.GetBuffer());
    }
    YScratchArea area(N / 2 * 4 * 2);
    float* power = area.TakeFloats(N / 2);
    power[0] = spectrum[0] * spectrum[0] + spectrum[1] * spectrum[1];
    float largest = power[0];
    for (int32_t k = 1; k < N / 2; ++k) {
        power[k] = spectrum[2 * k] * spectrum[2 * k] + spectrum[2 * k + 1] * spectrum[2 * k + 1];
        largest = std::max(largest, power[k]);
    }
    significantHarmonics = 1;
    for (int32_t k = N / 2 - 1; k >= 1; --k) {
        // Searches down from the top for a power above a millionth of the largest, which is a
        // thousandth in amplitude. If k = 40 is found first, the count is 41; a silent wave keeps
        // 1.
        if (power[k] > largest * 0.000001f) {
            significantHarmonics = 1 + k;
            break;
        }
    }
}
