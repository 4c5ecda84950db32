#pragma once

#include <cmath>
#include <cstdint>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace raster {

// Truncation toward zero that saturates instead of overflowing: hostile or degenerate geometry
// (steps near zero, huge rectangles) must not reach an undefined conversion.
inline int32_t TruncSaturated(float value) {
    if (!(value == value)) return 0;
    if (value >= 2147483520.0f) return INT32_MAX;
    if (value <= -2147483520.0f) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// Nearest integer, halves to the even neighbour, saturated. Inside the range the processor's own
// conversion rounds in the current rounding mode exactly as nearbyint does, without a library call
// per sample.
inline int32_t RoundEvenSaturated(float value) {
    if (!(value == value)) return 0;
    if (value >= 2147483520.0f) return INT32_MAX;
    if (value <= -2147483520.0f) return INT32_MIN;
#if defined(__SSE__)
    return _mm_cvtss_si32(_mm_set_ss(value));
#else
    return static_cast<int32_t>(std::nearbyint(value));
#endif
}

inline int64_t ClampedAdd(int64_t a, int64_t b) {
    const int64_t sum = a + b;
    return sum > INT32_MAX ? INT32_MAX : (sum < INT32_MIN ? INT32_MIN : sum);
}

} // namespace raster
