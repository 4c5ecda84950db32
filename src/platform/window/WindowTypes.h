#pragma once

#include <cstdint>
#include <string>

namespace platform::window {

// A window of the layer; 0 is none. Handles are never reused within a run.
using Handle = uint64_t;
// A cursor: 0 hides the pointer; system cursors and picture cursors have their own values.
using CursorHandle = uint64_t;
// A monitor, 1 upwards; 0 is none.
using MonitorHandle = uint32_t;

struct Point {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// Right and bottom are exclusive here (width = right - left).
struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool Contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct Message {
    Handle window = 0;
    uint32_t message = 0;
    uint64_t wParam = 0;
    int64_t lParam = 0;
    uint32_t time = 0;
};

// A window procedure, and the procedure that a timer calls when its message is dispatched.
using Procedure = int64_t (*)(Handle window, uint32_t message, uint64_t wParam, int64_t lParam);
using TimerProcedure = void (*)(Handle window, uint32_t message, uint64_t id, uint32_t time);

// One monitor: its bounds and work area in screen coordinates and its effective DPI.
struct Monitor {
    Rect bounds;
    Rect workArea;
    uint32_t dpi = 96;
    bool primary = false;
};

// What the display driver needs to know of a window when it creates it.
struct WindowDescription {
    Handle handle = 0;
    std::string title; // UTF-8
    uint32_t style = 0;
    uint32_t exStyle = 0;
    Rect rect;                 // in screen coordinates
    uint64_t parentNative = 0; // the driver's id of the parent window, 0 for a top-level window
};

} // namespace platform::window
