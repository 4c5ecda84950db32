// Scripted editing through the window's message routing: typing with limits and filters, deleting,
// selection by keys and mouse, word moves, lines, Enter, the description attributes and the state
// kept with the window.

#include "EditSupport.h"
#include "KeyCodes.h"

#include "gui/control/YGUITypeRegistry.h"
#include "gui/controls/YStandardControls.h"
#include "xml/YXMLItem.h"

using namespace edittest;

namespace {
using EditInput = EditFixture;

std::string Selection(const YEdit& edit) {
    int32_t first = 0;
    int32_t last = 0;
    edit.GetSelectionRange(first, last);
    return edit.HasSelection() ? std::to_string(first) + ".." + std::to_string(last) : "none";
}
} // namespace

TEST_F(EditInput, TypingInsertsAtTheCaretWithinLengthAndFilter) {
    YEdit* edit = Make(false, YString(), false);
    Type("Grüße");
    EXPECT_EQ(Utf8(edit->GetText()), "Grüße");
    EXPECT_EQ(edit->GetCaret(), 5);
    // Each key queues one change notification; none runs inside the key handler.
    EXPECT_EQ(changes, 0);
    RunPending();
    EXPECT_EQ(changes, 5);

    Key(kHome);
    Type("<");
    EXPECT_EQ(Utf8(edit->GetText()), "<Grüße");
    // Control characters are swallowed without effect.
    Send(YControlMessage::kCharacter, 0, 0, u'\x07');
    EXPECT_EQ(edit->GetText().GetLength(), 6);

    edit->SetMaxLength(8);
    Type("abc");
    EXPECT_EQ(Utf8(edit->GetText()), "<abGrüße");
    // Shortening the maximum length cuts the text at once.
    edit->SetMaxLength(3);
    EXPECT_EQ(Utf8(edit->GetText()), "<ab");

    edit->SetMaxLength(YControl::kUnlimited);
    edit->SetFilter(&kIntegerFilter);
    Key(kEnd);
    Type("1-x.2");
    EXPECT_EQ(Utf8(edit->GetText()), "<ab1-2");

    // Read-only: typing and deleting do nothing.
    edit->SetReadOnly(true);
    Type("9");
    Key(8);
    EXPECT_EQ(Utf8(edit->GetText()), "<ab1-2");
}

TEST_F(EditInput, BackspaceAndDeleteEndWithAChangeEvenWhenNothingWasDeleted) {
    YEdit* edit = Make(false, Text("abcd"), false);
    edit->SetCaret(0);
    Key(8);
    EXPECT_EQ(Utf8(edit->GetText()), "abcd");
    RunPending();
    EXPECT_EQ(changes, 1);
    Key(46);
    EXPECT_EQ(Utf8(edit->GetText()), "bcd");
    Key(kEnd);
    Key(8);
    EXPECT_EQ(Utf8(edit->GetText()), "bc");
    // A selection is deleted as a whole.
    Key(kHome);
    Key(kRight, kShift);
    Key(46);
    EXPECT_EQ(Utf8(edit->GetText()), "c");
}

TEST_F(EditInput, SelectionByKeysAndWordMoves) {
    YEdit* edit = Make(false, Text("alpha beta gamma"), false);
    edit->SetCaret(16);
    struct Step {
        uint32_t key;
        uint8_t modifiers;
        int32_t caret;
        const char* selection;
    };
    const Step steps[] = {
        {kLeft, kCtrl, 11, "none"},          // to the first letter of the last word
        {kLeft, kCtrl | kShift, 6, "6..10"}, // extends over "beta "
        {kLeft, 0, 6, "none"},               // collapses to the selection's left end
        {kRight, kCtrl, 10, "none"},         // to the blank after "beta"
        {kHome, kShift, 0, "0..9"},
        {kRight, 0, 10, "none"}, // collapses to the right end
        {kEnd, kShift, 16, "10..15"},
        {'A', kCtrl, 16, "0..15"},
        {kRight, kCtrl, 16, "none"},
    };
    edit->SetCaret(16);
    for (const Step& step : steps) {
        Key(step.key, step.modifiers);
        EXPECT_EQ(edit->GetCaret(), step.caret) << "key " << step.key;
        EXPECT_EQ(Selection(*edit), step.selection) << "key " << step.key;
    }
    edit->SetCaret(0);
    Key(kRight, kCtrl);
    EXPECT_EQ(edit->GetCaret(), 5);
    // Shift+Right at the end makes an empty selection there: typing over it keeps every letter.
    Key(kEnd);
    Key(kRight, kShift);
    EXPECT_TRUE(edit->HasSelection());
    EXPECT_EQ(Selection(*edit), "16..15");
    Type("!");
    EXPECT_EQ(Utf8(edit->GetText()), "alpha beta gamma!");
}

