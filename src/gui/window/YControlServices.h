#pragma once

#include "core/text/YString.h"
#include "core/values/YColor.h"
#include "gui/window/Forward.h"
#include "core/containers/YTaggedEntryTable.h"
#include "gui/window/YWindowGeometry.h"

#include <cstdint>
#include <functional>

class YStringArray;
class YStyleBase;
class YSharedStyle;

// A window painted in horizontal bands: the rows top to bottom (window coordinates, inclusive) in
// bands of about `rows` rows (half to one and a half times as many, where a border there crosses
// fewer of the controls that make up the window's layout), the first band also taking every row
// above them and the last every row below. `painted` is told each band's part of top to bottom
// once the band is painted. `final`, when set, is told while a band paints of parts of its rows that
// nothing painted later in the dispatch changes any more (YFinalRows): in each band rectangles of
// the same columns, each beginning on the row below the last one, before `painted` is told of the
// band; one call at a time, from the painting thread or a helper of its paint.
struct YPaintBands {
    int32_t top = 0;
    int32_t bottom = -1;
    int32_t rows = 0;
    std::function<void(int32_t top, int32_t bottom)> painted;
    std::function<void(const YWindowRect& rect)> final;
};

// The window flags of a top-level window control that the back end reads.
struct YWindowControlState {
    bool active = false;           // the window is the active one
    bool embedded = false;         // it lives inside a foreign host window
    bool activateOnHover = false;  // a mouse move over it activates it
    bool open = false;             // shown by a modal run or as a modeless window
    bool closeOnFocusLoss = false; // a pop-up that closes when it loses the focus
    bool horizontallySizeable = false;
    bool verticallySizeable = false;
    bool acceptsFiles = false; // files dragged onto it are offered to its controls
    int32_t minWidth = 0;
    int32_t minHeight = 0;
    int32_t maxWidth = 2147483647; // 2147483647: no maximum
    int32_t maxHeight = 2147483647;
    int32_t modalResult = 0; // 0 while the window's modal loop runs
};

// What the window system asks of the control base: routing, hit tests, activation, cursors and the
// window's own state. The control base installs its implementation (SetControlServices); every call
// runs on the GUI thread.
class YControlServices {
public:
    virtual ~YControlServices() = default;

    virtual int32_t DispatchMessage(YControl* window, YControlMessage& message) = 0;
    virtual int32_t SendMessage(YControl* control, YControlMessage& message, bool bubble) = 0;
    virtual YControl* FindDeepestChildAt(YControl* window, YWindowPoint point, bool visibleOnly) = 0;
    virtual void UpdateCursor(YControl* window) = 0;
    virtual bool IsInModalScope(YControl* window) = 0;
    virtual void ActivateWindow(YControl* window) = 0;
    virtual YWindowPoint GetWindowMousePosition(YControl* window) = 0;
    virtual uint8_t GetInputState(YControl* window) = 0;
    virtual void SetMousePosition(YControl* window, YWindowPoint point) = 0;
    // The window style's metric: the value scaled to the window's DPI.
    virtual int32_t ScaleMetric(YControl* window, int32_t value) = 0;
    virtual bool HasOpenPopup(YControl* control) = 0;
    virtual void RequestClose(YControl* window) = 0;
    virtual void OnWindowResized(YControl* window, int32_t width, int32_t height) = 0;
    virtual void OnCaptureLost(YControl* window) = 0;
    virtual void OnMouseLeave(YControl* window) = 0;
    virtual bool DropFiles(YControl* window, const YStringArray& paths) = 0;
    virtual void ApplyWindowScale(YControl* window, double oldScale, double newScale) = 0;
    virtual YString GetCaption(YControl* window) = 0;
    virtual YTaggedEntryTable<16>& GetTaggedEntries(YControl* control) = 0;
    virtual YWindowControlState GetWindowState(YControl* window) = 0;
    virtual void SetModalResult(YControl* window, int32_t result) = 0;
    virtual void SetScreenPosition(YControl* window, YWindowPoint position) = 0;
    // The control's top-level window control, or null.
    virtual YControl* GetTopLevelWindow(YControl* control) = 0;
    // Window painting: the client size of a window (a collapsed window: the collapsed height and
    // the larger of the two widths), marking the whole window dirty, and painting its dirty
    // controls into the window's drawer.
    virtual YWindowPoint GetClientSize(YControl* window) = 0;
    virtual void InvalidateWholeWindow(YControl* window) = 0;
    // Makes the next paint dispatch paint every visible control in full, without asking the
    // system for a paint: a GPU frame whose previous picture is gone asks for it while it paints.
    virtual void RequestFullRepaint(YControl* /*window*/) {}
    virtual void PerformPaintDispatch(YControl* window) = 0;
    // The same dispatch painted in horizontal bands of the window, from the top, each band telling
    // `bands.painted` its rows as soon as they are done; false when it painted in one go without
    // telling.
    virtual bool PerformBandedPaintDispatch(YControl* window, const YPaintBands& /*bands*/) {
        PerformPaintDispatch(window);
        return false;
    }
    // The tint a GPU window lays over its frame, from the window's style (alpha 0: none).
    virtual void GetFrameTint(YControl* /*window*/, YColor& tint) { tint = YColor{}; }
    // The tick's work on controls: invalidating a whole control, and painting a window at once when
    // it has a pending repaint.
    virtual void Invalidate(YControl* control) = 0;
    virtual void PaintNow(YControl* window) = 0;
    // The tick's run of the change notifications that controls queued.
    virtual void ExecutePendingChanges() {}
    // A style update for one window: a window using the style re-reads it, any other is laid out
    // again.
    virtual void ApplyStyle(YControl* /*window*/, YStyleBase* /*style*/) {}
    // Before a shared style is split for a holder that changes it: a window using the style
    // closes its open pop-up.
    virtual void ClosePopupIfStyled(YControl* /*window*/, YSharedStyle* /*style*/) {}
};

// The control base's implementation; null until it is installed.
void SetControlServices(YControlServices* services);
YControlServices* GetControlServices();
