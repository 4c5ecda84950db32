#pragma once

#include <cstdint>

// The first n samples of an 8192-float buffer stretched or shrunk in place to 8192 samples,
// linearly between neighbours.
void StretchPeriodLinear(float* buffer, int32_t n);
// One cycle of n samples read by the Catmull-Rom cubic at i x step for i = 0..8191, wrapping
// around the cycle.
void ResamplePeriodCubic(const float* cycle, int32_t n, float* output, double step);
// The frame size of the pitch analyser at a rate: about 4096 samples at 48 kHz, a power of two.
int32_t PitchFrameSize(double rate);
