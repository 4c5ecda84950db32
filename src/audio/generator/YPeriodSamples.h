#pragma once

#include "audio/generator/YSignalGenerator.h"

#include <cstdint>

// The samples of one period of the generator's wave table: the count that the shape rendering, the
// shape settings and the sample analysis work in throughout, short as in their formulas.
inline constexpr int32_t N = YSignalGenerator::kPeriod;
