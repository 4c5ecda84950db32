// The value control base: a control without value, cycling through discrete values, the tap clock,
// window state, and the safe forms (a step of 0, a frequency range from 0 Hz, step counts at the
// limits of 32 bits) under every input path.

#include "ValueControlSupport.h"

#include "core/YException.h"
#include "core/YLockGuard.h"
#include "gui/values/YDoubleValues.h"
#include "gui/values/YNumericValue.h"
#include "gui/values/YEnumValue.h"
#include "gui/values/controls/YRotaryControl.h"
#include "gui/values/controls/YTracker.h"
#include "platform/window/WindowCore.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

using namespace valuectl;
using M = YControlMessage;

namespace {
class ValueControls : public ValueControlTest {
protected:
    // Turns the manual clock off even when an assertion ended the test early, so that no later
    // test runs on stopped time.
    void TearDown() override {
        platform::window::UseManualClock(false);
        ValueControlTest::TearDown();
    }
    // Every input path the dragged controls offer, once.
    static void Exercise(YControl& control) {
        Send(control, M::kLeftDown, {10, 30});
        for (int32_t y = 29; y > 0; --y) Send(control, M::kMove, {10, y});
        // A jump far below the control, as a captured pointer can make, to push the drag
        // arithmetic well past the range.
        Send(control, M::kMove, {10, 300000});
        Send(control, M::kLeftUp, {10, 300000});
        Send(control, M::kLeftDown, {10, 30}, M::kControl);
        Send(control, M::kMove, {10, 10}, M::kControl);
        Send(control, M::kLeftUp, {10, 10}, M::kControl);
        // One notch each way, ten thousand notches each way (1200000 / 120), and a single unit,
        // far less than a notch.
        for (const int32_t delta : {120, -120, 1200000, -1200000, 1}) Wheel(control, delta);
        for (const uint32_t key : {YValueControl::kKeyUp, YValueControl::kKeyDown, YValueControl::kKeyEnd,
                                   YValueControl::kKeyHome})
            Key(control, key);
    }
};
} // namespace

TEST_F(ValueControls, WithoutAValueTheCaptionIsEmptyAndNothingIsEdited) {
    YKnob* knob = Place(new YKnob(window.get(), YString("k"), nullptr, false));
    ChangeCounter changes(*knob);
    Exercise(*knob);
    // Cycling and tapping are also called directly, since they must cope with a missing value by
    // themselves.
    knob->CycleStep(1);
    knob->MeasureTap(true, false);
    // The tap clock is 0 while no press is being timed.
    EXPECT_EQ(YValueControl::TapClock(), 0) << "no press is taken without a value";
    YSharedText caption;
    knob->GetCaption(caption, nullptr, {});
    YString text;
    caption.GetText(text);
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(changes.count, 0);
}

// The five names give the indices 0 to 4, and a step past either end comes in again at the other.
TEST_F(ValueControls, CycleStepWrapsDiscreteValuesOnly) {
    const char* const names[] = {"a", "b", "c", "d", "e"};
    const char* const* list = names;
    auto* value = new YEnumValue(&list, 5, 0);
    YKnob* knob = Place(new YKnob(window.get(), YString("k"), value, true));
    ChangeCounter changes(*knob);
    // One back from index 0 wraps to 4, and the step forward after it returns to 0.
    knob->CycleStep(-1);
    EXPECT_EQ(value->GetIndex(), 4);
    knob->CycleStep(1);
    EXPECT_EQ(value->GetIndex(), 0);
    knob->CycleStep(std::numeric_limits<int32_t>::max());
    // From index 0 the largest step lands on 2147483647 % 5 = 2, provided the sum is formed
    // without overflow.
    EXPECT_EQ(value->GetIndex(), std::numeric_limits<int32_t>::max() % 5);
    knob->CycleStep(std::numeric_limits<int32_t>::min());
    // The remainder of a negative number in C++ is not positive, so an index that is not wrapped a
    // second time would show up here as below 0.
    EXPECT_GE(value->GetIndex(), 0);
    // Each of the four cycles is reported once, whatever its size.
    EXPECT_EQ(changes.count, 4);
    // A continuous value and an interval do not cycle.
    auto* real = new YDoubleValue(YBinding<double>(0.5), 0, 1);
    YKnob* continuous = Place(new YKnob(window.get(), YString("c"), real, true));
    ChangeCounter none(*continuous);
    continuous->CycleStep(1);
    // An exact comparison is right here, because the number must not have been touched at all.
    EXPECT_EQ(real->Get(), 0.5);
    EXPECT_EQ(none.count, 0);
}

