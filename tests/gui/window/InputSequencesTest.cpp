// Input past a double click or a double tap: the click or tap after a double one starts a new
// pair, and the limits of time and distance that make a pair hold exactly at their edges.

#include "WindowTestFixture.h"

namespace {

class InputSequences : public WindowTest {
protected:
    pw::Point Screen(YControl* window, YWindowPoint client) { return pw::ClientToScreen(Native(window), {client.x, client.y}); }
    // The types received, moves left out.
    static std::vector<int32_t> Buttons(const YControl* window) {
        std::vector<int32_t> types;
        for (const YControlMessage& m : window->received)
            if (m.type != YControlMessage::kMove) types.push_back(m.type);
        return types;
    }
    void Tap(YControl* window, uint32_t id, YWindowPoint point) {
        pw::InjectPointer(pw::msg::kPointerDown, id, pw::kPointerInContact | pw::kPointerFirstButton, Screen(window, point));
        Pump();
        pw::AdvanceManualClock(10);
        pw::InjectPointer(pw::msg::kPointerUp, id, pw::kPointerFirstButton, Screen(window, point));
        Pump();
    }
};

TEST_F(InputSequences, TheClickAfterADoubleClickStartsANewPair) {
    YControl* window = MakeWindow();
    for (int i = 0; i < 5; ++i) {
        Click(window, {40, 40});
        Pump();
        pw::AdvanceManualClock(100);
    }
    EXPECT_EQ(Buttons(window), (std::vector<int32_t>{0, 3, 6, 3, 0, 3, 6, 3, 0, 3}));
}

TEST_F(InputSequences, DoubleClicksEndExactlyAtTheirTimeAndDistance) {
    struct Case {
        uint32_t wait;
        YWindowPoint second;
        bool pair;
    } const cases[] = {
        {500, {40, 40}, true}, {501, {40, 40}, false}, {100, {42, 38}, true}, {100, {43, 40}, false}, {100, {40, 37}, false},
    };
    for (const Case& c : cases) {
        YControl* window = MakeWindow();
        Click(window, {40, 40});
        Pump();
        pw::AdvanceManualClock(c.wait);
        Click(window, c.second);
        Pump();
        EXPECT_EQ(Buttons(window), (std::vector<int32_t>{0, 3, c.pair ? 6 : 0, 3}))
            << c.wait << " ms, " << c.second.x << "," << c.second.y;
        pw::AdvanceManualClock(1000);
    }
}

TEST_F(InputSequences, TheTapAfterADoubleTapStartsANewPair) {
    YControl* window = MakeWindow({100, 100}, {400, 300});
    for (uint32_t id = 1; id <= 5; ++id) {
        Tap(window, id, {50, 50});
        pw::AdvanceManualClock(100);
    }
    EXPECT_EQ(Buttons(window), (std::vector<int32_t>{0, 3, 6, 3, 0, 3, 6, 3, 0, 3}));
}

TEST_F(InputSequences, DoubleTapsEndExactlyAtTheirTimeAndDistance) {
    // Taps pair while the second comes down at most 399 ms after the first and closer than 16
    // pixels (at 96 dots per inch) to it.
    struct Case {
        uint32_t wait; // from the first tap's down to the second's
        YWindowPoint second;
        bool pair;
    } const cases[] = {
        {399, {50, 50}, true}, {400, {50, 50}, false}, {100, {65, 50}, true}, {100, {66, 50}, false},
        {100, {50, 34}, false}, {100, {61, 61}, true}, {100, {62, 62}, false},
    };
    uint32_t id = 1;
    for (const Case& c : cases) {
        YControl* window = MakeWindow({100, 100}, {400, 300});
        pw::InjectPointer(pw::msg::kPointerDown, id, pw::kPointerInContact | pw::kPointerFirstButton, Screen(window, {50, 50}));
        Pump();
        pw::AdvanceManualClock(10);
        pw::InjectPointer(pw::msg::kPointerUp, id, pw::kPointerFirstButton, Screen(window, {50, 50}));
        Pump();
        pw::AdvanceManualClock(c.wait - 10);
        Tap(window, id + 1, c.second);
        EXPECT_EQ(Buttons(window), (std::vector<int32_t>{0, 3, c.pair ? 6 : 0, 3}))
            << c.wait << " ms, " << c.second.x << "," << c.second.y;
        id += 2;
        pw::AdvanceManualClock(1000);
    }
}

} // namespace
