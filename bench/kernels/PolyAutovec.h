#pragma once

// The computations of the polynomial segment, resampler and scrambler kernels as plain loops,
// compiled at -O3 so that the compiler vectorises what it can; the benchmarks set them beside the
// kernels.

#include <cstdint>

void AutovecMapQuadraticF(const double* block, float* output, const float* input, int32_t count);
void AutovecMapCubicD(const double* block, double* output, const double* input, int32_t count);
void AutovecMapTwoPieceQuarticF(const double* block, float* output, const float* input, int32_t count);
void AutovecFillLinearF(const double* block, float* output, double start, double step, int32_t count);
void AutovecFillQuarticD(const double* block, double* output, double start, double step, int32_t count);
void AutovecCubicResample(float* output, int32_t count, const float* source, int32_t limitIndex, double start,
                          double step);
void AutovecScrambleBytes(uint8_t* buffer, int32_t length, uint8_t* key);