TEST_F(ValueControls, ATapSetsTheIntervalOnceAndAReleaseAloneDoesNothing) {
    // Starts at 5000 rather than 0, since a tap clock of 0 stands for no press.
    platform::window::UseManualClock(true, 5000);
    YKnob* knob = Place(new YKnob(window.get(), YString("k"), NewValue(R"(<v type="timems" min="0" max="10"/>)"), true));
    auto& value = dynamic_cast<YTimeValue&>(*knob->GetValue());
    ChangeCounter changes(*knob);
    // There has been no press yet, so there is no interval to measure and the value stays.
    Send(*knob, M::kLeftUp, {5, 5}, M::kAlt);
    EXPECT_EQ(changes.count, 0);
    Send(*knob, M::kLeftDown, {5, 5}, M::kAlt);
    platform::window::AdvanceManualClock(500);
    Send(*knob, M::kLeftUp, {5, 5}, M::kAlt);
    // The 500 ms between press and release are stored as 0.5, in seconds, within the range 0 to
    // 10.
    EXPECT_DOUBLE_EQ(value.Get(), 0.5);
    EXPECT_EQ(changes.count, 1);
    // A press without Alt starts no measurement, so the release with Alt finds none to finish.
    Send(*knob, M::kLeftDown, {5, 5});
    Send(*knob, M::kLeftUp, {5, 5}, M::kAlt);
    EXPECT_EQ(changes.count, 1) << "a second release has no press to measure from";
}

TEST_F(ValueControls, WindowStateKeepsChangedValuesAndDropsDefaults) {
    // Builds the same tracker twice, with the defaults 10 and 90, so that one can be saved and the
    // other loaded from its state.
    auto make = [this] {
        auto* low = NewValue(R"(<v type="int" min="0" max="100" default="10"/>)");
        auto* high = NewValue(R"(<v type="int" min="0" max="100" default="90"/>)");
        return Place(new YTracker(window.get(), YString("t"), low, true, high, true));
    };
    YTracker* tracker = make();
    YXMLItem state(YString("t"));
    // The return value says whether anything was written, so a caller can drop an empty state.
    EXPECT_FALSE(tracker->SaveWindowState(state)) << "a value at its default writes nothing";
    EXPECT_EQ(state.FindSubItem(YString("Value")), nullptr);
    tracker->GetValue()->SetFromDisplayText(YString("25"));
    EXPECT_TRUE(tracker->SaveWindowState(state));
    ASSERT_NE(state.FindSubItem(YString("Value")), nullptr);
    // Each limit is judged by itself: the bottom one has changed and is saved, the top one is at
    // its default and is left out.
    EXPECT_EQ(state.FindSubItem(YString("MaxValue")), nullptr);

    YTracker* restored = make();
    int32_t stateChanges = 0;
    restored->GetNotifyEvent(YControl::kOnStateChange).Add([&](YControl&) { ++stateChanges; });
    // Moved away from 90 first, to show that loading actively restores the default instead of
    // leaving the limit as it is.
    restored->GetMaxValue()->SetFromDisplayText(YString("70"));
    restored->LoadWindowState(state);
    EXPECT_EQ(Shown(*restored->GetValue()), "25");
    EXPECT_EQ(Shown(*restored->GetMaxValue()), "90") << "a missing MaxValue loads the default";
    // One notification covers the load of both limits, and the reset below adds one more.
    EXPECT_EQ(stateChanges, 1);
    restored->ResetState();
    EXPECT_EQ(Shown(*restored->GetValue()), "10");
    EXPECT_EQ(stateChanges, 2);
}

