#pragma once

// The window layer's state and the helpers its parts share: the window table, the threads' message
// queues, timers, monitors and the display driver, all under one mutex.

#include "platform/SystemTime.h"
#include "platform/window/WindowCore.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bitset>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <type_traits>

namespace platform::window::core_state {

constexpr uint32_t kDoubleClickTime = 500;
constexpr int32_t kDoubleClickDistance = 2;
constexpr CursorHandle kFirstPictureCursor = 0x100000000ull;

struct ThreadQueue;

// Which keys and mouse buttons are down, by virtual key.
using KeyState = std::bitset<256>;

// A posted message. Input carries the keys and buttons that were down when it arrived: its handler
// must see that moment's state however long the message waited (a batch of input is recorded
// before any of it is handled).
struct QueuedMessage {
    Message message;
    bool input = false;
    KeyState keys;
};

// A message sent to a window of another thread, waiting for its answer.
struct SentMessage {
    Message message;
    Procedure procedure = nullptr;
    int64_t result = 0;
    bool done = false;
    std::shared_ptr<ThreadQueue> sender;
};

struct ThreadQueue {
    std::deque<QueuedMessage> posted;
    // The keys as of the last input message the thread took from its queue: what its handlers read.
    KeyState keys;
    std::deque<std::shared_ptr<SentMessage>> sent;
    bool quit = false;
    int32_t quitCode = 0;
    // The last message the thread took was a paint: a due timer goes before the next paint, so that
    // a window that is dirty again after every paint cannot hold the thread's timers back.
    bool paintedLast = false;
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
    int32_t focusRequestsUnderway = 0; // focus changes decided here that the driver has not yet asked for
    Handle capture = 0;
    Point cursor;
    KeyState keys; // as the input arrives
    KeyState keysToDisplayWindow; // pressed while no window had the keys, given where the display put them
    std::array<Handle, 256> keyPressedIn{}; // the top-level window each key's press went to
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

inline Core& TheCore() {
    // Built on first use and never destroyed: windows and timers may be touched by static
    // destructors of the program.
    static Core* core = new Core;
    return *core;
}

inline std::atomic<DefaultProcedureObserver> g_defaultObserver{nullptr};
inline std::atomic<uint64_t> g_nextThreadId{1};

inline uint32_t NowLocked(const Core& core) {
    return core.manualClock ? core.manualTime : MonotonicMilliseconds();
}

inline std::shared_ptr<ThreadQueue> QueueOf(Core& core, uint64_t thread) {
    auto& queue = core.queues[thread];
    if (!queue) queue = std::make_shared<ThreadQueue>();
    return queue;
}

inline WindowRecord* Find(Core& core, Handle window) {
    auto it = core.windows.find(window);
    return it == core.windows.end() ? nullptr : &it->second;
}

// One field of a window's record under the table lock; the fallback stands for a window that is gone.
template <class Field>
inline Field ReadField(Handle window, Field WindowRecord::*field, std::type_identity_t<Field> fallback) {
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

inline Rect ScreenRectLocked(Core& core, Handle window) {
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

// The window at the top of a child's chain of parents; a top-level window is its own.
inline Handle TopLevelLocked(Core& core, Handle window) {
    for (const WindowRecord* record = Find(core, window); record && record->parent;
         record = Find(core, window))
        window = record->parent;
    return window;
}

inline void Raise(Core& core, Handle window) {
    auto it = std::find(core.zOrder.begin(), core.zOrder.end(), window);
    if (it != core.zOrder.end()) core.zOrder.erase(it);
    core.zOrder.push_back(window);
}

inline Handle WindowAtLocked(Core& core, Point screen) {
    for (auto it = core.zOrder.rbegin(); it != core.zOrder.rend(); ++it) {
        const WindowRecord* record = Find(core, *it);
        if (record && record->visible && !record->minimized && !record->parent &&
            ScreenRectLocked(core, *it).Contains(screen))
            return *it;
    }
    return 0;
}

inline void PostLocked(Core& core, Handle window, uint64_t thread, uint32_t message, uint64_t wParam,
                       int64_t lParam) {
    auto queue = QueueOf(core, thread);
    queue->posted.push_back({{window, message, wParam, lParam, NowLocked(core)}, false, {}});
    queue->wake.notify_all();
}

// Posts a message of the keyboard or pointer with the keys that are down now.
inline void PostInputLocked(Core& core, Handle window, uint64_t thread, uint32_t message, uint64_t wParam,
                            int64_t lParam) {
    auto queue = QueueOf(core, thread);
    queue->posted.push_back({{window, message, wParam, lParam, NowLocked(core)}, true, core.keys});
    queue->wake.notify_all();
}

inline bool PostToWindowLocked(Core& core, Handle window, uint32_t message, uint64_t wParam, int64_t lParam) {
    WindowRecord* record = Find(core, window);
    if (!record) return false;
    PostLocked(core, window, record->thread, message, wParam, lParam);
    return true;
}

inline bool InRange(uint32_t message, uint32_t first, uint32_t last) {
    return (first == 0 && last == 0) || (message >= first && message <= last);
}

// Runs the messages that other threads sent to the calling thread's windows; the lock is released
// around each procedure.
inline void RunSentMessages(std::unique_lock<std::mutex>& lock, ThreadQueue& queue) {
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

// Takes the next message in the order: posted (input included), quit, paint, timer. Taking an input
// message moves the thread's key state to the one the message arrived with.
inline bool RetrievePaint(Core& core, uint64_t thread, ThreadQueue& queue, Message& out, bool remove) {
    for (auto& [handle, record] : core.windows) {
        if (record.thread == thread && record.invalid && record.visible) {
            out = {handle, msg::kPaint, 0, 0, NowLocked(core)};
            if (remove) queue.paintedLast = true;
            return true;
        }
    }
    return false;
}

inline bool RetrieveTimer(Core& core, uint64_t thread, ThreadQueue& queue, Message& out, bool remove) {
    const uint32_t now = NowLocked(core);
    for (Timer& timer : core.timers) {
        if (timer.thread != thread || static_cast<int32_t>(now - timer.due) < 0) continue;
        out = {timer.window, msg::kTimer, timer.id, static_cast<int64_t>(reinterpret_cast<uintptr_t>(timer.procedure)),
               now};
        if (remove) {
            timer.due = now + timer.interval;
            queue.paintedLast = false;
        }
        return true;
    }
    return false;
}

// Posted messages first, then the quit message, then paints before timers; but after a paint a due
// timer comes first, so paints and timers take turns while both wait.
inline bool Retrieve(Core& core, uint64_t thread, ThreadQueue& queue, Message& out, uint32_t first,
                     uint32_t last, bool remove) {
    for (auto it = queue.posted.begin(); it != queue.posted.end(); ++it) {
        if (!InRange(it->message.message, first, last)) continue;
        out = it->message;
        if (remove) {
            if (it->input) queue.keys = it->keys;
            queue.posted.erase(it);
        }
        return true;
    }
    if (queue.quit && InRange(msg::kQuit, first, last)) {
        out = {0, msg::kQuit, static_cast<uint64_t>(static_cast<int64_t>(queue.quitCode)), 0,
               NowLocked(core)};
        if (remove) queue.quit = false;
        return true;
    }
    const bool paints = InRange(msg::kPaint, first, last);
    const bool timers = InRange(msg::kTimer, first, last);
    if (queue.paintedLast && timers && RetrieveTimer(core, thread, queue, out, remove)) return true;
    if (paints && RetrievePaint(core, thread, queue, out, remove)) return true;
    return timers && RetrieveTimer(core, thread, queue, out, remove);
}

// How long a waiting thread may sleep before one of its timers falls due.
inline std::chrono::milliseconds WaitTime(Core& core, uint64_t thread) {
    if (core.manualClock) return std::chrono::milliseconds(1000);
    const uint32_t now = NowLocked(core);
    int64_t wait = 1000;
    for (const Timer& timer : core.timers) {
        if (timer.thread != thread) continue;
        wait = std::min<int64_t>(wait, std::max<int32_t>(0, static_cast<int32_t>(timer.due - now)));
    }
    return std::chrono::milliseconds(wait);
}

inline std::shared_ptr<DisplayDriver> DriverLocked(Core& core) { return core.driver; }

inline uint64_t MouseFlagsLocked(const Core& core) {
    uint64_t flags = 0;
    if (core.keys[kKeyLeftButton]) flags |= kMouseLeft;
    if (core.keys[kKeyRightButton]) flags |= kMouseRight;
    if (core.keys[kKeyMiddleButton]) flags |= kMouseMiddle;
    if (core.keys[kKeyShift]) flags |= kMouseShift;
    if (core.keys[kKeyControl]) flags |= kMouseControl;
    return flags;
}

inline Point ToClient(Core& core, Handle window, Point screen) {
    Rect rect = ScreenRectLocked(core, window);
    return {screen.x - rect.left, screen.y - rect.top};
}

inline void NotifyAll(Core& core) {
    for (auto& [thread, queue] : core.queues) queue->wake.notify_all();
}

inline uint32_t DpiOfMonitorLocked(const Core& core, MonitorHandle monitor) {
    if (monitor == 0 || monitor > core.monitors.size()) return 96;
    return core.monitors[monitor - 1].dpi;
}

inline int64_t SquaredDistance(const Rect& rect, Point p) {
    const int64_t dx = p.x < rect.left ? rect.left - p.x : (p.x >= rect.right ? p.x - rect.right + 1 : 0);
    const int64_t dy = p.y < rect.top ? rect.top - p.y : (p.y >= rect.bottom ? p.y - rect.bottom + 1 : 0);
    return dx * dx + dy * dy;
}

inline MonitorHandle MonitorFromPointLocked(const Core& core, Point screen, bool nearest) {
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

inline MonitorHandle MonitorFromRectLocked(const Core& core, const Rect& rect) {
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

inline uint32_t DpiForWindowFunction(Handle window) {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    return DpiOfMonitorLocked(core, MonitorFromRectLocked(core, ScreenRectLocked(core, window)));
}

inline bool DpiForMonitorFunction(MonitorHandle monitor, uint32_t& dpiX, uint32_t& dpiY) {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    if (monitor == 0 || monitor > core.monitors.size()) return false;
    dpiX = dpiY = core.monitors[monitor - 1].dpi;
    return true;
}

inline bool SetAwarenessFunction(int32_t awareness) {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    core.dpiAwareness = awareness;
    return true;
}

} // namespace platform::window::core_state
