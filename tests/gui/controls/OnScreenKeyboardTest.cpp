// The on-screen keyboard: which blocks and keys its filter gives, the caps modes (the automatic one
// reading the target's text), special keys, and that keys reach the target alone.

#include "OnScreenKeys.h"
#include "StandardControlsBSupport.h"

#include "gui/control/layouts/YLayout.h"
#include "gui/controls/YCheckBox.h"
#include "gui/controls/YOnScreenKeyboard.h"
#include "gui/controls/YPanel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ctlb;

namespace {

// A target that records what reaches it and keeps the typed characters as its text.
class RecordingTarget : public YControl, public YKeyboardTextSource {
public:
    RecordingTarget(YControl* parent, const char* name) : YControl(parent, YString::FromCString(name)) {}
    int32_t OnMessage(YControlMessage& message) override {
        // The cast keeps one byte of the character, which is enough for the ASCII keys pressed in
        // these tests.
        if (message.type == YControlMessage::kCharacter) typed += static_cast<char>(message.character);
        // Each record reads "type:key:state", the state being the three bits under the mask, so
        // one string comparison checks which message came, for which key and with which of these
        // bits.
        if (message.type == YControlMessage::kKeyDown || message.type == YControlMessage::kKeyUp)
            keys.push_back(std::to_string(message.type) + ":" + std::to_string(message.key) + ":" +
                           std::to_string(message.inputState & 0x70));
        // Messages that are neither typed nor recorded are counted too, so an unchanged count
        // shows that nothing at all arrived.
        ++messages;
        return 1;
    }
    // The index is always the end of the text, as if the caret stood behind the last typed
    // character. The automatic caps mode therefore judges the whole of what was typed so far.
    void GetKeyboardText(YString& text, int32_t& index) const override {
        text = YString::FromCString(typed.c_str());
        index = text.GetLength();
    }
    std::string typed;
    std::vector<std::string> keys;
    int32_t messages = 0;
};

// The edit's filters as the keyboard sees them: integers (panels 2) and real numbers (panels 6).
class NumberFilter : public YKeyboardFilter {
public:
    explicit NumberFilter(bool real) : m_real(real) {}
    bool AcceptsCharacter(char16_t c) const override {
        // Digits and the minus sign pass for both kinds of number; the point passes for real
        // numbers alone, which is the one difference that the disabled key shows below.
        return (c >= u'0' && c <= u'9') || c == u'-' || (m_real && c == u'.');
    }
    int32_t GetKeyboardPanels() const override { return m_real ? 6 : 2; }

private:
    bool m_real;
};

// Gives null when the keyboard has no control of that name. The block cases use this to tell
// absent from present, while callers that dereference the result at once must name a key that
// exists.
YControl* Key(YControl& keyboard, const char* name) { return keyboard.FindChild(YString::FromCString(name)); }

// Clicks one of the caps-mode check boxes.
void Check(YControl& keyboard, const char* name) {
    auto* box = dynamic_cast<YCheckBox*>(Key(keyboard, name));
    // A failed ASSERT leaves this helper but not the test that called it, so the caller's own
    // expectations still run afterwards.
    ASSERT_NE(box, nullptr) << name;
    EXPECT_FALSE(box->tabStop) << name;
    // Toggles the box directly instead of firing its click event as Press does, so it needs
    // neither an open window nor an unfolded panel.
    box->Toggle();
}

// The caps-mode boxes that show a check, in their order.
std::string CheckedModes(YControl& keyboard) {
    // The names are joined by a space, so two boxes checked at once would give "AutoCapsLock
    // CapsLock" and fail a comparison with a single name. A missing box is passed over and shows
    // up as a missing name.
    std::string checked;
    for (const char* name : {"AutoCapsLock", "CapsLock", "NoCapsLock"})
        if (auto* box = dynamic_cast<YCheckBox*>(Key(keyboard, name)); box && box->GetCheckState() == 1)
            checked += std::string(checked.empty() ? "" : " ") + name;
    return checked;
}

} // namespace

