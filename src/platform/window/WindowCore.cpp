#include "platform/window/WindowCore.h"

#include "platform/SystemTime.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <type_traits>

namespace platform::window {

namespace {

constexpr uint32_t kDoubleClickTime = 500;
constexpr int32_t kDoubleClickDistance = 2;
constexpr CursorHandle kFirstPictureCursor = 0x100000000ull;

struct ThreadQueue;

// A message sent to a window of another thread, waiting for its answer.
struct SentMessage {
    Message message;
    Procedure procedure = nullptr;
    int64_t result = 0;
    bool done = false;
    std::shared_ptr<ThreadQueue> sender;
};

struct ThreadQueue {
    std::deque<Message> posted;
    std::deque<std::shared_ptr<SentMessage>> sent;
    bool quit = false;
    int32_t quitCode = 0;
    std::condition_variable wake;
};

struct WindowClass {
    uint32_t style = 0;
    Procedure procedure = nullptr;
};

struct WindowRecord {
    std::string className;
    uint32_t classStyle = 0;
    Procedure procedure = nullptr;
    std::string title;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    Rect rect; // relative to the parent for a child, else screen
    bool visible = false;
    bool minimized = false;
    Handle parent = 0;
    int64_t userData = 0;
    uint64_t thread = 0;
    bool invalid = false;
    Rect invalidRect;
    bool acceptsFiles = false;
    bool trackLeave = false;
    uint64_t nativeId = 0;
};

struct Timer {
    Handle window = 0;
    uint64_t id = 0;
    uint32_t interval = 0;
    uint32_t due = 0;
    TimerProcedure procedure = nullptr;
    uint64_t thread = 0;
};

struct LastClick {
    Handle window = 0;
    int32_t button = -1;
    uint32_t time = 0;
    Point point;
};

struct Core {
    std::mutex mutex;
    std::map<std::string, WindowClass> classes;
    std::map<Handle, WindowRecord> windows;
    std::vector<Handle> zOrder; // bottom first
    std::map<uint64_t, std::shared_ptr<ThreadQueue>> queues;
    std::vector<Timer> timers;
    Handle nextHandle = 0x10000;
    Handle focus = 0;
    Handle foreground = 0;
    Handle capture = 0;
    Point cursor;
    bool keys[256] = {};
    LastClick lastClick;
    CursorHandle currentCursor = cursor::kArrow;
    std::map<CursorHandle, std::vector<uint32_t>> pictureCursors;
    std::map<CursorHandle, Point> pictureSizes;
    std::map<CursorHandle, Point> pictureHotSpots;
    CursorHandle nextCursor = kFirstPictureCursor;
    std::vector<Monitor> monitors;
    bool dpiForWindow = true;
    bool dpiForMonitor = true;
    bool dpiAwarenessFunction = true;
    int32_t dpiAwareness = 0;
    std::map<uint64_t, std::vector<std::string>> drops;
    std::string clipboard;
    uint64_t nextDrop = 1;
    bool manualClock = false;
    uint32_t manualTime = 0;
    std::shared_ptr<DisplayDriver> driver;
    // A driver whose display went away. Kept until another driver comes or tests reset the layer:
    // the report of the loss may come from the driver's own thread, which cannot end the driver.
    std::shared_ptr<DisplayDriver> lostDriver;

    Core() { Defaults(); }

