// The dragged value controls (knob, rotator, value button, vertical slider): drags plain and fine,
// the divisor of code-built discrete knobs, the DPI scale, wheel and keys, Escape during a drag,
// double clicks that type or pick the value, and one change notification per change.

#include "ValueControlSupport.h"

#include "gui/settings/YGlobalSettings.h"
#include "gui/values/YDoubleValues.h"
#include "gui/values/controls/YRotaryControl.h"

#include <cmath>

using namespace valuectl;
using M = YControlMessage;

namespace {
// The tests use knobs of two kinds. FromDescription gives one whose value comes from XML and which
// steps with divisor 1. A knob constructed directly with a discrete value gets a larger divisor
// and has to collect several units before it steps.
class Knobs : public ValueControlTest {
protected:
    // A knob as a description makes it: the value from a "value" child, divisor 1.
    YKnob* FromDescription(const std::string& valueXml) {
        // The constructor gets a null value and false for discrete, so the value the tests read
        // through GetValue is the one LoadDescription made from the child element.
        YXMLItem item;
        LoadXml(item, "<knob>" + valueXml + "</knob>");
        auto* knob = new YKnob(window.get(), YString("k"), nullptr, false);
        knob->LoadDescription(item);
        return Place(knob);
    }
    // Moves up (negative dy) or down from the last point, one message per pixel.
    static void DragBy(YControl& control, YPoint& at, int32_t dy, uint8_t modifiers = 0) {
        const int32_t step = dy < 0 ? -1 : 1;
        // The loop counts towards dy with its own sign, so -3 runs i through 0, -1 and -2 and
        // sends three moves.
        for (int32_t i = 0; i != dy; i += step) {
            at.y += step;
            Send(control, M::kMove, at, modifiers);
        }
    }
};
} // namespace

TEST_F(Knobs, PlainDragsAreCoarseAndCtrlOrMiddleDragsFine) {
    struct Case {
        int32_t press;
        uint8_t modifiers;
        int32_t expected; // increments for 3 pixels up
    } cases[] = {
        {M::kLeftDown, 0, 12},              // 4 units a pixel, times 4
        {M::kLeftDown, M::kControl, 3},     // fine: one increment a pixel
        {M::kMiddleDown, 0, 3},             // middle drags are fine too
    };
    for (const Case& c : cases) {
        YKnob* knob = FromDescription(R"(<value type="int" min="0" max="1000" value="500"/>)");
        // The cast to a reference throws std::bad_cast if the description made another type, so
        // the test fails here and not on a wrong number further down.
        auto& value = dynamic_cast<YInt32Value&>(*knob->GetValue());
        ChangeCounter changes(*knob);
        YPoint at{20, 20};
        Send(*knob, c.press, at, c.modifiers);
        DragBy(*knob, at, -3, c.modifiers);
        EXPECT_EQ(value.Get(), 500 + c.expected) << c.press << " " << int(c.modifiers);
        EXPECT_EQ(changes.count, 3) << "one notification per move that stepped";
        // The release has to be that of the button which began the drag, so the middle case sends
        // kMiddleUp. The moves sent after it must leave the value alone.
        Send(*knob, c.press == M::kMiddleDown ? M::kMiddleUp : M::kLeftUp, at, c.modifiers);
        DragBy(*knob, at, -3);
        EXPECT_EQ(value.Get(), 500 + c.expected) << "no drag after the release";
        delete knob;
    }
}

TEST_F(Knobs, ACodeBuiltDiscreteKnobStepsOncePerDivisorOfUnits) {
    auto* value = new YInt32Value(YBinding<int32_t>(0), 0, 10);
    YKnob* knob = Place(new YKnob(window.get(), YString("k"), value, true));
    // The range 0 to 10 has 11 steps and a divisor of 90. The 12 steps of the double click test
    // give 83. Both fit 1000 divided by the step count with the fraction dropped.
    EXPECT_EQ(knob->divisor, 90);
    ChangeCounter changes(*knob);
    YPoint at{20, 100};
    Send(*knob, M::kLeftDown, at);
    // 22 pixels at 4 units each make 88 units, two short of the divisor, so neither a step nor a
    // notification may come. The coarse factor of 4 does not apply to this knob, or 352 units
    // would already have stepped it.
    DragBy(*knob, at, -22);
    EXPECT_EQ(value->Get(), 0);
    EXPECT_EQ(changes.count, 0);
    // The next pixel brings 92 units: one step uses 90 and 2 stay in the remainder for the
    // following moves.
    DragBy(*knob, at, -1);
    EXPECT_EQ(value->Get(), 1);
    EXPECT_EQ(knob->remainder, 2);
    // Going back starts from the remainder of 2, so 22 pixels down reach 2 - 88 = -86, which is
    // not yet a full step. One more pixel makes -90 and the value returns to 0.
    DragBy(*knob, at, 22);
    EXPECT_EQ(value->Get(), 1);
    DragBy(*knob, at, 1);
    EXPECT_EQ(value->Get(), 0);
    EXPECT_EQ(changes.count, 2);
}

