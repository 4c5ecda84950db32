#pragma once

#include "platform/window/DisplayDriver.h"
#include "platform/window/WindowMessages.h"
#include "platform/window/WindowTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The headless core of the window layer: the window table, the message queue of each thread,
// posted and sent messages, paint requests, timers on the monotonic clock, focus, capture, the
// keyboard state, the pointer, cursors, monitors and DPI. It works alone (silent runs and tests:
// nothing ever waits for a screen) or with a display driver that mirrors the windows onto a screen
// and feeds its input back. A window belongs to the thread that created it; its messages are
// retrieved and dispatched there.
namespace platform::window {

// Window classes. "STATIC" is always registered and uses the default procedure.
bool RegisterWindowClass(const std::string& name, uint32_t classStyle, Procedure procedure);
bool UnregisterWindowClass(const std::string& name);
bool IsWindowClassRegistered(const std::string& name);

// Windows. Coordinates of a child window are relative to its parent; everything else is in screen
// coordinates. The whole window is client area: client coordinates start at its top left corner.
Handle CreateNativeWindow(uint32_t exStyle, const std::string& className, const std::string& title,
                          uint32_t style, int32_t x, int32_t y, int32_t width, int32_t height, Handle parent);
bool DestroyNativeWindow(Handle window);
bool IsWindow(Handle window);
std::string GetClassName(Handle window);
int64_t GetUserData(Handle window);
void SetUserData(Handle window, int64_t value);
Procedure GetWindowProcedure(Handle window);
uint32_t GetWindowStyle(Handle window);
void SetWindowStyle(Handle window, uint32_t style);
uint32_t GetWindowExStyle(Handle window);
std::string GetWindowTitle(Handle window);
void SetWindowTitle(Handle window, const std::string& title);
// Returns whether the window was visible before.
bool ShowNativeWindow(Handle window, int32_t command);
bool IsWindowVisible(Handle window);
bool IsWindowMinimized(Handle window);
bool SetWindowPosition(Handle window, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags);
bool MoveNativeWindow(Handle window, int32_t x, int32_t y, int32_t width, int32_t height, bool repaint);
// The window's rectangle in screen coordinates; empty for no window.
Rect GetWindowRect(Handle window);
// Gives the previous parent; 0 and no change when the new parent is not a window.
Handle SetParent(Handle window, Handle parent, bool* failed = nullptr);
Handle GetParent(Handle window);
Point ScreenToClient(Handle window, Point screen);
Point ClientToScreen(Handle window, Point client);
Handle WindowFromPoint(Point screen);
// The id of the calling thread as the layer counts threads, and the thread of a window.
uint64_t CurrentThreadId();
uint64_t GetWindowThread(Handle window);

// Messages. A posted message to window 0 goes to the calling thread's queue.
bool PostMessage(Handle window, uint32_t message, uint64_t wParam, int64_t lParam);
void PostQuitMessage(int32_t code);
// Calls the window procedure at once on the window's own thread; a window of another thread handles
// the message when that thread next looks at its queue, while the sender waits (and handles
// messages sent to itself).
int64_t SendMessage(Handle window, uint32_t message, uint64_t wParam, int64_t lParam);
// Waits for a message; false when it is the quit message.
bool GetMessage(Message& message);
// Takes the next message within [first, last] (0, 0: any) without waiting.
bool PeekMessage(Message& message, uint32_t first, uint32_t last, bool remove);
int64_t DispatchMessage(const Message& message);
void TranslateMessage(const Message& message);
int64_t DefaultWindowProcedure(Handle window, uint32_t message, uint64_t wParam, int64_t lParam);
// How many posted messages wait in the calling thread's queue.
size_t CountQueuedMessages();

// Paint requests: an invalid visible window gets a paint message when its queue is otherwise empty.
void InvalidateRect(Handle window, const Rect* rect);
bool GetUpdateRect(Handle window, Rect* rect);
void ValidateWindow(Handle window);

// Timers of a window, by identifier; one timer message at a time per timer. Paints go before timers,
// but never starve them: after a paint, a due timer is taken before the next paint.
bool SetTimer(Handle window, uint64_t id, uint32_t interval, TimerProcedure procedure);
bool KillTimer(Handle window, uint64_t id);
size_t CountTimers(Handle window);
uint32_t GetTimerInterval(Handle window, uint64_t id);

// Focus, foreground and capture. Changes send the focus and capture messages.
Handle SetFocus(Handle window);
Handle GetFocus();
bool SetForegroundWindow(Handle window);
Handle GetForegroundWindow();
// Held while the program moves the focus in more than one step (a window brought forward, then
// given the keys): the display's reports of the steps before the last are not taken. Taken, their
// messages would be posted and arrive after those that the last step sends.
class FocusMove {
public:
    FocusMove();
    ~FocusMove();
    FocusMove(const FocusMove&) = delete;
    FocusMove& operator=(const FocusMove&) = delete;
};
Handle SetCapture(Handle window);
bool ReleaseCapture();
Handle GetCapture();

// The pointer and the keyboard state.
Point GetCursorPos();
bool SetCursorPos(Point screen);
bool IsKeyDown(uint32_t virtualKey); // as of the last input message the calling thread took
// Asks for one mouse-leave message when the pointer next leaves the window.
bool TrackMouseLeave(Handle window);

// Cursors. A system cursor's handle is its identifier; 0 hides the pointer. A picture cursor is
// made from a mask (0xFFFFFF transparent, 0 opaque) and colours (0xRRGGBB), both width x height.
CursorHandle LoadSystemCursor(uint32_t id);
CursorHandle CreatePictureCursor(int32_t width, int32_t height, const std::vector<uint32_t>& mask,
                                 const std::vector<uint32_t>& colours, int32_t hotX, int32_t hotY);
bool DestroyCursor(CursorHandle cursor);
CursorHandle SetCursor(CursorHandle cursor);
CursorHandle GetCurrentCursor();
size_t CountPictureCursors();
// The ARGB pixels of a picture cursor (alpha 0 where the mask is transparent).
std::vector<uint32_t> GetCursorPixels(CursorHandle cursor);

// Monitors. Without a display (or until tests set others) there is one 1920 x 1080 monitor at
// 96 DPI whose work area leaves 40 pixels at the bottom.
void SetMonitors(const std::vector<Monitor>& monitors);
std::vector<Monitor> GetMonitors();
// The monitor that holds the point, else the nearest (nearest set) or the primary one.
MonitorHandle MonitorFromPoint(Point screen, bool nearest);
MonitorHandle MonitorFromWindow(Handle window);
bool GetMonitorInfo(MonitorHandle monitor, Monitor& info);
Rect GetPrimaryWorkArea();

// The DPI functions, found by name the way the toolkit asks for them; a null entry is absent.
struct DpiFunctions {
    uint32_t (*dpiForWindow)(Handle window) = nullptr;
    bool (*dpiForMonitor)(MonitorHandle monitor, uint32_t& dpiX, uint32_t& dpiY) = nullptr;
    bool (*setProcessAwareness)(int32_t awareness) = nullptr;
};
DpiFunctions FindDpiFunctions();
int32_t GetProcessDpiAwareness();

// Files dropped on a window: the message's wParam is the drop, read and then finished.
uint32_t CountDroppedFiles(uint64_t drop);
bool GetDroppedFile(uint64_t drop, uint32_t index, std::string& path);
void FinishDrop(uint64_t drop);
void AcceptDroppedFiles(Handle window, bool accept);
bool AcceptsDroppedFiles(Handle window);

// The clipboard's text (UTF-8). With a display it is offered to other programs, and a text that
// another program put there is read from it.
void SetClipboardText(const std::string& text);
std::string GetClipboardText();
// The same as GetClipboardText, false (and no text) when the program that holds the clipboard did
// not hand its text over.
bool ReadClipboardText(std::string& text);

// Input. Tests script it; a display driver feeds the screen's input through the same calls. The
// messages go to the queue of the window's thread.
void InjectMouseMove(Point screen);
// Buttons 0 left, 1 right, 2 middle.
void InjectMouseButton(int32_t button, bool down);
void InjectWheel(int32_t delta);
// A key press or release; a press with a character is followed by its character message.
// `nativeId` is the display's window that reported the key: it takes the key when none of the
// program's windows has the keys (the display then gives them to the window under the pointer).
void InjectKey(uint32_t virtualKey, bool down, char16_t character, uint64_t nativeId = 0);
// The modifier keys as the display reports them with an input event: one that went up or down
// while another program had the keys is put right, without a message of its own.
void SyncModifierKeys(bool shift, bool control, bool alt);
void InjectPointer(uint32_t message, uint32_t pointerId, uint32_t flags, Point screen);
void InjectDropFiles(Handle window, const std::vector<std::string>& paths);
// Where the pointer is while another program holds it (a drag from that program over a window):
// the pointer's position follows, but no window gets a mouse message.
void InjectHeldPointerPosition(Point screen);

// The millisecond clock of messages, timers and input rules: the monotonic clock, or a clock that
// tests move by hand.
uint32_t GetTickCount();
void UseManualClock(bool manual, uint32_t start = 1000);
void AdvanceManualClock(uint32_t milliseconds);

// The display driver. Without one the layer is headless.
void InstallDriver(std::shared_ptr<DisplayDriver> driver);
void RemoveDriver();
bool HasDriver();
// The driver's plain message box (DisplayDriver::ShowMessageBox); false without a driver or when it
// shows none.
bool ShowMessageBox(const std::string& title, const std::string& text);
uint64_t GetNativeId(Handle window);
bool PutPixels(Handle window, const uint32_t* bgra, int32_t width, int32_t height, int32_t stride);
// The same for a block placed at (x, y) of the window's client area.
bool PutPixelsAt(Handle window, const uint32_t* bgra, int32_t width, int32_t height, int32_t stride, int32_t x,
                 int32_t y);
// PutPixelsAt that may return before the display has read the pixels (DisplayDriver::
// PutPixelsQueuedAt): nothing may write them until WaitForPuts returns.
bool PutPixelsQueuedAt(Handle window, const uint32_t* bgra, int32_t width, int32_t height, int32_t stride,
                       int32_t x, int32_t y);
void WaitForPuts();
// Pixels the driver shows without a copy (DisplayDriver::AllocateDisplayPixels); null without a
// driver or when it has none.
std::unique_ptr<DisplayPixels> AllocateDisplayPixels(int32_t width, int32_t height);
// Reports of the driver: the window's screen rectangle changed, part of it needs painting, the user
// asked to close it (or destroyed it), it gained or lost the keyboard focus, or the display went away (every thread's
// loop then receives the quit message and the layer goes on headless).
void DriverWindowPlaced(uint64_t nativeId, const Rect& screen);
void DriverWindowExposed(uint64_t nativeId, const Rect& client);
void DriverCloseRequested(uint64_t nativeId);
// The native window is gone without the program closing it: the window forgets it and is asked to
// close, as if the user had asked.
void DriverWindowDestroyed(uint64_t nativeId);
void DriverFocusChanged(uint64_t nativeId, bool gained);
// The screen shows the window again (the desktop restored it after a minimise): a minimised window
// is restored, as if the program had restored it.
void DriverWindowMapped(uint64_t nativeId);
void DriverDisplayLost();
Handle FindByNativeId(uint64_t nativeId);

// Tests: every window, timer, queued message, class (but "STATIC") and input state goes; the
// monitors, clock and DPI functions return to their defaults.
void ResetForTesting();
// Tests: which DPI functions FindDpiFunctions finds.
void SetDpiFunctionsForTesting(bool forWindow, bool forMonitor, bool awareness);
// Tests: observes every call of the default window procedure; null removes the observer.
using DefaultProcedureObserver = void (*)(Handle window, uint32_t message, uint64_t wParam, int64_t lParam);
void SetDefaultProcedureObserverForTesting(DefaultProcedureObserver observer);

} // namespace platform::window
