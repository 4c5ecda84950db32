// The tracker (single and interval) and the switcher, scripted through their message handlers
// under a plain style, whose track is the content rectangle.

#include "ValueControlSupport.h"

#include "gui/values/YDoubleValues.h"
#include "gui/values/YEnumValue.h"
#include "gui/controls/YRepeaterButton.h"
#include "gui/values/controls/YTracker.h"
#include "gui/values/controls/YValueControls.h"

using namespace valuectl;
using M = YControlMessage;

namespace {
class Trackers : public ValueControlTest {
protected:
    // 200 pixels wide: x / 199 is the track position.
    YTracker* Make(double low, double high, bool interval) {
        // The bound number is both the start and the default of the limit. For a single tracker
        // there is no top value and the argument high is ignored.
        auto* value = new YDoubleValue(YBinding<double>(low), 0, 1);
        auto* maxValue = interval ? new YDoubleValue(YBinding<double>(high), 0, 1) : nullptr;
        return Place(new YTracker(window.get(), YString("t"), value, true, maxValue, interval));
    }
    static double Low(YTracker& t) { return dynamic_cast<YDoubleValue&>(*t.GetValue()).Get(); }
    // Call this on interval trackers only: a single tracker has no top value to dereference.
    static double High(YTracker& t) { return dynamic_cast<YDoubleValue&>(*t.GetMaxValue()).Get(); }
};
} // namespace

// The pointer's x gives the position directly, so a press at 99 sets the bottom limit to 99 / 199,
// about 0.497. The moves carry no button state: the tracker itself remembers which limit it is
// dragging.
TEST_F(Trackers, LeftButtonTracksTheBottomLimitAndRightTheTop) {
    YTracker* tracker = Make(0.2, 0.9, true);
    ChangeCounter changes(*tracker);
    Send(*tracker, M::kLeftDown, {99, 10});
    EXPECT_DOUBLE_EQ(Low(*tracker), 99.0 / 199);
    EXPECT_EQ(changes.count, 1);
    Send(*tracker, M::kMove, {50, 10});
    EXPECT_DOUBLE_EQ(Low(*tracker), 50.0 / 199);
    Send(*tracker, M::kLeftUp, {50, 10});
    Send(*tracker, M::kMove, {10, 10});
    EXPECT_DOUBLE_EQ(Low(*tracker), 50.0 / 199) << "tracking ends at the release";

    Send(*tracker, M::kRightDown, {179, 10});
    EXPECT_DOUBLE_EQ(High(*tracker), 179.0 / 199);
    Send(*tracker, M::kMove, {189, 10});
    EXPECT_DOUBLE_EQ(High(*tracker), 189.0 / 199);
    // Escape puts the top limit back where it was at the press.
    Key(*tracker, YValueControl::kKeyEscape);
    EXPECT_DOUBLE_EQ(High(*tracker), 0.9);
    Send(*tracker, M::kRightUp, {189, 10});
    EXPECT_DOUBLE_EQ(Low(*tracker), 50.0 / 199);
}

TEST_F(Trackers, ABottomLimitAboveTheTopExchangesUnlessKeptInOrder) {
    // The same start is run twice: without the flag the limits 0.8 and 0.5 are exchanged, with
    // kKeepOrder they stay as they are.
    for (const bool keep : {false, true}) {
        YTracker* tracker = Make(0.2, 0.5, true);
        if (keep) tracker->flags |= YValueControl::kKeepOrder;
        // Set on the value object, past the tracker, so the wrong order remains until Actualise
        // looks at the pair.
        dynamic_cast<YDoubleValue&>(*tracker->GetValue()).SetPosition(0.8);
        ChangeCounter changes(*tracker);
        tracker->Actualise();
        EXPECT_DOUBLE_EQ(Low(*tracker), keep ? 0.8 : 0.5) << keep;
        EXPECT_DOUBLE_EQ(High(*tracker), keep ? 0.5 : 0.8) << keep;
        // An exchange touches both limits but is reported as one change.
        EXPECT_EQ(changes.count, keep ? 0 : 1) << keep;
        tracker->Actualise();
        EXPECT_EQ(changes.count, keep ? 0 : 1) << "in order now: no second notification";
        delete tracker;
    }
}

TEST_F(Trackers, AltSendsKeysToTheTopLimitOfAnIntervalOnly) {
    YTracker* interval = Make(0.2, 0.9, true);
    // The top limit drops from 0.9 to 0, below the bottom limit 0.2, and the exchange then leaves
    // 0 and 0.2.
    Key(*interval, YValueControl::kKeyHome, M::kAlt);
    // The top limit goes to the minimum; the next update puts the two in order.
    EXPECT_DOUBLE_EQ(Low(*interval), 0.0);
    EXPECT_DOUBLE_EQ(High(*interval), 0.2);
    YTracker* single = Make(0.4, 0, false);
    // A single tracker has no top limit, so Alt is disregarded and Home takes its one value from
    // 0.4 to 0.
    Key(*single, YValueControl::kKeyHome, M::kAlt);
    EXPECT_DOUBLE_EQ(Low(*single), 0.0);
    Key(*single, YValueControl::kKeyUp);
    // An arrow key moves the tracker by ten steps of 0.00025, that is 0.0025.
    EXPECT_DOUBLE_EQ(Low(*single), 10 * 0.00025);
}