TEST_F(Knobs, DragsDivideByTheWindowScale) {
    style.scale = 1.5;
    YKnob* knob = FromDescription(R"(<value type="double" min="0" max="1000" value="0"/>)");
    auto& value = dynamic_cast<YDoubleValue&>(*knob->GetValue());
    Send(*knob, M::kLeftDown, {20, 30});
    // A single move of ten pixels, so the division by the scale is rounded once for the whole
    // distance of 40 units.
    Send(*knob, M::kMove, {20, 20});
    // round(40 / 1.5) = 27 units, 108 after the coarse factor: 108 increments of 0.25.
    EXPECT_DOUBLE_EQ(value.Get(), 27.0);
}

TEST_F(Knobs, WheelAndKeysStepByTheirUnits) {
    struct Case {
        int32_t wheel;
        uint32_t key;
        uint8_t modifiers;
        int32_t expected;
    } cases[] = {
        {60, 0, 0, 4},   {240, 0, 0, 8},  {-360, 0, 0, -12}, {120, 0, M::kShift, 0}, {0, 0, 0, 0},
        {0, YValueControl::kKeyUp, 0, 10}, {0, YValueControl::kKeyLeft, 0, -10},
        {0, YValueControl::kKeyRight, M::kControl, 1}, {0, YValueControl::kKeyDown, M::kControl, -1},
    };
    for (const Case& c : cases) {
        // A real value moves one increment (0.25) per unit.
        YKnob* knob = FromDescription(R"(<value type="double" min="-500" max="500" value="0"/>)");
        auto& value = dynamic_cast<YDoubleValue&>(*knob->GetValue());
        ChangeCounter changes(*knob);
        // A key of 0 marks the rows that test the wheel.
        if (c.key)
            Key(*knob, c.key, c.modifiers);
        else
            Wheel(*knob, c.wheel, c.modifiers);
        EXPECT_DOUBLE_EQ(value.Get(), c.expected * 0.25) << c.wheel << " " << c.key;
        // However many units one wheel message or key press moves, it is reported as a single
        // change. Input that moves nothing reports none.
        EXPECT_EQ(changes.count, c.expected != 0 ? 1 : 0) << c.wheel << " " << c.key;
        delete knob;
    }
    YKnob* knob = FromDescription(R"(<value type="int" min="-5" max="5" value="0"/>)");
    auto& value = dynamic_cast<YInt32Value&>(*knob->GetValue());
    // End and Home go straight to the limits of the range, whatever the distance.
    Key(*knob, YValueControl::kKeyEnd);
    EXPECT_EQ(value.Get(), 5);
    Key(*knob, YValueControl::kKeyHome);
    EXPECT_EQ(value.Get(), -5);
}

TEST_F(Knobs, EscapeRestoresTheStartAndTheDragGoesOn) {
    YKnob* knob = FromDescription(R"(<value type="double" min="0" max="1" value="0.3"/>)");
    auto& value = dynamic_cast<YDoubleValue&>(*knob->GetValue());
    YPoint at{20, 20};
    Send(*knob, M::kLeftDown, at);
    // 25 pixels of 16 units at 0.00025 each raise the value by 0.1, well inside the range, so the
    // limit plays no part in what follows.
    DragBy(*knob, at, -25);
    EXPECT_NE(value.Get(), 0.3);
    // The counter is created after the drag so that it sees only the change made by Escape.
    ChangeCounter changes(*knob);
    Key(*knob, YValueControl::kKeyEscape);
    // Compared exactly: Escape has to bring back the stored start value, since stepping back by
    // increments could leave a rounding error.
    EXPECT_EQ(value.Get(), 0.3);
    EXPECT_EQ(changes.count, 1);
    DragBy(*knob, at, -1);
    // The drag is still active and counts from the restored value. One pixel adds 4 * 4 = 16 units
    // of 0.00025, giving 0.304 and not a jump back to about 0.4.
    EXPECT_DOUBLE_EQ(value.Get(), 0.3 + 16 * 0.00025);
    // Without a drag, Escape is not the knob's.
    Send(*knob, M::kLeftUp, at);
    EXPECT_EQ(Key(*knob, YValueControl::kKeyBackspace), 0);
}

