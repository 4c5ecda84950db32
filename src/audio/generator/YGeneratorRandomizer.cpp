/*
 * Draws new parameters for the harmonics generator, or nudges the present ones, and rebuilds the
 * spectrum from them.
 */
#include "audio/generator/YSignalGenerator.h"

#include "core/values/YRandomState.h"

#include <algorithm>
#include <cmath>

namespace {

// The largest value becomes 0, so Uniform stays below 1 and Bipolar within -1 <= x < 1.
uint32_t DrawValue() {
    const uint32_t out = GetRandomState().Draw();
    return out == 0xFFFFFFFFu ? 0 : out;
}

double Uniform() { return DrawValue() * 0x1p-32; }
double Bipolar() { return DrawValue() * 0x1p-31 - 1.0; }

void Move(double& parameter, double amount, double low, double high) {
    // With 0.9, an amount of 0.2 and a draw of 0.8, the sum 1.06 is held at 1.
    parameter = std::max(low, std::min(high, parameter + Bipolar() * amount));
}

// Half of the draws switch a post-process off; the other half draw its amount.
double MaybeDrawn() {
    if (Uniform() <= 0.5) return Uniform();
    return 0.0;
}

} // namespace

void YSignalGenerator::Randomize(double amount) {
    YHarmonicsGeneratorSettings& p = editedHarmonics.settings;
    // Below a full amount the parameters drift from where they are, and Seed stays, so the random
    // pattern underneath is kept.
    if (amount < 0.9999999999) {
        Move(p.Harmonicity, amount, -1.0, 1.0);
        Move(p.Slope, amount, -1.0, 1.0);
        Move(p.Fullness, amount, 0.0, 1.0);
        Move(p.FundamentalMinimum, amount, 0.0, 1.0);
        Move(p.Sharpen, amount, -1.0, 1.0);
        Move(p.Noise, amount, 0.0, 1.0);
        Move(p.Clean, amount, 0.0, 1.0);
        Move(p.Compress, amount, 0.0, 1.0);
        Move(p.Harmonize, amount, 0.0, 1.0);
        Move(p.SampleRatio, amount, 0.0, 1.0);
        return;
    }
    // The root favours high values: a draw of 0.25 already gives 0. The square for the slope
    // favours falling spectra: 0.5 gives -0.5.
    p.Harmonicity = 2.0 * std::sqrt(Uniform()) - 1.0;
    const double slope = Uniform();
    p.Slope = 2.0 * slope * slope - 1.0;
    p.Fullness = Uniform();
    p.FundamentalMinimum = std::sqrt(Uniform());
    Seed = DrawValue();
    // An undrawn sharpening goes through the same mapping as a drawn one: 2 x 0 - 1.
    p.Sharpen = 2.0 * MaybeDrawn() - 1.0;
    p.Noise = MaybeDrawn();
    p.Clean = MaybeDrawn();
    p.Compress = MaybeDrawn();
    p.Harmonize = MaybeDrawn();
    p.SampleRatio = MaybeDrawn();
}

void YSignalGenerator::RandomizePreset() {
    if (Mode != kModeHarmonics) return;
    Randomize(1.0);
    // Randomize changes just the settings; the table follows here, before it is applied.
    BuildHarmonics(editedHarmonics);
    ApplySettings();
}
