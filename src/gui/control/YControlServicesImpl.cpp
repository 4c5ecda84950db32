// The control base behind the window system's seam: the back end hands its windows' messages,
// paints, resizes and drops to the controls through these calls.

#include "core/text/YStringArray.h"
#include "gui/control/YControl.h"
#include "gui/control/YStyleBase.h"
#include "gui/control/YStylePass.h"
#include "gui/drawing/drawer/YDrawer.h"
#include "gui/window/YControlServices.h"
#include "core/containers/YTaggedEntryTable.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindows.h"

#include <algorithm>
#include <unordered_set>

namespace {
// Whether a window may take input while another runs modally: it is that window or one it owns.
bool InModalScope(YControl* window) {
    // Without a modal run every window is in scope. Otherwise the walk follows the owners upwards,
    // so a dialog opened from the modal window passes while the modal window's own owner does not.
    YControl* modal = CurrentModalWindow();
    if (!modal) return true;
    for (YControl* w = window; w; w = w->GetOwner())
        if (w == modal) return true;
    return false;
}
} // namespace

// Adapter between the back end and the control classes. Input, paint and hover calls go on to
// YControl's static methods, and the rest act on the window passed in. The class keeps no state of
// its own, so one shared instance serves every window. Most calls use the window pointer as it is;
// the two modal result calls check it with IsLive first.
class YControlServicesImpl final : public YControlServices {
public:
    int32_t DispatchMessage(YControl* window, YControlMessage& message) override {
        return YControl::DispatchMessage(window, message);
    }
    int32_t SendMessage(YControl* control, YControlMessage& message, bool bubble) override {
        return YControl::SendMessage(control, message, bubble);
    }
    // The flag arrives as enabledOnly in YControl, so true leaves out disabled controls. Hidden
    // ones are left out either way.
    YControl* FindDeepestChildAt(YControl* window, YWindowPoint point, bool visibleOnly) override {
        return YControl::FindDeepestChildAt(window, {point.x, point.y}, visibleOnly);
    }
    void UpdateCursor(YControl* window) override { YControl::UpdateCursor(window); }
    bool IsInModalScope(YControl* window) override { return InModalScope(window); }
    // While a modal run lasts, a window it blocks hands its activation on to the modal window, so a
    // late focus change on the display never raises the owner over the dialog it waits for.
    void ActivateWindow(YControl* window) override {
        // CurrentModalWindow cannot be null in this branch, because InModalScope returns true
        // whenever no modal window exists.
        if (!InModalScope(window)) window = CurrentModalWindow();
        window->ActivateWindow();
    }
    // Without a back end or a system window the point is returned as constructed, so callers such
    // as GetMousePosition need no check of their own.
    YWindowPoint GetWindowMousePosition(YControl* window) override {
        YWindowPoint point;
        if (YWin32WindowSystem* backEnd = GetBackEnd(); backEnd && window->HasSystemWindow())
            backEnd->GetMousePosition(point, window);
        return point;
    }
    uint8_t GetInputState(YControl* window) override {
        uint8_t state = 0;
        if (YWin32WindowSystem* backEnd = GetBackEnd(); backEnd && window->HasSystemWindow())
            backEnd->GetInputState(state);
        return state;
    }
    void SetMousePosition(YControl* window, YWindowPoint point) override {
        if (YWin32WindowSystem* backEnd = GetBackEnd(); backEnd && window->HasSystemWindow())
            backEnd->SetMousePosition(window, point);
    }
    int32_t ScaleMetric(YControl* window, int32_t value) override {
        // Rounds to the nearest whole number, with halves away from zero, because the cast alone
        // would cut towards zero. At scale 1.5 a value of 5 gives 7.5 + 0.5 = 8, and -5 gives -8.
        const double scaled = value * window->GetStyle().GetScaleFactor();
        return static_cast<int32_t>(scaled + (scaled >= 0 ? 0.5 : -0.5));
    }
    // The pop-up is looked up on the control's window, so any control of that window gives the
    // same answer. A null control or one without a window gives false.
    bool HasOpenPopup(YControl* control) override {
        YControl* popup = control && control->GetWindow() ? control->GetWindow()->GetOpenPopup() : nullptr;
        return popup && popup->IsOpen();
    }
    void RequestClose(YControl* window) override { window->RequestClose(); }
    void OnWindowResized(YControl* window, int32_t width, int32_t height) override {
        window->OnWindowResized(width, height);
    }
    void OnCaptureLost(YControl* window) override { YControl::OnCaptureLost(window); }
    void OnMouseLeave(YControl* window) override { YControl::OnMouseLeave(window); }
    bool DropFiles(YControl* window, const YStringArray& paths) override {
        return YControl::DropFiles(window, paths);
    }
    // The two scale values are not used here. The style pass is invalidated before the new layout,
    // so that the layout does not work from the earlier pass.
    void ApplyWindowScale(YControl* window, double, double) override {
        YStylePass::Invalidate();
        window->Relayout();
    }
    YString GetCaption(YControl* window) override { return window->GetCaption(); }
    YTaggedEntryTable<16>& GetTaggedEntries(YControl* control) override {
        return control->GetTaggedEntries();
    }
    YWindowControlState GetWindowState(YControl* window) override {
        // A window destroyed by a handler during its own modal run ends the run as cancelled.
        if (!IsLive(window)) {
            YWindowControlState state;
            state.modalResult = YControl::kModalCancel;
            return state;
        }
        return window->GetWindowControlState();
    }
    void SetModalResult(YControl* window, int32_t result) override {
        // The window may be gone by the time its result arrives, and the result is then dropped.
        if (IsLive(window)) window->SetModalResultFromBackEnd(result);
    }
    void SetScreenPosition(YControl* window, YWindowPoint position) override {
        window->SetScreenPosition({position.x, position.y});
    }
    YControl* GetTopLevelWindow(YControl* control) override { return control->GetWindow(); }
    void ApplyStyle(YControl* window, YStyleBase* style) override {
        // A window that uses this very style has it applied again in full. Any other window is
        // only laid out anew.
        if (&window->GetWindowStyle() == style)
            window->ReapplyStyle();
        else
            window->Relayout();
    }
    void ClosePopupIfStyled(YControl* window, YSharedStyle* style) override {
        // The cast gives both pointers the same type before their addresses are compared. Only a
        // window using the given style closes its pop-up.
        if (static_cast<YSharedStyle*>(&window->GetWindowStyle()) == style) window->ClosePopup();
    }
    YWindowPoint GetClientSize(YControl* window) override {
        const YSize size = window->GetSize();
        return {size.width, size.height};
    }
    void InvalidateWholeWindow(YControl* window) override { window->InvalidateWholeWindow(); }
    void RequestFullRepaint(YControl* window) override {
        // The full repaint flag is set under the global paint lock, so it does not change while
        // other code holds that lock to paint.
        YLockGuard lock(&GetGlobalPaintLock());
        window->SetFullRepaint();
    }
    void PerformPaintDispatch(YControl* window) override { YControl::PerformPaintDispatch(window); }
    bool PerformBandedPaintDispatch(YControl* window, const YPaintBands& bands) override {
        // The bands are passed by address and belong to the caller, so they only have to last for
        // this call.
        return YControl::PerformPaintDispatch(window, &bands);
    }
    // Every window of the program takes keyboard input, so every one gets its style's tint.
    void GetFrameTint(YControl* window, YColor& tint) override { window->GetStyle().GetOverlayColor(tint, window); }
    void Invalidate(YControl* control) override { control->Invalidate(); }
    void PaintNow(YControl* window) override { window->PaintNow(); }
    void ExecutePendingChanges() override { YControl::ExecutePendingChanges(); }

    // Looks for the address among the root's children, which are the top-level windows. The
    // pointer is compared but never followed, so it may belong to a window already destroyed. A
    // control inside a window gives false.
    static bool IsLive(YControl* window) {
        const auto& roots = YControl::GetRoot().GetChildren();
        return std::find(roots.begin(), roots.end(), window) != roots.end();
    }
};

// Connects the control classes to the window system and has to run before the back end can reach
// them. The static instance lasts until the program ends, and calling this again while it is
// installed changes nothing.
void InstallControlServices() {
    static YControlServicesImpl services;
    if (GetControlServices() != &services) SetControlServices(&services);
}
