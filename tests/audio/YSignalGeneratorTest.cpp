/*
 * Renders single periods of a waveform and compares them sample by sample with expected values
 * built independently from the shape tables, direct sums or formulas. Settings take two steps to
 * reach the wave: a test changes the edited set, ApplySettings makes it the active set, and
 * Regenerate renders that into the generator's table. Switches such as Interpolate10 sit on the
 * generator itself and are picked up by the next Regenerate. Settings stay in force within a test,
 * so later steps build on earlier ones, while each test starts with a new generator. Most
 * comparisons turn Normalize off, because rescaling to the peak would hide the levels being
 * checked.
 */
#include "GeneratorTestSupport.h"
#include "audio/generator/YGaussianFilter.h"
#include "audio/generator/YScratchPool.h"
#include "audio/generator/YSignalGenerator.h"
#include "audio/shapes/YBuiltInShapes.h"
#include "kernels/shapes/ShapeKernels.h"
#include "support/HostFolderSandbox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

using namespace audiotest;

namespace {

// A generator whose edited settings the test changes and then renders.
class Generator : public ::testing::Test {
protected:
    // Applies before regenerating, since the render reads the active set. The result is a copy of
    // one period without the guard samples, so it stays comparable after the next render
    // overwrites the table.
    std::vector<float> Render() {
        generator.ApplySettings();
        generator.Regenerate();
        return std::vector<float>(generator.GetWave(), generator.GetWave() + kPeriod);
    }
    // Changes made through this reference have no effect on the wave until they are applied.
    YSignalShapeSettings& edited() { return generator.editedSettings; }

    // Declared before the generator so that it is constructed first and destroyed last; the
    // generator lives entirely inside the sandbox.
    kwtest::HostFolderSandbox sandbox{"generator"};
    YSignalGenerator generator;
};

std::vector<float> Shape(int32_t index) {
    return std::vector<float>(GetMainShape(index), GetMainShape(index) + kPeriod);
}

} // namespace

TEST_F(Generator, AFreshGeneratorHoldsTheSineWithWrappingGuardSamples) {
    // The pointer is kept across the Regenerate further down, so the test also relies on the table
    // staying at the same address.
    const float* w = generator.GetWave();
    EXPECT_EQ(std::vector<float>(w, w + kPeriod), Shape(5));
    // A quarter of the 8192-sample period is index 2048, the sine's peak, and three quarters is
    // 6144, its trough.
    EXPECT_EQ(w[2048], 1.0f);
    EXPECT_EQ(w[6144], -1.0f);
    // With Interpolate10 on, one guard before and two after continue the period across its seam.
    // With it off, they repeat the nearest end sample instead.
    EXPECT_EQ(w[-1], w[kPeriod - 1]);
    EXPECT_EQ(w[kPeriod], w[0]);
    EXPECT_EQ(w[kPeriod + 1], w[1]);
    EXPECT_EQ(generator.GetTableStep(), 8192.0);
    generator.Interpolate10 = false;
    generator.Regenerate();
    EXPECT_EQ(w[-1], w[0]);
    EXPECT_EQ(w[kPeriod], w[kPeriod - 1]);
    EXPECT_EQ(w[kPeriod + 1], w[kPeriod - 1]);
    // The construction's render and this one each posted the regenerated event, with no handler
    // connected: nothing is queued.
    EXPECT_EQ(generator.GetRegeneratedEvent().GetPendingCount(), 0);
}

