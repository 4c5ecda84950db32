/*
 * Swaps a forced busy cursor for the normal one and back: the suspend call notes the forced cursor
 * in the caller's state, and the restore call reads that same state, so the two belong in pairs.
 */
#include "gui/dialogs/windows/YForcedCursor.h"

#include "gui/control/YControl.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindows.h"

namespace {

void UpdateForegroundCursor() {
    YWindows* windows = GetWindows();
    YWin32WindowSystem* backEnd = windows ? windows->GetBackEnd() : nullptr;
    if (!backEnd) return;
    if (YControl* foreground = backEnd->GetForegroundWindowObject()) YControl::UpdateCursor(foreground);
}

} // namespace

void SuspendForcedCursor(YForcedCursorState& state, YControl* control) {
    state.control = control;
    YWindows* windows = GetWindows();
    state.savedForcedCursor = windows ? windows->GetForcedCursor() : -1;
    if (windows && state.savedForcedCursor == 1) windows->EndBusyCursor();
    UpdateForegroundCursor();
}

void RestoreForcedCursor(const YForcedCursorState& state) {
    YWindows* windows = GetWindows();
    if (!windows) return;
    // The second test keeps a busy cursor that is already back from being started twice.
    if (state.savedForcedCursor == 1 && windows->GetForcedCursor() != 1) windows->BeginBusyCursor();
    UpdateForegroundCursor();
}