    void Defaults() {
        classes.clear();
        classes["STATIC"] = {0, &DefaultWindowProcedure};
        monitors = {Monitor{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 96, true}};
        dpiForWindow = dpiForMonitor = dpiAwarenessFunction = true;
        dpiAwareness = 0;
        manualClock = false;
    }
};

Core& TheCore() {
    // Built on first use and never destroyed: windows and timers may be touched by static
    // destructors of the program.
    static Core* core = new Core;
    return *core;
}

std::atomic<DefaultProcedureObserver> g_defaultObserver{nullptr};
std::atomic<uint64_t> g_nextThreadId{1};

uint32_t NowLocked(const Core& core) { return core.manualClock ? core.manualTime : MonotonicMilliseconds(); }

std::shared_ptr<ThreadQueue> QueueOf(Core& core, uint64_t thread) {
    auto& queue = core.queues[thread];
    if (!queue) queue = std::make_shared<ThreadQueue>();
    return queue;
}

WindowRecord* Find(Core& core, Handle window) {
    auto it = core.windows.find(window);
    return it == core.windows.end() ? nullptr : &it->second;
}

// One field of a window's record under the table lock; the fallback stands for a window that is gone.
template <class Field>
Field ReadField(Handle window, Field WindowRecord::*field, std::type_identity_t<Field> fallback) {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    const WindowRecord* record = Find(core, window);
    return record ? record->*field : fallback;
}

template <class Field, class Value> void WriteField(Handle window, Field WindowRecord::*field, Value value) {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    if (WindowRecord* record = Find(core, window)) record->*field = value;
}

Rect ScreenRectLocked(Core& core, Handle window) {
    const WindowRecord* record = Find(core, window);
    if (!record) return {};
    Rect rect = record->rect;
    if (record->parent) {
        Rect parent = ScreenRectLocked(core, record->parent);
        rect.left += parent.left;
        rect.right += parent.left;
        rect.top += parent.top;
        rect.bottom += parent.top;
    }
    return rect;
}

void Raise(Core& core, Handle window) {
    auto it = std::find(core.zOrder.begin(), core.zOrder.end(), window);
    if (it != core.zOrder.end()) core.zOrder.erase(it);
    core.zOrder.push_back(window);
}

Handle WindowAtLocked(Core& core, Point screen) {
    for (auto it = core.zOrder.rbegin(); it != core.zOrder.rend(); ++it) {
        const WindowRecord* record = Find(core, *it);
        if (record && record->visible && !record->minimized && !record->parent &&
            ScreenRectLocked(core, *it).Contains(screen))
            return *it;
    }
    return 0;
}

void PostLocked(Core& core, Handle window, uint64_t thread, uint32_t message, uint64_t wParam,
                int64_t lParam) {
    auto queue = QueueOf(core, thread);
    queue->posted.push_back({window, message, wParam, lParam, NowLocked(core)});
    queue->wake.notify_all();
}

bool PostToWindowLocked(Core& core, Handle window, uint32_t message, uint64_t wParam, int64_t lParam) {
    WindowRecord* record = Find(core, window);
    if (!record) return false;
    PostLocked(core, window, record->thread, message, wParam, lParam);
    return true;
}

bool InRange(uint32_t message, uint32_t first, uint32_t last) {
    return (first == 0 && last == 0) || (message >= first && message <= last);
}

// Runs the messages that other threads sent to the calling thread's windows; the lock is released
// around each procedure.
void RunSentMessages(std::unique_lock<std::mutex>& lock, ThreadQueue& queue) {
    while (!queue.sent.empty()) {
        std::shared_ptr<SentMessage> item = queue.sent.front();
        queue.sent.pop_front();
        lock.unlock();
        int64_t result = 0;
        try {
            const Message& m = item->message;
            result = item->procedure ? item->procedure(m.window, m.message, m.wParam, m.lParam) : 0;
        } catch (...) {
            // The sender must not wait for ever for an answer that a failure took away.
        }
        lock.lock();
        item->result = result;
        item->done = true;
        if (item->sender) item->sender->wake.notify_all();
    }
}

// Takes the next message in the order: posted (input included), quit, paint, timer.
bool Retrieve(Core& core, uint64_t thread, ThreadQueue& queue, Message& out, uint32_t first, uint32_t last,
              bool remove) {
    for (auto it = queue.posted.begin(); it != queue.posted.end(); ++it) {
        if (!InRange(it->message, first, last)) continue;
        out = *it;
        if (remove) queue.posted.erase(it);
        return true;
    }
    if (queue.quit && InRange(msg::kQuit, first, last)) {
        out = {0, msg::kQuit, static_cast<uint64_t>(static_cast<int64_t>(queue.quitCode)), 0,
               NowLocked(core)};
        if (remove) queue.quit = false;
        return true;
    }
    if (InRange(msg::kPaint, first, last)) {
        for (auto& [handle, record] : core.windows) {
            if (record.thread == thread && record.invalid && record.visible) {
                out = {handle, msg::kPaint, 0, 0, NowLocked(core)};
                return true;
            }
        }
    }
    if (InRange(msg::kTimer, first, last)) {
        const uint32_t now = NowLocked(core);
        for (Timer& timer : core.timers) {
            if (timer.thread != thread || static_cast<int32_t>(now - timer.due) < 0) continue;
            out = {timer.window, msg::kTimer, timer.id,
                   static_cast<int64_t>(reinterpret_cast<uintptr_t>(timer.procedure)), now};
            if (remove) timer.due = now + timer.interval;
            return true;
        }
    }
    return false;
}

// How long a waiting thread may sleep before one of its timers falls due.
std::chrono::milliseconds WaitTime(Core& core, uint64_t thread) {
    if (core.manualClock) return std::chrono::milliseconds(1000);
    const uint32_t now = NowLocked(core);
    int64_t wait = 1000;
    for (const Timer& timer : core.timers) {
        if (timer.thread != thread) continue;
        wait = std::min<int64_t>(wait, std::max<int32_t>(0, static_cast<int32_t>(timer.due - now)));
    }
    return std::chrono::milliseconds(wait);
}

std::shared_ptr<DisplayDriver> DriverLocked(Core& core) { return core.driver; }

uint64_t MouseFlagsLocked(const Core& core) {
    uint64_t flags = 0;
    if (core.keys[kKeyLeftButton]) flags |= kMouseLeft;
    if (core.keys[kKeyRightButton]) flags |= kMouseRight;
    if (core.keys[kKeyMiddleButton]) flags |= kMouseMiddle;
    if (core.keys[kKeyShift]) flags |= kMouseShift;
    if (core.keys[kKeyControl]) flags |= kMouseControl;
    return flags;
}

Point ToClient(Core& core, Handle window, Point screen) {
    Rect rect = ScreenRectLocked(core, window);
    return {screen.x - rect.left, screen.y - rect.top};
}

void NotifyAll(Core& core) {
    for (auto& [thread, queue] : core.queues) queue->wake.notify_all();
}

uint32_t DpiOfMonitorLocked(const Core& core, MonitorHandle monitor) {
    if (monitor == 0 || monitor > core.monitors.size()) return 96;
    return core.monitors[monitor - 1].dpi;
}

int64_t SquaredDistance(const Rect& rect, Point p) {
    const int64_t dx = p.x < rect.left ? rect.left - p.x : (p.x >= rect.right ? p.x - rect.right + 1 : 0);
    const int64_t dy = p.y < rect.top ? rect.top - p.y : (p.y >= rect.bottom ? p.y - rect.bottom + 1 : 0);
    return dx * dx + dy * dy;
}

MonitorHandle MonitorFromPointLocked(const Core& core, Point screen, bool nearest) {
    MonitorHandle best = 0;
    int64_t bestDistance = INT64_MAX;
    MonitorHandle primary = 1;
    for (size_t i = 0; i < core.monitors.size(); ++i) {
        const Monitor& monitor = core.monitors[i];
        if (monitor.primary) primary = static_cast<MonitorHandle>(i + 1);
        const int64_t distance = SquaredDistance(monitor.bounds, screen);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<MonitorHandle>(i + 1);
        }
    }
    if (core.monitors.empty()) return 0;
    return bestDistance == 0 || nearest ? best : primary;
}

MonitorHandle MonitorFromRectLocked(const Core& core, const Rect& rect) {
    MonitorHandle best = 0;
    int64_t bestArea = 0;
    for (size_t i = 0; i < core.monitors.size(); ++i) {
        const Rect& b = core.monitors[i].bounds;
        const int64_t w = std::min(b.right, rect.right) - std::max(b.left, rect.left);
        const int64_t h = std::min(b.bottom, rect.bottom) - std::max(b.top, rect.top);
        if (w > 0 && h > 0 && w * h > bestArea) {
            bestArea = w * h;
            best = static_cast<MonitorHandle>(i + 1);
        }
    }
    if (best) return best;
    return MonitorFromPointLocked(core, {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}, true);
}

uint32_t DpiForWindowFunction(Handle window) {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    return DpiOfMonitorLocked(core, MonitorFromRectLocked(core, ScreenRectLocked(core, window)));
}

bool DpiForMonitorFunction(MonitorHandle monitor, uint32_t& dpiX, uint32_t& dpiY) {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    if (monitor == 0 || monitor > core.monitors.size()) return false;
    dpiX = dpiY = core.monitors[monitor - 1].dpi;
    return true;
}

bool SetAwarenessFunction(int32_t awareness) {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    core.dpiAwareness = awareness;
    return true;
}

} // namespace

