#pragma once

// The window system's tick as the program gets it: its timer falls due and the message pump
// dispatches it. Tests never run the tick's work (pending events, pending changes, repaints) by
// hand; they let the tick that the GUI start-up runs do it.
//
// Header-only: only suites that link the window system include it.

#include "gui/window/YWindows.h"
#include "platform/window/WindowCore.h"

#include <gtest/gtest.h>

namespace kwtest {

// One tick on the window layer's hand-moved clock: the clock passes one tick interval and every
// timer message then due on this thread is dispatched (the window system's tick among them). The
// tick must be running, as it is from the start of the GUI module.
inline void RunWindowSystemTick() {
    YWindows* windows = GetWindows();
    ASSERT_NE(windows, nullptr) << "no window system";
    ASSERT_TRUE(windows->IsTickRunning()) << "the window system's tick was never started";
    platform::window::AdvanceManualClock(static_cast<uint32_t>(TickIntervalOfFrameRate(windows->GetSettings().fps)));
    platform::window::Message message;
    while (platform::window::PeekMessage(message, platform::window::msg::kTimer, platform::window::msg::kTimer, true))
        platform::window::DispatchMessage(message);
}

// The tick's work at the time the hand-moved clock shows, as the tick's timer runs it, for suites
// whose other timers are timed to the millisecond (a tick that moved the clock would fire them).
inline void RunWindowSystemTickNow() {
    YWindows* windows = GetWindows();
    ASSERT_NE(windows, nullptr) << "no window system";
    ASSERT_TRUE(windows->IsTickRunning()) << "the window system's tick was never started";
    windows->OnTimer();
}

} // namespace kwtest
