#pragma once

#include "audio/shapes/YBuiltInShapes.h"
#include "core/text/YString.h"

#include <cstdint>

// The periodic shapes' names are the first 16 of the built-in shape names, "Exponential" (0) to
// "Mess" (15).
constexpr int32_t kShapeNameCount = builtinshapes::kMainShapeCount;

// The name of a position between the shapes (0 to 15): one name at a whole shape, else the two
// neighbours with their shares, "75% Sine, 25% Harmonics".
YString GetShapeMorphName(double position);
