// Check boxes: bindings, the three states and their cycling, groups, the right-click reset and
// parameter menu, descriptions and window state.

#include "ControlsSupport.h"
#include "../control/ModalScript.h"

#include "core/YException.h"
#include "gui/control/YContextMenu.h"
#include "gui/controls/YCheckBox.h"
#include "gui/control/names/YNameTables.h"
#include "gui/controls/YPopupMenu.h"
#include "gui/drawing/text/YFormattedText.h"
#include "platform/window/WindowMessages.h"
#include "gui/settings/YGlobalSettings.h"
#include "xml/YXMLAttributeList.h"

#include <gtest/gtest.h>

using namespace controlstest;
namespace pw = platform::window;

namespace {
// The icons and text runs of a row's markup, in order.
void CollectShown(const YFormattedTextElement& element, std::string& out) {
    if (element.GetKind() == YFormattedTextElement::kText)
        out += Narrow(static_cast<const YFormattedTextRun&>(element).text) + "|";
    if (element.GetKind() == YFormattedTextElement::kIcon) out += "icon " + std::to_string(element.value) + "|";
    if (const auto* container = dynamic_cast<const YFormattedTextContainer*>(&element))
        for (const auto& child : container->Children()) CollectShown(*child, out);
}

std::string Shown(const YSharedText& caption) {
    std::string out;
    if (caption.Get() && caption.Get()->formatted) CollectShown(*caption.Get()->formatted, out);
    return out;
}

class CheckBoxes : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        RunPending();
        window = MakeWindow("w", {200, 100});
        window->ShowWindow();
        Pump();
    }
    void TearDown() override {
        SetContextMenuPresenter(nullptr);
        SetHelpPresenter(nullptr);
        GetGlobalSettings().rightClickDefault = 0;
        ControlsTest::TearDown();
    }
    YCheckBox* AddBox(const char* name, YRect rect, const YBinding<int8_t>& state = YBinding<int8_t>()) {
        auto* box = new YCheckBox(window, YString::FromCString(name), YSharedText(YString::FromCString(name), 24), state);
        box->SetRect(rect);
        box->GetNotifyEvent(YControl::kOnChange).Add([this](YControl& sender) {
            changes.push_back(Narrow(sender.GetName()) + "=" +
                              std::to_string(static_cast<YCheckBox&>(sender).GetCheckState()));
        });
        return box;
    }
    YControl* window = nullptr;
    std::vector<std::string> changes;
};
} // namespace

TEST_F(CheckBoxes, AnOutsideVariableIsNormalisedAndUsedInPlace) {
    struct Case {
        int8_t given;
        int8_t shown;
    } cases[] = {{-1, 1}, {0, 0}, {1, 1}, {2, 2}, {7, 2}};
    for (const Case& c : cases) {
        int8_t outside = c.given;
        YCheckBox box(window, YString("b"), YSharedText(), YBinding<int8_t>::To(outside));
        EXPECT_EQ(box.GetCheckState(), c.shown);
        EXPECT_EQ(outside, c.shown); // stored back
        EXPECT_EQ(box.GetDefaultState(), c.shown);
        outside = 0;
        EXPECT_EQ(box.GetCheckState(), 0);
    }
    // Rebinding back to the own byte, then setting a value: no change event.
    int8_t outside = 1;
    YCheckBox* box = AddBox("own", {0, 0, 9, 9}, YBinding<int8_t>(int8_t{0}));
    box->SetChecked(YBinding<int8_t>::To(outside));
    EXPECT_EQ(box->GetCheckState(), 1);
    box->SetChecked(YBinding<int8_t>());
    EXPECT_EQ(box->GetCheckState(), 0);
    box->SetChecked(YBinding<int8_t>(int8_t{1}));
    EXPECT_EQ(box->GetCheckState(), 1);
    EXPECT_EQ(outside, 1);
    EXPECT_TRUE(changes.empty());
}

TEST_F(CheckBoxes, ClicksAndEnterCycleTheStatesAndEachFiresTheChange) {
    YCheckBox* box = AddBox("b", {10, 10, 109, 29});
    for (const char* expected : {"b=1", "b=0", "b=1"}) {
        Click(window, {20, 20});
        Pump();
        EXPECT_EQ(changes.back(), expected);
    }
    box->options |= YCheckBox::kThreeState;
    changes.clear();
    box->SetChecked(YBinding<int8_t>(int8_t{0}));
    for (int i = 0; i < 3; ++i) {
        // Far enough apart on the clock to be three clicks, not a double click.
        platform::window::AdvanceManualClock(1000);
        Click(window, {20, 20});
        Pump();
    }
    EXPECT_EQ(changes, (std::vector<std::string>{"b=1", "b=2", "b=0"}));
    // Enter toggles on its press; its release goes nowhere else.
    box->SetFocus();
    changes.clear();
    EXPECT_EQ(Send(window, YControlMessage::kKeyDown, {}, 13), 1);
    EXPECT_EQ(Send(window, YControlMessage::kKeyUp, {}, 13), 1);
    EXPECT_EQ(changes, (std::vector<std::string>{"b=1"}));
    EXPECT_EQ(box->GetHitArea({0, 0}), YControl::kHitLink);
}

