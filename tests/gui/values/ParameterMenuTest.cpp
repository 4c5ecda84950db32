// The parameter menu and the menu of all values on the headless window layer: modal runs are
// scripted by a message posted to the main window, which acts on the innermost modal window when
// the run dispatches it.

#include "../control/HeadlessWindows.h"
#include "../control/ModalScript.h"

#include "gui/controls/YPopupMenu.h"
#include "gui/controls/selector/YItemSelector.h"
#include "gui/values/YEnumValue.h"
#include "gui/values/YNumericValue.h"
#include "gui/values/YValueObjects.h"
#include "gui/values/controls/YRotaryControl.h"
#include "gui/values/controls/YValueControls.h"
#include "platform/window/WindowMessages.h"

#include <functional>
#include <string>
#include <vector>

namespace pw = platform::window;
using M = YControlMessage;

namespace {
using modalscript::kScriptKey;
using modalscript::ScriptProbe;

// Narrows each character code to one char, so the result matches the caption just for texts that
// fit in a char, as the ASCII captions of these tests do.
std::string Plain(const YString& text) {
    std::string out;
    for (int32_t i = 0; i < text.GetLength(); ++i) out += static_cast<char>(text.GetAt(i));
    return out;
}

// A value whose step captions are given texts.
class CaptionedSteps : public YEnumValue {
public:
    // The base is built before the members, so it gets the address of m_list rather than its
    // content, and the list is filled in the body. The size is read before texts is moved into
    // m_texts for the same reason.
    explicit CaptionedSteps(std::vector<std::string> texts)
        : YEnumValue(&m_list, static_cast<int32_t>(texts.size()), 0), m_texts(std::move(texts)) {
        // The pointers refer to the strings inside m_texts, which therefore must not be changed or
        // resized after construction.
        for (const std::string& t : m_texts) m_pointers.push_back(t.c_str());
        // Taken after the last push_back, because growth of the vector would move its buffer and
        // leave m_list dangling.
        m_list = m_pointers.data();
    }

private:
    std::vector<std::string> m_texts;
    std::vector<const char*> m_pointers;
    const char* const* m_list = nullptr;
};

class ParameterMenus : public HeadlessWindows {
protected:
    // The probe lies right of the area the knobs use (x from 300 against 0 to 99) and takes the
    // focus last, so that the key message Script posts to the main window ends at it.
    void SetUp() override {
        HeadlessWindows::SetUp();
        RegisterValueControls();
        main = MakeWindow("main", {400, 300});
        probe = new ScriptProbe(main, YString("probe"));
        probe->SetRect({300, 0, 309, 9});
        main->ShowWindow();
        main->ActivateWindow();
        probe->SetFocus();
    }
    // The script runs inside the next modal run.
    void Script(std::function<void(YControl* modal)> script) {
        // The script is stored before the message is posted, and posting merely queues it. Call
        // this before the action that opens the modal window: that run dispatches the message, and
        // it ends before the action returns, so a script may capture the test's locals by
        // reference.
        probe->script = std::move(script);
        pw::PostMessage(BackEnd()->GetNativeHandle(main), pw::msg::kKeyDown, kScriptKey, 1);
    }
    // The final true hands the value to the knob, so tests keep their raw pointer for reading and
    // do not delete it.
    YKnob* Knob(YValue* value) {
        auto* knob = new YKnob(main, YString("knob"), value, true);
        knob->SetRect({0, 0, 99, 39});
        return knob;
    }
    static std::vector<std::string> Rows(YPopupList& menu) {
        std::vector<std::string> rows;
        for (int32_t i = 0; i < menu.GetCount(); ++i) {
            YString text;
            menu.GetMenuItem(i)->GetCaption().GetText(text);
            rows.push_back(Plain(text));
        }
        return rows;
    }

    YControl* main = nullptr;
    ScriptProbe* probe = nullptr;
};
} // namespace