// ---- classes ----

bool RegisterWindowClass(const std::string& name, uint32_t classStyle, Procedure procedure) {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    if (core.classes.count(name) || !procedure) return false;
    core.classes[name] = {classStyle, procedure};
    return true;
}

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
        record.rect = {x, y, x + std::max(0, width), y + std::max(0, height)};
        record.parent = parent;
        record.thread = CurrentThreadId();
        QueueOf(core, record.thread);
        core.zOrder.push_back(handle);
        driver = DriverLocked(core);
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
        if (WindowRecord* record = Find(core, handle)) record->nativeId = id;
    }
    procedure(handle, msg::kCreate, 0, 0);
    return handle;
}

bool DestroyNativeWindow(Handle window) {
    Core& core = TheCore();
    std::vector<Handle> children;
    Procedure procedure = nullptr;
    {
        std::lock_guard lock(core.mutex);
        WindowRecord* record = Find(core, window);
        if (!record) return false;
        procedure = record->procedure;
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
        if (!record) return true;
        nativeId = record->nativeId;
        core.windows.erase(window);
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
        driver = DriverLocked(core);
        id = record->nativeId;
    }
    if (driver && id) driver->SetNativeTitle(id, title);
}

bool ShowNativeWindow(Handle window, int32_t command) {
    Core& core = TheCore();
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
        case kShowHide: record->visible = false; break;
        case kShowMinimize:
            record->visible = true;
            record->minimized = true;
            sizeMessage = true;
            sizeKind = 1;
            break;
        case kShowRestore:
            sizeMessage = record->minimized;
            record->minimized = false;
            record->visible = true;
            Raise(core, window);
            break;
        default:
            record->minimized = false;
            record->visible = true;
            Raise(core, window);
            if (!record->parent) core.foreground = window;
            break;
        }
        visibilityChanged = wasVisible != record->visible;
        if (record->visible && visibilityChanged) {
            record->invalid = true;
            record->invalidRect = {0, 0, record->rect.Width(), record->rect.Height()};
        }
        rect = record->rect;
        driver = DriverLocked(core);
        id = record->nativeId;
    }
    if (visibilityChanged) procedure(window, msg::kShowWindow, command != kShowHide, 0);
    if (sizeMessage) procedure(window, msg::kSize, sizeKind, PackPoint(rect.Width(), rect.Height()));
    if (driver && id) driver->ShowNativeWindow(id, command != kShowHide && command != kShowMinimize);
    if (command != kShowHide) {
        std::lock_guard lock(core.mutex);
        NotifyAll(core);
    }
    return wasVisible;
}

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
        old = now = record->rect;
        if (!(flags & kPlaceNoMove)) {
            now.right = x + old.Width();
            now.bottom = y + old.Height();
            now.left = x;
            now.top = y;
        }
        if (!(flags & kPlaceNoSize)) {
            now.right = now.left + std::max(0, width);
            now.bottom = now.top + std::max(0, height);
        }
        record->rect = now;
        if (!(flags & kPlaceNoZOrder)) Raise(core, window);
        if (now.Width() > old.Width() || now.Height() > old.Height()) {
            record->invalid = true;
            record->invalidRect = {0, 0, now.Width(), now.Height()};
        }
        procedure = record->procedure;
        driver = DriverLocked(core);
        id = record->nativeId;
        const Rect screen = ScreenRectLocked(core, window);
        screenOrigin = {screen.left, screen.top};
    }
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
        record->parent = parent;
        const Rect origin = parent ? ScreenRectLocked(core, parent) : Rect{};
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
    const Rect rect = ScreenRectLocked(core, window);
    return {client.x + rect.left, client.y + rect.top};
}

