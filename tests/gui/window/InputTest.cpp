/*
 * Drives a native window with injected or directly sent mouse, touch and key messages and checks
 * what reaches its control. Injected input waits in a queue until Pump() handles it, while Send
 * hands over one message and gives back its result. The control appends each message to received
 * and replies with its answer field, where 0 means unhandled and leads to a fallback such as a
 * repeated button press or the default procedure. Time comes from a manual clock, so tests of time
 * limits advance it themselves. Many tests clear received after their setup, so that focus, move
 * or modifier records do not mix with those under test.
 */
#include "WindowTestFixture.h"

namespace {

class InputTest : public WindowTest {
protected:
    // Injected positions are in screen coordinates while the tests think in client points, so each
    // point is converted through the native window.
    pw::Point Screen(YControl* window, YWindowPoint client) {
        return pw::ClientToScreen(Native(window), {client.x, client.y});
    }
};

TEST_F(InputTest, ClicksBecomeButtonRecordsWithPositionAndState) {
    YControl* window = MakeWindow();
    pw::InjectKey(pw::kKeyShift, true, 0);
    Pump();
    // Drops the record of the Shift press, so that the click's move, press and release are at
    // indices 0 to 2.
    window->received.clear();
    Click(window, {20, 30});
    Pump();
    EXPECT_EQ(window->Types(), (std::vector<int32_t>{YControlMessage::kMove, YControlMessage::kLeftDown,
                                                     YControlMessage::kLeftUp}));
    const YControlMessage& down = window->received[1];
    EXPECT_EQ(down.position, (YWindowPoint{20, 30}));
    // A press already includes its own button in the state, while the release below no longer does
    // and leaves only Shift.
    EXPECT_EQ(down.inputState, YControlMessage::kLeftButton | YControlMessage::kShift);
    EXPECT_EQ(down.control, window);
    EXPECT_EQ(window->received[2].inputState, YControlMessage::kShift);
}

TEST_F(InputTest, UnhandledDoubleClickArrivesAgainAsButtonDownAtTheCurrentPosition) {
    YControl* window = MakeWindow();
    // The control declines everything, so the double click, 7, is followed by an ordinary press,
    // 1. Both clicks use button 1, whose press, release and double click are 1, 4 and 7.
    window->answer = 0;
    Click(window, {20, 30}, 1);
    Click(window, {21, 30}, 1);
    Pump();
    EXPECT_EQ(window->Types(), (std::vector<int32_t>{9, 1, 4, 9, 7, 1, 4}));
    // Index 5 is the repeated press. It carries the second click's x of 21, not the 20 at which
    // the pair began.
    EXPECT_EQ(window->received[5].position, (YWindowPoint{21, 30}));
}

TEST_F(InputTest, WheelCarriesTheDistanceAndTheClientPositionAskedAnew) {
    YControl* window = MakeWindow({100, 100});
    pw::InjectMouseMove(Screen(window, {5, 6}));
    pw::InjectWheel(-120);
    Pump();
    ASSERT_EQ(window->Types(), (std::vector<int32_t>{9, 10}));
    // The sign of the wheel distance must survive; the position is relative to the window placed
    // at (100, 100), not to the screen.
    EXPECT_EQ(window->received[1].wheelDelta, -120);
    EXPECT_EQ(window->received[1].position, (YWindowPoint{5, 6}));
}

TEST_F(InputTest, InactiveWindowTakesClicksButNotMovesUnlessItActivatesOnHover) {
    YControl* window = MakeWindow();
    window->state.active = false;
    // The result 0 and the empty list show that the move was dropped, although the cursor was
    // still updated once.
    EXPECT_EQ(Send(window, pw::msg::kMouseMove, 0, pw::PackPoint(5, 5)), 0);
    EXPECT_TRUE(window->received.empty());
    EXPECT_EQ(window->cursorUpdates, 1);

    // A control with an open pop-up under the pointer lets the move through without activating.
    YControl popup;
    popup.popupOpen = true;
    window->hit = &popup;
    EXPECT_EQ(Send(window, pw::msg::kMouseMove, 0, pw::PackPoint(5, 5)), 1);
    EXPECT_EQ(window->activations, 0);
    // The hit is put back on the window, so that the press below is not judged by the open pop-up.
    window->hit = window;

    EXPECT_EQ(Send(window, pw::msg::kLeftButtonDown, pw::kMouseLeft, pw::PackPoint(5, 5)), 1);
    EXPECT_EQ(window->activations, 1);
    // The press has just activated the window, so it is made inactive again; otherwise the hover
    // move would have nothing to activate.
    window->state.active = false;
    window->state.activateOnHover = true;
    EXPECT_EQ(Send(window, pw::msg::kMouseMove, 0, pw::PackPoint(5, 5)), 1);
    EXPECT_EQ(window->activations, 2);
}

TEST_F(InputTest, SwitchedOffOrOutOfModalScopeMouseInputOnlyUpdatesTheCursor) {
    YControl* window = MakeWindow();
    // The first argument switches the mouse and the second the keyboard. It is switched on again
    // before the modal check, so that each condition is tested alone.
    backEnd->SetInputEnabled(false, true);
    EXPECT_EQ(Send(window, pw::msg::kLeftButtonDown, 0, 0), 0);
    backEnd->SetInputEnabled(true, true);
    window->inModalScope = false;
    EXPECT_EQ(Send(window, pw::msg::kLeftButtonDown, 0, 0), 0);
    EXPECT_TRUE(window->received.empty());
    // Two refused presses, one for each condition, and each still updates the cursor.
    EXPECT_EQ(window->cursorUpdates, 2);
}

TEST_F(InputTest, ClicksWithinAHundredMillisecondsOfAHideAreSwallowed) {
    YControl* window = MakeWindow();
    YControl* hidden = MakeWindow({600, 600});
    backEnd->HideNativeWindow(hidden);
    // The hidden window was in front: the other one takes the keys from it.
    EXPECT_EQ(window->Types(), (std::vector<int32_t>{YControlMessage::kFocus}));
    window->received.clear();
    // One millisecond before the block ends, the press is answered with 1, as if handled, but
    // leaves no record. The move sent after it does get through, as type 9.
    pw::AdvanceManualClock(99);
    EXPECT_EQ(Send(window, pw::msg::kLeftButtonDown, 0, 0), 1);
    EXPECT_EQ(Send(window, pw::msg::kMouseMove, 0, 0), 1);
    EXPECT_EQ(window->Types(), (std::vector<int32_t>{9}));
    // The low word holds pointer id 1 and the high word its flags. A touch is held back by the
    // same block.
    EXPECT_EQ(WndProcTouch(backEnd, pw::msg::kPointerDown, (pw::kPointerInContact << 16) | 1, 0, window), 0);
    // This brings the time since the hide to exactly 100 ms, the first moment at which a press is
    // let through; handling it also resets the stored end of the block to 0.
    pw::AdvanceManualClock(1);
    EXPECT_EQ(Send(window, pw::msg::kLeftButtonDown, 0, 0), 1);
    EXPECT_EQ(window->Types(), (std::vector<int32_t>{9, 0}));
    EXPECT_EQ(windows->inputBlockEnd, 0);
}

// One step of a touch script: the time since the previous step, the message, the pointer id, its
// flags and the client point.
struct TouchStep {
    uint32_t wait;
    uint32_t message;
    uint32_t id;
    uint32_t flags;
    YWindowPoint point;
};

constexpr uint32_t kDown = pw::msg::kPointerDown;
constexpr uint32_t kUp = pw::msg::kPointerUp;
constexpr uint32_t kUpdate = pw::msg::kPointerUpdate;
// A finger that is down has both flags; a lifted one loses the contact flag, which is also how an
// update without contact is scripted.
constexpr uint32_t kContact = pw::kPointerInContact | pw::kPointerFirstButton;
constexpr uint32_t kLifted = pw::kPointerFirstButton;

// types and fingers run in parallel, one entry for each message the control receives, not for each
// step: a step may give no message or several. The name becomes part of the test's name, so it
// must be unique and made of letters, digits or underscores.
struct TouchCase {
    const char* name;
    int32_t answer;
    std::vector<TouchStep> steps;
    std::vector<int32_t> types;
    std::vector<int32_t> fingers;
};

// GoogleTest finds this by its name and signature and prints the case's name instead of the raw
// bytes of the structure.
void PrintTo(const TouchCase& c, std::ostream* os) { *os << c.name; }

class TouchTest : public InputTest, public ::testing::WithParamInterface<TouchCase> {};

TEST_P(TouchTest, ScriptGivesTheControlMessages) {
    YControl* window = MakeWindow({100, 100}, {400, 300});
    window->answer = GetParam().answer;
    for (const TouchStep& step : GetParam().steps) {
        // The clock moves before the injection, and Pump() follows each step, so that a step is
        // handled at its own time and not together with later ones.
        pw::AdvanceManualClock(step.wait);
        pw::InjectPointer(step.message, step.id, step.flags, Screen(window, step.point));
        Pump();
    }
    EXPECT_EQ(window->Types(), GetParam().types);
    std::vector<int32_t> fingers;
    for (const YControlMessage& m : window->received) fingers.push_back(m.finger);
    EXPECT_EQ(fingers, GetParam().fingers);
    // Touch handling may refuse pointer moves for a while; whatever the script did, they must be
    // allowed again at its end.
    EXPECT_TRUE(backEnd->AreCursorMovesAllowed());
}

// The contacts are 500 ms apart and none is lifted, so each one is a plain press, with no double
// tap and no right click. Finger numbers go up to 15, and the sixteenth contact gets 1 again.
std::vector<TouchStep> SixteenContacts() {
    std::vector<TouchStep> steps;
    for (uint32_t id = 1; id <= 16; ++id) steps.push_back({500, kDown, id, kContact, {10, 10}});
    return steps;
}

// The waits decide the outcome. In DoubleTap the second finger comes down 50 + 250 = 300 ms after
// the first and 10 pixels away (6 across, 8 down), so it pairs; in SlowTaps it comes after 450 ms
// and starts a new press. Finger numbers are not pointer ids: pointer 2 is finger 1 again once
// pointer 1 has lifted. In SecondFingerIsRightClick the left press is released, 3, before the
// right one begins, 1, and the two lifts give a single right release, 4.
INSTANTIATE_TEST_SUITE_P(
    Scripts, TouchTest,
    ::testing::Values(
        TouchCase{
            "Tap", 1, {{0, kDown, 1, kContact, {50, 50}}, {10, kUp, 1, kLifted, {50, 50}}}, {0, 3}, {1, 1}},
        TouchCase{"DoubleTap",
                  1,
                  {{0, kDown, 1, kContact, {50, 50}},
                   {50, kUp, 1, kLifted, {50, 50}},
                   {250, kDown, 2, kContact, {56, 58}},
                   {10, kUp, 2, kLifted, {56, 58}}},
                  {0, 3, 6, 3},
                  {1, 1, 1, 1}},
        TouchCase{"UnhandledDoubleTap",
                  0,
                  {{0, kDown, 1, kContact, {50, 50}},
                   {50, kUp, 1, kLifted, {50, 50}},
                   {250, kDown, 2, kContact, {56, 58}}},
                  {0, 3, 6, 0},
                  {1, 1, 1, 1}},
        TouchCase{"SlowTaps",
                  1,
                  {{0, kDown, 1, kContact, {50, 50}},
                   {50, kUp, 1, kLifted, {50, 50}},
                   {400, kDown, 2, kContact, {50, 50}},
                   {50, kUp, 2, kLifted, {50, 50}}},
                  {0, 3, 0, 3},
                  {1, 1, 1, 1}},
        TouchCase{"SecondFingerIsRightClick",
                  1,
                  {{0, kDown, 1, kContact, {50, 50}},
                   {150, kDown, 2, kContact, {150, 50}},
                   {10, kUpdate, 2, kContact, {151, 50}},
                   {10, kUp, 1, kLifted, {50, 50}},
                   {10, kUp, 2, kLifted, {150, 50}}},
                  {0, 3, 1, 4},
                  {1, 2, 2, 1}},
        TouchCase{"MoveWithoutContact",
                  1,
                  {{0, kDown, 1, kContact, {50, 50}},
                   {10, kUpdate, 1, kLifted, {60, 50}},
                   {10, kUpdate, 1, kContact, {61, 50}}},
                  {0, 9},
                  {1, 1}},
        TouchCase{"SixteenContacts",
                  1,
                  SixteenContacts(),
                  std::vector<int32_t>(16, 0),
                  {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 1}}),
    [](const ::testing::TestParamInfo<TouchCase>& info) { return std::string(info.param.name); });

TEST_F(InputTest, TouchRecordPositionIsTheFirstFingersForTheRightClick) {
    YControl* window = MakeWindow({100, 100}, {400, 300});
    pw::InjectPointer(kDown, 1, kContact, Screen(window, {50, 50}));
    pw::AdvanceManualClock(150);
    pw::InjectPointer(kDown, 2, kContact, Screen(window, {150, 50}));
    Pump();
    // Three messages from two contacts: the left press, its release and the right press. The last
    // two are both caused by the second finger, yet keep the first finger's point.
    ASSERT_EQ(window->received.size(), 3u);
    EXPECT_EQ(window->received[1].position, (YWindowPoint{50, 50}));
    EXPECT_EQ(window->received[2].position, (YWindowPoint{50, 50}));
    // The release that only makes way for the right click must not bubble.
    EXPECT_FALSE(window->bubbled[1]);
    // The single touch moved the pointer to the finger; nothing moved it while the touch was handled.
    EXPECT_EQ(services.pointerMoves, (std::vector<YWindowPoint>{{50, 50}}));
    EXPECT_EQ(pw::GetCursorPos(), Screen(window, {50, 50}));
}

TEST_F(InputTest, PointerMovesAreRefusedDuringATouchAndDropTheirOwnMoveMessages) {
    YControl* window = MakeWindow({100, 100});
    backEnd->SetCursorMovesAllowed(false);
    // A refused move returns false, so callers can tell that the pointer stayed where it was.
    EXPECT_FALSE(backEnd->SetMousePosition(window, {10, 10}));
    backEnd->SetCursorMovesAllowed(true);
    // This move is left in the queue on purpose. After SetMousePosition the queue must be empty,
    // so neither this stale move nor one caused by the repositioning reaches a control later.
    pw::InjectMouseMove(Screen(window, {1, 1}));
    EXPECT_TRUE(backEnd->SetMousePosition(window, {10, 10}));
    EXPECT_EQ(pw::GetCursorPos(), Screen(window, {10, 10}));
    EXPECT_EQ(pw::CountQueuedMessages(), 0u);
    YWindowPoint client;
    backEnd->GetMousePosition(client, window);
    EXPECT_EQ(client, (YWindowPoint{10, 10}));
}

TEST_F(InputTest, KeysGoToTheWindowAndUnhandledOnesToTheDefaultProcedure) {
    YControl* window = MakeWindow();
    backEnd->ActivateNativeWindow(window);
    EXPECT_EQ(pw::GetFocus(), Native(window));
    // Activation also gives focus; its record is dropped so that only the key and its character
    // remain.
    window->received.clear();
    {
        DefaultCalls calls;
        // One injected key gives two records: 13 with the key code, then 15 with the character.
        pw::InjectKey('A', true, u'a');
        Pump();
        EXPECT_EQ(window->Types(), (std::vector<int32_t>{13, 15}));
        EXPECT_EQ(window->received[0].key, static_cast<uint32_t>('A'));
        EXPECT_EQ(window->received[1].character, u'a');
        EXPECT_FALSE(calls.Saw(pw::msg::kKeyDown));
    }
    {
        // The answer stays 0 for the next block too. There the key would go to the default
        // procedure as unhandled, so its absence shows that the disabled keyboard drops it
        // altogether.
        window->answer = 0;
        DefaultCalls calls;
        EXPECT_EQ(Send(window, pw::msg::kKeyUp, 'A'), 0);
        EXPECT_TRUE(calls.Saw(pw::msg::kKeyUp));
    }
    {
        // The keyboard alone is switched off here; the mouse stays enabled.
        backEnd->SetInputEnabled(true, false);
        window->received.clear();
        DefaultCalls calls;
        EXPECT_EQ(Send(window, pw::msg::kKeyDown, 'B'), 0);
        EXPECT_TRUE(window->received.empty());
        EXPECT_FALSE(calls.Saw(pw::msg::kKeyDown));
    }
}

TEST_F(InputTest, WhatAltTypesIsAShortcutAndNoCharacterButCtrlWithAltTypes) {
    YControl* window = MakeWindow();
    backEnd->ActivateNativeWindow(window);
    pw::InjectKey(pw::kKeyAlt, true, 0);
    Pump();
    window->received.clear();
    DefaultCalls calls;
    pw::InjectKey('F', true, u'f');
    Pump();
    EXPECT_EQ(window->Types(), (std::vector<int32_t>{13}));
    // The character made with Alt goes to the default procedure as a system character, where menu
    // shortcuts are handled, and gives the control no record.
    EXPECT_TRUE(calls.Saw(pw::msg::kSysChar));
    // Alt is still held from above, so adding Ctrl makes the combination that many keyboard
    // layouts use as AltGr to type characters such as @.
    pw::InjectKey(pw::kKeyControl, true, 0);
    pw::InjectKey('Q', true, u'@');
    Pump();
    ASSERT_FALSE(window->received.empty());
    EXPECT_EQ(window->received.back().type, YControlMessage::kCharacter);
    EXPECT_EQ(window->received.back().character, u'@');
}

TEST_F(InputTest, CaptureAndInputState) {
    YControl* window = MakeWindow();
    backEnd->SetMouseCapture(window, true);
    EXPECT_EQ(pw::GetCapture(), Native(window));
    backEnd->SetMouseCapture(window, false);
    EXPECT_EQ(pw::GetCapture(), 0u);
    // The loss of capture is counted only after the queue has been pumped.
    Pump();
    EXPECT_EQ(window->captureLosses, 1);
    pw::InjectMouseMove(Screen(window, {5, 5}));
    pw::InjectKey(pw::kKeyControl, true, 0);
    pw::InjectKey(pw::kKeyAlt, true, 0);
    pw::InjectMouseButton(2, true);
    uint8_t state = 0;
    backEnd->GetInputState(state);
    // Three inputs are already queued here, yet the state is 0. A state read early would give
    // messages still waiting in the queue modifiers from a later moment.
    EXPECT_EQ(state, 0) << "the keys change as their messages are handled, not as they arrive";
    Pump();
    backEnd->GetInputState(state);
    EXPECT_EQ(state, YControlMessage::kControl | YControlMessage::kAlt | YControlMessage::kMiddleButton);
}

// Activating a window ends a drag held by another window, but not a press in the window itself:
// the click that brings a window forward, or a focus notification that arrives between a click's
// press and its release, must not lose the click.
TEST_F(InputTest, ActivationKeepsThePressOfTheWindowItselfAndEndsAnotherWindowsDrag) {
    YControl* window = MakeWindow();
    YControl* other = MakeWindow({400, 100});
    // Capture stands for a press in progress. Activating the same window must leave it alone, with
    // no loss reported even after pumping, while activating the other window ends it with one
    // loss.
    backEnd->SetMouseCapture(window, true);
    backEnd->ActivateNativeWindow(window);
    EXPECT_EQ(pw::GetCapture(), Native(window));
    Pump();
    EXPECT_EQ(window->captureLosses, 0);
    backEnd->ActivateNativeWindow(other);
    EXPECT_EQ(pw::GetCapture(), 0u);
    Pump();
    EXPECT_EQ(window->captureLosses, 1);
}

TEST_F(InputTest, BatchedInputIsHandledWithTheModifiersOfItsOwnMoment) {
    // Ctrl+A and an Alt+Shift click typed faster than the loop runs: every press and release is
    // recorded before the first message is handled.
    YControl* window = MakeWindow();
    backEnd->ActivateNativeWindow(window);
    // The pointer is placed and its move handled in advance, so that the batch below holds only
    // keys and buttons.
    pw::InjectMouseMove(Screen(window, {7, 8}));
    Pump();
    window->received.clear();
    pw::InjectKey(pw::kKeyControl, true, 0);
    pw::InjectKey('A', true, u'a');
    pw::InjectKey('A', false, 0);
    pw::InjectKey(pw::kKeyControl, false, 0);
    pw::InjectKey(pw::kKeyAlt, true, 0);
    pw::InjectKey(pw::kKeyShift, true, 0);
    pw::InjectMouseButton(0, true);
    pw::InjectMouseButton(0, false);
    pw::InjectKey(pw::kKeyShift, false, 0);
    pw::InjectKey(pw::kKeyAlt, false, 0);
    pw::InjectKey('B', true, u'b');
    Pump();
    using M = YControlMessage;
    // Compares the type, key and modifier state at once. Characters are not part of it, and their
    // records have key 0.
    struct Seen {
        int32_t type;
        uint32_t key;
        uint8_t state;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    for (const M& m : window->received) seen.push_back({m.type, m.key, m.inputState});
    const uint8_t altShift = M::kAlt | M::kShift;
    // A modifier's own press already counts in its state and its own release no longer does: Ctrl
    // down has kControl, Ctrl up has 0. By the time the first message is handled all modifiers are
    // up again, so reading the current keys would give 0 throughout.
    const std::vector<Seen> expected = {
        {M::kKeyDown, pw::kKeyControl, M::kControl},
        {M::kKeyDown, 'A', M::kControl},
        {M::kCharacter, 0, M::kControl},
        {M::kKeyUp, 'A', M::kControl},
        {M::kKeyUp, pw::kKeyControl, 0},
        {M::kKeyDown, pw::kKeyAlt, M::kAlt},
        {M::kKeyDown, pw::kKeyShift, altShift},
        {M::kLeftDown, 0, static_cast<uint8_t>(altShift | M::kLeftButton)},
        {M::kLeftUp, 0, altShift},
        {M::kKeyUp, pw::kKeyShift, M::kAlt},
        {M::kKeyUp, pw::kKeyAlt, 0},
        {M::kKeyDown, 'B', 0},
        {M::kCharacter, 0, 0},
    };
    // Must stop the test on a mismatch, since the loop indexes both lists with the same i.
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_TRUE(seen[i] == expected[i]) << "message " << i << ": type " << seen[i].type << " key "
                                            << seen[i].key << " state " << int(seen[i].state);
}

TEST_F(InputTest, MouseLeaveIsReportedOnceWhenTracked) {
    YControl* window = MakeWindow({100, 100});
    pw::InjectMouseMove(Screen(window, {5, 5}));
    // Tracking is requested while the pointer is inside. The first move to the far point reports
    // the leave, and the second, also outside, must not report it again.
    backEnd->TrackMouseLeave(window, true);
    pw::InjectMouseMove({1500, 900});
    pw::InjectMouseMove({1501, 900});
    Pump();
    EXPECT_EQ(window->mouseLeaves, 1);
}

} // namespace
