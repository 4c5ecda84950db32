#pragma once

#include <cstdint>

// A floating-point value as a 32-bit integer the way the whole framework converts: rounded to the
// nearest integer with halves to even; a result outside the 32-bit signed range, an infinity or
// a NaN gives 0. Independent of the floating-point rounding mode.
int32_t RoundToInt32(double value);
