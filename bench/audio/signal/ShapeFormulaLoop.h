#pragma once

#include <cstdint>

// The smooth built-in shapes (positions 0 to 13) computed sample by sample from their formulas at
// a phase that advances by step per sample.
void RenderShapeByFormula(int32_t shape, float* out, double step, int32_t count);