TEST_F(CheckBoxes, AGroupKeepsOneCheckedWhateverTheChange) {
    YCheckBoxGroup group;
    YCheckBox* a = AddBox("a", {10, 10, 59, 29}, YBinding<int8_t>(int8_t{1}));
    YCheckBox* b = AddBox("b", {70, 10, 119, 29}, YBinding<int8_t>(int8_t{1}));
    YCheckBox* c = AddBox("c", {130, 10, 179, 29});
    for (YCheckBox* box : {a, b, c}) group.Add(box);
    // The first checked box became current; later checked ones were unchecked.
    EXPECT_EQ(group.GetCurrent(), a);
    EXPECT_EQ(b->GetCheckState(), 0);
    EXPECT_TRUE(c->IsRadioButton());
    Click(window, {140, 20});
    Pump();
    EXPECT_EQ((std::vector<int32_t>{a->GetCheckState(), b->GetCheckState(), c->GetCheckState()}),
              (std::vector<int32_t>{0, 0, 1}));
    // Clicking the checked one leaves it checked, and still reports the change.
    changes.clear();
    platform::window::AdvanceManualClock(1000);
    Click(window, {140, 20});
    Pump();
    EXPECT_EQ(c->GetCheckState(), 1);
    EXPECT_EQ(changes, (std::vector<std::string>{"c=1"}));
    // A change to 0 by code also leaves the changed box the checked one.
    c->SetChecked(YBinding<int8_t>(int8_t{0}));
    EXPECT_EQ(group.GetCurrent(), c);
    EXPECT_EQ(c->GetCheckState(), 1);
    a->SetChecked(YBinding<int8_t>(int8_t{1}));
    EXPECT_EQ(group.GetCurrent(), a);
    EXPECT_EQ(c->GetCheckState(), 0);
}

TEST_F(CheckBoxes, RightClickResetsOrOpensTheParameterMenu) {
    YCheckBox* box = AddBox("b", {10, 10, 109, 29});
    auto* probe = new modalscript::ScriptProbe(window, YString("probe"));
    probe->SetRect({150, 0, 159, 9});
    window->ActivateWindow();
    probe->SetFocus();
    // Every menu shown: its rows' values and texts.
    std::vector<std::vector<int64_t>> menus;
    std::vector<std::string> texts;
    // The next modal run is a menu: the row of the value is chosen, 0 chooses nothing.
    auto answer = [&](int64_t value) {
        probe->script = [&menus, &texts, value](YControl* modal) {
            auto* menu = dynamic_cast<YPopupList*>(modal);
            ASSERT_NE(menu, nullptr);
            menus.emplace_back();
            texts.clear();
            for (int32_t i = 0; i < menu->GetCount(); ++i) {
                menus.back().push_back(menu->GetMenuItem(i)->value);
                texts.push_back(Shown(menu->GetMenuItem(i)->GetCaption()));
                if (menu->GetMenuItem(i)->value == value) menu->Select(i, false);
            }
            if (value == 0)
                menu->CancelChain();
            else
                menu->ChooseSelected();
        };
        pw::PostMessage(BackEnd()->GetNativeHandle(window), pw::msg::kKeyDown, modalscript::kScriptKey, 1);
    };
    std::vector<std::string> helped;
    SetHelpPresenter([&](YControl& control, const YString&) { helped.push_back(Narrow(control.GetName())); });
    const uint8_t ctrl = YControlMessage::kControl;
    const uint8_t ctrlShift = YControlMessage::kControl | YControlMessage::kShift;

    box->SetChecked(YBinding<int8_t>(int8_t{1}));
    // Ctrl alone resets at once.
    Send(window, YControlMessage::kRightUp, {20, 20}, 0, ctrl);
    EXPECT_EQ(box->GetCheckState(), 0);
    EXPECT_EQ(changes, (std::vector<std::string>{"b=0"}));
    EXPECT_TRUE(menus.empty());
    // Already at the default: nothing, no event.
    EXPECT_FALSE(box->ResetToDefault(nullptr));
    // Plain and Ctrl+Shift right clicks open the menu; without help it has one row, a title with
    // its help line.
    box->SetChecked(YBinding<int8_t>(int8_t{1}));
    answer(0);
    Send(window, YControlMessage::kRightUp, {20, 20});
    answer(0);
    Send(window, YControlMessage::kRightUp, {20, 20}, 0, ctrlShift);
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_EQ(menus[0], (std::vector<int64_t>{1}));
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "icon " + std::to_string(YStdIconNames::Find(YString("reset"))) +
                            "|Default value|Resets the parameter to its default value.|");
    EXPECT_EQ(box->GetCheckState(), 1);
    // Choosing "Default value" resets; at the default it still answers true.
    answer(1);
    EXPECT_TRUE(box->ShowParameterMenu());
    EXPECT_EQ(box->GetCheckState(), 0);
    answer(1);
    EXPECT_TRUE(box->ShowParameterMenu());
    // A menu closed without a choice answers false.
    answer(0);
    EXPECT_FALSE(box->ShowParameterMenu());
    // With help the menu has "Help", which opens the box's help.
    box->SetHelpText(YString("<name>Box</name>"));
    answer(2);
    EXPECT_TRUE(box->ShowParameterMenu());
    EXPECT_EQ(menus.back(), (std::vector<int64_t>{1, 2}));
    EXPECT_EQ(texts[1], "icon " + std::to_string(YStdIconNames::Find(YString("help"))) +
                            "|Help|Displays information about the parameter.|");
    EXPECT_EQ(helped, (std::vector<std::string>{"b"}));
    // "RightClickDefault" swaps the two.
    GetGlobalSettings().rightClickDefault = 1;
    box->SetChecked(YBinding<int8_t>(int8_t{1}));
    const size_t before = menus.size();
    Send(window, YControlMessage::kRightUp, {20, 20});
    EXPECT_EQ(box->GetCheckState(), 0);
    EXPECT_EQ(menus.size(), before);
    answer(0);
    Send(window, YControlMessage::kRightUp, {20, 20}, 0, ctrl);
    EXPECT_EQ(menus.size(), before + 1);
}