Handle WindowFromPoint(Point screen) {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    return WindowAtLocked(core, screen);
}

uint64_t GetWindowThread(Handle window) { return ReadField(window, &WindowRecord::thread, 0); }

// ---- messages ----

bool PostMessage(Handle window, uint32_t message, uint64_t wParam, int64_t lParam) {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    if (window == 0) {
        PostLocked(core, 0, CurrentThreadId(), message, wParam, lParam);
        return true;
    }
    return PostToWindowLocked(core, window, message, wParam, lParam);
}

void PostQuitMessage(int32_t code) {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    auto queue = QueueOf(core, CurrentThreadId());
    queue->quit = true;
    queue->quitCode = code;
    queue->wake.notify_all();
}

int64_t SendMessage(Handle window, uint32_t message, uint64_t wParam, int64_t lParam) {
    Core& core = TheCore();
    std::unique_lock lock(core.mutex);
    WindowRecord* record = Find(core, window);
    if (!record) return 0;
    Procedure procedure = record->procedure;
    const uint64_t self = CurrentThreadId();
    if (record->thread == self) {
        lock.unlock();
        return procedure(window, message, wParam, lParam);
    }
    auto item = std::make_shared<SentMessage>();
    item->message = {window, message, wParam, lParam, NowLocked(core)};
    item->procedure = procedure;
    item->sender = QueueOf(core, self);
    auto target = QueueOf(core, record->thread);
    target->sent.push_back(item);
    target->wake.notify_all();
    auto own = item->sender;
    while (!item->done) {
        RunSentMessages(lock, *own);
        if (item->done) break;
        own->wake.wait_for(lock, std::chrono::milliseconds(50));
    }
    return item->result;
}

