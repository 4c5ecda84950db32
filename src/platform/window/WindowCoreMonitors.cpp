/*
 * Answers questions about monitors, DPI, dropped files, the clipboard and the clock from the
 * shared Core, each under its mutex. A monitor handle is the monitor's position in the list plus
 * one, so 0 means none. The clipboard functions release the mutex before calling the display
 * driver, holding their own reference to it. The manual clock replaces real time for message
 * times, double clicks and timers alike.
 */
#include "platform/window/WindowCoreState.h"

namespace platform::window {

using namespace core_state;

// ---- monitors and DPI ----

void SetMonitors(const std::vector<Monitor>& monitors) {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    // Replacing the list changes what existing handles refer to. If none is marked primary the
    // first one is, so a list that is not empty has a primary monitor.
    core.monitors = monitors;
    if (!core.monitors.empty() &&
        std::none_of(core.monitors.begin(), core.monitors.end(), [](const Monitor& m) { return m.primary; }))
        core.monitors.front().primary = true;
}

std::vector<Monitor> GetMonitors() {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    return core.monitors;
}

// With nearest false, a point outside all monitors gives the primary monitor, not 0. Zero comes
// back only when the list is empty.
MonitorHandle MonitorFromPoint(Point screen, bool nearest) {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    return MonitorFromPointLocked(core, screen, nearest);
}

MonitorHandle MonitorFromWindow(Handle window) {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    // The monitor with the largest overlap wins; without any overlap it is the one nearest to the
    // rectangle's centre. An unknown window counts as an empty rectangle at 0,0.
    return MonitorFromRectLocked(core, ScreenRectLocked(core, window));
}

bool GetMonitorInfo(MonitorHandle monitor, Monitor& info) {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    // Handles run from 1 to the size of the list; outside that, info is left as it was.
    if (monitor == 0 || monitor > core.monitors.size()) return false;
    info = core.monitors[monitor - 1];
    return true;
}

Rect GetPrimaryWorkArea() {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    for (const Monitor& monitor : core.monitors)
        if (monitor.primary) return monitor.workArea;
    return {};
}

// Offers just the functions whose switches in Core are on. The others keep their default value in
// the result, so a caller must test each before use.
DpiFunctions FindDpiFunctions() {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    DpiFunctions functions;
    if (core.dpiForWindow) functions.dpiForWindow = &DpiForWindowFunction;
    if (core.dpiForMonitor) functions.dpiForMonitor = &DpiForMonitorFunction;
    if (core.dpiAwarenessFunction) functions.setProcessAwareness = &SetAwarenessFunction;
    return functions;
}

int32_t GetProcessDpiAwareness() {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    return core.dpiAwareness;
}

// ---- dropped files ----

uint32_t CountDroppedFiles(uint64_t drop) {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    auto it = core.drops.find(drop);
    // An unknown drop and one already finished both count as 0 files.
    return it == core.drops.end() ? 0 : static_cast<uint32_t>(it->second.size());
}

bool GetDroppedFile(uint64_t drop, uint32_t index, std::string& path) {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    auto it = core.drops.find(drop);
    if (it == core.drops.end() || index >= it->second.size()) return false;
    path = it->second[index];
    return true;
}

// Frees the paths kept since InjectDropFiles. The receiver of kDropFiles calls it last, because
// the drop's number finds nothing afterwards. An unknown number is ignored.
void FinishDrop(uint64_t drop) {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    core.drops.erase(drop);
}

// The window's accept-files style bit is the one switch: set at creation, changed here.
void AcceptDroppedFiles(Handle window, bool accept) {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    if (WindowRecord* record = Find(core, window))
        record->exStyle =
            accept ? record->exStyle | kExStyleAcceptFiles : record->exStyle & ~kExStyleAcceptFiles;
}

bool AcceptsDroppedFiles(Handle window) {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    const WindowRecord* record = Find(core, window);
    return record && (record->exStyle & kExStyleAcceptFiles) != 0;
}

// ---- clipboard ----

void SetClipboardText(const std::string& text) {
    Core& core = TheCore();
    std::shared_ptr<DisplayDriver> driver;
    {
        std::lock_guard lock(core.mutex);
        // Also kept here, because without a driver this copy is the clipboard that
        // ReadClipboardText returns.
        core.clipboard = text;
        driver = DriverLocked(core);
    }
    if (driver) driver->OfferClipboardText(text);
}

// A failed read looks the same as an empty clipboard here; ReadClipboardText tells them apart.
std::string GetClipboardText() {
    std::string text;
    ReadClipboardText(text);
    return text;
}

bool ReadClipboardText(std::string& text) {
    Core& core = TheCore();
    std::shared_ptr<DisplayDriver> driver;
    {
        std::lock_guard lock(core.mutex);
        driver = DriverLocked(core);
        if (!driver) {
            text = core.clipboard;
            return true;
        }
    }
    // With a display the clipboard is the display's: what this program put there earlier may
    // have been replaced by another program since, so it is no answer when the read fails.
    if (driver->ReadClipboardText(text)) return true;
    // The driver may have written to text before it failed, so the caller gets an empty string and
    // false.
    text.clear();
    return false;
}

// ---- clock ----

uint32_t GetTickCount() {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    return NowLocked(core);
}

void UseManualClock(bool manual, uint32_t start) {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    core.manualClock = manual;
    core.manualTime = start;
}

void AdvanceManualClock(uint32_t milliseconds) {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    core.manualTime += milliseconds;
    // Threads waiting in GetMessage do not notice manual time passing and sleep for up to 1000 ms;
    // waking them all lets timers that are now due fire at once.
    NotifyAll(core);
}

} // namespace platform::window
