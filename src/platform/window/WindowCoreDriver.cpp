/*
 * Links the window table to an optional display driver: pixels and requests go out to the screen,
 * and reports of moves, exposure, focus and closing come back in. Outgoing calls copy the shared
 * driver pointer under the core mutex and call the driver after releasing it, so a slow driver
 * does not block the table. Incoming reports turn a native id into a window handle, update the
 * window's record where needed, and leave messages in queues instead of calling window procedures.
 * A native id of 0 marks a window that is not on a display, and detaching a driver sets it on
 * every record.
 */
#include "platform/window/WindowCoreState.h"

namespace platform::window {

using namespace core_state;

// ---- display driver ----

void InstallDriver(std::shared_ptr<DisplayDriver> driver) {
    Core& core = TheCore();
    // The driver is asked before the lock is taken, so its code does not run under the core mutex.
    // An empty answer leaves the current monitors in place.
    std::vector<Monitor> monitors = driver ? driver->QueryMonitors() : std::vector<Monitor>();
    // Declared before the lock guard, so they are destroyed after it: a replaced or lost driver
    // whose last reference is held here runs its destructor with the mutex free.
    std::shared_ptr<DisplayDriver> old;
    std::shared_ptr<DisplayDriver> lost;
    std::lock_guard lock(core.mutex);
    old.swap(core.driver);
    lost.swap(core.lostDriver);
    core.driver = std::move(driver);
    if (!monitors.empty()) core.monitors = monitors;
}

void RemoveDriver() {
    Core& core = TheCore();
    std::shared_ptr<DisplayDriver> driver;
    {
        std::lock_guard lock(core.mutex);
        driver.swap(core.driver);
        // With the ids at 0, the put functions return false and FindByNativeId matches no window,
        // so late reports from the old driver are ignored.
        for (auto& [handle, record] : core.windows) record.nativeId = 0;
    }
    // The driver goes here, outside the lock, once no call of another thread holds it any more.
}

bool HasDriver() {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    return core.driver != nullptr;
}

bool ShowMessageBox(const std::string& title, const std::string& text) {
    Core& core = TheCore();
    std::shared_ptr<DisplayDriver> driver;
    {
        std::lock_guard lock(core.mutex);
        driver = DriverLocked(core);
    }
    // Outside the lock: the box stays open until the user closes it.
    return driver && driver->ShowMessageBox(title, text);
}

uint64_t GetNativeId(Handle window) { return ReadField(window, &WindowRecord::nativeId, 0); }

namespace {
// Calls `put` with the driver and the window's native id, taken under the lock and used outside
// it; false when the window is unknown or not on a display.
template <typename Put>
bool PutThroughDriver(Handle window, Put put) {
    Core& core = TheCore();
    // This copy keeps the driver alive through the call even if another thread removes it
    // meanwhile.
    std::shared_ptr<DisplayDriver> driver;
    uint64_t id = 0;
    {
        std::lock_guard lock(core.mutex);
        const WindowRecord* record = Find(core, window);
        if (!record) return false;
        driver = DriverLocked(core);
        id = record->nativeId;
    }
    // The order matters: without a driver or with id 0, `put` is not called. The callbacks capture
    // their arguments by reference, which holds because they run before this function returns.
    return driver && id && put(*driver, id);
}
} // namespace

bool PutPixels(Handle window, const uint32_t* bgra, int32_t width, int32_t height, int32_t stride) {
    return PutThroughDriver(window, [&](DisplayDriver& driver, uint64_t id) {
        return driver.PutPixels(id, bgra, width, height, stride);
    });
}

bool PutPixelsAt(Handle window, const uint32_t* bgra, int32_t width, int32_t height, int32_t stride, int32_t x,
                 int32_t y) {
    return PutThroughDriver(window, [&](DisplayDriver& driver, uint64_t id) {
        return driver.PutPixelsAt(id, bgra, width, height, stride, x, y);
    });
}

bool PutPixelsQueuedAt(Handle window, const uint32_t* bgra, int32_t width, int32_t height, int32_t stride,
                       int32_t x, int32_t y) {
    return PutThroughDriver(window, [&](DisplayDriver& driver, uint64_t id) {
        return driver.PutPixelsQueuedAt(id, bgra, width, height, stride, x, y);
    });
}

void WaitForPuts() {
    Core& core = TheCore();
    std::shared_ptr<DisplayDriver> driver;
    {
        std::lock_guard lock(core.mutex);
        driver = DriverLocked(core);
    }
    // Waiting happens outside the lock, so other threads can go on using the window table. Without
    // a driver it returns at once.
    if (driver) driver->WaitForPuts();
}

std::unique_ptr<DisplayPixels> AllocateDisplayPixels(int32_t width, int32_t height) {
    Core& core = TheCore();
    std::shared_ptr<DisplayDriver> driver;
    {
        std::lock_guard lock(core.mutex);
        driver = DriverLocked(core);
    }
    return driver ? driver->AllocateDisplayPixels(width, height) : nullptr;
}

Handle FindByNativeId(uint64_t nativeId) {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    // Windows that are not on a display share the id 0, so searching for it would return an
    // arbitrary one of them.
    if (nativeId == 0) return 0;
    for (auto& [handle, record] : core.windows)
        if (record.nativeId == nativeId) return handle;
    return 0;
}

void DriverWindowPlaced(uint64_t nativeId, const Rect& screen) {
    Handle window = FindByNativeId(nativeId);
    if (!window) return;
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    // Looked up again because the lock was released after FindByNativeId, and the window may have
    // been destroyed in between.
    WindowRecord* record = Find(core, window);
    // A child's rectangle is relative to its parent, so a screen rectangle must not be stored in
    // it.
    if (!record || record->parent) return;
    const Rect old = record->rect;
    // A report that matches the stored rectangle, such as the echo of a placement already
    // recorded, posts nothing.
    if (old == screen) return;
    record->rect = screen;
    // The screen moved the window itself; the window hears of it through its queue.
    if (old.left != screen.left || old.top != screen.top)
        PostLocked(core, window, record->thread, msg::kMove, 0, PackPoint(screen.left, screen.top));
    // Move and size are judged separately: going from (0, 0, 100, 100) to (10, 0, 110, 100) posts
    // only the move, while (0, 0, 120, 100) posts only the size, packed as 120 and 100.
    if (old.Width() != screen.Width() || old.Height() != screen.Height())
        PostLocked(core, window, record->thread, msg::kSize, 0, PackPoint(screen.Width(), screen.Height()));
}

void DriverWindowMapped(uint64_t nativeId) {
    Handle window = FindByNativeId(nativeId);
    if (!window) return;
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    WindowRecord* record = Find(core, window);
    // A window that is not marked minimized is left alone, so an ordinary mapping causes no extra
    // repaint or size message.
    if (!record || !record->minimized) return;
    record->minimized = false;
    record->invalid = true;
    // The update area is in client coordinates: a window at (100, 50, 500, 350) gets (0, 0, 400,
    // 300), its whole surface.
    record->invalidRect = {0, 0, record->rect.Width(), record->rect.Height()};
    PostLocked(core, window, record->thread, msg::kSize, 0, PackPoint(record->rect.Width(), record->rect.Height()));
}

void DriverWindowExposed(uint64_t nativeId, const Rect& client) {
    if (Handle window = FindByNativeId(nativeId)) InvalidateRect(window, &client);
}

void DriverCloseRequested(uint64_t nativeId) {
    // The handle is checked first because a message posted to window 0 would land in the calling
    // thread's own queue.
    if (Handle window = FindByNativeId(nativeId)) PostMessage(window, msg::kClose, 0, 0);
}

void DriverWindowDestroyed(uint64_t nativeId) {
    Handle window = FindByNativeId(nativeId);
    if (!window) return;
    {
        Core& core = TheCore();
        std::lock_guard lock(core.mutex);
        // The id is cleared before the close message is posted, so code that handles the message
        // no longer draws to the vanished native window.
        if (WindowRecord* record = Find(core, window)) record->nativeId = 0;
    }
    PostMessage(window, msg::kClose, 0, 0);
}

void DriverFocusChanged(uint64_t nativeId, bool gained) {
    Handle window = FindByNativeId(nativeId);
    if (!window) return;
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    WindowRecord* record = Find(core, window);
    // A report that comes while the program is moving the focus tells of the focus it is leaving.
    if (!record || core.focusRequestsUnderway > 0) return;
    // Nor does a window the program has hidden since take the keys from a report.
    if (gained && core.focus != window && record->visible) {
        // The window that had the focus is kept to be passed as wParam. A later loss report for it
        // then matches neither branch and cannot clear the new focus.
        const Handle old = core.focus;
        core.focus = window;
        core.foreground = window;
        PostLocked(core, window, record->thread, msg::kSetFocus, old, 0);
    } else if (!gained && core.focus == window) {
        core.focus = 0;
        // Until one of the program's windows gains the keys again, none is in front.
        if (core.foreground == window) core.foreground = 0;
        PostLocked(core, window, record->thread, msg::kKillFocus, 0, 0);
    }
}

void DriverDisplayLost() {
    Core& core = TheCore();
    {
        std::lock_guard lock(core.mutex);
        // The driver is parked, not destroyed, until InstallDriver or ResetForTesting releases it.
        // The check matters on a repeated report: moving an empty pointer would overwrite the
        // parked driver and could destroy it under the lock.
        if (core.driver) core.lostDriver = std::move(core.driver);
        for (auto& [handle, record] : core.windows) record.nativeId = 0;
        // Every loop ends: a loop that waits for its windows would otherwise wait for ever.
        for (auto& [thread, queue] : core.queues) {
            // The flag is set before the wake, under the mutex, so a woken thread finds it when it
            // checks its queue.
            queue->quit = true;
            queue->wake.notify_all();
        }
    }
}

// ---- tests ----

void ResetForTesting() {
    Core& core = TheCore();
    // As in InstallDriver, these outlive the lock guard, so the drivers are released after the
    // mutex is free.
    std::shared_ptr<DisplayDriver> driver;
    std::shared_ptr<DisplayDriver> lost;
    std::lock_guard lock(core.mutex);
    lost.swap(core.lostDriver);
    core.windows.clear();
    core.zOrder.clear();
    core.timers.clear();
    // The queues are emptied but stay in the map. Clearing `quit` lets a thread's loop run again
    // after a lost display ended it.
    for (auto& [thread, queue] : core.queues) {
        queue->posted.clear();
        queue->keys.reset();
        queue->quit = false;
        queue->paintedLast = false;
    }
    core.focus = core.foreground = core.capture = 0;
    core.cursor = {};
    core.keys.reset();
    core.keysToDisplayWindow.reset();
    core.keyPressedIn = {};
    core.lastClick = {};
    core.currentCursor = cursor::kArrow;
    core.pictureCursors.clear();
    core.pictureSizes.clear();
    core.pictureHotSpots.clear();
    core.drops.clear();
    core.clipboard.clear();
    driver.swap(core.driver);
    core.Defaults();
}

void SetDpiFunctionsForTesting(bool forWindow, bool forMonitor, bool awareness) {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    core.dpiForWindow = forWindow;
    core.dpiForMonitor = forMonitor;
    core.dpiAwarenessFunction = awareness;
}

void SetDefaultProcedureObserverForTesting(DefaultProcedureObserver observer) {
    // The pointer is atomic and needs no core mutex. Release order makes what the test wrote
    // beforehand visible to a thread that loads the pointer with acquire order.
    g_defaultObserver.store(observer, std::memory_order_release);
}

} // namespace platform::window