TEST(OnScreenKeyboardBlocks, TheFilterChoosesTheBlocksAndDisablesRejectedKeys) {
    YControl parent(nullptr, YString("p"));
    struct Case {
        const char* what;
        const YKeyboardFilter* filter;
        bool multiLine;
        std::vector<const char*> present, absent;
    };
    // The filters are declared before the cases and outlive each keyboard made from them. Their
    // addresses also serve as identity when the loop asks which filter a case has.
    const NumberFilter integers(false), reals(true);
    const Case cases[] = {
        {"no filter, one line", nullptr, false,
         {"Letters", "Spacebar", "Numbers", "BackSpace", "Delete", "RightPanel", "AutoCapsLock", "SpecChar", "~"},
         {"Tab", "Enter"}},
        {"no filter, several lines", nullptr, true, {"Letters", "Numbers", "Tab", "Enter", "RightPanel"}, {}},
        {"integers", &integers, false, {"Numbers", "BackSpace", "Delete", "7", "-", "."},
         {"Letters", "Q", "RightPanel", "SpecChar", "Tab"}},
        {"real numbers", &reals, false, {"Numbers", "."}, {"Letters", "RightPanel"}},
    };
    for (const Case& c : cases) {
        // Each case gets a keyboard of its own that is gone at the end of the round, so blocks of
        // one case cannot be found in the next.
        YOnScreenKeyboard keyboard(&parent, YString("Keyboard"), c.filter, c.multiLine);
        for (const char* name : c.present) EXPECT_NE(Key(keyboard, name), nullptr) << c.what << ": " << name;
        for (const char* name : c.absent) EXPECT_EQ(Key(keyboard, name), nullptr) << c.what << ": " << name;
        if (c.filter) {
            // The point key is there for both number filters. For integers it is disabled rather
            // than left out, so the block keeps the same keys; for real numbers it can be pressed.
            EXPECT_EQ(Key(keyboard, ".")->IsEnabled(), c.filter == &reals) << c.what;
            EXPECT_TRUE(Key(keyboard, "-")->IsEnabled()) << c.what;
            EXPECT_EQ(Key(keyboard, "Numbers")->minClientSize.width, 150) << c.what;
        } else {
            // "Symbols" starts folded to its expand button.
            auto* symbols = dynamic_cast<YCollapsiblePanel*>(Key(keyboard, "RightPanel"));
            ASSERT_NE(symbols, nullptr) << c.what;
            EXPECT_TRUE(symbols->IsPanelCollapsed()) << c.what;
            EXPECT_FALSE(symbols->GetContainer()->IsVisible()) << c.what;
            EXPECT_TRUE(symbols->GetExpandButton()->IsVisible()) << c.what;
            EXPECT_FALSE(Key(keyboard, "Q")->tabStop);
            EXPECT_EQ(Key(keyboard, "Q")->GetFontIndex(), 5);
        }
    }
}

TEST(OnScreenKeyboardTyping, CapsModesChooseTheCase) {
    YControl parent(nullptr, YString("p"));
    YOnScreenKeyboard keyboard(&parent, YString("Keyboard"), nullptr, false);
    auto* target = new RecordingTarget(&parent, "edit");
    keyboard.SetTarget(target);
    // Automatic: upper case at the start and after a sentence end, lower case inside a sentence.
    for (const char* key : {"H", "I", ".", "Spacebar", "W", "E", "Spacebar", "3", "Spacebar", "N"}) Press(keyboard, key);
    EXPECT_EQ(target->typed, "Hi. We 3 n");
    EXPECT_EQ(CheckedModes(keyboard), "AutoCapsLock");
    // One box of the three stays checked; checking one clears the flags of the others.
    Check(keyboard, "CapsLock");
    EXPECT_EQ(CheckedModes(keyboard), "CapsLock");
    EXPECT_TRUE(keyboard.capsLock);
    EXPECT_FALSE(keyboard.autoCaps);
    Press(keyboard, "A");
    Press(keyboard, "B");
    // Both letters are upper case in the middle of a sentence, where the automatic mode gave a
    // lower case n.
    EXPECT_EQ(target->typed, "Hi. We 3 nAB");
    // Toggling the box that is already checked must leave it checked, otherwise no mode would be
    // chosen.
    Check(keyboard, "CapsLock");
    EXPECT_EQ(CheckedModes(keyboard), "CapsLock");
    Check(keyboard, "NoCapsLock");
    EXPECT_EQ(CheckedModes(keyboard), "NoCapsLock");
    EXPECT_FALSE(keyboard.capsLock);
    EXPECT_FALSE(keyboard.autoCaps);
    // The text is replaced behind the keyboard's back and now ends a sentence. The automatic mode
    // would give an upper case C here, so the lower case one proves that the mode is off.
    target->typed = "Start. ";
    Press(keyboard, "C");
    EXPECT_EQ(target->typed, "Start. c");
    Check(keyboard, "AutoCapsLock");
    Press(keyboard, "D");
    // The automatic mode is on again, but D follows a letter and so stays lower case.
    EXPECT_EQ(target->typed, "Start. cd");
}

TEST(OnScreenKeyboardTyping, SpecialKeysSendDownAndUpAndTabHoldsCtrl) {
    YControl parent(nullptr, YString("p"));
    // Several lines are asked for because a keyboard for one line has no Tab and no Enter key.
    YOnScreenKeyboard keyboard(&parent, YString("Keyboard"), nullptr, true);
    auto* target = new RecordingTarget(&parent, "edit");
    keyboard.SetTarget(target);
    for (const char* key : {"BackSpace", "Delete", "Tab", "Enter"}) Press(keyboard, key);
    // In "13:13:0" the first 13 is the message type and the second the key. Each key gives a pair,
    // type 13 and then 14, and Tab carries the state 16 in both halves of its pair.
    EXPECT_EQ(target->keys, (std::vector<std::string>{"13:8:0", "14:8:0", "13:46:0", "14:46:0", "13:9:16", "14:9:16",
                                                       "13:13:0", "14:13:0"}));
}

