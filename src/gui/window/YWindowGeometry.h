#pragma once

#include <cstdint>

// A point in the window system's coordinates (client or screen, as the call says).
struct YWindowPoint {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const YWindowPoint&, const YWindowPoint&) = default;
};

// An inclusive rectangle: right = left + width - 1; empty when right < left or bottom < top.
struct YWindowRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = -1;
    int32_t bottom = -1;
    bool IsEmpty() const { return right < left || bottom < top; }
    int32_t Width() const { return right - left + 1; }
    int32_t Height() const { return bottom - top + 1; }
    friend bool operator==(const YWindowRect&, const YWindowRect&) = default;
};