bool GetMessage(Message& message) {
    Core& core = TheCore();
    std::unique_lock lock(core.mutex);
    const uint64_t thread = CurrentThreadId();
    auto queue = QueueOf(core, thread);
    for (;;) {
        RunSentMessages(lock, *queue);
        if (Retrieve(core, thread, *queue, message, 0, 0, true)) return message.message != msg::kQuit;
        queue->wake.wait_for(lock, WaitTime(core, thread));
    }
}

bool PeekMessage(Message& message, uint32_t first, uint32_t last, bool remove) {
    Core& core = TheCore();
    std::unique_lock lock(core.mutex);
    const uint64_t thread = CurrentThreadId();
    auto queue = QueueOf(core, thread);
    RunSentMessages(lock, *queue);
    return Retrieve(core, thread, *queue, message, first, last, remove);
}

int64_t DispatchMessage(const Message& message) {
    Core& core = TheCore();
    Procedure procedure = nullptr;
    {
        std::lock_guard lock(core.mutex);
        if (message.message == msg::kTimer && message.lParam != 0) {
            // The timer may have been killed after its message was taken: its procedure's object
            // may be gone, so only a live timer is called.
            const bool live = std::any_of(core.timers.begin(), core.timers.end(), [&](const Timer& t) {
                return t.window == message.window && t.id == message.wParam;
            });
            if (!live) return 0;
        } else {
            WindowRecord* record = Find(core, message.window);
            if (!record) return 0;
            procedure = record->procedure;
        }
    }
    if (!procedure) {
        auto timerProcedure = reinterpret_cast<TimerProcedure>(static_cast<uintptr_t>(message.lParam));
        timerProcedure(message.window, message.message, message.wParam, message.time);
        return 0;
    }
    return procedure(message.window, message.message, message.wParam, message.lParam);
}

void TranslateMessage(const Message& /*message*/) {
    // Character messages are made where key presses enter the layer (InjectKey), where the
    // keyboard layout is known.
}

int64_t DefaultWindowProcedure(Handle window, uint32_t message, uint64_t wParam, int64_t lParam) {
    if (DefaultProcedureObserver observer = g_defaultObserver.load(std::memory_order_acquire))
        observer(window, message, wParam, lParam);
    switch (message) {
    case msg::kClose: DestroyNativeWindow(window); return 0;
    case msg::kPaint: ValidateWindow(window); return 0;
    case msg::kHitTest: return 1;
    case msg::kEraseBackground: return 1;
    default: return 0;
    }
}

size_t CountQueuedMessages() {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    return QueueOf(core, CurrentThreadId())->posted.size();
}

// ---- paint requests ----

void InvalidateRect(Handle window, const Rect* rect) {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    WindowRecord* record = Find(core, window);
    if (!record) return;
    Rect area = rect ? *rect : Rect{0, 0, record->rect.Width(), record->rect.Height()};
    if (area.IsEmpty()) return;
    if (record->invalid) {
        Rect& r = record->invalidRect;
        r = {std::min(r.left, area.left), std::min(r.top, area.top), std::max(r.right, area.right),
             std::max(r.bottom, area.bottom)};
    } else {
        record->invalidRect = area;
    }
    record->invalid = true;
    QueueOf(core, record->thread)->wake.notify_all();
}

bool GetUpdateRect(Handle window, Rect* rect) {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    const WindowRecord* record = Find(core, window);
    if (!record || !record->invalid) return false;
    if (rect) *rect = record->invalidRect;
    return true;
}

void ValidateWindow(Handle window) {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    if (WindowRecord* record = Find(core, window)) record->invalid = false;
}

// ---- timers ----