TEST(OnScreenKeyboardTyping, WithoutATargetOrAfterItWentNoKeyDoesAnything) {
    YControl parent(nullptr, YString("p"));
    YOnScreenKeyboard keyboard(&parent, YString("Keyboard"), nullptr, true);
    // Nothing can be compared without a target; the presses pass when they run through without a
    // crash. Press itself still fails if the key is not found.
    Press(keyboard, "Q");
    Press(keyboard, "Enter");
    auto* target = new RecordingTarget(&parent, "edit");
    keyboard.SetTarget(target);
    // The target is deleted without a call of SetTarget, so the keyboard has to notice by itself
    // that its target went.
    delete target;
    EXPECT_EQ(keyboard.GetTarget(), nullptr);
    Press(keyboard, "Q");
    Press(keyboard, "Tab");
}

class OnScreenKeyboardWindow : public StandardControls {};

TEST_F(OnScreenKeyboardWindow, KeysClickedInTheWindowReachOnlyTheTargetNotTheFocusedControl) {
    YControl* window = MakeStyledWindow("w", {0, 0});
    new YSideLayout(window, YSideLayout::kTop);
    auto* focused = new RecordingTarget(window, "focused");
    focused->tabStop = true;
    window->GetCurrentLayout()->AddChild(focused);
    auto* target = new RecordingTarget(window, "target");
    window->GetCurrentLayout()->AddChild(target);
    auto* keyboard = new YOnScreenKeyboard(window, YString("Keyboard"), nullptr, false);
    window->SetClientControl(keyboard);
    keyboard->SetTarget(target);
    Open(window);
    focused->SetFocus();
    // Read after the window is open and the focus is set, so that messages caused by these steps
    // do not count against the keys.
    const int32_t before = focused->messages;
    for (const char* name : {"Q", "Spacebar", "BackSpace"}) {
        const YRect rect = Key(*keyboard, name)->GetRectInWindow();
        // A key that was not laid out would have no area to hit, and the click on its middle would
        // miss without saying why.
        ASSERT_GT(rect.GetWidth(), 2) << name;
        Click(window, {rect.left + rect.GetWidth() / 2, rect.top + rect.GetHeight() / 2});
        Pump();
        // Key clicks may be queued as pending events: the window system's tick runs them.
        windows->OnTimer();
    }
    // Q is upper case because the target's text was empty. The space stays although BackSpace was
    // clicked, since the target only records that key and erases nothing.
    EXPECT_EQ(target->typed, "Q ");
    EXPECT_EQ(target->keys, (std::vector<std::string>{"13:8:0", "14:8:0"}));
    EXPECT_EQ(focused->messages, before);
}

TEST_F(OnScreenKeyboardWindow, ClickingSymbolsUnfoldsThePunctuationAndTheCapsModesThatTheUserCanCheck) {
    YControl* window = MakeStyledWindow("w", {0, 0});
    auto* target = new RecordingTarget(window, "target");
    auto* keyboard = new YOnScreenKeyboard(window, YString("Keyboard"), nullptr, false);
    window->SetClientControl(keyboard);
    keyboard->SetTarget(target);
    Open(window);
    // The rectangle is looked up anew at each click because unfolding the panel widens the window
    // and may move keys. A failed ASSERT leaves the lambda alone, not the test.
    auto clickOn = [&](const char* name) {
        const YRect rect = Key(*keyboard, name)->GetRectInWindow();
        ASSERT_GT(rect.GetWidth(), 2) << name;
        Click(window, {rect.left + rect.GetWidth() / 2, rect.top + rect.GetHeight() / 2});
        Pump();
        windows->OnTimer();
    };
    auto* symbols = dynamic_cast<YCollapsiblePanel*>(Key(*keyboard, "RightPanel"));
    ASSERT_NE(symbols, nullptr);
    EXPECT_FALSE(symbols->GetContainer()->IsVisible());
    // The width is kept from before the click, so that the check below shows the window growing
    // with the unfolded panel.
    const int32_t folded = window->GetSize().width;
    clickOn("Expand");
    EXPECT_TRUE(symbols->GetContainer()->IsVisible());
    EXPECT_GT(window->GetSize().width, folded);
    clickOn("CapsLock");
    EXPECT_EQ(CheckedModes(*keyboard), "CapsLock");
    clickOn("Q");
    clickOn("?");
    EXPECT_EQ(target->typed, "Q?");
}
