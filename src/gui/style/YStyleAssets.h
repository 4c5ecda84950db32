#pragma once

// The pictures every style shares, built into the program by tools/gen_styles.py: the standard
// icons as zlib-compressed "MASK" streams in a large (26 x 26) and a small (13 x 13) set, and the
// standard cursors as zlib-compressed 64 x 64 TGA images drawn at twice the display resolution,
// and the few masks the standard controls carry.

#include <cstdint>

struct YBuiltInBlob {
    uint32_t size;
    const uint8_t* data;
};

extern const YBuiltInBlob kLargeIconMasks[138];
extern const YBuiltInBlob kSmallIconMasks[138];
extern const YBuiltInBlob kCursorImages[16];
// The controls' masks: the edit's keyboard button (zlib-compressed "MASK"), the on-screen
// keyboard's Enter (24 x 12) and Backspace (20 x 5) marks (plain "MASK" streams).
extern const YBuiltInBlob kKeyboardIconMask;
extern const YBuiltInBlob kEnterIconMask;
extern const YBuiltInBlob kBackspaceIconMask;

struct YCursorHotSpot {
    int16_t x;
    int16_t y;
};
// By cursor number: "arrow", "wait", "cross", "ibeam", "link", "no", "pen", "eraser",
// "selection", "move", "size", "arrowud", "arrowlr", "hollow", and two without a name.
inline constexpr YCursorHotSpot kCursorHotSpots[16] = {
    {1, 1},   {14, 22}, {25, 22}, {13, 19}, {19, 1},  {25, 18}, {8, 0}, {14, 5},
    {10, 0},  {35, 33}, {30, 18}, {30, 23}, {36, 16}, {10, 0},  {1, 1}, {1, 1},
};
