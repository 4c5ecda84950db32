/*
 * Keeps the window classes and windows in one Core shared by all threads and tells the display
 * driver and the window procedures about changes. Functions that involve either of them first
 * change the record under the core's mutex and copy out what they need, then release the lock and
 * make the calls, because a procedure may call back into these functions. A window can vanish
 * during such a call, so its record is looked up again afterwards. Hiding the window that has the
 * keys or the front takes one more step: ShowNativeWindow picks an heir under the lock, and
 * HandOver gives it the keys once the display has hidden the window.
 */
#include "platform/window/WindowCoreState.h"

namespace platform::window {

using namespace core_state;

// ---- classes ----

bool RegisterWindowClass(const std::string& name, uint32_t classStyle, Procedure procedure) {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    // A name that is taken is refused, not replaced. A class without a procedure is refused
    // because CreateNativeWindow calls the procedure unconditionally.
    if (core.classes.count(name) || !procedure) return false;
    core.classes[name] = {classStyle, procedure};
    return true;
}

// Windows of the class live on: each took its own copy of the style and the procedure when it was
// made.
bool UnregisterWindowClass(const std::string& name) {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    if (name == "STATIC") return false;
    return core.classes.erase(name) != 0;
}

bool IsWindowClassRegistered(const std::string& name) {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    return core.classes.count(name) != 0;
}

// ---- windows ----

uint64_t CurrentThreadId() {
    // Drawn from a counter at the thread's first call and kept until the thread ends; it is not
    // the system's thread id.
    thread_local uint64_t id = g_nextThreadId.fetch_add(1);
    return id;
}

Handle CreateNativeWindow(uint32_t exStyle, const std::string& className, const std::string& title,
                          uint32_t style, int32_t x, int32_t y, int32_t width, int32_t height,
                          Handle parent) {
    Core& core = TheCore();
    Handle handle = 0;
    Procedure procedure = nullptr;
    std::shared_ptr<DisplayDriver> driver;
    WindowDescription description;
    {
        std::lock_guard lock(core.mutex);
        // Class and parent are both checked before a handle is taken, so a refused call leaves no
        // record behind.
        auto cls = core.classes.find(className);
        if (cls == core.classes.end()) return 0;
        if (parent && !Find(core, parent)) return 0;
        handle = core.nextHandle++;
        WindowRecord& record = core.windows[handle];
        record.className = className;
        record.classStyle = cls->second.style;
        record.procedure = procedure = cls->second.procedure;
        record.title = title;
        record.style = style;
        record.exStyle = exStyle;
        // A negative size counts as 0: x = 10 with width = -5 gives left = right = 10.
        record.rect = {x, y, x + std::max(0, width), y + std::max(0, height)};
        record.parent = parent;
        record.thread = CurrentThreadId();
        QueueOf(core, record.thread);
        // The end of zOrder is the front, so a new window starts on top.
        core.zOrder.push_back(handle);
        driver = DriverLocked(core);
        // The parent was found above under this same lock, so the second Find cannot come back
        // empty.
        description = {handle,
                       title,
                       style,
                       exStyle,
                       ScreenRectLocked(core, handle),
                       parent ? Find(core, parent)->nativeId : 0};
    }
    if (driver) {
        const uint64_t id = driver->CreateNativeWindow(description);
        std::lock_guard lock(core.mutex);
        // The reference from above may be stale by now, as another thread can destroy the window
        // while the lock is released.
        if (WindowRecord* record = Find(core, handle)) record->nativeId = id;
    }
    // Sent after the native id is stored, so that a title or position set by the procedure during
    // kCreate reaches the driver too.
    procedure(handle, msg::kCreate, 0, 0);
    return handle;
}

// Works from the leaves up: each child goes with its own children, then the window hears kDestroy
// while its record still exists, so its procedure can still read the title or the user data. The
// record is removed after that.
bool DestroyNativeWindow(Handle window) {
    Core& core = TheCore();
    std::vector<Handle> children;
    Procedure procedure = nullptr;
    {
        std::lock_guard lock(core.mutex);
        WindowRecord* record = Find(core, window);
        if (!record) return false;
        procedure = record->procedure;
        // The handles are gathered first because each recursive call erases from core.windows,
        // which must not happen inside a loop over it.
        for (auto& [handle, child] : core.windows)
            if (child.parent == window) children.push_back(handle);
    }
    for (Handle child : children) DestroyNativeWindow(child);
    if (GetCapture() == window) ReleaseCapture();
    procedure(window, msg::kDestroy, 0, 0);
    uint64_t nativeId = 0;
    std::shared_ptr<DisplayDriver> driver;
    {
        std::lock_guard lock(core.mutex);
        WindowRecord* record = Find(core, window);
        // The window may have gone while the lock was released; the cleanup is then done already
        // and the answer is still true.
        if (!record) return true;
        // Read before the erase below, which ends the record's life.
        nativeId = record->nativeId;
        core.windows.erase(window);
        // The window's place in the order, its timers and the focus, front and click that name it
        // go under the same lock as the record, so no other thread finds them pointing at a window
        // that is gone.
        core.zOrder.erase(std::remove(core.zOrder.begin(), core.zOrder.end(), window), core.zOrder.end());
        std::erase_if(core.timers, [&](const Timer& t) { return t.window == window; });
        if (core.focus == window) core.focus = 0;
        if (core.foreground == window) core.foreground = 0;
        if (core.lastClick.window == window) core.lastClick = {};
        driver = DriverLocked(core);
    }
    if (driver && nativeId) driver->DestroyNativeWindow(nativeId);
    return true;
}

bool IsWindow(Handle window) {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    return Find(core, window) != nullptr;
}

std::string GetClassName(Handle window) { return ReadField(window, &WindowRecord::className, std::string()); }

int64_t GetUserData(Handle window) { return ReadField(window, &WindowRecord::userData, 0); }

void SetUserData(Handle window, int64_t value) { WriteField(window, &WindowRecord::userData, value); }

Procedure GetWindowProcedure(Handle window) { return ReadField(window, &WindowRecord::procedure, nullptr); }

uint32_t GetWindowStyle(Handle window) { return ReadField(window, &WindowRecord::style, 0); }

void SetWindowStyle(Handle window, uint32_t style) { WriteField(window, &WindowRecord::style, style); }

uint32_t GetWindowExStyle(Handle window) { return ReadField(window, &WindowRecord::exStyle, 0); }

std::string GetWindowTitle(Handle window) { return ReadField(window, &WindowRecord::title, std::string()); }

void SetWindowTitle(Handle window, const std::string& title) {
    Core& core = TheCore();
    std::shared_ptr<DisplayDriver> driver;
    uint64_t id = 0;
    {
        std::lock_guard lock(core.mutex);
        WindowRecord* record = Find(core, window);
        if (!record) return;
        record->title = title;
        // The shared pointer keeps the driver alive for the call below, which runs after the lock
        // is released. With id 0 the display has no such window, and the title stays in the record
        // only.
        driver = DriverLocked(core);
        id = record->nativeId;
    }
    if (driver && id) driver->SetNativeTitle(id, title);
}

// The window in front that takes the keys and the front from a top-level window going from the
// screen: the topmost other shown top-level window of the same thread.
static Handle HeirLocked(Core& core, Handle leaving, uint64_t thread) {
    // Walks from the front backwards: with zOrder {3, 5, 8} and 8 leaving, 5 is tried before 3.
    for (auto it = core.zOrder.rbegin(); it != core.zOrder.rend(); ++it) {
        const WindowRecord* record = Find(core, *it);
        if (*it != leaving && record && record->visible && !record->minimized && !record->parent &&
            record->thread == thread)
            return *it;
    }
    return 0;
}

// A window that had the keys or the front hands them on as it goes from the screen: the heir is in
// front already (see ShowNativeWindow) and takes the keys. The display reports the keys leaving the
// hidden window too, as the program's own doing: until the keys are handed on, its reports are
// not taken (the hide counts as a focus change underway).
static void HandOver(Core& core, Handle leaving, Handle heir) {
    bool hadKeys = false;
    {
        std::lock_guard lock(core.mutex);
        // Asked anew, since the messages and driver calls after the hide may have moved the focus.
        // The focus can be on a child, so its top-level window is compared.
        hadKeys = core.focus && TopLevelLocked(core, core.focus) == leaving;
    }
    // Without an heir the focus is cleared only if the leaving window still holds it; a focus that
    // went elsewhere in the meantime stays.
    if (heir)
        SetFocus(heir);
    else if (hadKeys)
        SetFocus(0);
    // Takes back the count that ShowNativeWindow added, and only after SetFocus, so that the
    // display's late reports stay ignored until the keys have moved. Each hide that added one must
    // end here exactly once.
    std::lock_guard lock(core.mutex);
    --core.focusRequestsUnderway;
}

// Answers whether the window was visible before, not whether the call worked; an unknown window
// gives false as well.
bool ShowNativeWindow(Handle window, int32_t command) {
    Core& core = TheCore();
    bool handOver = false;
    Handle heir = 0;
    bool wasVisible = false;
    bool visibilityChanged = false;
    bool sizeMessage = false;
    uint64_t sizeKind = 0;
    Rect rect;
    Procedure procedure = nullptr;
    std::shared_ptr<DisplayDriver> driver;
    uint64_t id = 0;
    {
        std::lock_guard lock(core.mutex);
        WindowRecord* record = Find(core, window);
        if (!record) return false;
        wasVisible = record->visible;
        procedure = record->procedure;
        switch (command) {
        case kShowHide:
            record->visible = false;
            // Only a visible top-level window hands over, and only if it is in front or the focus
            // is on it or inside it. Hiding a child moves neither.
            handOver = wasVisible && !record->parent &&
                       (core.foreground == window || (core.focus && TopLevelLocked(core, core.focus) == window));
            if (handOver) {
                // Counted under the lock that hides the window, before the driver can report the
                // loss of the keys.
                ++core.focusRequestsUnderway;
                heir = HeirLocked(core, window, record->thread);
                core.foreground = heir;
                if (heir) Raise(core, heir);
            }
            break;
        case kShowMinimize:
            // A minimised window still counts as visible, so IsWindowVisible answers true for it.
            record->visible = true;
            record->minimized = true;
            sizeMessage = true;
            sizeKind = 1;
            break;
        case kShowRestore:
            // Read before the flag is cleared, so that only a window that really was minimised
            // gets kSize.
            sizeMessage = record->minimized;
            record->minimized = false;
            record->visible = true;
            Raise(core, window);
            break;
        default:
            record->minimized = false;
            record->visible = true;
            Raise(core, window);
            // Unlike kShowRestore, this also brings a top-level window to the foreground.
            if (!record->parent) core.foreground = window;
            break;
        }
        visibilityChanged = wasVisible != record->visible;
        // A window that comes onto the screen is painted whole. The area is in its own
        // coordinates: a 200 x 100 window at (50, 60) gets {0, 0, 200, 100}. Showing a window that
        // is visible already marks nothing.
        if (record->visible && visibilityChanged) {
            record->invalid = true;
            record->invalidRect = {0, 0, record->rect.Width(), record->rect.Height()};
        }
        rect = record->rect;
        driver = DriverLocked(core);
        id = record->nativeId;
    }
    if (visibilityChanged) procedure(window, msg::kShowWindow, command != kShowHide, 0);
    // Minimising leaves the rectangle alone, so the message carries the normal size and only its
    // kind, 1, tells the difference.
    if (sizeMessage) procedure(window, msg::kSize, sizeKind, PackPoint(rect.Width(), rect.Height()));
    if (driver && id) {
        if (command == kShowMinimize)
            driver->MinimizeNativeWindow(id);
        else
            driver->ShowNativeWindow(id, command != kShowHide);
    }
    if (handOver) HandOver(core, window, heir);
    if (command != kShowHide) {
        std::lock_guard lock(core.mutex);
        NotifyAll(core);
    }
    return wasVisible;
}

// Looks at the window's own flag only; a shown child of a hidden parent still gives true.
bool IsWindowVisible(Handle window) {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    const WindowRecord* record = Find(core, window);
    return record && record->visible;
}

bool IsWindowMinimized(Handle window) {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    const WindowRecord* record = Find(core, window);
    return record && record->minimized;
}

bool SetWindowPosition(Handle window, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags) {
    Core& core = TheCore();
    Rect old;
    Rect now;
    Procedure procedure = nullptr;
    std::shared_ptr<DisplayDriver> driver;
    uint64_t id = 0;
    Point screenOrigin;
    {
        std::lock_guard lock(core.mutex);
        WindowRecord* record = Find(core, window);
        if (!record) return false;
        // Both start equal, so whatever the flags exclude stays as it was.
        old = now = record->rect;
        if (!(flags & kPlaceNoMove)) {
            // The old size moves along: {10, 10, 110, 60} moved to (30, 40) becomes {30, 40, 130,
            // 90}.
            now.right = x + old.Width();
            now.bottom = y + old.Height();
            now.left = x;
            now.top = y;
        }
        if (!(flags & kPlaceNoSize)) {
            // Measured from the corner that the move has already set, so this step must come
            // second: a size of 200 x 80 then gives {30, 40, 230, 120}.
            now.right = now.left + std::max(0, width);
            now.bottom = now.top + std::max(0, height);
        }
        record->rect = now;
        if (!(flags & kPlaceNoZOrder)) Raise(core, window);
        // Growth in either direction marks the whole window for painting, not just the new strip.
        // Moving or shrinking leaves the mark as it is.
        if (now.Width() > old.Width() || now.Height() > old.Height()) {
            record->invalid = true;
            record->invalidRect = {0, 0, now.Width(), now.Height()};
        }
        procedure = record->procedure;
        driver = DriverLocked(core);
        id = record->nativeId;
        // A child's rectangle is relative to its parent, but kMove reports screen coordinates.
        // They are taken here, after the new rectangle is stored and while the lock is held.
        const Rect screen = ScreenRectLocked(core, window);
        screenOrigin = {screen.left, screen.top};
    }
    // The driver gets the rectangle as stored, relative to the parent for a child. When nothing
    // changed, neither the driver nor the procedure is called.
    if (driver && id && !(old == now)) driver->PlaceNativeWindow(id, now);
    if (old.left != now.left || old.top != now.top)
        procedure(window, msg::kMove, 0, PackPoint(screenOrigin.x, screenOrigin.y));
    if (old.Width() != now.Width() || old.Height() != now.Height())
        procedure(window, msg::kSize, 0, PackPoint(now.Width(), now.Height()));
    return true;
}

bool MoveNativeWindow(Handle window, int32_t x, int32_t y, int32_t width, int32_t height, bool /*repaint*/) {
    return SetWindowPosition(window, x, y, width, height, kPlaceNoZOrder | kPlaceNoActivate);
}

Rect GetWindowRect(Handle window) {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    return ScreenRectLocked(core, window);
}

// Answers the previous parent, which is 0 for a top-level window and also on failure; only failed
// tells the two apart.
Handle SetParent(Handle window, Handle parent, bool* failed) {
    Core& core = TheCore();
    std::shared_ptr<DisplayDriver> driver;
    uint64_t id = 0;
    uint64_t parentId = 0;
    Handle previous = 0;
    Rect rect;
    {
        std::lock_guard lock(core.mutex);
        WindowRecord* record = Find(core, window);
        WindowRecord* parentRecord = parent ? Find(core, parent) : nullptr;
        if (!record || (parent && (!parentRecord || parent == window))) {
            if (failed) *failed = true;
            return 0;
        }
        if (failed) *failed = false;
        previous = record->parent;
        // The window keeps its place on the screen.
        const Rect screen = ScreenRectLocked(core, window);
        // The screen rectangle above depends on the old parent, so it has to be taken before this
        // line.
        record->parent = parent;
        const Rect origin = parent ? ScreenRectLocked(core, parent) : Rect{};
        // A window at {300, 200, 400, 260} on the screen, put into a parent at (250, 150), gets
        // {50, 50, 150, 110}. Without a parent the origin is 0 and the screen coordinates are
        // stored as they are.
        record->rect = {screen.left - origin.left, screen.top - origin.top, screen.right - origin.left,
                        screen.bottom - origin.top};
        rect = record->rect;
        driver = DriverLocked(core);
        id = record->nativeId;
        parentId = parentRecord ? parentRecord->nativeId : 0;
    }
    if (driver && id) driver->SetNativeParent(id, parentId, rect);
    return previous;
}

Handle GetParent(Handle window) { return ReadField(window, &WindowRecord::parent, 0); }

Point ScreenToClient(Handle window, Point screen) {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    return ToClient(core, window, screen);
}

Point ClientToScreen(Handle window, Point client) {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    // Windows have no frame here, so client coordinates count from the corner of the rectangle:
    // (5, 7) in a window at (100, 50) gives (105, 57).
    const Rect rect = ScreenRectLocked(core, window);
    return {client.x + rect.left, client.y + rect.top};
}

Handle WindowFromPoint(Point screen) {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    return WindowAtLocked(core, screen);
}

// The number is the one CurrentThreadId gave the thread that created the window, so it can be
// compared only with that function's values.
uint64_t GetWindowThread(Handle window) { return ReadField(window, &WindowRecord::thread, 0); }

} // namespace platform::window
