/*
 * Samples the table one ValueAt call at a time, computing each position from k so that rounding
 * does not accumulate.
 */
#include "EnvelopeValueLoop.h"

#include "graph/YEnvelopeSegments.h"

void RenderByValue(YEnvelopeSegments& table, float* out, double x0, double dx, int32_t count) {
    for (int32_t k = 0; k < count; ++k) out[k] = static_cast<float>(table.ValueAt(x0 + k * dx));
}
