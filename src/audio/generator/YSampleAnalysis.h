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
// The average of the cycles of a region that start at its rising crossings, `averaging` cycles
// weighted 1 and the last its fraction, each brought to 8192 samples by the detection mode (0 quick,
// 1 accurate by detection, 2 accurate by pitch); gives the length of the last cycle (never negative)
// and the number of cycles taken.
void AverageCycles(const float* region, int32_t length, double period, double averaging, int32_t detectionMode,
                   float* accumulator, int32_t& cycleLength, int32_t& cycles);
// The first sample of the analysed region of a sample of the given length; any position, even one
// that is not a number, gives a start inside the sample.
int32_t AnalysisStart(int32_t length, double position);