TEST_F(Trackers, CtrlAndMiddleDragsAreFineAndSingleTrackersResetOnTheRightPress) {
    for (const int32_t press : {M::kLeftDown, M::kMiddleDown}) {
        YTracker* tracker = Make(0.5, 0, false);
        // The middle button drags finely by itself, while the left one needs Ctrl.
        const uint8_t modifiers = press == M::kLeftDown ? M::kControl : 0;
        Send(*tracker, press, {20, 20}, modifiers);
        // A jump to x = 20 would have given 20 / 199, about 0.1.
        EXPECT_DOUBLE_EQ(Low(*tracker), 0.5) << "a fine drag does not jump to the pointer";
        Send(*tracker, M::kMove, {20, 17}, modifiers);
        // Three pixels upwards make twelve steps, four to a pixel: 0.5 + 0.003 = 0.503.
        EXPECT_DOUBLE_EQ(Low(*tracker), 0.5 + 12 * 0.00025);
        delete tracker;
    }
    YTracker* single = Make(0.5, 0, false);
    // Moved off the default 0.5, so that the reset shows.
    single->GetValue()->SetPosition(0.7);
    ChangeCounter changes(*single);
    Send(*single, M::kRightDown, {20, 20}, M::kControl);
    EXPECT_DOUBLE_EQ(Low(*single), 0.5) << "the default, already on the press";
    EXPECT_EQ(changes.count, 1);
}

TEST_F(Trackers, TheSwitcherStepsByWholeNotchesKeysAndButtons) {
    auto* value = new YDoubleValue(YBinding<double>(0.5), 0, 1);
    YSwitcher* switcher = Place(new YSwitcher(window.get(), YString("s"), value, true, true));
    ChangeCounter changes(*switcher);
    // A notch is 120 units, so 240 is two steps of 0.00025.
    Wheel(*switcher, 240);
    EXPECT_DOUBLE_EQ(value->Get(), 0.5 + 2 * 0.00025);
    // Half a notch still counts as a whole step downwards: 0.5005 becomes 0.50025.
    Wheel(*switcher, -60);
    EXPECT_DOUBLE_EQ(value->Get(), 0.5 + 0.00025);
    // Each wheel message is reported once, however many steps it makes.
    EXPECT_EQ(changes.count, 2);
    Key(*switcher, YValueControl::kKeyUp);
    EXPECT_DOUBLE_EQ(value->Get(), 0.5 + 2 * 0.00025);
    ASSERT_NE(switcher->GetLeftButton(), nullptr);
    EXPECT_EQ(Text(switcher->GetRightButton()->GetName()), "Right");
    // The click event is fired directly, which tests the switcher's handler without any mouse
    // messages. Two clicks take 0.5005 back to 0.5.
    switcher->GetLeftButton()->GetClickEvent(YControl::kClick).Fire(*switcher->GetLeftButton());
    switcher->GetLeftButton()->GetClickEvent(YControl::kClick).Fire(*switcher->GetLeftButton());
    EXPECT_DOUBLE_EQ(value->Get(), 0.5);
    // Two wheel messages, one key and two clicks make five.
    EXPECT_EQ(changes.count, 5);
    // Without a value nothing moves and nothing is reported.
    YSwitcher* empty = Place(new YSwitcher(window.get(), YString("e"), nullptr, false, false));
    ChangeCounter none(*empty);
    // The wheel message counts as handled even though there is no value to move.
    EXPECT_EQ(Wheel(*empty, 120), 1);
    Key(*empty, YValueControl::kKeyDown);
    EXPECT_EQ(none.count, 0);
}

TEST_F(Trackers, TheSwitchersButtonsRepeatOnceTheValueControlsAreRegistered) {
    // SetUp has made this call already, so it has to bear being repeated.
    RegisterValueControls();
    auto* value = new YDoubleValue(YBinding<double>(0.5), 0, 1);
    YSwitcher* switcher = Place(new YSwitcher(window.get(), YString("r"), value, true, true));
    // Both buttons exist by now, so clearing the maker cannot alter what the casts below find.
    SetRepeaterButtonMaker(nullptr);
    EXPECT_NE(dynamic_cast<YRepeaterButton*>(switcher->GetLeftButton()), nullptr);
    EXPECT_NE(dynamic_cast<YRepeaterButton*>(switcher->GetRightButton()), nullptr);
}
