#pragma once

#include "core/YLockGuard.h"
#include "core/text/YString.h"
#include "gui/window/Forward.h"
#include "gui/window/YWindowGeometry.h"
#include "platform/window/WindowCore.h"

#include <cstdint>
#include <memory>

struct YBackBufferAhead;

// The record that GetDescription fills.
struct YComponentDescription {
    int64_t value = 0;
    YString description;
    YString origin;
};

// The window system's back end over the platform window layer: the window class, the native windows
// of the toolkit's top-level window controls, the window procedure, input, message loops, cursors,
// monitors and DPI. One exists per process, owned by YWindows. The virtual operations keep their
// slot order: callers of the window-system interface depend on it.
class YWin32WindowSystem {
public:
    using NativeHandle = platform::window::Handle;

    YWin32WindowSystem();
    // Slot 0: unregisters the window class; native windows are not touched.
    virtual ~YWin32WindowSystem();
    YWin32WindowSystem(const YWin32WindowSystem&) = delete;
    YWin32WindowSystem& operator=(const YWin32WindowSystem&) = delete;

    virtual void GetCapabilities(uint32_t& capabilities);                   // 1
    virtual void GetDescription(YComponentDescription& description);        // 2
    virtual void Initialize(YWindows* windows);                             // 3
    virtual void GetWindowWorkArea(YWindowRect& area, YControl* window);    // 4
    virtual void GetWorkArea(YWindowRect& area, const YWindowPoint* point); // 5
    virtual void SetInputEnabled(bool mouse, bool keyboard);                // 6
    virtual void CreateNativeWindow(YControl* window, const YString& title, bool taskbar,
                                    YWindowPoint position, YWindowPoint size, bool embedded); // 7
    virtual void DestroyNativeWindow(YControl* window);                                       // 8
    virtual void RefreshWindowScale(YControl* window);                                        // 9
    virtual double GetWindowScale(YControl* window);                                          // 10
    virtual double GetDefaultScale();                                                         // 11
    virtual void UpdateWindowScale(YControl* window, bool force);                             // 12
    virtual void OnPopupClosed(YControl* control);                                            // 13
    virtual void SetOwnerWindow(YControl* window, YControl* owner, bool embed);               // 14
    virtual void SetParentHandle(YControl* window, NativeHandle parent);                      // 15
    virtual NativeHandle GetNativeHandle(YControl* window);                                   // 16
    virtual int32_t ReservedQuery();                                                          // 17
    virtual bool IsNativeWindowVisible(YControl* window);                                     // 18
    virtual void SetWindowTitle(YControl* window);                                            // 19
    virtual void SetWindowPosition(YControl* window, YWindowPoint position);                  // 20
    virtual void SetWindowRectangle(YControl* window, const YWindowRect& rect);               // 21
    virtual void GetWindowRectangle(YWindowRect& rect, YControl* window);                     // 22
    virtual bool HandlesWindowDrag(YControl* window);                                         // 23
    virtual void MaximizeWindow(YControl* window);                                            // 24
    virtual void RestoreWindow(YControl* window);                                             // 25
    virtual void MinimizeWindow(YControl* window);                                            // 26
    virtual bool IsWindowMaximized(YControl* window);                                         // 27
    virtual bool IsWindowMinimized(YControl* window);                                         // 28
    virtual void ShowNativeWindow(YControl* window);                                          // 29
    virtual void HideNativeWindow(YControl* window);                                          // 30
    virtual void ActivateNativeWindow(YControl* window);                                      // 31
    virtual YControl* GetForegroundWindowObject();                                            // 32
    virtual int32_t ProcessMessages();                                                        // 33
    virtual int32_t RunMessageLoop(YControl* window);                                         // 34
    virtual void WakeMessageLoop(YControl* window, int32_t result);                           // 35
    virtual void RunModalLoop();                                                              // 36
    virtual void PostQuit();                                                                  // 37
    virtual void DrawDragFrame(YControl* window, int32_t x, int32_t y, int32_t width, int32_t height,
                               bool flag);                                              // 38
    virtual void InvalidateWindowRect(YControl* control, const YWindowRect& rect);      // 39
    virtual void UpdateNativeWindow(YControl* control);                                 // 40
    virtual YDrawer* GetWindowDrawer(YControl* window);                                 // 41
    virtual bool TakeScreenshot(YControl* window, YBitmap* bitmap);                     // 42
    virtual void SetMouseCapture(YControl* window, bool capture);                       // 43
    virtual void SetMouseCursor(YControl* window, YCursorImage* picture, int32_t kind); // 44
    virtual void ClearBorderCursor(YControl* window);                                   // 45
    virtual void GetCursorScreenPosition(YWindowPoint& point);                          // 46
    virtual void GetMousePosition(YWindowPoint& point, YControl* window);               // 47
    virtual bool SetMousePosition(YControl* window, YWindowPoint point);                // 48
    virtual void TrackMouseLeave(YControl* window, bool track);                         // 49
    virtual void GetInputState(uint8_t& state);                                         // 50

