#pragma once

#include "audio/Forward.h"
#include "core/values/YColor.h"

#include <cstdint>

class YBitmap;

// Paints the channels of the buffer from the first to the last sample into the bitmap: time from
// left to right, values from top (row 0) down to bottom (the lower edge), through the scale mode
// (0 the value, 1 its magnitude, 2 its square, 3 and 4 its level over 80 and 120 dB; any other mode
// counts as 0). Even channels take the first colour, odd ones the second. Ranges longer than the
// bitmap is wide show each column's span of values, shorter ones join the samples by lines.
// With vertical set, time runs downwards and the values across, top value at the left.
// Samples outside the buffer read as 0. Throws "Bitmap is not initialized." for a bitmap without
// pixels; an empty buffer paints nothing.
void DrawSampleWaveform(const YSampleBuffer& buffer, YBitmap& bitmap, bool vertical, int32_t firstSample,
                        int32_t lastSample, double bottom, double top, const YColor& evenColor,
                        const YColor& oddColor, int32_t scaleMode);
