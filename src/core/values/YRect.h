#pragma once

#include <cstdint>

// Integer points, sizes and inclusive rectangles of the drawing code. A rectangle covers the pixels
// from left to right and from top to bottom, both ends included; it is empty when right < left or
// bottom < top, so that (0, 0, -1, -1) is the rectangle of a raster without pixels.
struct YPoint {
    int32_t x = 0;
    int32_t y = 0;
    friend constexpr bool operator==(const YPoint&, const YPoint&) = default;
};

struct YPointF {
    double x = 0.0;
    double y = 0.0;
    friend constexpr bool operator==(const YPointF&, const YPointF&) = default;
};

struct YSize {
    int32_t width = 0;
    int32_t height = 0;
    friend constexpr bool operator==(const YSize&, const YSize&) = default;
};

struct YRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = -1;
    int32_t bottom = -1;

    constexpr bool IsEmpty() const { return right < left || bottom < top; }
    constexpr int32_t GetWidth() const { return right - left + 1; }
    constexpr int32_t GetHeight() const { return bottom - top + 1; }
    constexpr void Offset(int32_t dx, int32_t dy) {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    // Cuts the integer segment to the rectangle: true when a piece lies inside, the points then
    // being that piece with start.x <= end.x. The cut points are found with wide intermediates, so
    // segments from anywhere in the 32-bit plane are cut exactly.
    bool ClipLine(YPoint& start, YPoint& end) const;
    friend constexpr bool operator==(const YRect&, const YRect&) = default;
};