    // The paint of a window: the window procedure calls it for a paint request under the paint
    // lock, with the paint rectangle as the system gives it (right and bottom taken as inclusive)
    // and the window's device context.
    void PaintWindow(YControl* window, const YWindowRect& rect, uint64_t dc);
    // Whether the window paints whole frames through its GPU drawer (it has a rendering context).
    bool DrawsWithGPU(YControl* window);
    // Makes the back buffer of a window that has no native window yet, at the size its layout has
    // just measured, and backs its pages ahead of the first paint; the native window made next
    // takes it when it has the same size. Only for a large window that will paint in software.
    // Replaces a buffer made earlier, unless it is this window's at this size.
    void PrepareBufferAhead(YControl* window, YWindowPoint size);
    // Frees a buffer made ahead that no native window took.
    void DropBufferAhead();
    // The buffer made ahead for the window, or null.
    const YBitmap* GetBufferAhead(YControl* window) const;

    // State that the window procedure and the input handlers share.
    YWindows* GetWindowSystem() const { return m_windows; }
    const YString& GetWindowClassName() const { return m_className; }
    uint64_t GetGUIThread() const { return m_guiThread; }
    bool IsMouseInputEnabled() const { return m_mouseInputEnabled != 0; }
    bool IsKeyboardInputEnabled() const { return m_keyboardInputEnabled != 0; }
    bool AreSystemCursorsEnabled() const { return m_systemCursorsEnabled != 0; }
    bool AreCursorMovesAllowed() const { return m_cursorMovesAllowed != 0; }
    void SetCursorMovesAllowed(bool allowed) { m_cursorMovesAllowed = allowed ? 1 : 0; }
    int32_t GetOperationCounter() const { return m_operationCounter; }
    uint64_t GetOperationThread() const { return m_operationThread; }
    int64_t GetMessageLoopStartTime() const { return m_messageLoopStartTime; }
    int32_t GetDpiAwareness() const { return m_dpiAwareness; }
    double GetGlobalScale() const { return m_globalScale; }
    YCriticalSection& GetPaintLock() { return m_paintLock; }

    // The class name for a back end at an address: "YWindow" and 16 upper-case hexadecimal digits.
    static YString MakeWindowClassName(uint64_t address);

private:
    friend class YMessageLoopGuard;

    // The buffer made ahead when it is the window's; any other is dropped.
    std::unique_ptr<YBackBufferAhead> TakeBufferAhead(YControl* window);

    YWindows* m_windows = nullptr;
    double m_globalScale = 1.0;
    uint64_t m_guiThread = 0;
    uint8_t m_mouseInputEnabled = 1;
    uint8_t m_keyboardInputEnabled = 1;
    uint8_t m_systemCursorsEnabled = 0;
    uint8_t m_cursorMovesAllowed = 1;
    int32_t m_operationCounter = 0;
    uint64_t m_operationThread = 0;
    YCriticalSection m_guardLock;
    int64_t m_messageLoopStartTime = 0;
    YString m_className;
    int32_t m_dpiAwareness = 0;
    YCriticalSection m_paintLock;
    platform::window::DpiFunctions m_dpiFunctions;
    bool m_classRegistered = false;
    std::unique_ptr<YBackBufferAhead> m_bufferAhead;
};

// The thread guard of the back end. In operation mode it counts a window operation in progress and
// records its thread; in check mode it refuses (throws "MessageLoopCounter not available.") when
// another thread's operation is in progress.
class YMessageLoopGuard {
public:
    static constexpr uint8_t kOperation = 0;
    static constexpr uint8_t kCheck = 1;

    YMessageLoopGuard(YWin32WindowSystem* backEnd, uint8_t mode);
    ~YMessageLoopGuard();
    YMessageLoopGuard(const YMessageLoopGuard&) = delete;
    YMessageLoopGuard& operator=(const YMessageLoopGuard&) = delete;

private:
    YWin32WindowSystem* m_backEnd;
    uint8_t m_mode;
};

// The window procedure of the back end's window class.
int64_t YWindowProc(platform::window::Handle window, uint32_t message, uint64_t wParam, int64_t lParam);

// The input handlers of the window procedure.
int32_t WndProcMouse(YWin32WindowSystem* backEnd, uint64_t wParam, int64_t lParam, YControl* window,
                     int32_t type, int32_t wheelDelta, bool useCurrentState, bool activate);
int32_t WndProcTouch(YWin32WindowSystem* backEnd, uint32_t message, uint64_t wParam, int64_t lParam,
                     YControl* window);

// The back end of the window-system object, or null.
YWin32WindowSystem* GetBackEnd();