// A step of 0, a frequency range from 0 Hz and integer ranges of the full 32 bits never divide by
// zero, loop or leave finite numbers, whatever the input.
TEST_F(ValueControls, DegenerateRangesStayFiniteUnderEveryInput) {
    // Each range breaks a naive formula: a step of 0 as divisor, 0 Hz under a logarithm, a span of
    // max minus min that overflows the integer type, or equal ends whose span is 0.
    const char* const xmls[] = {
        R"(<v type="stepdouble" step="0" min="0" max="1"/>)",
        R"(<v type="frequency" min="0" max="20000"/>)",
        R"(<v type="frequencylinear" min="0" max="0"/>)",
        R"(<v type="frequencylog" min="0" max="0"/>)",
        R"(<v type="int" min="-2147483648" max="2147483647"/>)",
        R"(<v type="int64" min="-9223372036854775808" max="9223372036854775807"/>)",
        R"(<v type="double" min="5" max="5"/>)",
    };
    for (const char* xml : xmls) {
        YValue* value = NewValue(xml);
        ASSERT_NE(value, nullptr) << xml;
        YKnob* knob = Place(new YKnob(window.get(), YString("k"), value, true));
        // The tracker gets a value of its own, because both controls delete theirs.
        YTracker* tracker = Place(new YTracker(window.get(), YString("t"), NewValue(xml), true, nullptr, false));
        Exercise(*knob);
        Exercise(*tracker);
        knob->CycleStep(7);
        // The casts give the list one element type, which the loop needs to walk two different
        // classes.
        for (YValueControl* control : {static_cast<YValueControl*>(knob), static_cast<YValueControl*>(tracker)}) {
            EXPECT_TRUE(std::isfinite(control->GetValue()->GetPosition())) << xml;
            EXPECT_TRUE(std::isfinite(control->GetNormalizedValue(0))) << xml;
            YString text;
            control->GetValue()->GetDisplayText(text);
            // Find returns -1 when the text is absent. A number that is not finite would be
            // printed as one of these words even if the position had been brought back into range.
            EXPECT_EQ(text.Find(YString("inf")), -1) << xml << " " << Text(text);
            EXPECT_EQ(text.Find(YString("nan")), -1) << xml << " " << Text(text);
        }
        delete knob;
        delete tracker;
    }
}

// A description read after code bound a value of its own leaves that value to its owner: the
// control neither deletes it then nor later (the sanitizer would see a double delete).
TEST_F(ValueControls, ADescriptionNeverTakesOverAValueItDidNotMake) {
    // Lives on the stack, so a control that deleted it would crash, and the false passed to the
    // knobs leaves it with this test.
    YInt32Value outside(YBinding<int32_t>(4), 0, 10);
    auto* knob = Place(new YKnob(window.get(), YString("k"), &outside, false));
    YXMLItem item;
    LoadXml(item, R"(<knob label="Gain"/>)");
    knob->LoadDescription(item);
    // The description names no value, so the bound one stays in use.
    EXPECT_EQ(knob->GetValue(), &outside);
    delete knob;
    // Reading it after the knob has gone shows that the knob left it alone.
    EXPECT_EQ(outside.Get(), 4);
    YXMLItem replaced;
    LoadXml(replaced, R"(<knob><value type="int" min="0" max="3" value="2"/></knob>)");
    auto* other = Place(new YKnob(window.get(), YString("o"), &outside, false));
    other->LoadDescription(replaced);
    // This description brings its own value, which replaces the bound one in the control. The
    // control deletes that new value, while outside again stays with the test.
    EXPECT_NE(other->GetValue(), &outside);
    EXPECT_EQ(Shown(*other->GetValue()), "2");
    delete other;
}