TEST_F(Generator, MorphsBetweenNeighbouringShapesAndNormalisesToAPeakOfOne) {
    generator.Normalize = false;
    // The whole part picks shape 5 and the fraction is the share of shape 6, so 5.5 mixes both
    // equally.
    edited().value = 5.5;
    std::vector<float> wave = Render();
    const std::vector<float> a = Shape(5), b = Shape(6);
    float peak = 0.0f;
    for (int32_t i = 0; i < kPeriod; ++i) {
        ASSERT_NEAR(wave[i], a[i] * 0.5f + b[i] * 0.5f, 1e-7) << i;
        peak = std::max(peak, std::abs(wave[i]));
    }
    EXPECT_NEAR(generator.GetMorphFraction(), 0.5, 1e-12);
    generator.Normalize = true;
    wave = Render();
    float normalised = 0.0f;
    for (float v : wave) normalised = std::max(normalised, std::abs(v));
    EXPECT_NEAR(normalised, 1.0f, 1e-6);
    // Out-of-range positions are clamped and written back, a non-number counts as 0.
    const double positions[][2] = {{-3.0, 0.0}, {20.0, 15.0}, {std::numeric_limits<double>::quiet_NaN(), 0.0}};
    // 15 is the last position, so 20 becomes 15 and -3 becomes 0. The corrected value is read back
    // from the active settings after the render.
    for (const auto& p : positions) {
        edited().value = p[0];
        Render();
        EXPECT_EQ(generator.activeSettings.value, p[1]);
    }
    EXPECT_EQ(generator.GetMorphFraction(), 0.0);
}

TEST_F(Generator, StepSequencesAloneAndBlendedWithTheMorph) {
    generator.Normalize = false;
    generator.StepItemCount = 4;
    // Full depth leaves nothing of the morphed sine. The four steps cover 2048 samples each, and
    // their default values alternate between 1 and -1.
    edited().StepDepth = 1.0;
    std::vector<float> wave = Render();
    for (int32_t i = 0; i < kPeriod; ++i) ASSERT_EQ(wave[i], (i / 2048) % 2 == 0 ? 1.0f : -1.0f) << i;
    // The depth acts twice on the steps, once as their level and once as their share: 0.5 * 0.5 =
    // 0.25. At index 2048 the sine is 1 and the step is -1, which gives 0.5 - 0.25 = 0.25.
    edited().StepDepth = 0.5;
    wave = Render();
    const std::vector<float> sine = Shape(5);
    for (int32_t i = 0; i < kPeriod; ++i) {
        const float step = (i / 2048) % 2 == 0 ? 1.0f : -1.0f;
        ASSERT_NEAR(wave[i], sine[i] * 0.5f + step * 0.25f, 1e-6) << i;
    }
    // "Step left" rising from -1: the first half of each step is -1, the second +1.
    edited().StepDepth = 1.0;
    // Steps 0 and 2 are already at 1, so now all four have the same value and the pattern repeats
    // every 2048 samples.
    edited().StepValues[1] = edited().StepValues[3] = 1.0;
    for (int32_t j = 0; j < 4; ++j) generator.Types[j] = 15;
    wave = Render();
    for (int32_t i = 0; i < kPeriod; ++i) ASSERT_EQ(wave[i], i % 2048 < 1024 ? -1.0f : 1.0f) << i;
    // A type from a damaged document is the nearest known one; no steps at all are silence.
    generator.Types[0] = 999;
    EXPECT_NO_THROW(Render());
    // The depth is still 1, so the sine does not show through when there are no steps.
    generator.StepItemCount = 0;
    wave = Render();
    EXPECT_EQ(*std::max_element(wave.begin(), wave.end()), 0.0f);
}

TEST_F(Generator, HarmonicsRepeatTheShapeAndTheFundamentalOnlyActsWithThem) {
    generator.Normalize = false;
    // Without any harmonic the fundamental's level is ignored and the shape comes out unchanged,
    // not at a quarter of its level.
    generator.Fundamental = 0.25;
    std::vector<float> wave = Render();
    EXPECT_EQ(wave, Shape(5));
    generator.Fundamental = 0.0;
    // Entry 0 is the doubled frequency: output sample i reads the shape at 2i, so index 1024
    // already holds the peak from 2048. With the fundamental at 0, nothing else is mixed in.
    edited().Harmonic[0] = 1.0;
    wave = Render();
    const std::vector<float> sine = Shape(5);
    for (int32_t i = 0; i < kPeriod; ++i) ASSERT_EQ(wave[i], sine[(2 * i) % kPeriod]) << i;
    // A phase of half the shape's period shifts the repeats by half of their own period.
    edited().HarmonicPhase[0] = 0.5;
    wave = Render();
    for (int32_t i = 0; i < kPeriod; i += 97) ASSERT_NEAR(wave[i], sine[(4096 + 2 * i) % kPeriod], 1e-6) << i;
}