// The bound 3 doubles as the default: the value is moved to 8 first, so that a reset back to 3 can
// be seen.
TEST_F(ParameterMenus, DefaultValueResetsAndHelpShowsOnlyWithAHelpText) {
    auto* value = new YInt32Value(YBinding<int32_t>(3), 0, 10);
    YKnob* knob = Knob(value);
    value->SetFromDisplayText(YString("8"));
    int32_t changes = 0;
    // Added after the move to 8, so the count starts with the edits made through the menu.
    knob->GetNotifyEvent(YControl::kOnChange).Add([&](YControl&) { ++changes; });
    std::vector<int64_t> offered;
    // A failing ASSERT in here leaves just the lambda, not the test, and the menu would then stay
    // open without a choice.
    Script([&](YControl* modal) {
        auto* menu = dynamic_cast<YPopupList*>(modal);
        ASSERT_NE(menu, nullptr);
        for (int32_t i = 0; i < menu->GetCount(); ++i) offered.push_back(menu->GetMenuItem(i)->value);
        menu->Select(0, false);
        menu->ChooseSelected();
    });
    M release;
    release.type = M::kRightUp;
    // Returns after the modal run has ended, so the script's results can be checked straight away.
    knob->OnMessage(release);
    // A single row with the value 1, the reset: without a help text no second row is offered.
    EXPECT_EQ(offered, (std::vector<int64_t>{1}));
    EXPECT_EQ(value->Get(), 3);
    EXPECT_EQ(changes, 1);

    knob->SetHelpText(YString("Cutoff of the filter."));
    std::vector<YString> helped;
    SetHelpPresenter([&](YControl& control, const YString& text) {
        if (&control == knob) helped.push_back(text);
    });
    // With the help text set the menu has two rows, and index 1 is the help row.
    Script([&](YControl* modal) {
        auto* menu = dynamic_cast<YPopupList*>(modal);
        ASSERT_EQ(menu->GetCount(), 2);
        menu->Select(1, false);
        menu->ChooseSelected();
    });
    knob->ShowParameterMenu();
    // Taken out before the ASSERT below, which could leave the test while the presenter still
    // refers to its locals.
    SetHelpPresenter(nullptr);
    ASSERT_EQ(helped.size(), 1u);
    EXPECT_EQ(Plain(helped[0]), "Cutoff of the filter.");
    // Escape chooses nothing and changes nothing.
    value->SetFromDisplayText(YString("8"));
    Script([](YControl* modal) { dynamic_cast<YPopupList*>(modal)->CancelChain(); });
    knob->ShowParameterMenu();
    EXPECT_EQ(value->Get(), 8);
    // Still the one change from the reset: setting the value object directly does not pass through
    // the knob's notification, and neither does Escape.
    EXPECT_EQ(changes, 1);
}

// The range 0 to 11 has twelve steps. No script is posted, as this menu stays open after the
// double click returns and is driven from outside through GetValueMenu.
TEST_F(ParameterMenus, TwelveStepsShowAPlainMenuWithTheCurrentRowHighlighted) {
    auto* value = new YInt32Value(YBinding<int32_t>(0), 0, 11);
    YKnob* knob = Knob(value);
    value->SetFromDisplayText(YString("4"));
    int32_t changes = 0;
    knob->GetNotifyEvent(YControl::kOnChange).Add([&](YControl&) { ++changes; });
    M click;
    click.type = M::kLeftDoubleClick;
    knob->OnMessage(click);
    YPopupMenu* menu = knob->GetValueMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetCount(), 12);
    EXPECT_EQ(Rows(*menu)[11], "11");
    // Row 4 belongs to the current value 4, since the range starts at 0. The highlight is a colour
    // index and a font index on the row's caption, and row 3 serves as the counterexample.
    EXPECT_EQ(menu->GetMenuItem(4)->GetCaption().Get()->colorIndex, 2);
    EXPECT_EQ(menu->GetMenuItem(4)->GetCaption().Get()->fontIndex, 1);
    EXPECT_NE(menu->GetMenuItem(3)->GetCaption().Get()->colorIndex, 2);
    menu->Select(9, false);
    menu->ChooseSelected();
    EXPECT_EQ(value->Get(), 9);
    EXPECT_EQ(changes, 1);
}

TEST_F(ParameterMenus, ManyStepsGroupByTheirFirstWordUnlessEveryWordDiffers) {
    std::vector<std::string> grouped;
    // Steps 0 to 19 become "Saw 1" to "Saw 20" and steps 20 to 39 "Square 1" to "Square 20", two
    // long runs with the same first word.
    for (const char* head : {"Saw", "Square"})
        for (int32_t i = 1; i <= 20; ++i) grouped.push_back(std::string(head) + " " + std::to_string(i));
    YKnob* knob = Knob(new CaptionedSteps(grouped));
    std::vector<std::string> heads;
    std::vector<std::string> buttons;
    // Forty grouped steps open a modal window instead of a popup list. Its static children are the
    // group heads, and its step buttons are told apart by a modal value of 100 or more.
    Script([&](YControl* modal) {
        ASSERT_NE(modal, nullptr);
        EXPECT_EQ(Plain(modal->GetName()), "knobMenu");
        for (YControl* child : modal->GetChildren()) {
            if (child->GetControlType() == YControl::kStatic) heads.push_back(Plain(child->GetCaption()));
            if (child->modalValue >= 100) buttons.push_back(Plain(child->GetCaption()));
        }
        // A button's modal value is 100 plus its step, so 125 picks step 25, the caption "Square
        // 6".
        modal->EndModal(100 + 25);
    });
    knob->ShowValueMenu();
    EXPECT_EQ(heads, (std::vector<std::string>{"Saw", "Square"}));
    ASSERT_EQ(buttons.size(), 40u);
    EXPECT_EQ(buttons[0], "1") << "the key goes before a capital or a digit";
    EXPECT_EQ(buttons[39], "20");
    EXPECT_EQ(dynamic_cast<YEnumValueBase&>(*knob->GetValue()).GetIndex(), 25);

    std::vector<std::string> distinct;
    // The captions run from "W0 x" to "W39 x", so no first word occurs twice and no group can
    // form.
    for (int32_t i = 0; i < 40; ++i) distinct.push_back("W" + std::to_string(i) + " x");
    YKnob* other = Knob(new CaptionedSteps(distinct));
    other->ShowValueMenu();
    ASSERT_NE(other->GetValueMenu(), nullptr) << "no run of five equal keys: a plain menu";
    EXPECT_EQ(other->GetValueMenu()->GetCount(), 40);
    EXPECT_EQ(other->GetValueMenu()->GetColumnCount(), 1);
}

