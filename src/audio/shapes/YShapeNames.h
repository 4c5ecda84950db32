#pragma once

#include "core/text/YString.h"

#include <cstdint>

// The names of the signal generator's 16 periodic shapes, "Exponential" (0) to "Mess" (15).
constexpr int32_t kShapeNameCount = 16;
const char* GetShapeName(int32_t index);

// The name of a position between the shapes (0 to 15): one name at a whole shape, else the two
// neighbours with their shares, "75% Sine, 25% Harmonics".
YString GetShapeMorphName(double position);
