/*
 * Drives periodic timers through one hidden window that they share. A constructor creates the
 * window when none exists, and the last destructor destroys it, going by a user count. Start
 * registers the timer's address as its id; a tick brings that id back to TimerProcedure, which
 * calls OnTimer.
 */
#include "gui/window/YTimer.h"

#include "core/YException.h"
#include "platform/window/WindowCore.h"

#include <atomic>

namespace pw = platform::window;

namespace {

std::atomic<pw::Handle> g_timerWindow{0};
std::atomic<int32_t> g_timerWindowUsers{0};

uint64_t IdOf(YTimer* timer) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(timer)); }

void TimerProcedure(pw::Handle /*window*/, uint32_t /*message*/, uint64_t id, uint32_t /*time*/) {
    reinterpret_cast<YTimer*>(static_cast<uintptr_t>(id))->OnTimer();
}

} // namespace

pw::Handle CreateTemporaryBackgroundWindow() {
    const pw::Handle window = pw::CreateNativeWindow(pw::kExStyleToolWindow, "STATIC", "", 0, 0, 0, 1, 1, 0);
    if (!window) throw YException("Could not create temporary background window.", YErrorCode::General);
    return window;
}

void DestroyWindowIfAny(pw::Handle window) {
    if (window) pw::DestroyNativeWindow(window);
}

YTimer::YTimer() : m_timerEvent(std::make_shared<YNotifyEvent>()) {
    // Timers are made and destroyed on the GUI thread, so the test and the creation need no lock.
    if (g_timerWindow.load() && pw::IsWindow(g_timerWindow.load())) {
        g_timerWindowUsers.fetch_add(1);
        return;
    }
    // When creation throws, the stored handle and the count are still unchanged.
    g_timerWindow.store(CreateTemporaryBackgroundWindow());
    g_timerWindowUsers.exchange(1);
}

YTimer::~YTimer() {
    // Killing the timer needs the window, so this precedes its release.
    Stop();
    // fetch_sub returns the old count: with two timers 2 - 1 = 1 keeps the window, then 1 - 1 = 0
    // destroys it.
    if (g_timerWindowUsers.fetch_sub(1) - 1 <= 0) {
        DestroyWindowIfAny(g_timerWindow.exchange(0));
    }
}

void YTimer::Start(uint32_t interval) {
    if (m_running) {
        m_running = 0;
        pw::KillTimer(g_timerWindow.load(), IdOf(this));
    }
    pw::SetTimer(g_timerWindow.load(), IdOf(this), interval, &TimerProcedure);
    m_running = 1;
}

void YTimer::Stop() {
    if (!m_running) return;
    m_running = 0;
    pw::KillTimer(g_timerWindow.load(), IdOf(this));
}

void YTimer::OnTimer() {
    std::shared_ptr<YNotifyEvent> event = m_timerEvent;
    // The handler may delete this timer, so no member is touched afterwards.
    event->ExecuteImmediately(YNotifyEventArgs{});
}

pw::Handle YTimer::GetTimerWindow() { return g_timerWindow.load(); }
int32_t YTimer::GetTimerWindowUsers() { return g_timerWindowUsers.load(); }