bool SetTimer(Handle window, uint64_t id, uint32_t interval, TimerProcedure procedure) {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    WindowRecord* record = Find(core, window);
    if (!record) return false;
    // The system's smallest period; a zero interval would otherwise fire on every look at the queue.
    interval = std::max<uint32_t>(interval, 10);
    const uint32_t due = NowLocked(core) + interval;
    for (Timer& timer : core.timers) {
        if (timer.window == window && timer.id == id) {
            timer.interval = interval;
            timer.due = due;
            timer.procedure = procedure;
            return true;
        }
    }
    core.timers.push_back({window, id, interval, due, procedure, record->thread});
    QueueOf(core, record->thread)->wake.notify_all();
    return true;
}

bool KillTimer(Handle window, uint64_t id) {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    return std::erase_if(core.timers, [&](const Timer& t) { return t.window == window && t.id == id; }) != 0;
}

size_t CountTimers(Handle window) {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    return static_cast<size_t>(std::count_if(core.timers.begin(), core.timers.end(),
                                             [&](const Timer& t) { return t.window == window; }));
}

uint32_t GetTimerInterval(Handle window, uint64_t id) {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    for (const Timer& timer : core.timers)
        if (timer.window == window && timer.id == id) return timer.interval;
    return 0;
}

// ---- focus, foreground, capture ----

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
        if (old == window) return old;
        core.focus = window;
        if (!Find(core, old)) old = 0;
        driver = DriverLocked(core);
        id = record ? record->nativeId : 0;
    }
    if (old) SendMessage(old, msg::kKillFocus, window, 0);
    if (window) SendMessage(window, msg::kSetFocus, old, 0);
    if (driver && id) driver->RaiseAndFocus(id);
    return old;
}

Handle GetFocus() {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    return core.focus;
}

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
    }
    if (driver && id) driver->RaiseAndFocus(id);
    return true;
}

Handle GetForegroundWindow() {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    return core.foreground;
}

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

bool IsKeyDown(uint32_t virtualKey) {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    return virtualKey < 256 && core.keys[virtualKey];
}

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

CursorHandle CreatePictureCursor(int32_t width, int32_t height, const std::vector<uint32_t>& mask,
                                 const std::vector<uint32_t>& colours, int32_t hotX, int32_t hotY) {
    const size_t count = static_cast<size_t>(std::max(0, width)) * static_cast<size_t>(std::max(0, height));
    if (count == 0 || mask.size() < count || colours.size() < count) return 0;
    std::vector<uint32_t> argb(count);
    for (size_t i = 0; i < count; ++i)
        argb[i] = (mask[i] & 0xFFFFFF) == 0xFFFFFF ? 0 : 0xFF000000u | (colours[i] & 0xFFFFFF);
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    const CursorHandle handle = core.nextCursor++;
    core.pictureCursors[handle] = std::move(argb);
    core.pictureSizes[handle] = {width, height};
    core.pictureHotSpots[handle] = {hotX, hotY};
    return handle;
}

bool DestroyCursor(CursorHandle cursor) {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    core.pictureSizes.erase(cursor);
    core.pictureHotSpots.erase(cursor);
    return core.pictureCursors.erase(cursor) != 0;
}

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

// ---- monitors and DPI ----

