#pragma once

#include <cstdint>

// Cursor codes of the control base's table that the graph editor family shows.
inline constexpr int32_t kCursorArrow = 0;
inline constexpr int32_t kCursorCross = 2;
inline constexpr int32_t kCursorLink = 4;
inline constexpr int32_t kCursorPen = 6;
inline constexpr int32_t kCursorMove = 9;
inline constexpr int32_t kCursorArrowUpDown = 11;
inline constexpr int32_t kCursorArrowLeftRight = 12;
inline constexpr int32_t kCursorHollow = 13;
