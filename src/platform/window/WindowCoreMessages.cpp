/*
 * Moves messages between threads and window procedures, and keeps the paint requests and timers
 * that turn into messages. Posted messages wait in the queue of the window's thread, while sent
 * ones run directly or are handed to the other thread and answered. Paints and timers are never
 * queued: Retrieve makes their messages from the window's invalid flag and the timer's due time
 * when a thread looks for work. Procedures are called with the Core mutex released, because they
 * call back into these functions.
 */
#include "platform/window/WindowCoreState.h"

namespace platform::window {

using namespace core_state;

// ---- messages ----

bool PostMessage(Handle window, uint32_t message, uint64_t wParam, int64_t lParam) {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    // Window 0 addresses the calling thread itself. Such a message must be handled in the thread's
    // own loop, since DispatchMessage finds no window for it and returns 0.
    if (window == 0) {
        PostLocked(core, 0, CurrentThreadId(), message, wParam, lParam);
        return true;
    }
    return PostToWindowLocked(core, window, message, wParam, lParam);
}

// Sets a flag instead of queuing a message, so messages already posted are still delivered before
// kQuit. A second call before that replaces the code.
void PostQuitMessage(int32_t code) {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    auto queue = QueueOf(core, CurrentThreadId());
    queue->quit = true;
    queue->quitCode = code;
    queue->wake.notify_all();
}

// Returns the procedure's answer, or 0 if the window is unknown. A window of the calling thread is
// called directly, ahead of whatever is queued; for another thread's window the caller blocks
// until that thread has run the message.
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
    // The receiver wakes the sender through this queue when the answer is ready.
    item->sender = QueueOf(core, self);
    auto target = QueueOf(core, record->thread);
    target->sent.push_back(item);
    target->wake.notify_all();
    auto own = item->sender;
    while (!item->done) {
        // While waiting, this thread serves messages sent to it. Without that, two threads sending
        // to each other would block for good.
        RunSentMessages(lock, *own);
        // RunSentMessages drops the lock around each procedure, so the answer and its wake-up may
        // have come meanwhile; waiting now would sleep through the time limit for nothing.
        if (item->done) break;
        own->wake.wait_for(lock, std::chrono::milliseconds(50));
    }
    return item->result;
}

// Blocks until there is a message; returns false for kQuit, which ends the usual loop. Messages
// sent by other threads are run in here and are not returned.
bool GetMessage(Message& message) {
    Core& core = TheCore();
    std::unique_lock lock(core.mutex);
    const uint64_t thread = CurrentThreadId();
    auto queue = QueueOf(core, thread);
    for (;;) {
        RunSentMessages(lock, *queue);
        if (Retrieve(core, thread, *queue, message, 0, 0, true)) return message.message != msg::kQuit;
        // Sleeps until a wake-up or the thread's next due timer, at most 1000 ms, and then looks
        // at everything again, so a spurious wake does no harm.
        queue->wake.wait_for(lock, WaitTime(core, thread));
    }
}

// Does not wait. The range is inclusive, and 0 to 0 takes everything. With remove false the
// message stays and the thread's key state does not move. Sent messages are run even if nothing
// matches the range.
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
    // The timer branch above leaves procedure null; for such a message lParam holds the timer's
    // procedure. A timer without a procedure went to the window like other messages.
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
    // Clearing the paint request matters: as long as the window stays invalid and visible,
    // Retrieve would offer the same kPaint again.
    case msg::kPaint: ValidateWindow(window); return 0;
    case msg::kHitTest: return 1;
    case msg::kEraseBackground: return 1;
    default: return 0;
    }
}

// Counts posted messages only; a pending quit, paint, timer or sent message is not included.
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
    // A null rect means the whole window, from 0,0 to its size.
    Rect area = rect ? *rect : Rect{0, 0, record->rect.Width(), record->rect.Height()};
    if (area.IsEmpty()) return;
    if (record->invalid) {
        // Requests grow into one bounding box: {0,0,10,10} and {50,50,60,60} become {0,0,60,60}.
        // Many requests before a paint therefore give one kPaint.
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

// Drops the whole request, whatever its area. The old rectangle stays in the record but is
// replaced by the next InvalidateRect.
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
    // The sum may wrap: 0xFFFFFFF8 + 10 gives 2. RetrieveTimer compares by signed difference, so
    // such a timer still fires on time.
    const uint32_t due = NowLocked(core) + interval;
    for (Timer& timer : core.timers) {
        // Window and id together name a timer. Setting it again restarts its period instead of
        // adding a second one.
        if (timer.window == window && timer.id == id) {
            timer.interval = interval;
            timer.due = due;
            timer.procedure = procedure;
            return true;
        }
    }
    core.timers.push_back({window, id, interval, due, procedure, record->thread});
    // The owning thread may be asleep for up to a second; it has to wake to work out a shorter
    // wait for the new timer.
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

// Zero means there is no such timer, since SetTimer stores at least 10.
uint32_t GetTimerInterval(Handle window, uint64_t id) {
    Core& core = TheCore();
    std::lock_guard lock(core.mutex);
    for (const Timer& timer : core.timers)
        if (timer.window == window && timer.id == id) return timer.interval;
    return 0;
}

} // namespace platform::window