void SetMonitors(const std::vector<Monitor>& monitors) {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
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

MonitorHandle MonitorFromPoint(Point screen, bool nearest) {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    return MonitorFromPointLocked(core, screen, nearest);
}

MonitorHandle MonitorFromWindow(Handle window) {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    return MonitorFromRectLocked(core, ScreenRectLocked(core, window));
}

bool GetMonitorInfo(MonitorHandle monitor, Monitor& info) {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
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

void FinishDrop(uint64_t drop) {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    core.drops.erase(drop);
}

void AcceptDroppedFiles(Handle window, bool accept) {
    WriteField(window, &WindowRecord::acceptsFiles, accept);
}

bool AcceptsDroppedFiles(Handle window) {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    const WindowRecord* record = Find(core, window);
    return record && (record->acceptsFiles || (record->exStyle & kExStyleAcceptFiles));
}

// ---- clipboard ----

void SetClipboardText(const std::string& text) {
    Core& core = TheCore();
    std::shared_ptr<DisplayDriver> driver;
    {
        std::lock_guard lock(core.mutex);
        core.clipboard = text;
        driver = DriverLocked(core);
    }
    if (driver) driver->OfferClipboardText(text);
}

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
    text.clear();
    return false;
}

// ---- input ----

void InjectMouseMove(Point screen) {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    core.cursor = screen;
    const Handle target = core.capture ? core.capture : WindowAtLocked(core, screen);
    for (auto& [handle, tracked] : core.windows) {
        if (tracked.trackLeave && handle != target) {
            tracked.trackLeave = false;
            PostLocked(core, handle, tracked.thread, msg::kMouseLeave, 0, 0);
        }
    }
    WindowRecord* record = Find(core, target);
    if (!record) return;
    const Point client = ToClient(core, target, screen);
    auto queue = QueueOf(core, record->thread);
    // Moves are merged like the screen merges them: only the latest position waits in the queue.
    if (!queue->posted.empty() && queue->posted.back().message == msg::kMouseMove &&
        queue->posted.back().window == target) {
        queue->posted.back().lParam = PackPoint(client.x, client.y);
        queue->posted.back().wParam = MouseFlagsLocked(core);
        return;
    }
    PostLocked(core, target, record->thread, msg::kMouseMove, MouseFlagsLocked(core),
               PackPoint(client.x, client.y));
}

void InjectMouseButton(int32_t button, bool down) {
    static constexpr uint32_t kKeys[3] = {kKeyLeftButton, kKeyRightButton, kKeyMiddleButton};
    static constexpr uint32_t kDown[3] = {msg::kLeftButtonDown, msg::kRightButtonDown,
                                          msg::kMiddleButtonDown};
    if (button < 0 || button > 2) return;
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    core.keys[kKeys[button]] = down;
    const Handle target = core.capture ? core.capture : WindowAtLocked(core, core.cursor);
    WindowRecord* record = Find(core, target);
    if (!record) return;
    const Point client = ToClient(core, target, core.cursor);
    uint32_t message = kDown[button] + (down ? 0 : 1);
    if (down) {
        const uint32_t now = NowLocked(core);
        const LastClick& last = core.lastClick;
        if ((record->classStyle & kClassDoubleClicks) && last.window == target && last.button == button &&
            now - last.time <= kDoubleClickTime &&
            std::abs(last.point.x - core.cursor.x) <= kDoubleClickDistance &&
            std::abs(last.point.y - core.cursor.y) <= kDoubleClickDistance) {
            message = kDown[button] + 2;
            core.lastClick = {};
        } else {
            core.lastClick = {target, button, now, core.cursor};
        }
    }
    PostLocked(core, target, record->thread, message, MouseFlagsLocked(core), PackPoint(client.x, client.y));
}

void InjectWheel(int32_t delta) {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    Handle target = core.focus ? core.focus : WindowAtLocked(core, core.cursor);
    WindowRecord* record = Find(core, target);
    if (!record) return;
    const uint64_t wParam =
        (static_cast<uint64_t>(static_cast<uint16_t>(delta)) << 16) | MouseFlagsLocked(core);
    PostLocked(core, target, record->thread, msg::kMouseWheel, wParam,
               PackPoint(core.cursor.x, core.cursor.y));
}

void InjectKey(uint32_t virtualKey, bool down, char16_t character) {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    if (virtualKey < 256) core.keys[virtualKey] = down;
    Handle target = core.focus ? core.focus : core.foreground;
    WindowRecord* record = Find(core, target);
    if (!record) return;
    const bool alt = core.keys[kKeyAlt] && virtualKey != kKeyAlt;
    const uint32_t message =
        down ? (alt ? msg::kSysKeyDown : msg::kKeyDown) : (alt ? msg::kSysKeyUp : msg::kKeyUp);
    PostLocked(core, target, record->thread, message, virtualKey, 1);
    if (down && character) PostLocked(core, target, record->thread, msg::kChar, character, 1);
}

void InjectPointer(uint32_t message, uint32_t pointerId, uint32_t flags, Point screen) {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    const Handle target = core.capture ? core.capture : WindowAtLocked(core, screen);
    WindowRecord* record = Find(core, target);
    if (!record) return;
    const uint64_t wParam = (static_cast<uint64_t>(flags & 0xFFFF) << 16) | (pointerId & 0xFFFF);
    PostLocked(core, target, record->thread, message, wParam, PackPoint(screen.x, screen.y));
}

void InjectDropFiles(Handle window, const std::vector<std::string>& paths) {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    WindowRecord* record = Find(core, window);
    if (!record) return;
    const uint64_t drop = core.nextDrop++;
    core.drops[drop] = paths;
    PostLocked(core, window, record->thread, msg::kDropFiles, drop, 0);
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
    NotifyAll(core);
}

// ---- display driver ----

void InstallDriver(std::shared_ptr<DisplayDriver> driver) {
    Core& core = TheCore();
    std::vector<Monitor> monitors = driver ? driver->QueryMonitors() : std::vector<Monitor>();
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
        for (auto& [handle, record] : core.windows) record.nativeId = 0;
    }
    // The driver goes here, outside the lock, once no call of another thread holds it any more.
}