// A change handler that throws stops neither the edit nor its caller: the framework's own errors
// are swallowed, anything else is reported as a system exception of the notification.
namespace {
// At namespace scope so that the observer lambdas can reach it without a capture. Two tests share
// it, and each clears it before installing its observer.
std::vector<std::string> changeReports;
} // namespace

TEST_F(ValueControls, AThrowingChangeHandlerStopsNeitherTheEditNorItsCaller) {
    auto* value = new YInt32Value(YBinding<int32_t>(5), 0, 10);
    YKnob* knob = Place(new YKnob(window.get(), YString("k"), value, true));
    bool foreign = false;
    // Throws on every call: the flag selects between the framework's own exception and a foreign
    // one.
    knob->GetNotifyEvent(YControl::kOnChange).Add([&foreign](YControl&) {
        if (foreign) throw std::runtime_error("handler fault");
        throw YException(YString("refused"));
    });
    changeReports.clear();
    SetSystemExceptionObserverForTesting([](const YString& report) { changeReports.push_back(Text(report)); });
    // The handler is run directly first and then through a key press, so that both the
    // notification and the edit around it are covered.
    EXPECT_NO_THROW(knob->ExecuteOnChange());
    Key(*knob, YValueControl::kKeyUp, M::kControl);
    // With Ctrl the key moves by a single step, from 5 to 6. The edit stands although its handler
    // threw.
    EXPECT_EQ(value->Get(), 6);
    EXPECT_TRUE(changeReports.empty()) << "the framework's own errors are not reported";
    foreign = true;
    EXPECT_NO_THROW(knob->ExecuteOnChange());
    Key(*knob, YValueControl::kKeyUp, M::kControl);
    EXPECT_EQ(value->Get(), 7);
    // Removed before the check, so that the observer does not outlast the test.
    SetSystemExceptionObserverForTesting(nullptr);
    // One report for the direct call and one for the key press, both under the same name because
    // the edit notifies through the same method.
    EXPECT_EQ(changeReports, (std::vector<std::string>{"SYSTEM EXCEPTION! ExecuteOnChange",
                                                   "SYSTEM EXCEPTION! ExecuteOnChange"}));
}

// The state notification runs each handler on its own: one that throws neither stops the others
// nor the loading of the window's state around it.
TEST_F(ValueControls, AThrowingStateHandlerStopsNeitherTheOthersNorTheLoad) {
    auto* value = NewValue(R"(<v type="int" min="0" max="100" default="10"/>)");
    YKnob* knob = Place(new YKnob(window.get(), YString("k"), value, true));
    int32_t reached = 0;
    bool foreign = false;
    // Added before the counting handler, so that its exception comes first and could cut the other
    // one off.
    knob->GetNotifyEvent(YControl::kOnStateChange).Add([&foreign](YControl&) {
        if (foreign) throw std::runtime_error("handler fault");
        throw YException(YString("refused"));
    });
    knob->GetNotifyEvent(YControl::kOnStateChange).Add([&reached](YControl&) { ++reached; });
    changeReports.clear();
    SetSystemExceptionObserverForTesting([](const YString& report) { changeReports.push_back(Text(report)); });
    YXMLItem state(YString("k"));
    LoadXml(state, R"(<k><Value value="25"/></k>)");
    // Loading sets 25 over the default 10, and the refusal thrown during its notification is
    // swallowed.
    EXPECT_NO_THROW(knob->LoadWindowState(state));
    EXPECT_EQ(Shown(*value), "25");
    foreign = true;
    EXPECT_NO_THROW(knob->ResetState());
    EXPECT_EQ(Shown(*value), "10");
    SetSystemExceptionObserverForTesting(nullptr);
    // The second handler ran in both rounds, for the load and for the reset.
    EXPECT_EQ(reached, 2);
    // Just the reset threw a foreign exception, hence one report. It names the event rather than
    // ExecuteOnChange, since state handlers are caught one by one there.
    EXPECT_EQ(changeReports, (std::vector<std::string>{"SYSTEM EXCEPTION! YEvent::ExecuteImmediately"}));
}