TEST_F(EditInput, SelectionByMouseClickShiftClickDragAndDoubleClick) {
    YEdit* edit = Make(false, Text("alpha beta"), false);
    const YRect r = edit->GetTextRect();
    const YPoint origin = edit->GetPositionInWindow();
    auto at = [&](const char* prefix) {
        return YPoint{origin.x + r.left + style->Face().GetTextWidth(Text(prefix)), origin.y + r.top + 3};
    };
    Mouse(YControlMessage::kLeftDown, at("al"));
    Mouse(YControlMessage::kLeftUp, at("al"));
    EXPECT_EQ(edit->GetCaret(), 2);
    EXPECT_EQ(Selection(*edit), "none");
    Mouse(YControlMessage::kLeftDown, at("alpha b"), kShift);
    Mouse(YControlMessage::kLeftUp, at("alpha b"), kShift);
    EXPECT_EQ(Selection(*edit), "2..6");
    // A drag extends from where the button went down, only while it is held.
    Mouse(YControlMessage::kLeftDown, at("a"));
    Mouse(YControlMessage::kMove, at("alph"));
    EXPECT_EQ(Selection(*edit), "1..3");
    Mouse(YControlMessage::kLeftUp, at("alph"));
    Mouse(YControlMessage::kMove, at("alpha be"));
    EXPECT_EQ(Selection(*edit), "1..3");
    Mouse(YControlMessage::kLeftDoubleClick, at("alpha be"));
    EXPECT_EQ(Selection(*edit), "6..9");
}

TEST_F(EditInput, LinesEnterAndTheKeysThatMoveBetweenLines) {
    YEdit* edit = Make(true, YString(), false);
    Type("first");
    EXPECT_EQ(Key(13), 1);
    Type("second line");
    Key(13);
    Type("3");
    EXPECT_EQ(Utf8(edit->GetText()), "first\nsecond line\n3");
    // Up keeps the caret's horizontal position as far as the line allows.
    Key(kUp);
    EXPECT_EQ(edit->GetCaret(), 7);
    Key(kEnd);
    Key(kUp);
    EXPECT_EQ(edit->GetCaret(), 5);
    Key(kDown, kShift);
    int32_t used = 0;
    const int32_t below =
        6 + style->Face().GetFittingLength(Text("second line"), style->Face().GetTextWidth(Text("first")), used);
    EXPECT_EQ(Selection(*edit), "5.." + std::to_string(below - 1));
    Key(kHome);
    EXPECT_EQ(edit->GetCaret(), 6);
    // Ctrl+Tab types a tab; Tab alone is not the edit's.
    Key(9, kCtrl);
    EXPECT_EQ(edit->GetText().GetAt(6), u'\t');
    EXPECT_EQ(Key(9), 0);
}

TEST_F(EditInput, EnterInASingleLineEditQueuesTheEnterEventOrGoesOnToTheWindow) {
    YEdit* edit = Make(false, Text("x"), false);
    EXPECT_EQ(Key(13), 0);
    int32_t entered = 0;
    edit->GetEnterEvent().Add([&](YControl&) { ++entered; });
    EXPECT_EQ(Key(13), 1);
    EXPECT_EQ(entered, 0);
    RunPending();
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(Utf8(edit->GetText()), "x");
}

// An owner that takes the text only when typing ends: a string bound after construction is shown
// and typed into, and moving the focus away queues the focus-lost event once.
TEST_F(EditInput, ABoundTextIsTypedIntoAndLeavingQueuesTheFocusLostEvent) {
    YEdit* edit = Make(false, Text("own"), false);
    YString folder = Text("/a");
    edit->SetTextBinding(YBinding<YString>::To(folder));
    EXPECT_EQ(Utf8(edit->GetText()), "/a");
    edit->SetCaret(2);
    Type("b");
    EXPECT_EQ(Utf8(folder), "/ab");

    int32_t lost = 0;
    edit->GetFocusLostEvent().Add([&](YControl&) { ++lost; });
    auto* other = new YControl(window, YString("Other"));
    other->SetFocus();
    other->SetFocus();
    EXPECT_EQ(lost, 0);
    RunPending();
    EXPECT_EQ(lost, 1);
}

