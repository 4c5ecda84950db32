#pragma once

#include <cstdint>

class YFFTPlan;

// The signal generator's built-in periodic shapes and step shapes, computed once per process into
// static tables by the first generator's construction and only read afterwards, from any thread.
namespace builtinshapes {

constexpr int32_t kPeriod = 8192;
constexpr int32_t kMainShapeCount = 16;
constexpr int32_t kStepShapeLength = 1024;
constexpr int32_t kStepShapeCount = 37;
constexpr int32_t kNameCount = kMainShapeCount + kStepShapeCount;

// Shape positions that the editors' quick buttons and the spectral test name.
constexpr double kSinePosition = 5.0;
constexpr double kTrianglePosition = 1.0;
constexpr double kRectanglePosition = 11.0;
constexpr double kSawPosition = 13.0;
constexpr int32_t kRectangleIndex = 11;

} // namespace builtinshapes

// Builds every table; returns at once once they are built. Not locked: the first generator is
// constructed on the GUI thread before any reader runs.
void BuildBuiltInShapes();
bool BuiltInShapesAreBuilt();

// One period of a main shape (index 0..15), 8192 samples.
const float* GetMainShape(int32_t index);
// The square of +1 and -1 halves without soft edges, used for the rectangle in spectral mode.
const float* GetHardSquare();
// One step of a step shape (type 0..36), 1024 samples.
const float* GetStepShape(int32_t type);
// Names 0..15 of the main shapes, then 16..52 of step types 0..36; null outside.
const char* GetShapeName(int32_t index);
// The process-wide 8192-point transform the renderers share.
YFFTPlan& GetSharedShapePlan();