// The text before the # is the head and the text after it the label. Explicit groups lead to the
// modal window even with three steps, and "Off", which names no group, comes under an empty head.
TEST_F(ParameterMenus, AnExplicitGroupPutsItsLabelUnderItsHead) {
    YKnob* knob = Knob(new CaptionedSteps({"Filters # Low pass", "Filters # High pass", "Off"}));
    std::vector<std::string> heads;
    std::vector<std::string> buttons;
    Script([&](YControl* modal) {
        for (YControl* child : modal->GetChildren()) {
            if (child->GetControlType() == YControl::kStatic) heads.push_back(Plain(child->GetCaption()));
            if (child->modalValue >= 100) buttons.push_back(Plain(child->GetCaption()));
        }
        // Ending the run with the cancel value must leave the step at 0.
        modal->EndModal(YControl::kModalCancel);
    });
    knob->ShowValueMenu();
    EXPECT_EQ(heads, (std::vector<std::string>{"Filters", ""}));
    EXPECT_EQ(buttons, (std::vector<std::string>{"Low pass", "High pass", "Off"}));
    EXPECT_EQ(dynamic_cast<YEnumValueBase&>(*knob->GetValue()).GetIndex(), 0) << "nothing chosen";
}

TEST_F(ParameterMenus, TheItemSelectorsRightButtonIsTheValueControlsOne) {
    auto* steps = new CaptionedSteps({"one", "two", "three"});
    // The adapter's unique_ptr owns the steps, so the raw pointer is for reading alone.
    auto* selector = new YItemSelector(main, YString("selector"), new YSelectorValueAdapter(std::unique_ptr<YValue>(steps)),
                                       true, true);
    selector->SetRect({0, 0, 149, 19});
    // Item 2 of three is the last one, hence the position 2 / 2 = 1.0.
    selector->SetSelected(YBinding<int32_t>(2), false);
    ASSERT_EQ(steps->GetPosition(), 1.0);

    // Ctrl with the right button: straight to the default.
    M release;
    release.type = M::kRightUp;
    release.control = selector;
    // No script is posted here, because this path resets without opening a menu.
    release.inputState = M::kControl;
    EXPECT_EQ(selector->OnMessage(release), 1);
    EXPECT_EQ(selector->GetSelected(), 0);

    // The plain right button: the parameter menu, whose first row resets.
    selector->SetSelected(YBinding<int32_t>(1), false);
    std::vector<int64_t> offered;
    Script([&](YControl* modal) {
        auto* menu = dynamic_cast<YPopupList*>(modal);
        ASSERT_NE(menu, nullptr);
        for (int32_t i = 0; i < menu->GetCount(); ++i) offered.push_back(menu->GetMenuItem(i)->value);
        menu->Select(0, false);
        menu->ChooseSelected();
    });
    // The message is reused, so the Ctrl state must be cleared to reach the menu path.
    release.inputState = 0;
    EXPECT_EQ(selector->OnMessage(release), 1);
    EXPECT_EQ(offered, (std::vector<int64_t>{1}));
    EXPECT_EQ(selector->GetSelected(), 0);
    EXPECT_EQ(steps->GetPosition(), 0.0);
}

TEST_F(ParameterMenus, AnItemSelectorStateWithoutASelectedItemIsTheValuesOwn) {
    auto* steps = new CaptionedSteps({"one", "two", "three"});
    auto* selector = new YItemSelector(main, YString("selector"), new YSelectorValueAdapter(std::unique_ptr<YValue>(steps)),
                                       true, true);
    // A state as a value control writes it: the value under "Value".
    steps->SetStep(1);
    // The state holds step 1 under "Value" and no selected item of the selector's own.
    YXMLItem state;
    steps->Serialize(YValueState{YValueState::kSave, &state.GetOrAddSubItem(YString("Value"))});
    // Value and selector both go back to 0, so that the 1 seen after loading can come from the
    // state alone.
    steps->SetStep(0);
    selector->SetSelected(YBinding<int32_t>(0), false);
    selector->LoadWindowState(state);
    EXPECT_EQ(selector->GetSelected(), 1);
    // Step 1 of three steps is the position 1 / 2 = 0.5.
    EXPECT_DOUBLE_EQ(steps->GetPosition(), 0.5);
}
