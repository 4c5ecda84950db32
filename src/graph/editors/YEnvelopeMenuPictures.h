#pragma once

// The pictures of the envelope menu: antialiased lines and discs added into 8-bit masks, and the
// 48 x 48 icons of the 13 point types.

#include "core/values/YRect.h"
#include "gui/drawing/raster/YAlphaMask.h"

#include <cstdint>

// Adds a line from start to end (left to right, or vertical either way); the end may be changed.
void DrawSmoothLine(YAlphaMask& mask, YPointF start, YPointF& end, int32_t alpha);
// Adds a filled disc.
void FillSmoothDisc(YAlphaMask& mask, YPoint centre, int32_t radius, int32_t alpha);
// Draws the icons of the point types "Mode 1" to "Sines" into the 13 masks.
void DrawCurveIcons(YAlphaMask (&icons)[13]);
