// The "Key" button's keyboard window: a large copy of the edit whose text comes back when the
// window closes, and the keyboard placed under an edit.

#include "EditSupport.h"
#include "OnScreenKeys.h"

using namespace edittest;

namespace {
using EditKeyboard = EditFixture;

// The midpoint in window coordinates, the ones Mouse puts into its messages; halves are cut off by
// the integer division.
YPoint Centre(const YControl& control) {
    const YRect rect = control.GetRectInWindow();
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

// Sends one character message per byte, so the text must be ASCII. The messages go to the target's
// window rather than to the target itself, so the target must hold the focus there. The fixture's
// Type would reach only the window of the original edit.
void TypeInto(YControl* target, const char* text) {
    for (const char* c = text; *c; ++c) {
        YControlMessage message;
        message.type = YControlMessage::kCharacter;
        message.character = static_cast<char16_t>(*c);
        YControl::DispatchMessage(target->GetWindow(), message);
    }
}
} // namespace

TEST_F(EditKeyboard, TheKeyboardWindowEditsACopyThatComesBackOnClosing) {
    YEdit* edit = Make(false, Text("ab"), true);
    int32_t entered = 0;
    edit->GetEnterEvent().Add([&](YControl&) { ++entered; });
    ASSERT_NE(edit->GetKeyboardButton(), nullptr);
    // Taken once and used again for the second click further down.
    const YPoint key = Centre(*edit->GetKeyboardButton());
    Mouse(YControlMessage::kLeftDown, key);
    Mouse(YControlMessage::kLeftUp, key);
    YControl* keyboard = edit->GetKeyboardWindow();
    ASSERT_NE(keyboard, nullptr);
    EXPECT_TRUE(keyboard->IsTopLevel());
    EXPECT_EQ(Narrow(keyboard->GetName()), "Keyboard");
    YEdit* copy = edit->GetKeyboardEdit();
    ASSERT_NE(copy, nullptr);
    // Font 4 is the larger face of the test style. The original edit must still have font 0 after
    // closing: the text comes back, the font does not.
    EXPECT_EQ(copy->GetFontIndex(), 4);
    EXPECT_EQ(copy->GetKeyboardButton(), nullptr);
    EXPECT_TRUE(copy->HasFocus());
    EXPECT_NE(keyboard->FindChild(YString("Close")), nullptr);

    copy->SetCaret(2);
    TypeInto(copy, "cd");
    // The edit keeps its text while the window is open.
    EXPECT_EQ(Utf8(edit->GetText()), "ab");
    // Runs whatever is queued so far, so that the counter set to zero next counts only what
    // closing the window causes.
    RunPending();
    changes = 0;
    keyboard->CloseWindow();
    // The text is back as soon as the window closes, but the change and enter events wait for the
    // next tick, hence the zero counts before RunPending and one each after it.
    EXPECT_EQ(Utf8(edit->GetText()), "abcd");
    EXPECT_EQ(edit->GetFontIndex(), 0);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(entered, 0);
    RunPending();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(entered, 1);

    // A second click replaces the window; closing without typing still queues both events.
    Mouse(YControlMessage::kLeftDown, key);
    Mouse(YControlMessage::kLeftUp, key);
    ASSERT_NE(edit->GetKeyboardWindow(), nullptr);
    edit->GetKeyboardWindow()->CloseWindow();
    RunPending();
    // The text was "abcd" before and after this round, yet the count goes from 1 to 2.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(entered, 2);
}

TEST_F(EditKeyboard, AMultiLineCopyGrowsAndAKeyboardUnderAnEditTypesIntoIt) {
    YEdit* edit = Make(true, YString(), true);
    edit->OpenKeyboardWindow();
    ASSERT_NE(edit->GetKeyboardEdit(), nullptr);
    EXPECT_TRUE(edit->GetKeyboardEdit()->IsMultiLine());
    // The same ratio that Make gives a multi-line edit.
    EXPECT_EQ(edit->GetKeyboardEdit()->layoutRatioY, 100);

    YControl* panel = new YControl(window, YString("Panel"));
    // Here the keyboard becomes a child of the given control instead of a top-level window.
    YControl* keyboard = edit->OpenOnScreenKeyboard(panel);
    ASSERT_NE(keyboard, nullptr);
    EXPECT_EQ(keyboard->GetParent(), panel);
    EXPECT_EQ(Narrow(keyboard->GetName()), "Keyboard");
}

TEST_F(EditKeyboard, TheWindowsKeysTypeIntoTheCopyAndAutoCapsReadsItsText) {
    YEdit* edit = Make(false, Text("end. "), true);
    edit->OpenKeyboardWindow();
    YControl* keyboard = edit->GetKeyboardWindow();
    ASSERT_NE(keyboard, nullptr);
    YEdit* copy = edit->GetKeyboardEdit();
    // Behind the blank of "end. ", which is five characters long.
    copy->SetCaret(5);
    // After a sentence end the letter is upper case, inside a word lower case.
    for (const char* key : {"Q", "W", "Spacebar", "E"}) Press(*keyboard, key);
    // Takes away the letter typed by E, so the blank is last again.
    Press(*keyboard, "BackSpace");
    EXPECT_EQ(Utf8(copy->GetText()), "end. Qw ");
    // With a selection the look-back starts before it, not at the caret behind "Qw".
    copy->SetSelection(5, 7);
    // The selection 5 to 7 covers "Qw". The text before it is "end. ", so the letter is upper
    // case; it replaces both characters and the blank behind them stays.
    Press(*keyboard, "A");
    EXPECT_EQ(Utf8(copy->GetText()), "end. A ");
    keyboard->CloseWindow();
    EXPECT_EQ(Utf8(edit->GetText()), "end. A ");
}

TEST_F(EditKeyboard, TheEditsFilterChoosesTheKeyboardsKeys) {
    YEdit* edit = Make(false, YString(), true);
    // Set before the window opens, so that the keys are chosen with the filter in place.
    edit->SetFilter(&kIntegerFilter);
    edit->OpenKeyboardWindow();
    YControl* numbers = edit->GetKeyboardWindow();
    ASSERT_NE(numbers, nullptr);
    EXPECT_EQ(numbers->FindChild(YString("Letters")), nullptr);
    ASSERT_NE(numbers->FindChild(YString("Numbers")), nullptr);
    // The point key is there but disabled, as whole numbers have no use for it, while the minus
    // stays usable.
    EXPECT_FALSE(numbers->FindChild(YString("."))->IsEnabled());
    EXPECT_TRUE(numbers->FindChild(YString("-"))->IsEnabled());

    // A second edit without a filter, for comparison: it gets the letters and an Enter key.
    YEdit* text = Make(true, YString(), true);
    YControl* keyboard = text->OpenOnScreenKeyboard(window);
    ASSERT_NE(keyboard, nullptr);
    EXPECT_NE(keyboard->FindChild(YString("Letters")), nullptr);
    EXPECT_NE(keyboard->FindChild(YString("Enter")), nullptr);
    // With no text before the caret the letter comes out upper case, as after a sentence end.
    Press(*keyboard, "H");
    EXPECT_EQ(Utf8(text->GetText()), "H");
}
