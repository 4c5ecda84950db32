// Timer intervals at the system's floor: any interval below 10 ms runs at 10 ms (so that a zero
// interval does not fire on every look at the queue), 10 ms and above run as asked.

#include "WindowTestFixture.h"

#include "gui/window/YTimer.h"

namespace {

class TickCounter final : public YTimer {
public:
    int ticks = 0;
    void OnTimer() override { ++ticks; }
};

class TimerFloor : public WindowTest {};

TEST_F(TimerFloor, IntervalsBelowTenMillisecondsRunAtTen) {
    struct Case {
        uint32_t asked;
        uint32_t period;
    } const cases[] = {{0, 10}, {1, 10}, {9, 10}, {10, 10}, {11, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        TickCounter timer;
        timer.Start(c.asked);
        EXPECT_EQ(pw::GetTimerInterval(YTimer::GetTimerWindow(), reinterpret_cast<uintptr_t>(&timer)), c.period);
        pw::AdvanceManualClock(c.period - 1);
        Pump();
        EXPECT_EQ(timer.ticks, 0) << "a tick before the period ended";
        pw::AdvanceManualClock(1);
        Pump();
        EXPECT_EQ(timer.ticks, 1);
        // Looking at the queue again without time passing gives no tick.
        Pump();
        Pump();
        EXPECT_EQ(timer.ticks, 1);
        pw::AdvanceManualClock(c.period);
        Pump();
        EXPECT_EQ(timer.ticks, 2);
        timer.Stop();
    }
}

} // namespace
