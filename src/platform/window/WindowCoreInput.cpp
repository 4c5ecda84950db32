/*
 * Keeps the focus, foreground, capture, pointer and cursor state in the shared Core, and turns raw
 * mouse, wheel, key and drop input into messages on the queue of the thread that owns the target
 * window. Setters change Core under its mutex and let go of it before they call the display driver
 * or SendMessage, since SendMessage takes the same non-recursive mutex. Injected input updates
 * Core's live key and pointer state first and is then posted with a snapshot of the keys. A
 * thread's own key state follows only when it takes that message.
 */
#include "platform/window/WindowCoreState.h"

#include <utility>

namespace platform::window {

using namespace core_state;

// ---- focus, foreground, capture ----

// The display's focus follows the program's through the driver. Until the driver has asked for it,
// the display's reports tell of the focus the program is leaving: they are not taken (see
// DriverFocusChanged).
static void AskDisplayForFocus(Core& core, const std::shared_ptr<DisplayDriver>& driver, uint64_t id) {
    // Callers raise focusRequestsUnderway under the lock only when both driver and id are set.
    // This early return has to test the same condition, or the count would drift.
    if (!driver || !id) return;
    driver->RaiseAndFocus(id);
    // The count falls only after RaiseAndFocus has returned, and the driver call itself runs
    // without the mutex.
    std::lock_guard lock(core.mutex);
    --core.focusRequestsUnderway;
}

// Returns the window that had the focus, or 0 if that window is gone. Zero as the argument takes
// the focus from all windows, while an unknown handle changes nothing. The new focus is stored
// before either message goes out, so a kKillFocus handler that calls GetFocus already sees the new
// window.
Handle SetFocus(Handle window) {
    Core& core = TheCore();
    Handle old = 0;
    std::shared_ptr<DisplayDriver> driver;
    uint64_t id = 0;
    {
        std::lock_guard lock(core.mutex);
        WindowRecord* record = Find(core, window);
        if (window && !record) return 0;
        old = core.focus;
        // No messages and no driver request when the focus does not move, so a focus handler may
        // set the focus to its own window without a loop.
        if (old == window) return old;
        core.focus = window;
        // The old window may have been destroyed while it was still noted as the focus. It then
        // gets no kKillFocus, and the new window is told 0.
        if (!Find(core, old)) old = 0;
        driver = DriverLocked(core);
        id = record ? record->nativeId : 0;
        // Counted in the same locked step that changes the focus, so there is no moment when the
        // new focus is visible but the pending request is not.
        if (driver && id) ++core.focusRequestsUnderway;
    }
    // The display is asked first: a window that moves the focus on again from its focus messages
    // is asked for it after this one.
    AskDisplayForFocus(core, driver, id);
    if (old) SendMessage(old, msg::kKillFocus, window, 0);
    if (window) SendMessage(window, msg::kSetFocus, old, 0);
    return old;
}

Handle GetFocus() {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    return core.focus;
}

// Marks the window as foreground and moves it to the top of the z-order. It neither changes
// core.focus nor sends focus messages. InjectKey falls back to the foreground window when no
// window has the focus.
bool SetForegroundWindow(Handle window) {
    Core& core = TheCore();
    std::shared_ptr<DisplayDriver> driver;
    uint64_t id = 0;
    {
        std::lock_guard lock(core.mutex);
        WindowRecord* record = Find(core, window);
        if (!record) return false;
        core.foreground = window;
        Raise(core, window);
        driver = DriverLocked(core);
        id = record->nativeId;
        if (driver && id) ++core.focusRequestsUnderway;
    }
    AskDisplayForFocus(core, driver, id);
    return true;
}

// Holds focusRequestsUnderway up for the lifetime of the object, for focus changes that span a
// whole scope. It is a count and not a flag, so objects may nest and overlap with the requests of
// SetFocus and SetForegroundWindow.
FocusMove::FocusMove() {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    ++core.focusRequestsUnderway;
}

FocusMove::~FocusMove() {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    --core.focusRequestsUnderway;
}

Handle GetForegroundWindow() {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    return core.foreground;
}

// Sends mouse and pointer input to one window wherever the pointer is. An unknown handle, 0
// included, returns 0 and leaves the present capture alone; ReleaseCapture is the way to end it.
Handle SetCapture(Handle window) {
    Core& core = TheCore();
    Handle old = 0;
    std::shared_ptr<DisplayDriver> driver;
    uint64_t id = 0;
    {
        std::lock_guard lock(core.mutex);
        WindowRecord* record = Find(core, window);
        if (!record) return 0;
        old = core.capture;
        core.capture = window;
        driver = DriverLocked(core);
        id = record->nativeId;
    }
    // The loser learns the new holder through lParam. Setting the capture again on the same window
    // sends nothing, but the driver is still asked for the grab.
    if (old && old != window) SendMessage(old, msg::kCaptureChanged, 0, static_cast<int64_t>(window));
    if (driver && id) driver->GrabPointer(id);
    return old;
}

bool ReleaseCapture() {
    Core& core = TheCore();
    Handle old = 0;
    std::shared_ptr<DisplayDriver> driver;
    {
        std::lock_guard lock(core.mutex);
        old = core.capture;
        core.capture = 0;
        driver = DriverLocked(core);
    }
    // Without a capture there is nobody to tell and no grab to end, so repeated calls do nothing.
    // The capture is cleared before the message is sent, so a handler that calls ReleaseCapture
    // again stops here.
    if (old) {
        SendMessage(old, msg::kCaptureChanged, 0, 0);
        if (driver) driver->GrabPointer(0);
    }
    return true;
}

Handle GetCapture() {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    return core.capture;
}

// ---- pointer and keyboard ----

Point GetCursorPos() {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    return core.cursor;
}

// Core's position changes at once, so GetCursorPos agrees before the display has moved the
// pointer. No mouse move is posted from here.
bool SetCursorPos(Point screen) {
    Core& core = TheCore();
    std::shared_ptr<DisplayDriver> driver;
    {
        std::lock_guard lock(core.mutex);
        core.cursor = screen;
        driver = DriverLocked(core);
    }
    if (driver) driver->WarpPointer(screen);
    return true;
}

// Reads the calling thread's own snapshot, not the live core.keys. The snapshot moves when
// Retrieve removes an input message, so a handler sees the keys as they were when its message
// arrived, even if they have been released since.
bool IsKeyDown(uint32_t virtualKey) {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    auto queue = core.queues.find(CurrentThreadId());
    // The range test comes before the index because the bitset holds 256 keys and operator[] does
    // not check. A thread that has no queue yet reads every key as up.
    return virtualKey < 256 && queue != core.queues.end() && queue->second->keys[virtualKey];
}

// Asks for a single kMouseLeave. InjectMouseMove clears the flag when it posts the message, so a
// window that wants the next one must call this again.
bool TrackMouseLeave(Handle window) {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    WindowRecord* record = Find(core, window);
    if (!record) return false;
    record->trackLeave = true;
    return true;
}

// ---- cursors ----

CursorHandle LoadSystemCursor(uint32_t id) { return id; }

// Builds an ARGB picture from a mask and a colour plane and returns its handle, or 0 if the size
// is not positive or either plane is too short. Planes longer than width times height are accepted
// and the rest is ignored.
CursorHandle CreatePictureCursor(int32_t width, int32_t height, const std::vector<uint32_t>& mask,
                                 const std::vector<uint32_t>& colours, int32_t hotX, int32_t hotY) {
    // Negative sizes are raised to 0 before the cast; as size_t they would become huge counts.
    const size_t count = static_cast<size_t>(std::max(0, width)) * static_cast<size_t>(std::max(0, height));
    if (count == 0 || mask.size() < count || colours.size() < count) return 0;
    std::vector<uint32_t> argb(count);
    // A white mask pixel becomes fully transparent, any other mask value fully opaque; the top
    // byte of both inputs is ignored. Mask 0x00FFFFFF gives 0, while mask 0 with colour 0x00123456
    // gives 0xFF123456.
    for (size_t i = 0; i < count; ++i)
        argb[i] = (mask[i] & 0xFFFFFF) == 0xFFFFFF ? 0 : 0xFF000000u | (colours[i] & 0xFFFFFF);
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    // Picture handles start at kFirstPictureCursor, just above the 32-bit range of the system
    // cursor ids, which lets SetCursor tell the two kinds apart by value alone.
    const CursorHandle handle = core.nextCursor++;
    core.pictureCursors[handle] = std::move(argb);
    core.pictureSizes[handle] = {width, height};
    core.pictureHotSpots[handle] = {hotX, hotY};
    return handle;
}

// The three picture maps share their keys and must be erased together. The result tells whether
// the handle was a live picture, so a system cursor or a second call gives false.
bool DestroyCursor(CursorHandle cursor) {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    core.pictureSizes.erase(cursor);
    core.pictureHotSpots.erase(cursor);
    return core.pictureCursors.erase(cursor) != 0;
}

// Records the cursor and shows it through the driver, if there is one. Returns the cursor that was
// current before.
CursorHandle SetCursor(CursorHandle cursor) {
    Core& core = TheCore();
    CursorHandle old = 0;
    std::shared_ptr<DisplayDriver> driver;
    std::vector<uint32_t> pixels;
    Point size;
    Point hot;
    {
        std::lock_guard lock(core.mutex);
        old = core.currentCursor;
        core.currentCursor = cursor;
        driver = DriverLocked(core);
        if (driver && cursor >= kFirstPictureCursor) {
            auto it = core.pictureCursors.find(cursor);
            if (it == core.pictureCursors.end()) return old;
            // Copied under the lock: the driver is called after the lock is released, when another
            // thread may already have destroyed the cursor.
            pixels = it->second;
            size = core.pictureSizes[cursor];
            hot = core.pictureHotSpots[cursor];
        }
    }
    if (driver) {
        if (cursor >= kFirstPictureCursor)
            driver->ShowCursor(0, pixels.data(), size.x, size.y, hot.x, hot.y, false);
        else
            driver->ShowCursor(static_cast<uint32_t>(cursor), nullptr, 0, 0, 0, 0, cursor == 0);
    }
    return old;
}

CursorHandle GetCurrentCursor() {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    return core.currentCursor;
}

size_t CountPictureCursors() {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    return core.pictureCursors.size();
}

std::vector<uint32_t> GetCursorPixels(CursorHandle cursor) {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    auto it = core.pictureCursors.find(cursor);
    return it == core.pictureCursors.end() ? std::vector<uint32_t>() : it->second;
}

// ---- input ----

void InjectMouseMove(Point screen) {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    core.cursor = screen;
    // The capture wins over the position. WindowAtLocked searches from the top of the z-order and
    // returns only visible, not minimized windows without a parent, so a child is never the target
    // unless it holds the capture.
    const Handle target = core.capture ? core.capture : WindowAtLocked(core, screen);
    // Leaves are posted before the move and before the target is checked, so a window is told even
    // when the pointer goes to a place with no window of the program.
    for (auto& [handle, tracked] : core.windows) {
        if (tracked.trackLeave && handle != target) {
            tracked.trackLeave = false;
            PostInputLocked(core, handle, tracked.thread, msg::kMouseLeave, 0, 0);
        }
    }
    WindowRecord* record = Find(core, target);
    if (!record) return;
    // With a capture the client position may lie outside the window: for a window whose left edge
    // is at 100, a pointer at 90 gives x = -10.
    const Point client = ToClient(core, target, screen);
    auto queue = QueueOf(core, record->thread);
    // Moves are merged like the screen merges them: only the latest position waits in the queue.
    if (!queue->posted.empty() && queue->posted.back().message.message == msg::kMouseMove &&
        queue->posted.back().message.window == target) {
        // Only the very last message is merged. A button press queued in between ends the merging,
        // so a handler never sees a press after a move that really came later.
        QueuedMessage& last = queue->posted.back();
        last.message.lParam = PackPoint(client.x, client.y);
        last.message.wParam = MouseFlagsLocked(core);
        // The key snapshot is renewed together with the flags in wParam, or the handler would see
        // a new position with old keys.
        last.keys = core.keys;
        return;
    }
    PostInputLocked(core, target, record->thread, msg::kMouseMove, MouseFlagsLocked(core),
                    PackPoint(client.x, client.y));
}

void InjectMouseButton(int32_t button, bool down) {
    static constexpr uint32_t kKeys[3] = {kKeyLeftButton, kKeyRightButton, kKeyMiddleButton};
    static constexpr uint32_t kDown[3] = {msg::kLeftButtonDown, msg::kRightButtonDown,
                                          msg::kMiddleButtonDown};
    if (button < 0 || button > 2) return;
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    // Recorded before the flags are built and even if no window is hit. A press therefore carries
    // its own button in wParam, and a release no longer does.
    core.keys[kKeys[button]] = down;
    const Handle target = core.capture ? core.capture : WindowAtLocked(core, core.cursor);
    WindowRecord* record = Find(core, target);
    if (!record) return;
    const Point client = ToClient(core, target, core.cursor);
    // Relies on the numbering of the messages: for each button, release is press + 1 and double
    // click is press + 2.
    uint32_t message = kDown[button] + (down ? 0 : 1);
    if (down) {
        const uint32_t now = NowLocked(core);
        const LastClick& last = core.lastClick;
        // The second press must hit the same window with the same button, at most 500 ms later and
        // at most 2 units away on each axis: from x = 100, 102 counts and 103 does not. The
        // unsigned subtraction survives a wrap of the clock: 0x64 - 0xFFFFFF00 is 356 ms.
        if ((record->classStyle & kClassDoubleClicks) && last.window == target && last.button == button &&
            now - last.time <= kDoubleClickTime &&
            std::abs(last.point.x - core.cursor.x) <= kDoubleClickDistance &&
            std::abs(last.point.y - core.cursor.y) <= kDoubleClickDistance) {
            message = kDown[button] + 2;
            // Forgetting the click keeps a third quick press from pairing with the second. Presses
            // at 0, 200 and 400 ms give single, double, single.
            core.lastClick = {};
        } else {
            core.lastClick = {target, button, now, core.cursor};
        }
    }
    PostInputLocked(core, target, record->thread, message, MouseFlagsLocked(core), PackPoint(client.x, client.y));
}

// The wheel goes to the focus window first and to the window under the pointer only when there is
// no focus; the capture plays no part.
void InjectWheel(int32_t delta) {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    Handle target = core.focus ? core.focus : WindowAtLocked(core, core.cursor);
    WindowRecord* record = Find(core, target);
    if (!record) return;
    // The delta sits in bits 16 to 31 as a signed 16-bit value: -120 becomes 0xFF88, so wParam is
    // 0xFF880000 plus the flags. The cast through uint16_t keeps the sign from spreading into the
    // upper half.
    const uint64_t wParam =
        (static_cast<uint64_t>(static_cast<uint16_t>(delta)) << 16) | MouseFlagsLocked(core);
    // The position is in screen coordinates here, unlike that of the move and button messages.
    PostInputLocked(core, target, record->thread, msg::kMouseWheel, wParam,
                    PackPoint(core.cursor.x, core.cursor.y));
}

// Whether a key's release belongs to a window that has gone from the screen since its press: the
// window that has the keys now did not see the press and is not given the release. The press's
// window is noted here as well.
static bool ReleaseOfAWindowGoneLocked(Core& core, uint32_t virtualKey, bool down, Handle target) {
    // Indexes an array of 256, so the caller must have checked the key's range.
    Handle& pressedIn = core.keyPressedIn[virtualKey];
    const Handle top = TopLevelLocked(core, target);
    if (down) {
        pressedIn = top;
        return false;
    }
    // Taken and cleared in one step, so a press is matched by one release at most. With no noted
    // press, or with one in the same top-level window, the release passes.
    const Handle pressed = std::exchange(pressedIn, 0);
    if (!pressed || pressed == top) return false;
    const WindowRecord* record = Find(core, pressed);
    // Gone means destroyed or hidden. If the press's window is still on the screen, the release
    // passes even though the focus has moved to another window.
    return !record || !record->visible;
}

// Posts the key message to the focus window, else the foreground window, and for a press with a
// character the text message right behind it. Keys of 256 and above are posted too, but no state
// is kept for them.
void InjectKey(uint32_t virtualKey, bool down, char16_t character, uint64_t nativeId) {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    if (virtualKey < 256) core.keys[virtualKey] = down;
    Handle target = core.focus ? core.focus : core.foreground;
    // The window that had the keys went from the screen (hidden, or closed at the end of its run):
    // the display gave the key to one of the program's windows, which takes it. A release whose
    // press went to the window that has gone is not handed on.
    if (!target && nativeId && virtualKey < 256 && (down || core.keysToDisplayWindow[virtualKey])) {
        for (const auto& [handle, shown] : core.windows)
            if (shown.nativeId == nativeId && shown.visible) target = handle;
        // Remembers that this press was placed by nativeId, so that its release may take the same
        // way. A press that found no window is not remembered.
        core.keysToDisplayWindow[virtualKey] = down && target;
    }
    // Also clears the note when a window gained the focus between press and release and the block
    // above was skipped.
    if (!down && virtualKey < 256) core.keysToDisplayWindow[virtualKey] = false;
    WindowRecord* record = Find(core, target);
    // Runs before the record check because it keeps keyPressedIn up to date even when there is no
    // target.
    if (virtualKey < 256 && ReleaseOfAWindowGoneLocked(core, virtualKey, down, target)) return;
    if (!record) return;
    // Alt itself is excluded, so pressing Alt alone arrives as kKeyDown and only the keys pressed
    // with it arrive as kSysKeyDown.
    const bool alt = core.keys[kKeyAlt] && virtualKey != kKeyAlt;
    const uint32_t message =
        down ? (alt ? msg::kSysKeyDown : msg::kKeyDown) : (alt ? msg::kSysKeyUp : msg::kKeyUp);
    PostInputLocked(core, target, record->thread, message, virtualKey, 1);
    // What Alt types is a menu shortcut, not text; Ctrl with Alt is the second level of the layout.
    const bool shortcut = alt && !core.keys[kKeyControl];
    // Alt+F gives kSysKeyDown and then kSysChar. With Ctrl held as well the key message is still
    // kSysKeyDown, but the text arrives as kChar.
    if (down && character)
        PostInputLocked(core, target, record->thread, shortcut ? msg::kSysChar : msg::kChar, character, 1);
}

// Corrects only the live state and posts nothing. Threads see the change with the next input
// message they take.
void SyncModifierKeys(bool shift, bool control, bool alt) {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    core.keys[kKeyShift] = shift;
    core.keys[kKeyControl] = control;
    core.keys[kKeyAlt] = alt;
}

void InjectPointer(uint32_t message, uint32_t pointerId, uint32_t flags, Point screen) {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    const Handle target = core.capture ? core.capture : WindowAtLocked(core, screen);
    WindowRecord* record = Find(core, target);
    if (!record) return;
    // Flags go to the upper 16 bits and the id to the lower 16, each cut to that width: flags 4
    // with id 2 give 0x40002. The position stays in screen coordinates and core.cursor is not
    // moved.
    const uint64_t wParam = (static_cast<uint64_t>(flags & 0xFFFF) << 16) | (pointerId & 0xFFFF);
    PostInputLocked(core, target, record->thread, message, wParam, PackPoint(screen.x, screen.y));
}

// Moves the known pointer position without a message. The next button or wheel input is placed
// from it.
void InjectHeldPointerPosition(Point screen) {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    core.cursor = screen;
}

void InjectDropFiles(Handle window, const std::vector<std::string>& paths) {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    WindowRecord* record = Find(core, window);
    if (!record) return;
    // The message carries only this number. The paths stay in core.drops until the receiver calls
    // FinishDrop, and numbers start at 1, so 0 does not name a drop.
    const uint64_t drop = core.nextDrop++;
    core.drops[drop] = paths;
    PostLocked(core, window, record->thread, msg::kDropFiles, drop, 0);
}

} // namespace platform::window