TEST_F(Knobs, DoubleClickReadsAMenuForCoarseStepsAndTextOtherwise) {
    EntryDialogs dialogs;
    auto* discrete = new YInt32Value(YBinding<int32_t>(0), 0, 11);
    YKnob* knob = Place(new YKnob(window.get(), YString("k"), discrete, true));
    knob->SetLabel(YSharedText(YString("Cutoff"), 24));
    Send(*knob, M::kLeftDoubleClick, {5, 5});
    // 12 steps and divisor 83: the menu of all values, not the text dialog.
    EXPECT_TRUE(dialogs.made.empty());
    YKnob* real = FromDescription(R"(<value type="double"/>)");
    Send(*real, M::kLeftDoubleClick, {5, 5});
    // A fatal assertion, because the lines below read the last dialog and would have nothing to
    // read if none had been made.
    ASSERT_EQ(dialogs.made.size(), 1u);
    EXPECT_EQ(Text(dialogs.Last().request.name), "ValueByText");
    EXPECT_EQ(Text(dialogs.Last().request.caption), "Enter new value");
    // Shift + click opens it at the release; a plain click does not.
    Send(*real, M::kLeftDown, {5, 5}, M::kShift);
    Send(*real, M::kLeftUp, {5, 5}, M::kShift);
    EXPECT_EQ(dialogs.made.size(), 2u);
    EXPECT_TRUE(dialogs.alive[0].expired()) << "the first dialog goes when the second opens";
    Send(*real, M::kLeftDown, {5, 5});
    Send(*real, M::kLeftUp, {5, 5});
    EXPECT_EQ(dialogs.made.size(), 2u);
}

TEST_F(Knobs, RightClickResetsWithCtrlAndTheSettingSwapsIt) {
    // Setting off: Ctrl and right click reset the value, a plain right click asks for the menu.
    // Setting on: the two change places. Each pass sends first the click that resets and then the
    // one that must leave the 7 alone.
    for (const bool swapped : {false, true}) {
        GetGlobalSettings().rightClickDefault = swapped ? 1 : 0;
        YKnob* knob = FromDescription(R"(<value type="int" min="0" max="10" default="3"/>)");
        auto& value = dynamic_cast<YInt32Value&>(*knob->GetValue());
        // The value is moved off its default of 3 first, since a reset would otherwise change
        // nothing and prove nothing.
        value.SetFromDisplayText(YString("7"));
        ChangeCounter changes(*knob);
        // Without a window system the parameter menu cannot run: it changes nothing.
        Send(*knob, M::kRightUp, {5, 5}, swapped ? 0 : M::kControl);
        EXPECT_EQ(value.Get(), 3) << swapped;
        EXPECT_EQ(changes.count, 1);
        value.SetFromDisplayText(YString("7"));
        Send(*knob, M::kRightUp, {5, 5}, swapped ? M::kControl : 0);
        EXPECT_EQ(value.Get(), 7) << swapped;
        // Shift spoils the Ctrl test.
        Send(*knob, M::kRightUp, {5, 5}, M::kControl | M::kShift);
        // With Shift held as well, the click counts as one without Ctrl. It therefore resets to 3
        // only when the setting is swapped, and otherwise leaves 7.
        EXPECT_EQ(value.Get(), swapped ? 3 : 7) << swapped;
        delete knob;
    }
    // The settings are global and outlive this test, so the flag goes back to 0 for the tests that
    // run after it. The checks in the loop are non-fatal, so a failed one does not skip this line.
    GetGlobalSettings().rightClickDefault = 0;
}

TEST_F(Knobs, TheFactoriesGiveEachControlItsElement) {
    struct Case {
        const char* type;
        int32_t element;
        int32_t variant;
    } cases[] = {{"knob", 14, 0}, {"rotator", 13, 4}, {"valuebutton", 19, 0}, {"vtracker", 12, 0}};
    for (const Case& c : cases) {
        YXMLItem item;
        // The raw string begins with the quote that closes the type attribute, so the text around
        // c.type joins into one element.
        LoadXml(item, std::string("<e type=\"") + c.type + R"(" label="Gain"><value type="volume"/></e>)");
        YControl* control = YGUITypeRegistry::CreateFromDescription(EnsureTypeRegistry(), window.get(), item);
        ASSERT_NE(control, nullptr) << c.type;
        EXPECT_EQ(control->GetControlType(), c.element) << c.type;
        EXPECT_EQ(control->styleVariant, c.variant) << c.type;
        auto* rotary = dynamic_cast<YRotaryControl*>(control);
        ASSERT_NE(rotary, nullptr);
        ASSERT_NE(rotary->GetValue(), nullptr) << c.type;
        EXPECT_EQ(rotary->divisor, 1);
        YSharedText caption;
        rotary->GetCaption(caption, nullptr, {});
        YString shown;
        caption.GetText(shown);
        // The caption must be the same text the value itself shows, so the control adds no
        // formatting of its own.
        EXPECT_EQ(Text(shown), Shown(*rotary->GetValue())) << c.type;
        if (auto* knob = dynamic_cast<YKnob*>(control)) {
            EXPECT_EQ(Text(knob->GetParameterName()), "Gain");
        }
    }
}