TEST_F(Generator, PhaseRotatesAndHalveMovesTheMiddle) {
    generator.Normalize = false;
    const std::vector<float> sine = Shape(5);
    struct Case {
        double phase;
        int32_t delay;
    };
    // A positive phase delays the wave: at 0.25, sample 0 comes from index 6144. Whole turns
    // change nothing, and -0.25 equals a delay of three quarters. Adding kPeriod in the check
    // keeps the index from going negative.
    for (const Case& c : {Case{0.25, 2048}, Case{1.0, 0}, Case{-1.0, 0}, Case{-0.25, 6144}}) {
        edited().Phase = c.phase;
        const std::vector<float> wave = Render();
        for (int32_t i = 0; i < kPeriod; ++i)
            ASSERT_EQ(wave[i], sine[(i - c.delay + kPeriod) % kPeriod]) << c.phase << " at " << i;
    }
    // Phase is put back to 0 so that Halve acts alone.
    edited().Phase = 0.0;
    struct Middle {
        double halve;
        int32_t mid;
    };
    // The middle moves by 4094 samples per unit of Halve from 4096: 0.5 gives 6143, 1.0 gives 8190
    // and -0.5 gives 2049.
    for (const Middle& m : {Middle{0.5, 6143}, Middle{1.0, 8190}, Middle{-0.5, 4096 - 2047}}) {
        edited().Halve = m.halve;
        const std::vector<float> wave = Render();
        EXPECT_EQ(wave[0], sine[0]);
        // The first half ends just before the middle and the second begins on it. With the two
        // ends of the period, this pins both stretched halves to their original end samples.
        EXPECT_EQ(wave[m.mid - 1], sine[4095]) << m.halve;
        EXPECT_EQ(wave[m.mid], sine[4096]) << m.halve;
        EXPECT_EQ(wave[kPeriod - 1], sine[kPeriod - 1]);
    }
    // A halve far beyond its range keeps the middle inside the period: the second half shrinks to
    // its first sample.
    edited().Halve = 3.0;
    const std::vector<float> wave = Render();
    EXPECT_EQ(wave[kPeriod - 2], sine[4095]);
    EXPECT_EQ(wave[kPeriod - 1], sine[4096]);
}

