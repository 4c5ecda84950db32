/*
 * Checks how timers share one hidden native window, when they tick, and that a timer may be
 * deleted inside its own tick. The fixture tests move time by hand: AdvanceManualClock makes
 * timers due and the Pump after it dispatches their ticks. The clock test at the end waits in a
 * real message loop instead, and the frame rate test is plain arithmetic.
 */
#include "WindowTestFixture.h"

#include "gui/window/YTimer.h"

namespace {

// A timer whose ticks are counted, and which may delete itself inside a tick.
class CountingTimer final : public YTimer {
public:
    int ticks = 0;
    bool deleteOnTick = false;
    // Takes the tick count just before the deletion, as the member cannot be read afterwards; it
    // must be set whenever deleteOnTick is.
    int* deletedTicks = nullptr;
    void OnTimer() override {
        ++ticks;
        if (deleteOnTick) {
            *deletedTicks = ticks;
            delete this;
        }
    }
};

class TimerTest : public WindowTest {};

TEST_F(TimerTest, TimersShareOneWindowThatGoesWithTheLast) {
    auto first = std::make_unique<CountingTimer>();
    auto second = std::make_unique<CountingTimer>();
    const pw::Handle window = YTimer::GetTimerWindow();
    ASSERT_NE(window, 0u);
    EXPECT_FALSE(pw::IsWindowVisible(window));
    EXPECT_EQ(pw::GetWindowRect(window), (pw::Rect{0, 0, 1, 1}));
    EXPECT_EQ(YTimer::GetTimerWindowUsers(), 2);
    first->Start(50);
    second->Start(50);
    // Destroyed while running, first must take its system timer along, but the window stays for
    // second.
    first.reset();
    EXPECT_EQ(YTimer::GetTimerWindow(), window);
    EXPECT_EQ(pw::CountTimers(window), 1u);
    pw::AdvanceManualClock(50);
    Pump();
    EXPECT_EQ(second->ticks, 1);
    second.reset();
    EXPECT_FALSE(pw::IsWindow(window));
    EXPECT_EQ(YTimer::GetTimerWindow(), 0u);
    CountingTimer third;
    EXPECT_NE(YTimer::GetTimerWindow(), 0u);
    EXPECT_NE(YTimer::GetTimerWindow(), window);
}

TEST_F(TimerTest, TicksOnItsIntervalAndRestartsWithTheNewOne) {
    CountingTimer timer;
    timer.Start(100);
    timer.Start(40);
    EXPECT_EQ(pw::CountTimers(YTimer::GetTimerWindow()), 1u);
    EXPECT_EQ(pw::GetTimerInterval(YTimer::GetTimerWindow(), reinterpret_cast<uintptr_t>(&timer)), 40u);
    // Each row gives the total ticks at 40 ms: none at 39 ms, one at 40 and 50, two at 80. The
    // last row jumps over five periods to 280 ms and adds a single tick, as missed periods are not
    // made up.
    const struct {
        uint32_t advance;
        int ticks;
    } steps[] = {{39, 0}, {1, 1}, {10, 1}, {30, 2}, {200, 3}};
    for (const auto& step : steps) {
        pw::AdvanceManualClock(step.advance);
        Pump();
        EXPECT_EQ(timer.ticks, step.ticks);
    }
    timer.Stop();
    EXPECT_FALSE(timer.IsRunning());
    timer.Stop();
    pw::AdvanceManualClock(100);
    Pump();
    EXPECT_EQ(timer.ticks, 3);
}

TEST_F(TimerTest, EventFiresAndTheTimerMayBeDeletedInsideItsOwnTick) {
    struct Listener : YEventTarget {
        int heard = 0;
        YTimer* toDelete = nullptr;
        void OnTick(YNotifyEventArgs&) {
            ++heard;
            delete toDelete;
        }
    } listener;
    auto* timer = new YTimer;
    listener.toDelete = timer;
    timer->GetTimerEvent().Connect<&Listener::OnTick>(&listener);
    timer->Start(20);
    pw::AdvanceManualClock(20);
    Pump();
    EXPECT_EQ(listener.heard, 1);
    EXPECT_EQ(YTimer::GetTimerWindow(), 0u);

    int deletedAt = 0;
    auto* self = new CountingTimer;
    self->deleteOnTick = true;
    self->deletedTicks = &deletedAt;
    // Due at the same moment as self, whose deletion during dispatch must not cost this timer its
    // tick.
    CountingTimer other;
    self->Start(20);
    other.Start(20);
    pw::AdvanceManualClock(20);
    Pump();
    EXPECT_EQ(deletedAt, 1);
    EXPECT_EQ(other.ticks, 1);
}

TEST_F(TimerTest, TimersEmbeddedInOneObjectTickIndependently) {
    struct Owner {
        CountingTimer caret;
        CountingTimer repeat;
    } owner;
    // The clock reaches 30, 60 and 70 ms, so caret is due twice and repeat once.
    owner.caret.Start(30);
    owner.repeat.Start(70);
    pw::AdvanceManualClock(30);
    Pump();
    pw::AdvanceManualClock(30);
    Pump();
    pw::AdvanceManualClock(10);
    Pump();
    EXPECT_EQ(owner.caret.ticks, 2);
    EXPECT_EQ(owner.repeat.ticks, 1);
}

// The interval is 1000 / fps in whole milliseconds, so 60 gives 16 and 2000 gives 0; rates below
// one count as one.
TEST(FrameRate, GivesTheTickIntervalAndSurvivesRatesBelowOne) {
    const struct {
        int32_t fps;
        int32_t interval;
    } cases[] = {{40, 25}, {60, 16}, {1, 1000}, {0, 1000}, {-5, 1000}, {2000, 0}};
    for (const auto& c : cases) EXPECT_EQ(TickIntervalOfFrameRate(c.fps), c.interval) << c.fps;
}

TEST(TimerClock, TicksOnTheMonotonicClockThroughAWaitingLoop) {
    pw::ResetForTesting();
    struct StopAfterThree final : YTimer {
        int ticks = 0;
        void OnTimer() override {
            if (++ticks == 3) pw::PostQuitMessage(0);
        }
    } timer;
    // The manual clock is not advanced here, so the ticks must come while GetMessage waits; the
    // third posts the quit message that ends the loop.
    timer.Start(10);
    pw::Message message;
    while (pw::GetMessage(message)) pw::DispatchMessage(message);
    EXPECT_EQ(timer.ticks, 3);
}

} // namespace