TEST_F(Knobs, TheStyleIsHandedTheNameAndTheValueText) {
    struct Case {
        const char* type;
        const char* name;
    } cases[] = {{"knob", "Gain"}, {"rotator", "Gain"}, {"valuebutton", ""}, {"vtracker", ""}};
    // All four controls get the same label, yet only the knob and the rotator hand it to the
    // style. The value button and the vertical slider must return an empty name.
    for (const Case& c : cases) {
        YXMLItem item;
        LoadXml(item, std::string("<e type=\"") + c.type + R"(" label="Gain"><value type="double" value="0.25"/></e>)");
        YControl* control = YGUITypeRegistry::CreateFromDescription(EnsureTypeRegistry(), window.get(), item);
        ASSERT_NE(control, nullptr) << c.type;
        // The painters see the control only through the style's interface.
        auto* styled = dynamic_cast<YStyledValues*>(control);
        ASSERT_NE(styled, nullptr) << c.type;
        // The texts are read after UpdateFromValue, so they belong to the value as it is now.
        styled->UpdateFromValue();
        YString name, value;
        styled->GetNameText(name);
        styled->GetValueText(value);
        EXPECT_EQ(Text(name), c.name) << c.type;
        EXPECT_EQ(Text(value), Shown(*dynamic_cast<YValueControl*>(control)->GetValue())) << c.type;
        EXPECT_FALSE(value.IsEmpty()) << c.type;
    }
}

TEST_F(Knobs, TheValueTextShowsTheHandAndDraggingHidesThePointer) {
    YKnob* knob = FromDescription(R"(<value type="double"/>)");
    // Right of the square knob image (the control is 40 high) lies the value text.
    EXPECT_EQ(knob->GetHitArea({100, 20}), YValueControl::kCursorHand);
    EXPECT_EQ(knob->GetHitArea({20, 20}), YValueControl::kCursorVerticalResize);
    // The same point that showed the resize cursor now hides the pointer, so the answer depends on
    // the drag and not only on the position.
    Send(*knob, M::kLeftDown, {20, 20});
    EXPECT_EQ(knob->GetHitArea({20, 20}), YValueControl::kCursorHidden);
    Send(*knob, M::kMouseLeave, {20, 20});
    EXPECT_FALSE(knob->IsDragging()) << "leaving the control ends the drag";
    // Without text entry the value text has nothing to open, so that area falls back to the cursor
    // of the knob image. The cast is needed because ~ works on an int.
    knob->flags &= static_cast<uint8_t>(~YValueControl::kTextEntry);
    EXPECT_EQ(knob->GetHitArea({100, 20}), YValueControl::kCursorVerticalResize);
}

TEST_F(Knobs, HelpNamesTheControlAndItsInputs) {
    struct Case {
        YRotaryControl* control;
        const char* title;
    } cases[] = {
        {FromDescription(R"(<value type="double"/>)"), "Knob"},
        {Place(new YValueButton(window.get(), YString("b"), nullptr, false)), "Value button"},
        {Place(new YVerticalSlider(window.get(), YString("s"), nullptr, false)), "Vertical slider"},
    };
    for (const Case& c : cases) {
        // True has to come first: the second pass clears kTextEntry on the same control and
        // nothing sets it again.
        for (const bool typing : {true, false}) {
            if (!typing) c.control->flags &= static_cast<uint8_t>(~YValueControl::kTextEntry);
            YXMLItem help(YString("help"));
            c.control->SaveHelpText(help);
            YString title;
            help.GetAttributeText(title, YHashedString("controlname"), YString());
            EXPECT_EQ(Text(title), c.title);
            // One help entry belongs to typing a value, so the list is shorter by one when text
            // entry is off.
            EXPECT_EQ(help.CountSubItems(YString("controlitem")), typing ? 7 : 6) << c.title;
        }
    }
}
