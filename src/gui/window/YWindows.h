#pragma once

#include "core/YLockGuard.h"
#include "core/text/YString.h"
#include "gui/window/Forward.h"
#include "system/events/YEvent.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform::window {
class DisplayDriver;
}

class YStyleBase;
class YSharedStyle;
class YModule;
class YXMLItem;

// The global GUI settings that the back end reads.
struct YGUISettings {
    bool hdpi = false;                      // "HDPI": windows follow the DPI of their monitor
    bool enablePluginKeyboardInput = false; // "EnablePluginKeyboardInput"
    int32_t enable = 0;                     // "Enable": GPU drawing
    int32_t doc = 0;                        // "Doc": an empty paint rectangle repaints the whole window
    int32_t fps = 40;                       // "FPS": ticks of the window system per second
};

// The window-system object: owner of the back end, the list of the framework's windows, the input
// block after a hide and the exclusive window. One exists while the GUI runs (GetWindows).
class YWindows {
public:
    YWindows();
    // Deletes the back end.
    ~YWindows();
    YWindows(const YWindows&) = delete;
    YWindows& operator=(const YWindows&) = delete;

    // Creates the back end and initialises it; a back end whose initialisation throws is deleted
    // and the exception passed on.
    void SetBackEnd();
    YWin32WindowSystem* GetBackEnd() const { return m_backEnd.get(); }

    YGUISettings& GetSettings() { return m_settings; }

    // The framework's windows.
    void AddWindow(YControl* window);
    void RemoveWindow(YControl* window);
    bool ContainsWindow(YControl* window) const;
    const std::vector<YControl*>& GetWindowList() const { return m_windows; }

    // The input block after a hide: start and end in milliseconds, end 0 = no block.
    int64_t inputBlockStart = 0;
    int64_t inputBlockEnd = 0;

    // While set, only this window handles messages.
    YControl* exclusiveWindow = nullptr;
    // Fired when the documentation generator has brought a window into its documented state,
    // before its picture is taken; the sender is the control documented.
    YNotifyEvent documentWindowEvent;

    // When set, closing a window ends the message loop once no window is visible.
    uint8_t quitWhenNoWindowVisible = 0;
    // Re-applies a style: the windows using it re-read it (YControl::ReapplyStyle), the others are
    // laid out again. The message pump stays idle meanwhile.
    void UpdateStyle(YStyleBase* style);

    // --- Shared styles: a reference count per style, and the list of every registered one ---
    // Adds one reference and appends the style to the list.
    void RegisterStyle(YSharedStyle* style);
    // Drops one reference; at none the style leaves the list and is deleted.
    void ReleaseStyle(YSharedStyle* style);
    // A new style loaded and prepared for a configuration, not yet registered (the styles layer).
    using StyleMaker = YSharedStyle* (*)(YModule& module, YXMLItem& configuration);
    // The first registered style that matches the configuration, with one reference more; else a
    // new one from the maker, registered. A new style that fails is released and the failure
    // passed on.
    YSharedStyle* FindOrCreateStyle(YModule& module, YXMLItem& configuration, StyleMaker maker);
    // The style a holder may change: the style itself when it holds the only reference, else a
    // registered copy with the same settings (the shared one keeps its other holders).
    YSharedStyle* MakeStyleUnique(YSharedStyle* style);
    std::vector<YSharedStyle*> GetStyleList();

    // Shows a text in the plain system message box of the display, titled "Error", and returns when
    // it is closed; the ticks stay idle meanwhile. Without a display that can show one, the text
    // goes to the error output. Tests replace the box by an observer.
    void ShowErrorMessageBox(const YString& text);
    using ErrorMessageObserver = void (*)(const YString& text);
    void SetErrorMessageObserverForTesting(ErrorMessageObserver observer) { m_errorObserver = observer; }

    // The OpenGL drawer that every new native window gets beside its software drawer, and the end
    // of the process-wide OpenGL state, run once when this object goes; while no maker is installed,
    // every window draws in software.
    using OpenGLDrawerMaker = std::unique_ptr<YGPUDrawer> (*)();
    using OpenGLShutdown = void (*)();
    void SetOpenGLDrawerMaker(OpenGLDrawerMaker maker, OpenGLShutdown shutdown = nullptr) {
        m_openGLDrawerMaker = maker;
        m_openGLShutdown = shutdown;
    }
    OpenGLDrawerMaker GetOpenGLDrawerMaker() const { return m_openGLDrawerMaker; }

    // --- The tick: every 1000 / FPS ms it runs the program-wide pending events (work handed over by
    // other threads and the queued notifications of controls), invalidates the queued controls and
    // paints every window with a pending repaint ---
    void StartTick();
    void StopTick();
    bool IsTickRunning() const;
    void OnTimer();
    // Controls waiting to be invalidated on the GUI thread; any thread may queue one.
    void QueueInvalidation(YControl* control);
    void RemoveFromInvalidationQueue(YControl* control);
    size_t CountQueuedInvalidations();
    // While the plain system message box runs its own loop, ticks do nothing.
    void SetPlainMessageBoxOpen(bool open) { m_plainMessageBoxOpen.store(open); }
    bool IsPlainMessageBoxOpen() const { return m_plainMessageBoxOpen.load(); }

    // The cursor every control shows instead of its own: -1 none, 1 busy. Calls do not nest.
    void BeginBusyCursor();
    void EndBusyCursor();
    int32_t GetForcedCursor() const { return m_forcedCursor; }
    // Whether a window of the list has a native window that the back end reports visible.
    bool IsAnyWindowVisible() const;

private:
    class TickTimer;
    std::unique_ptr<TickTimer> m_tick;
    YCriticalSection m_invalidationLock;
    std::vector<YControl*> m_invalidationQueue;
    std::atomic<bool> m_plainMessageBoxOpen{false};
    int32_t m_forcedCursor = -1;

    std::unique_ptr<YWin32WindowSystem> m_backEnd;
    YGUISettings m_settings;
    std::vector<YControl*> m_windows;
    YCriticalSection m_styleLock;
    std::vector<YSharedStyle*> m_styles;
    ErrorMessageObserver m_errorObserver = nullptr;
    OpenGLDrawerMaker m_openGLDrawerMaker = nullptr;
    OpenGLShutdown m_openGLShutdown = nullptr;
};

// The window-system object while one exists, else null.
YWindows* GetWindows();

// The global GUI lock: held by the window procedure for each message and by the tick of the window
// system for each tick.
YCriticalSection& GetGlobalGUILock();

// The global paint lock: guards the recording of invalidated rectangles, the pending repaint regions
// and their take-over by the paint dispatch.
YCriticalSection& GetGlobalPaintLock();

// The interval of the window system's tick for a frame rate: 1000 / FPS ms in integer division. A
// rate below 1 (a damaged setting) counts as 1, so that it cannot divide by zero.
int32_t TickIntervalOfFrameRate(int32_t framesPerSecond);

// Connects the window system to the display driver that the program opened; false when there is
// none (null), and the windows then live without a screen (silent runs, tests).
bool ConnectDisplay(std::shared_ptr<platform::window::DisplayDriver> driver);

// The message-pump counter: 1 normally, 0 while styles are re-applied (no message is touched then).
std::atomic<int32_t>& GetMessagePumpCounter();