// The warps and the phase transform read the shape at a source phase, linearly between samples:
// the skew through the cubic with slope 3^Skew at both ends, the full skew through a power of the
// phase from the start or from the end, the transform through its envelope (a line from 0 to 1 that
// reaches sample 0 again at the end).
TEST_F(Generator, WarpsAndThePhaseTransformReadTheShapeAtTheirSourcePhase) {
    generator.Normalize = false;
    // Both indices wrap, so a source index of exactly 8192 reads sample 0, and the neighbour of
    // sample 8191 is sample 0 as well.
    const auto readAt = [](const std::vector<float>& shape, double q) {
        const double whole = std::trunc(q);
        const int32_t i0 = static_cast<int32_t>(whole) % kPeriod;
        const int32_t i1 = (i0 + 1) % kPeriod;
        return static_cast<float>(shape[i0] + (shape[i1] - shape[i0]) * (q - whole));
    };
    const auto skew = [](double amount) {
        return [amount](double x) {
            // The cubic passes through 0, 0.5 and 1 at those same phases for any g, so the skew
            // bends each half of the period without moving its middle.
            const double g = std::pow(3.0, amount);
            // The narrowing to float belongs to the expected value: a rounding of 3e-8 in y moves
            // the read by about 2.4e-4 of a sample, which is not negligible against the limit of
            // 1e-6 used below.
            const float y = static_cast<float>(((2.0 * (g - 1.0) * x - 3.0 * (g - 1.0)) * x + g) * x);
            return static_cast<double>(y) * 8191.0;
        };
    };
    const auto fullSkew = [](double amount) {
        return [amount](double x) {
            // An amount of 0.3 gives an exponent of about 2. Phase 0.5 then reads at about 0.25 of
            // the shape, and with -0.3 at about 0.75, the same curve mirrored from the end.
            const double e = std::pow(10.0, std::abs(amount));
            return (amount > 0.0 ? std::pow(x, e) : 1.0 - std::pow(1.0 - x, e)) * 8191.0;
        };
    };
    struct Case {
        const char* what;
        double position, skew, fullSkew;
        bool transform;
        std::function<double(double)> source; // the source index of phase x = i / 8191
    };
    // The warps scale by 8191 and so end on the last sample. The transform scales by 8192, so its
    // last phase of 1 lands on index 8192, which readAt wraps to sample 0.
    const std::vector<Case> cases = {
        {"skew 0.5", 5.0, 0.5, 0.0, false, skew(0.5)},
        {"skew -0.7", 5.0, -0.7, 0.0, false, skew(-0.7)},
        {"full skew 0.3", 13.0, 0.0, 0.3, false, fullSkew(0.3)},
        {"full skew -0.3", 13.0, 0.0, -0.3, false, fullSkew(-0.3)},
        {"transform", 13.0, 0.0, 0.0, true,
         [](double x) { return static_cast<double>(static_cast<float>(x)) * 8192.0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case writes all four settings, so nothing carries over from the case before. The
        // positions are whole numbers, which keeps the morph out of the comparison.
        edited().value = c.position;
        edited().Skew = c.skew;
        edited().FullSkew = c.fullSkew;
        generator.TransformEnable = c.transform;
        const std::vector<float> shape = Shape(static_cast<int32_t>(c.position));
        const std::vector<float> wave = Render();
        float worst = 0;
        for (int32_t i = 0; i < kPeriod; ++i)
            worst = std::max(worst, std::fabs(wave[i] - readAt(shape, c.source(i / 8191.0))));
        EXPECT_LT(worst, 1e-6F);
    }
}

TEST_F(Generator, SmoothingWidthsAndTheFFTPathEqualTheDirectSum) {
    generator.Normalize = false;
    // Smoothness 1 corresponds to a width of 256 below, so 1/256 is one sample on the same scale.
    // The shape must then come through exactly, not just closely.
    edited().Smoothness = 1.0 / 256.0;
    EXPECT_EQ(Render(), Shape(5));
    // The rectangle smoothed with 513 taps through the FFT, against the circular sum written out.
    edited().value = 11.0;
    edited().Smoothness = 1.0;
    const std::vector<float> wave = Render();
    YGaussianFilter filter;
    filter.SetWidth(256.0, 0.0);
    // A width of 256 gives 256 taps on each side and one in the centre, which is why the sum reads
    // tap 256 + k.
    ASSERT_EQ(filter.GetTapCount(), 513);
    const std::vector<float> square = Shape(11);
    double tapSum = 0.0;
    // Taps that add up to 1 keep the level of flat stretches.
    for (int32_t k = 0; k < 513; ++k) tapSum += filter.GetTaps()[k];
    EXPECT_NEAR(tapSum, 1.0, 1e-5);
    for (int32_t i = 0; i < kPeriod; i += 61) {
        double sum = 0.0;
        for (int32_t k = -256; k <= 256; ++k)
            sum += filter.GetTaps()[256 + k] * square[(i + k + kPeriod) % kPeriod];
        ASSERT_NEAR(wave[i], sum, 2e-5) << i;
    }
    // The direct form for narrow kernels agrees with the same sum.
    YGaussianFilter narrow;
    // Width 12 reaches 12 samples to each side, 25 taps in all. The filter is called directly
    // here, without the generator, and held to a tighter tolerance than the FFT result.
    narrow.SetWidth(12.0, 0.25);
    std::vector<float> out(kPeriod);
    narrow.Apply(square.data(), out.data(), kPeriod, true);
    for (int32_t i = 0; i < kPeriod; i += 61) {
        double sum = 0.0;
        for (int32_t k = -12; k <= 12; ++k)
            sum += narrow.GetTaps()[12 + k] * square[(i + k + kPeriod) % kPeriod];
        ASSERT_NEAR(out[i], sum, 1e-6) << i;
    }
}

TEST_F(Generator, NormalisingSilenceAndThePostStage) {
    // An envelope flat at 0 silences the wave, so normalising finds a peak of 0 and has nothing to
    // scale by. The maximum and minimum are both checked to show that each sample stays 0.
    generator.Envelope.ResetToLine(0.0, 0.0);
    edited().EnvelopeDepth = 1.0;
    std::vector<float> wave = Render();
    EXPECT_EQ(*std::max_element(wave.begin(), wave.end()), 0.0f);
    EXPECT_EQ(*std::min_element(wave.begin(), wave.end()), 0.0f);
    edited().EnvelopeDepth = 0.0;
    generator.Normalize = false;
    edited().PostEnable = true;
    // Doubling the sine would reach 2 and -2; without wrapping, the post stage limits it to the
    // range from -1 to 1.
    edited().PostScale = 2.0;
    wave = Render();
    EXPECT_EQ(*std::max_element(wave.begin(), wave.end()), 1.0f);
    EXPECT_EQ(*std::min_element(wave.begin(), wave.end()), -1.0f);
    EXPECT_EQ(wave[0], 0.0f);
    edited().PostScale = 1.0;
    edited().PostWrap = true;
    wave = Render();
    EXPECT_EQ(wave[2048], -1.0f); // exactly 1.0 wraps to -1.0
    // Inversion comes after the wrap: the peak 1 wraps to -1 and is then inverted to 1. In the
    // opposite order this sample would end at -1.
    generator.Invert = true;
    wave = Render();
    EXPECT_EQ(wave[2048], 1.0f);
}

TEST_F(Generator, OnlyAppliedSettingsReachTheWaveAndDefaultsRenderAgainOnlyWhenAsked) {
    edited().value = 13.0;
    // The edited position 13 was not applied, so this render still draws the sine.
    generator.Regenerate();
    EXPECT_EQ(std::vector<float>(generator.GetWave(), generator.GetWave() + kPeriod), Shape(5));
    generator.ApplySettings();
    generator.Regenerate();
    // Shape 13 starts at 1 and the sine at 0, so the first sample is enough to tell which of them
    // is in the table.
    EXPECT_EQ(generator.GetWave()[0], 1.0f);
    // Both sets of settings return to their defaults, but with false the table keeps the old wave
    // until a render is asked for.
    generator.SetDefaults(false);
    EXPECT_EQ(generator.activeSettings.value, 5.0);
    EXPECT_EQ(generator.editedSettings.value, 5.0);
    EXPECT_EQ(generator.GetWave()[0], 1.0f);
    generator.SetDefaults(true);
    EXPECT_EQ(generator.GetWave()[0], 0.0f);
    EXPECT_TRUE(generator.Envelope.IsDefaultWave());
    EXPECT_EQ(generator.AmplitudeTransform.MinY, -1.0);
}

TEST_F(Generator, TheSpectrumCacheCountsSignificantHarmonicsOnlyForFinalRenders) {
    // The largest 32-bit value stands here until a spectrum has been counted.
    EXPECT_EQ(generator.significantHarmonics, 2147483647);
    generator.spectrumSwitch = true;
    Render();
    EXPECT_EQ(generator.significantHarmonics, 2); // a sine: bin 1 alone
    edited().value = 11.0;
    generator.ApplySettings();
    std::vector<float> preview(kPeriod);
    // The last argument marks this render as not final. It writes to its own buffer and leaves the
    // sine's count in place, although the active shape is already the rectangle.
    generator.RenderShape(preview.data(), generator.activeSettings, false);
    EXPECT_EQ(generator.significantHarmonics, 2);
    Render();
    EXPECT_GT(generator.significantHarmonics, 100);
}

TEST(ShapeMorphName, NamesShapesAndTheirShares) {
    struct Case {
        double position;
        const char* name;
    };
    // Positions are clamped to 0 and 15 first. A share too small to matter is left out of the
    // name: 5.999 reads as the upper shape alone and 5.004 as the lower alone, while 5.25 names
    // both with their percentages.
    const Case cases[] = {{-3.0, "Exponential"}, {15.0, "Mess"},       {20.0, "Mess"},
                          {5.0, "Sine"},         {5.999, "Harmonics"}, {5.004, "Sine"},
                          {5.25, "75% Sine, 25% Harmonics"}};
    for (const Case& c : cases) EXPECT_EQ(Utf8(GetShapeMorphName(c.position)), c.name) << c.position;
}

TEST(ScratchPool, HandsOutTheLastReleasedHolderFirst) {
    YScratchHolder* a = YScratchPool::Acquire();
    YScratchHolder* b = YScratchPool::Acquire();
    EXPECT_NE(a, b);
    // Release sets the pointer it is given to null, so the address has to be saved beforehand for
    // the comparison.
    YScratchHolder* kept = b;
    YScratchPool::Release(b);
    EXPECT_EQ(b, nullptr);
    YScratchHolder* again = YScratchPool::Acquire();
    EXPECT_EQ(again, kept);
    YScratchPool::Release(again);
    YScratchPool::Release(a);
}

namespace {

// The smooth built-in shapes as functions of the phase in periods, written from their definitions.
double ShapeFormula(int32_t shape, double phase) {
    const double s = std::sin(2.0 * M_PI * phase);
    const double t = 2.0 * M_PI * phase;
    switch (shape) {
    case 1: return std::asin(s) / (M_PI / 2.0); // the triangle through 0 at phase 0, 1 at 0.25
    // An even power loses the sign, and copysign puts it back: for s = -0.5 the fourth power is
    // 0.0625 and the result -0.0625.
    case 2: return std::copysign(std::pow(std::abs(s), 8.0), s);
    case 3: return std::copysign(std::pow(std::abs(s), 4.0), s);
    case 4: return std::copysign(s * s, s);
    case 5: return s;
    case 6: return 0.5 * std::sin(t) + 0.3 * std::sin(2 * t) + 0.1 * std::sin(4 * t);
    case 7: return 0.5 * std::sin(t) + 0.3 * std::sin(2 * t) + 0.1 * std::sin(4 * t) + 0.05 * std::sin(8 * t) +
                   0.02 * std::sin(16 * t);
    default: return 0.0;
    }
}

} // namespace

TEST_F(Generator, ThePlayedTableFollowsEachSmoothShapesFormula) {
    generator.Normalize = false;
    // Taken once before the loop: each Render refills the same table, and the oscillator is given
    // the address of this pointer.
    const float* table = generator.GetWave();
    std::vector<float> out(4000);
    for (int32_t shape = 1; shape <= 7; ++shape) {
        edited().value = shape;
        Render();
        // An awkward frequency, so the phases fall between the table's entries.
        const double step = 441.7 / 48000.0;
        // One output sample advances about 75.4 table entries, so the 4000 samples run through
        // almost 37 periods and meet many different fractions between entries.
        ShapeTableOscillatorLinear(&table, out.data(), 0.0, step, static_cast<int32_t>(out.size()));
        double worst = 0.0;
        for (size_t i = 0; i < out.size(); ++i) {
            const double phase = std::fmod(i * step, 1.0);
            worst = std::max(worst, std::abs(out[i] - ShapeFormula(shape, phase)));
        }
        // Linear reading between entries 1/8192 apart; the steep harmonics need the most room.
        EXPECT_LT(worst, 2e-5) << "shape " << shape;
    }
}
