#pragma once

#include <cstdint>

// The one-sided kernel of the high-quality interpolator: kSincTableSize values T[n] = h(n / 128) of
// a low-pass sinc whose first zero lies at 1 / kSincCutoff sample intervals, under a bell window
// close to Kaiser's that reaches zero at about 19.24 intervals; the rows at whole intervals 0 to 4,
// 8, 16 and 18 are the tuned filter's own. At every fractional position the 37 taps sum to 1 within
// 2e-5.
constexpr int32_t kSincTableSize = 2464;
constexpr int32_t kSincStepsPerSample = 128;
constexpr int32_t kSincSideTaps = 18;
constexpr double kSincCutoff = 0.8314723729548406;

// The table, built on first use.
const double* GetSincTable();

// h(t) by linear interpolation in the table, u = 128 t in [0, 2432].
inline double SincAt(const double* table, double u) {
    const int32_t index = static_cast<int32_t>(u);
    return table[index] + (table[index + 1] - table[index]) * (u - index);
}
