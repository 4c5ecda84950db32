// Pop-up windows, window positions on screen and the pointer: placing a window at the mouse or
// below a control inside the work area, pop-ups run at the cursor, the context menu, cursor
// updates and pointer moves.

#include "gui/control/YContextMenu.h"
#include "gui/control/YControl.h"
#include "gui/control/YStyleBase.h"

#include "gui/control/WindowBackEnd.h"
#include "gui/window/YControlServices.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindows.h"

#include <algorithm>
#include <cmath>

namespace {
// Holds the one presenter the whole program shares, built on the first call.
// SetContextMenuPresenter replaces it and OpenContextMenu runs it, so both reach the same object.
YContextMenuPresenter& MenuPresenter() {
    static YContextMenuPresenter presenter;
    return presenter;
}
} // namespace

// Setting an empty presenter turns the context menu off, because OpenContextMenu then returns
// false before it touches the control.
void SetContextMenuPresenter(YContextMenuPresenter presenter) { MenuPresenter() = std::move(presenter); }
const YContextMenuPresenter& GetContextMenuPresenter() { return MenuPresenter(); }

// Runs the presenter with a single "Help" entry and hands the choice to the help presenter. A true
// result means the menu was shown, even if nothing was chosen, and OnMessage then counts the
// right-button release as handled. With no presenter or no help text near the control it returns
// false, and the message goes on to other handlers.
bool OpenContextMenu(YControl& control) {
    const YContextMenuPresenter& presenter = MenuPresenter();
    if (!presenter) return false;
    if (control.GetNearestHelpText().IsEmpty()) return false;
    const YString help = control.GetContextHelpText();
    YStringArray items;
    items.Add(YString("Help"));
    const std::weak_ptr<char> alive = control.GetAliveToken();
    const int32_t chosen = presenter(control, items);
    // The menu runs its own loop: the control may be gone when it returns.
    if (chosen == 0 && !alive.expired())
        if (const YHelpPresenter& help_ = GetHelpPresenter()) help_(control, help);
    return true;
}

// --- Screen positions ---

YPoint YControl::ClientToScreen(YPoint point) const {
    // A top-level window may have no m_window, so the control stands in for its own window here
    // and in the methods below.
    const YControl* window = m_window ? m_window : this;
    const YPoint inWindow = GetPositionInWindow();
    YPoint origin = window->m_screenPosition;
    // A native window is asked for its real rectangle, and m_screenPosition serves only while
    // there is none. With the window at (100, 200), the control at (10, 30) inside it and the
    // point (0, 20), the result is (110, 250).
    if (YWin32WindowSystem* backEnd = WindowBackEnd(); backEnd && window->m_hasNativeWindow) {
        YWindowRect rect;
        backEnd->GetWindowRectangle(rect, const_cast<YControl*>(window));
        origin = {rect.left, rect.top};
    }
    return {origin.x + inWindow.x + point.x, origin.y + inWindow.y + point.y};
}

YPoint YControl::GetMousePosition() const {
    const YControl* window = m_window ? m_window : this;
    YWindowPoint point;
    if (YControlServices* services = GetControlServices())
        point = services->GetWindowMousePosition(const_cast<YControl*>(window));
    return WindowToControl(point);
}

YPoint YControl::GetMouseScreenPosition() const {
    const YControl* window = m_window ? m_window : this;
    YWin32WindowSystem* backEnd = WindowBackEnd();
    if (!backEnd || !window->m_hasNativeWindow) return {0, 0};
    YWindowPoint point;
    backEnd->GetCursorScreenPosition(point);
    return {point.x, point.y};
}

// Takes and returns control coordinates. The caller gets the point back only if the pointer really
// moved; in every other case it gets the fallback and the pointer stays where it was.
YPoint YControl::SetMousePosition(YPoint point, YPoint fallback, bool noMove) {
    YControl* window = m_window ? m_window : this;
    YWin32WindowSystem* backEnd = WindowBackEnd();
    if (noMove || !backEnd || !window->m_hasNativeWindow || !backEnd->AreCursorMovesAllowed())
        return fallback;
    const YPoint origin = GetPositionInWindow();
    if (!backEnd->SetMousePosition(window, {origin.x + point.x, origin.y + point.y})) return fallback;
    return point;
}

void YControl::GetWorkAreaSize(int32_t& width, int32_t& height) const {
    width = height = 0;
    YWin32WindowSystem* backEnd = WindowBackEnd();
    if (!backEnd) return;
    YControl* window = const_cast<YControl*>(m_window ? m_window : this);
    YWindowRect area;
    backEnd->GetWindowWorkArea(area, window);
    // The edges are inclusive, hence the + 1, and the size is divided by the window's scale. An
    // area from 0 to 1919 at scale 1.5 gives 1920 / 1.5 = 1280. A scale that is not positive
    // counts as 1, which also keeps the division valid. Without a back end both sizes stay 0.
    double scale = backEnd->GetWindowScale(window);
    if (!(scale > 0)) scale = 1.0;
    width = static_cast<int32_t>((area.right - area.left + 1) / scale);
    height = static_cast<int32_t>((area.bottom - area.top + 1) / scale);
}

