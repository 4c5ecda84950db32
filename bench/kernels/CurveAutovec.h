#pragma once

// The computations of the power, periodic and bell segment kernels as plain loops with the C library's
// functions, compiled at -O3 so that the compiler vectorises what it can; the benchmarks set them beside
// the kernels.

#include <cstdint>

void AutovecMapPowerF(const double* block, float* output, const float* input, int32_t count);
void AutovecMapPowerD(const double* block, double* output, const double* input, int32_t count);
void AutovecFillPowerF(const double* block, float* output, double start, double step, int32_t count);
void AutovecMapTwoPiecePowerD(const double* block, double* output, const double* input, int32_t count);
void AutovecMapStairsF(const double* block, float* output, const float* input, int32_t count);
void AutovecMapPulsesF(const double* block, float* output, const float* input, int32_t count);
void AutovecMapSawF(const double* block, float* output, const float* input, int32_t count);
void AutovecFillSawF(const double* block, float* output, double start, double step, int32_t count);
void AutovecMapTrianglesD(const double* block, double* output, const double* input, int32_t count);
void AutovecMapSinesF(const double* block, float* output, const float* input, int32_t count);
void AutovecMapSinesD(const double* block, double* output, const double* input, int32_t count);
void AutovecFillAddBellD(const double* block, double* output, double start, double step, int32_t count);
