#pragma once

#include <cstdint>

// The settings from which the shape renderer builds a period. The generator keeps two: the copy
// the editors change and the active copy that is rendered.
struct YSignalShapeSettings {
    static constexpr int32_t kMaxSteps = 32;
    static constexpr int32_t kHarmonicCount = 7; // harmonics 2..8

    YSignalShapeSettings() { Reset(); }
    // Every field to its default: the sine, no layers, no warps, alternating step values.
    void Reset() {
        *this = YSignalShapeSettings(0);
        for (int32_t i = 0; i < kMaxSteps; ++i) StepValues[i] = i % 2 == 0 ? 1.0 : -1.0;
    }

    double value = 5.0; // the shape position between neighbouring built-in shapes, 0..15
    double EnvelopeDepth = 0.0;
    double StepDepth = 0.0;
    double Smoothness = 0.0;
    double Depth = 0.0;
    double Phase = 0.0;
    double Skew = 0.0;
    double FullSkew = 0.0;
    double Halve = 0.0;
    double Harmonic[kHarmonicCount] = {};
    double HarmonicPhase[kHarmonicCount] = {};
    double StepValues[kMaxSteps] = {};
    bool PostEnable = false;
    bool PostWrap = false;
    double PostScale = 1.0;
    double PostAdd = 0.0;

private:
    explicit YSignalShapeSettings(int) {}
};