TEST_F(CheckBoxes, DescriptionAndWindowState) {
    Describe(window, "<w><l type=\"vertical\">"
                     "<c type=\"checkbox\" name=\"a\" text=\"A\" threestate=\"1\" default=\"1\" check=\"1\"/>"
                     "<c type=\"checkbox\" name=\"b\" radiobutton=\"1\" default=\"5\"/>"
                     "</l></w>");
    auto* a = dynamic_cast<YCheckBox*>(window->FindChild(YString("a")));
    auto* b = dynamic_cast<YCheckBox*>(window->FindChild(YString("b")));
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->options & YCheckBox::kThreeState);
    EXPECT_EQ(a->GetCheckState(), 1);
    EXPECT_EQ(a->GetDefaultState(), 1);
    EXPECT_EQ(b->GetDefaultState(), 1); // a default can only be 0 or 1
    EXPECT_TRUE(b->IsRadioButton());
    EXPECT_EQ(a->layoutRatioY, 0);
    EXPECT_EQ(a->GetControlType(), YControl::kCheckBox);

    a->SetChecked(YBinding<int8_t>(int8_t{2}));
    YXMLItem saved(YString("a"));
    a->SaveWindowState(saved);
    EXPECT_EQ(saved.GetRequiredAttribute(YHashedString("check")).ToInt32(), 2);
    a->SetChecked(YBinding<int8_t>(int8_t{0}));
    a->LoadWindowState(saved);
    EXPECT_EQ(a->GetCheckState(), 2);
    // Without "check" the default comes back, not the current state.
    YXMLItem empty(YString("a"));
    a->LoadWindowState(empty);
    EXPECT_EQ(a->GetCheckState(), 1);
    a->SetChecked(YBinding<int8_t>(int8_t{0}));
    a->ResetState();
    EXPECT_EQ(a->GetCheckState(), 1);
    EXPECT_TRUE(changes.empty());
}

TEST_F(CheckBoxes, AStateImageOutsideTheThreeStatesIsAnError) {
    YCheckBox* box = AddBox("b", {0, 0, 9, 9});
    YSharedText image;
    EXPECT_FALSE(box->GetStateImage(image, 1));
    box->SetStateImage(2, YSharedText(YString("?"), 24));
    EXPECT_TRUE(box->GetStateImage(image, 2));
    for (int32_t state : {-1, 3}) {
        try {
            box->GetStateImage(image, state);
            ADD_FAILURE() << "no error for state " << state;
        } catch (const YException& e) {
            EXPECT_EQ(Narrow(e.GetMessage()), "Invalid checkbox state to get image to.");
        }
    }
}