bool HasDriver() {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    return core.driver != nullptr;
}

uint64_t GetNativeId(Handle window) { return ReadField(window, &WindowRecord::nativeId, 0); }

bool PutPixels(Handle window, const uint32_t* bgra, int32_t width, int32_t height, int32_t stride) {
    Core& core = TheCore();
    std::shared_ptr<DisplayDriver> driver;
    uint64_t id = 0;
    {
        std::lock_guard lock(core.mutex);
        const WindowRecord* record = Find(core, window);
        if (!record) return false;
        driver = DriverLocked(core);
        id = record->nativeId;
    }
    return driver && id && driver->PutPixels(id, bgra, width, height, stride);
}

bool PutPixelsAt(Handle window, const uint32_t* bgra, int32_t width, int32_t height, int32_t stride, int32_t x,
                 int32_t y) {
    Core& core = TheCore();
    std::shared_ptr<DisplayDriver> driver;
    uint64_t id = 0;
    {
        std::lock_guard lock(core.mutex);
        const WindowRecord* record = Find(core, window);
        if (!record) return false;
        driver = DriverLocked(core);
        id = record->nativeId;
    }
    return driver && id && driver->PutPixelsAt(id, bgra, width, height, stride, x, y);
}

Handle FindByNativeId(uint64_t nativeId) {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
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
    WindowRecord* record = Find(core, window);
    if (!record || record->parent) return;
    const Rect old = record->rect;
    if (old == screen) return;
    record->rect = screen;
    // The screen moved the window itself; the window hears of it through its queue.
    if (old.left != screen.left || old.top != screen.top)
        PostLocked(core, window, record->thread, msg::kMove, 0, PackPoint(screen.left, screen.top));
    if (old.Width() != screen.Width() || old.Height() != screen.Height())
        PostLocked(core, window, record->thread, msg::kSize, 0, PackPoint(screen.Width(), screen.Height()));
}

void DriverWindowExposed(uint64_t nativeId, const Rect& client) {
    if (Handle window = FindByNativeId(nativeId)) InvalidateRect(window, &client);
}

void DriverCloseRequested(uint64_t nativeId) {
    if (Handle window = FindByNativeId(nativeId)) PostMessage(window, msg::kClose, 0, 0);
}

void DriverFocusChanged(uint64_t nativeId, bool gained) {
    Handle window = FindByNativeId(nativeId);
    if (!window) return;
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    WindowRecord* record = Find(core, window);
    if (!record) return;
    if (gained && core.focus != window) {
        const Handle old = core.focus;
        core.focus = window;
        core.foreground = window;
        PostLocked(core, window, record->thread, msg::kSetFocus, old, 0);
    } else if (!gained && core.focus == window) {
        core.focus = 0;
        PostLocked(core, window, record->thread, msg::kKillFocus, 0, 0);
    }
}

void DriverDisplayLost() {
    Core& core = TheCore();
    {
        std::lock_guard lock(core.mutex);
        if (core.driver) core.lostDriver = std::move(core.driver);
        for (auto& [handle, record] : core.windows) record.nativeId = 0;
        // Every loop ends: a loop that waits for its windows would otherwise wait for ever.
        for (auto& [thread, queue] : core.queues) {
            queue->quit = true;
            queue->wake.notify_all();
        }
    }
}

// ---- tests ----

void ResetForTesting() {
    Core& core = TheCore();
    std::shared_ptr<DisplayDriver> driver;
    std::shared_ptr<DisplayDriver> lost;
    std::lock_guard lock(core.mutex);
    lost.swap(core.lostDriver);
    core.windows.clear();
    core.zOrder.clear();
    core.timers.clear();
    for (auto& [thread, queue] : core.queues) {
        queue->posted.clear();
        queue->quit = false;
    }
    core.focus = core.foreground = core.capture = 0;
    core.cursor = {};
    std::fill(std::begin(core.keys), std::end(core.keys), false);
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
    g_defaultObserver.store(observer, std::memory_order_release);
}

} // namespace platform::window
