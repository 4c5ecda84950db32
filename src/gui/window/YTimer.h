#pragma once

#include "platform/window/WindowTypes.h"
#include "system/events/YEvent.h"

#include <cstdint>
#include <memory>

// Makes the program's hidden 1 x 1 helper window (never shown): the owner of the timers and of
// hidden rendering. Throws "Could not create temporary background window." when it cannot be made.
platform::window::Handle CreateTemporaryBackgroundWindow();
// Destroys a window when the handle is not null.
void DestroyWindowIfAny(platform::window::Handle window);

// The GUI's periodic timer. All timers share one hidden window; each is identified there by its own
// address. A tick runs on the thread that made the first timer (the GUI thread), from the dispatch
// of the message loop, without the global GUI lock.
class YTimer {
public:
    YTimer();
    // Stops the timer; the last timer takes the hidden window with it.
    virtual ~YTimer();
    YTimer(const YTimer&) = delete;
    YTimer& operator=(const YTimer&) = delete;

    // Starts (or restarts) the period in milliseconds.
    void Start(uint32_t interval);
    void Stop();
    bool IsRunning() const { return m_running != 0; }

    // Fires the timer event with an all-zero argument.
    virtual void OnTimer();

    YNotifyEvent& GetTimerEvent() { return *m_timerEvent; }

    // The shared window and the number of timers that use it.
    static platform::window::Handle GetTimerWindow();
    static int32_t GetTimerWindowUsers();

private:
    uint8_t m_running = 0;
    // Shared with a tick in progress, so that a handler may delete the timer inside its own tick:
    // the event's call loop still walks its handler list after the handler returns.
    std::shared_ptr<YNotifyEvent> m_timerEvent;
};
