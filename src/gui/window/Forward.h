#pragma once

// The window system's classes, for headers that only pass them by reference or pointer.

class YControl; // the control base's control; the window system holds it only by pointer
class YControlServices;
struct YControlMessage;
struct YWindowPoint;
struct YWindowRect;
class YTaggedObject;
template <int N> class YTaggedEntryTable;
class YCursorImage;
class YWin32CursorData;
class YWin32WindowData;
class YWin32WindowSystem;
class YMessageLoopGuard;
class YWindows;
struct YGUISettings;
class YTimer;
class YDrawer;
class YBitmap;
