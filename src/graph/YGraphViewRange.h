#pragma once

#include "core/text/YString.h"

#include <cstdint>

class YXMLItem;

// The visible part of a graph view, kept by a model so that the view survives with it: the two ends
// of each axis as fractions 0..1 of the axis, and the locks of the two zoomers that show it.
struct YGraphViewRange {
    double MinX = 0;
    double MaxX = 1;
    double MinY = 0;
    double MaxY = 1;
    bool LX = false;
    bool LY = false;

    // Loads or saves (bit 0 of the flags set) the range in the sub-item of that name, which is
    // made when missing and removed again when it stays empty, so that a default view leaves no
    // trace. Only values that differ from their defaults are written.
    void Serialize(uint8_t archiveFlags, YXMLItem& item, const YString& name);
};