// Clamps the requested top-left corner to the work area, then moves the native window or, before
// one exists, stores the place for ClientToScreen to read. In an area from 0 to 1919, a window 300
// wide asked to x = 1800 lands at 1620. One 2000 wide gets -80 from the inner step and 0 from the
// outer. Without a back end the position is stored unclamped.
void YControl::MoveWindowOnScreen(YPoint position) {
    YControl* window = m_window ? m_window : this;
    if (YWin32WindowSystem* backEnd = WindowBackEnd()) {
        YWindowRect area;
        const YWindowPoint at{position.x, position.y};
        backEnd->GetWorkArea(area, &at);
        // The right and bottom edges first, so that a window larger than the area keeps its top-left
        // corner in it.
        position.x = std::max(std::min(position.x, area.right + 1 - window->m_size.width), area.left);
        position.y = std::max(std::min(position.y, area.bottom + 1 - window->m_size.height), area.top);
        if (window->m_hasNativeWindow) {
            backEnd->SetWindowPosition(window, {position.x, position.y});
            return;
        }
    }
    window->m_screenPosition = position;
}

// --- Pop-ups ---

void YControl::PopupAtMouse(YControl* owner, int32_t option) {
    YControl* window = m_window ? m_window : this;
    window->moveToScreenCenter = false;
    window->saveWindowPos = false;
    // The layout comes before the move because MoveWindowOnScreen clamps with m_size.
    if (!window->m_laidOut) window->LayoutWindow();
    YPoint position;
    // Option 1 with an owner puts the pop-up's corner at the owner's bottom left. Any other
    // option, or a missing owner, uses the pointer.
    if (option == 1 && owner) {
        position = owner->ClientToScreen({0, owner->m_size.height});
    } else if (YWin32WindowSystem* backEnd = WindowBackEnd()) {
        YWindowPoint pointer;
        backEnd->GetCursorScreenPosition(pointer);
        position = {pointer.x, pointer.y};
    }
    window->MoveWindowOnScreen(position);
    // The pop-up is recorded on the owner's window, where ClosePopup looks for it, together with
    // its alive token.
    if (owner && owner->m_window) {
        owner->m_window->m_openPopup = window;
        owner->m_window->m_openPopupAlive = window->m_alive;
    }
}

// Unlike PopupAtMouse, this blocks in ExecuteModal and returns its result. The pop-up is recorded
// on the window's own m_owner for the length of the run.
int32_t YControl::PopupAtCursor() {
    YControl* window = m_window ? m_window : this;
    window->saveWindowPos = false;
    window->LayoutWindow();
    if (YWin32WindowSystem* backEnd = WindowBackEnd()) {
        YWindowPoint pointer;
        backEnd->GetCursorScreenPosition(pointer);
        window->MoveWindowOnScreen({pointer.x, pointer.y});
    }
    YControl* owner = window->m_owner;
    // Without an owner this token stays empty and counts as expired, so the check after the run
    // never touches a null owner.
    std::weak_ptr<char> ownerAlive;
    if (owner) {
        ownerAlive = owner->m_alive;
        owner->m_openPopup = window;
        owner->m_openPopupAlive = window->m_alive;
    }
    const int32_t result = window->ExecuteModal();
    // Either window may have gone during the run.
    if (!ownerAlive.expired() && (owner->GetOpenPopup() == window || owner->GetOpenPopup() == nullptr)) {
        owner->m_openPopup = nullptr;
        owner->m_openPopupAlive.reset();
    }
    return result;
}

void YControl::ClosePopup() {
    YControl* window = m_window ? m_window : this;
    YControl* popup = window->GetOpenPopup();
    // The record is cleared before the pop-up closes, so a handler that calls ClosePopup again
    // during the close does not find the same pop-up.
    window->m_openPopup = nullptr;
    window->m_openPopupAlive.reset();
    if (!popup) return;
    // A pop-up in a modal run has to end that run, which returns control to the caller waiting in
    // ExecuteModal. Others are simply closed.
    if (popup->m_modalRunning)
        popup->EndModal(kModalCancel);
    else if (popup->m_open || popup->m_shown)
        popup->CloseWindow();
}

// --- Cursor ---

void YControl::UpdateCursor(YControl* window) {
    YWin32WindowSystem* backEnd = WindowBackEnd();
    if (!backEnd || !window) return;
    if (window->m_window) window = window->m_window;
    YControl* hovered = window->m_hovered ? window->m_hovered : window;
    int32_t kind = GetWindows()->GetForcedCursor();
    // A forced kind of -1 means nothing is forced, and the hovered control then decides by its hit
    // area at the pointer.
    if (kind == -1) {
        YWindowPoint position;
        if (YControlServices* services = GetControlServices())
            position = services->GetWindowMousePosition(window);
        kind = hovered->GetHitArea(hovered->WindowToControl(position));
    }
    if (kind <= kHitNone) {
        backEnd->ClearBorderCursor(window);
        return;
    }
    // The style names the picture of the kind; the back end shows it (or the system's cursor).
    window->GetStyle().GetCursor(*hovered, kind);
    backEnd->SetMouseCursor(window, nullptr, kind);
}