TEST_F(EditInput, SetTextIgnoresAccentsAndTheCaretFollowsAShorterText) {
    YEdit* edit = Make(false, Text("resume"), false);
    edit->SetCaret(6);
    edit->SetText(Text("résumé"));
    EXPECT_EQ(Utf8(edit->GetText()), "resume");
    edit->SetText(Text("cv"));
    EXPECT_EQ(edit->GetCaret(), 2);
    RunPending();
    EXPECT_EQ(changes, 0);
}

TEST_F(EditInput, TheMaskShowsOnlyInASingleLine) {
    YEdit* edit = Make(false, Text("abc"), false);
    edit->SetMaskCharacter(u'#');
    YString shown;
    edit->GetDisplayText(shown);
    EXPECT_EQ(Utf8(shown), "###");
    edit->SetMultiLine(true);
    edit->GetDisplayText(shown);
    EXPECT_EQ(Utf8(shown), "abc");
}

TEST_F(EditInput, DescriptionsBuildEditsByTypeName) {
    RegisterStandardControls();
    YXMLItem item;
    ReadDescription(item, "<e type=\"multilineedit\" name=\"Notes\" text=\"hello\" cursorpos=\"2\" "
                          "maxlength=\"40\" filter=\"FLOAT\" readonly=\"1\" wraplines=\"0\" "
                          "selectionstart=\"1\" selectionend=\"3\"/>");
    YControl* control = YGUITypeRegistry::CreateFromDescription(EnsureTypeRegistry(), window, item, false);
    auto* edit = dynamic_cast<YEdit*>(control);
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->IsMultiLine());
    EXPECT_EQ(edit->GetRows(), 5);
    EXPECT_EQ(edit->layoutRatioY, 100);
    EXPECT_EQ(Utf8(edit->GetText()), "hello");
    EXPECT_EQ(edit->GetCaret(), 2);
    EXPECT_EQ(edit->GetMaxLength(), 40);
    EXPECT_EQ(edit->GetFilter(), &kDecimalFilter);
    EXPECT_TRUE(edit->IsReadOnly());
    EXPECT_EQ(edit->GetFlags() & YEdit::kWrapLines, 0);
    EXPECT_EQ(Selection(*edit), "1..2");
    // A read-only edit hides its keyboard button.
    ASSERT_NE(edit->GetKeyboardButton(), nullptr);
    EXPECT_FALSE(edit->GetKeyboardButton()->IsVisible());

    ReadDescription(item, "<e type=\"edit\" filter=\"text\" showchar=\"*\"/>");
    auto* single = dynamic_cast<YEdit*>(YGUITypeRegistry::CreateFromDescription(EnsureTypeRegistry(), window, item, false));
    ASSERT_NE(single, nullptr);
    EXPECT_FALSE(single->IsMultiLine());
    EXPECT_EQ(single->GetFilter(), &kAnyCharacterFilter);
    EXPECT_EQ(single->GetMaskCharacter(), u'*');
    EXPECT_TRUE(single->GetKeyboardButton()->IsVisible());
}

TEST_F(EditInput, WindowStateKeepsTheTextAndLoadingFiresNoChange) {
    YEdit* edit = Make(false, Text("kept text"), false);
    edit->enableSaveState = true;
    YXMLItem state(YString("WindowState"));
    window->SaveWindowState(state);
    const YXMLItem* sub = state.FindSubItem(YString("Edit"));
    ASSERT_NE(sub, nullptr);
    YString saved;
    sub->GetAttributeText(saved, YHashedString(YString("text")), YString());
    EXPECT_EQ(Utf8(saved), "kept text");

    edit->SetText(Text("other"));
    int32_t loaded = 0;
    edit->GetNotifyEvent(YControl::kOnStateChange).Add([&](YControl&) { ++loaded; });
    window->LoadWindowState(state);
    EXPECT_EQ(Utf8(edit->GetText()), "kept text");
    EXPECT_GE(loaded, 1);
    RunPending();
    EXPECT_EQ(changes, 0);
}

TEST_F(EditInput, TheHelpTextNamesTheControlAndItsKeys) {
    YEdit* edit = Make(false, YString(), false);
    YXMLItem help(YString("info"));
    edit->SaveHelpText(help);
    YString name;
    help.GetAttributeText(name, YHashedString(YString("controlname")), YString());
    EXPECT_EQ(Utf8(name), "Edit");
    EXPECT_EQ(help.CountSubItems(YString("controlitem")), 5);
}
