#pragma once

#include <cstdint>

class YEnvelopeSegments;

// out[k] := the table's value at x0 + k * dx, one look-up per sample.
void RenderByValue(YEnvelopeSegments& table, float* out, double x0, double dx, int32_t count);
