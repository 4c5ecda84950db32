#pragma once

#include <cstdint>

// The ten parameters of the harmonics generator.
struct YHarmonicsGeneratorSettings {
    double Harmonicity = 0.5;
    double Slope = -0.5;
    double Fullness = 0.5;
    double FundamentalMinimum = 0.75;
    double SampleRatio = 1.0;
    double Sharpen = 0.0;
    double Noise = 0.0;
    double Clean = 0.0;
    double Compress = 0.0;
    double Harmonize = 0.0;
};

// The first 256 harmonics of a period: entry i is harmonic i + 1. A magnitude is the square root
// of the harmonic's amplitude (0..1); a phase is a fraction of a turn (0 <= p < 1).
struct YHarmonicTable {
    static constexpr int32_t kCount = 256;

    YHarmonicTable() { Reset(); }
    // Magnitude 1 at the fundamental, everything else 0, and the generator's default parameters.
    void Reset() {
        for (int32_t i = 0; i < kCount; ++i) magnitudes[i] = phases[i] = 0.0f;
        magnitudes[0] = 1.0f;
        settings = YHarmonicsGeneratorSettings{};
    }

    float magnitudes[kCount];
    float phases[kCount];
    YHarmonicsGeneratorSettings settings;
};
