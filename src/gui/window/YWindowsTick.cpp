// The tick of the window system, its queue of controls to invalidate, and the forced cursor.

#include "core/YException.h"
#include "core/YLockGuard.h"
#include "gui/window/YControlServices.h"
#include "gui/window/YTimer.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindows.h"
#include "system/events/YEvent.h"
#include "system/module/YModule.h"

#include <algorithm>
#include <xmmintrin.h>

// The override hands each timer tick to the window system. FireEvent names YTimer::OnTimer
// explicitly, which bypasses the override; a plain OnTimer call there would lead back into
// YWindows::OnTimer and recurse without end.
class YWindows::TickTimer final : public YTimer {
public:
    explicit TickTimer(YWindows& windows) : m_windows(windows) {}
    void OnTimer() override { m_windows.OnTimer(); }
    void FireEvent() { YTimer::OnTimer(); }

private:
    YWindows& m_windows;
};

void SetWindowsInstance(YWindows* windows);

YWindows::YWindows() { SetWindowsInstance(this); }

YWindows::~YWindows() {
    // The back end goes first, while GetWindows still answers with this object and before the
    // OpenGL state ends.
    m_backEnd.reset();
    if (m_openGLShutdown) m_openGLShutdown();
    m_tick.reset();
    // Another object may have registered itself since; its registration must stay.
    if (GetWindows() == this) SetWindowsInstance(nullptr);
}

void YWindows::StartTick() {
    if (!m_tick) m_tick = std::make_unique<TickTimer>(*this);
    // With the default rate of 40 the interval is 1000 / 40 = 25 ms; a rate of 0 counts as 1 and
    // gives 1000 ms.
    m_tick->Start(static_cast<uint32_t>(TickIntervalOfFrameRate(m_settings.fps)));
}

void YWindows::StopTick() { m_tick.reset(); }

bool YWindows::IsTickRunning() const { return m_tick && m_tick->IsRunning(); }

void YWindows::QueueInvalidation(YControl* control) {
    YLockGuard lock(&m_invalidationLock);
    m_invalidationQueue.push_back(control);
}

void YWindows::RemoveFromInvalidationQueue(YControl* control) {
    YLockGuard lock(&m_invalidationLock);
    auto it = std::find(m_invalidationQueue.begin(), m_invalidationQueue.end(), control);
    if (it != m_invalidationQueue.end()) m_invalidationQueue.erase(it);
}

size_t YWindows::CountQueuedInvalidations() {
    YLockGuard lock(&m_invalidationLock);
    return m_invalidationQueue.size();
}

// Runs in two stages, each with its own handlers: first the pending events and the take-over of
// the queue, then changes, invalidations and painting. A tick that returns early here leaves the
// queue as it is for a later one.
void YWindows::OnTimer() {
    // Nothing queued runs behind a message box that is open.
    if (m_plainMessageBoxOpen || IsStartupMessageShowing()) return;
    YLockGuard gui(&GetGlobalGUILock());
    std::vector<YControl*> queued;
    try {
        // Denormals are zero and flush to zero on the GUI thread.
        _mm_setcsr(_mm_getcsr() | 0x0040 | 0x8000);
        if (m_tick) m_tick->FireEvent();
        // Runs before the queue is taken, so a control that one of these events queues is still
        // invalidated in this tick.
        GetGlobalPendingEventOwner().ExecutePendingEvents();
        YLockGuard lock(&m_invalidationLock);
        // The queue's storage moves out whole: the lock is held for a constant time.
        queued.swap(m_invalidationQueue);
    } catch (const YException&) {
        // An exception from the events arrives before the swap, so the queued controls stay in the
        // queue for the next tick.
        return;
    } catch (...) {
        ReportUnexpectedException("YWindows::OnTimer");
        return;
    }
    // The queue lock ended with the block above. Controls queued from here on land in the emptied
    // queue and wait for the next tick.
    try {
        YControlServices* services = GetControlServices();
        if (!services) return;
        services->ExecutePendingChanges();
        for (YControl* control : queued) services->Invalidate(control);
        // By index: a paint may add or remove windows.
        for (size_t i = 0; i < m_windows.size(); ++i) services->PaintNow(m_windows[i]);
    } catch (const YException&) {
        // The next tick starts afresh.
    } catch (...) {
        ReportUnexpectedException("YWindows::OnTimer");
    }
}

void YWindows::BeginBusyCursor() {
    // Stored before UpdateCursor is called, so that GetForcedCursor already gives the new value
    // during that call.
    m_forcedCursor = 1;
    if (m_backEnd)
        if (YControl* foreground = m_backEnd->GetForegroundWindowObject())
            if (YControlServices* services = GetControlServices()) services->UpdateCursor(foreground);
}

void YWindows::EndBusyCursor() {
    m_forcedCursor = -1;
    if (m_backEnd)
        if (YControl* foreground = m_backEnd->GetForegroundWindowObject())
            if (YControlServices* services = GetControlServices()) services->UpdateCursor(foreground);
}

bool YWindows::IsAnyWindowVisible() const {
    if (!m_backEnd) return false;
    for (YControl* window : m_windows)
        if (m_backEnd->IsNativeWindowVisible(window)) return true;
    return false;
}
