#include "CurveAutovec.h"

#include <cmath>

namespace {

template <typename T> T PowerCurve(const T* c, T x) {
    const T t = (x + c[0]) * c[1];
    T v = T(1) - std::pow(t, c[4]);
    if (!(v > T(0))) v = T(0);
    return (T(1) - std::pow(v, c[5])) * c[3] + c[2];
}

template <typename T> void Round(const double* block, T* c, int n) {
    for (int i = 0; i < n; ++i) c[i] = static_cast<T>(block[i]);
}

} // namespace

void AutovecMapPowerF(const double* block, float* output, const float* input, int32_t count) {
    float c[6];
    Round(block, c, 6);
    for (int32_t i = 0; i < count; ++i) output[i] = PowerCurve(c, input[i]);
}

void AutovecMapPowerD(const double* block, double* output, const double* input, int32_t count) {
    for (int32_t i = 0; i < count; ++i) output[i] = PowerCurve(block, input[i]);
}

void AutovecFillPowerF(const double* block, float* output, double start, double step, int32_t count) {
    float c[6];
    Round(block, c, 6);
    double x = start;
    for (int32_t i = 0; i < count; ++i, x += step) output[i] = PowerCurve(c, static_cast<float>(x));
}

void AutovecMapTwoPiecePowerD(const double* block, double* output, const double* input, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        output[i] = PowerCurve(block[12] > input[i] ? block : block + 6, input[i]);
}

void AutovecMapStairsF(const double* block, float* output, const float* input, int32_t count) {
    float c[6];
    Round(block, c, 6);
    for (int32_t i = 0; i < count; ++i)
        output[i] = static_cast<float>(static_cast<int32_t>((input[i] - c[1]) * c[4])) * c[5] + c[2];
}

void AutovecMapPulsesF(const double* block, float* output, const float* input, int32_t count) {
    float c[6];
    Round(block, c, 6);
    for (int32_t i = 0; i < count; ++i)
        output[i] = (static_cast<int32_t>((input[i] - c[1]) * c[5]) & 1) ? c[3] : c[2];
}

void AutovecMapSawF(const double* block, float* output, const float* input, int32_t count) {
    float c[5];
    Round(block, c, 5);
    for (int32_t i = 0; i < count; ++i) {
        const float f = (input[i] - c[1]) * c[4];
        output[i] = (f - std::floor(f)) * c[3] + c[2];
    }
}

void AutovecFillSawF(const double* block, float* output, double start, double step, int32_t count) {
    float c[5];
    Round(block, c, 5);
    double x = start;
    for (int32_t i = 0; i < count; ++i, x += step) {
        const float f = (static_cast<float>(x) - c[1]) * c[4];
        output[i] = (f - std::floor(f)) * c[3] + c[2];
    }
}

void AutovecMapTrianglesD(const double* block, double* output, const double* input, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const double f = (input[i] - block[1]) * block[5];
        output[i] = (1 - std::fabs((f - std::floor(f)) * 2 - 1)) * block[3] + block[2];
    }
}

void AutovecMapSinesF(const double* block, float* output, const float* input, int32_t count) {
    float c[6];
    Round(block, c, 6);
    for (int32_t i = 0; i < count; ++i)
        output[i] = std::sin((input[i] - c[1]) * c[5] - 1.5707964f) * c[3] + c[2];
}

void AutovecMapSinesD(const double* block, double* output, const double* input, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        output[i] = std::sin((input[i] - block[1]) * block[5] - 1.5707963267948966) * block[3] + block[2];
}

void AutovecFillAddBellD(const double* block, double* output, double start, double step, int32_t count) {
    double x = start;
    for (int32_t i = 0; i < count; ++i, x += step) {
        const double u = (x + block[1]) * block[2];
        output[i] += block[3] * std::exp(-(u * u));
    }
}
