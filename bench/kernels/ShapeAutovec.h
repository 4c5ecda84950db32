#pragma once

#include <cstdint>

// The yardstick of the shape renderer benchmark: each renderer as one plain loop over the samples of
// its reference formula (linear lookup, one parameter per sample), compiled at -O3 so that the compiler
// vectorises what it can. `position` is the renderer's kernel position, 5 to 33.
void AutovecShapeRender(int position, const float* table, float* output, const float* phase,
                        const float* param, int32_t count);
