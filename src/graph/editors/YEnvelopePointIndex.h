#pragma once

#include "graph/YEnvelope.h"

#include <cstdint>

// The index of the point in the envelope's list, or -1 for a point that is not (or no longer) one
// of its points.
inline int32_t IndexOf(const YEnvelope& e, const YEnvelopePoint* point) {
    for (int32_t i = 0; i < e.GetCount(); ++i)
        if (&e.GetPoint(i) == point) return i;
    return -1;
}
