#pragma once

// The window system's classes, for headers that only pass them by reference or pointer.

#include <cstdint>

class YControl; // the control base's control; the window system holds it only by pointer
class YControlServices;
struct YControlMessage;
struct YWindowPoint;
struct YWindowRect;
class YSlotObject;
template <int32_t Count> class YTaggedEntryTable;
class YCursorImage;
class YWin32CursorData;
class YWin32WindowData;
class YWin32WindowSystem;
class YMessageLoopGuard;
class YWindows;
struct YGUISettings;
class YTimer;
class YDrawer;
class YGPUDrawer;
class YBitmap;
