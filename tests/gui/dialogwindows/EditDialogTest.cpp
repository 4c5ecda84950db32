// The edit dialogs as windows: OK, Cancel, Escape, Enter and the close command; the whole text
// selected at the start; masked and filtered editors; the dialog with an information field; the
// read-only dialog; the modeless dialog's accept event; and the values' direct entry through it.

#include "DialogTestSupport.h"
#include "KeyCodes.h"

#include "core/YLockGuard.h"
#include "core/text/YCharacterFilter.h"
#include "gui/controls/YEdit.h"
#include "gui/dialogs/windows/YEditDialog.h"
#include "gui/values/YValueObjects.h"
#include "gui/values/controls/YRotaryControl.h"
#include "gui/values/controls/YValueControls.h"
#include "gui/window/YWindows.h"
#include "xml/YXMLItem.h"
#include "core/streams/YMemoryStream.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace dlgtest;
namespace pw = platform::window;

namespace {

// Drives the edit dialogs with injected keys and clicks, then checks the return value and the text
// left in the caller's variable. For a modal dialog the steps go to Script before the Show call,
// since that call returns only after the dialog has ended; locals captured by reference carry out
// what a step saw. A modeless dialog leaves control with the test, which activates it, settles the
// message queue and calls the same steps directly on it.
class EditDialogs : public Dialogs {
protected:
    // Typing: each character as a key press with its text.
    static Step Type(std::string text) {
        // The text is captured by copy because the step runs after Type has returned. The control
        // passed in is ignored: the injected keys name no window, so the right dialog has to be
        // active first.
        return [text](YControl&) {
            for (char c : text) {
                // Letters and digits on their own keys; punctuation on a key that means nothing
                // else to the edit (its own codes would be arrows and the like).
                const bool alnum = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
                // For 'a' (97) the key is 65, the code of 'A', while the character sent stays
                // lower-case; '1' keeps 49. A capital such as the 'L' of "Lead" is not in these
                // ranges, so it takes the neutral key and arrives through its character alone.
                const uint32_t key = alnum ? static_cast<uint32_t>(c >= 'a' ? c - 32 : c) : 0xDEu;
                // Only the press carries the character; the release sends 0, so each one is
                // entered once.
                pw::InjectKey(key, true, static_cast<char16_t>(c));
                pw::InjectKey(key, false, 0);
            }
            pw::AdvanceManualClock(1000);
        };
    }
    // The second pass over the messages handles what the timer call may have queued.
    void Settle() {
        BackEnd()->ProcessMessages();
        GetWindows()->OnTimer();
        BackEnd()->ProcessMessages();
    }
};

} // namespace

TEST_F(EditDialogs, OkReturnsTheTypedTextAndEveryOtherEndingKeepsTheOld) {
    struct Case {
        const char* what;
        std::vector<Step> steps;
        bool expected;
        const char* text;
    } cases[] = {
        // The whole text starts selected: typing replaces it.
        {"typed, Ok", {Type("new"), ClickOn("Ok")}, true, "new"},
        {"typed, Enter", {Type("abc"), Key(kEnter)}, true, "abc"},
        {"unchanged, Ok", {ClickOn("Ok")}, true, "old"},
        {"typed, Cancel", {Type("new"), ClickOn("Cancel")}, false, "old"},
        {"typed, Escape", {Type("new"), Key(kEscape)}, false, "old"},
        {"typed, close command", {Type("new"), CloseCommand()}, false, "old"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The steps are moved out of the table, which is why the loop needs a non-const reference;
        // each case can run just once.
        Script(std::move(c.steps));
        // The variable is both input and output. It is made afresh for each case, so a text
        // accepted by one case cannot pass for the kept "old" of the next.
        YString text("old");
        EXPECT_EQ(ShowEditDialog(nullptr, "Name", text, true), c.expected);
        EXPECT_EQ(::Narrow(text), c.text);
        // The editor has the focus from the start, which is why no case clicks it before typing.
        EXPECT_EQ(focusedName, "Editor");
        EXPECT_EQ(windowTitle, "Name");
    }
}

TEST_F(EditDialogs, MaskedAndFilteredEditorsShowAndKeepWhatTheyShould) {
    std::string shown;
    // The display text is read between typing and OK, while the dialog and its editor still exist.
    Script({Type("pw1"), Inspect([&](YControl& window) {
                // Lets pending key presses reach the editor before its text is read.
                Settle();
                YString display;
                static_cast<YEditDialog&>(window).GetEditor()->GetDisplayText(display);
                shown = ::Narrow(display);
            }),
            ClickOn("Ok")});
    YString secret;
    // The last argument turns the mask on: the editor shows one '#' per character, while the
    // caller gets the real "pw1".
    EXPECT_TRUE(ShowEditDialog(nullptr, "Password", secret, true, nullptr, true));
    EXPECT_EQ(::Narrow(secret), "pw1");
    EXPECT_EQ(shown, "###");

    // The integer filter drops 'a' and 'b' one by one, so "1a2b" leaves "12"; the selected "5" is
    // replaced by the first digit.
    Script({Type("1a2b"), ClickOn("Ok")});
    YString number("5");
    EXPECT_TRUE(ShowEditDialog(nullptr, "Count", number, true, &kIntegerFilter, false));
    EXPECT_EQ(::Narrow(number), "12");
}

TEST_F(EditDialogs, TheDialogWithInfoReturnsBothTextsOnlyOnOk) {
    std::string label;
    // Typing goes to the first editor, which has the focus; the information text is set directly
    // on the second one, so the focus need not move.
    Script({Type("Lead"), Inspect([&](YControl& window) {
                auto& dialog = static_cast<YEditDialog&>(window);
                label = ::Narrow(dialog.GetSecondEditor()->GetCaption());
                dialog.GetSecondEditor()->SetText("Bright and wide");
            }),
            ClickOn("Ok")});
    YString name("Preset 1"), info("old info");
    EXPECT_TRUE(ShowEditDialogWithInfo(nullptr, "New preset", name, "Information", info, true));
    EXPECT_EQ(::Narrow(name), "Lead");
    EXPECT_EQ(::Narrow(info), "Bright and wide");
    EXPECT_EQ(label, "Information");

    // This run starts from the texts the first one returned, so "Lead" is now the old name that
    // Cancel must keep.
    Script({Type("Other"), ClickOn("Cancel")});
    EXPECT_FALSE(ShowEditDialogWithInfo(nullptr, "New preset", name, "Information", info, true));
    EXPECT_EQ(::Narrow(name), "Lead");
    EXPECT_EQ(::Narrow(info), "Bright and wide");
}

TEST_F(EditDialogs, TheReadOnlyDialogHasOnlyOkAndAnUnchangeableText) {
    // Each start value would fail a check below, so a step that never ran cannot pass unnoticed.
    bool hasCancel = true, readOnly = false;
    int32_t minWidth = 0, quarter = 0;
    std::string after;
    Script({Inspect([&](YControl& window) {
                auto& dialog = static_cast<YEditDialog&>(window);
                hasCancel = FindDialogControl(window, "Cancel") != nullptr;
                readOnly = dialog.GetEditor()->IsReadOnly();
                minWidth = window.minClientSize.width;
                int32_t w = 0, h = 0;
                window.GetWorkAreaSize(w, h);
                // The expected minimum width is a quarter of the work area, in whole pixels: a
                // width of 1366 gives 341.
                quarter = w / 4;
            }),
            Type("xyz"), Inspect([&](YControl& window) {
                // The keys must have been handled before the text is read, or an unchanged text
                // would prove nothing.
                Settle();
                after = ::Narrow(static_cast<YEditDialog&>(window).GetEditor()->GetText());
            }),
            ClickOn("Ok")});
    ShowReadOnlyTextDialog(nullptr, "Backup", "Line 1\nLine 2");
    EXPECT_FALSE(hasCancel);
    EXPECT_TRUE(readOnly);
    EXPECT_EQ(after, "Line 1\nLine 2");
    // Rules out a work area of zero, with which the equality below could hold for two zeros.
    EXPECT_GT(quarter, 0);
    EXPECT_EQ(minWidth, quarter);
}

TEST_F(EditDialogs, AnEmptyCaptionGivesNoCaptionBar) {
    // Neither run can pass without its step: -1 fails the first check, and the 0 left by the first
    // run fails the second.
    int32_t captionType = -1;
    Script({Inspect([&](YControl& window) { captionType = window.GetCaptionType(); }), ClickOn("Ok")});
    YString text("x");
    EXPECT_TRUE(ShowEditDialog(nullptr, YString(), text, false));
    EXPECT_EQ(captionType, 0);
    Script({Inspect([&](YControl& window) { captionType = window.GetCaptionType(); }), ClickOn("Ok")});
    EXPECT_TRUE(ShowEditDialog(nullptr, "Titled", text, false));
    EXPECT_NE(captionType, 0);
}

TEST_F(EditDialogs, AModelessDialogCallsItsHandlerOnceOnOkAndNeverOtherwise) {
    for (const char* button : {"Ok", "Cancel"}) {
        SCOPED_TRACE(button);
        // A list rather than a flag, so that a second call of the handler would show as a second
        // entry. It is new for each button.
        std::vector<std::string> accepted;
        auto dialog = ShowEditDialogModeless(
            nullptr, "Rename", "old", [&](const YEditAcceptArgs& args) { accepted.push_back(::Narrow(args.text)); },
            true, nullptr, false);
        // Injected keys go to the active window, so the dialog is activated and the messages
        // settled before typing.
        dialog->ActivateWindow();
        Settle();
        Type("new")(*dialog);
        ClickOn(button)(*dialog);
        Settle();
        EXPECT_FALSE(dialog->IsOpen());
        if (std::string(button) == "Ok")
            EXPECT_EQ(accepted, std::vector<std::string>{"new"});
        else
            EXPECT_TRUE(accepted.empty());
        dialog->HideWindow();
    }
}

// A handler that fails does not keep the others from the text: a YException is dropped quietly,
// any other exception is reported, and the dialog closes as usual.
TEST_F(EditDialogs, AFailingAcceptHandlerLeavesTheOthersRunning) {
    // Static, so that the observer can reach it without a capture. It outlives the test body,
    // hence the clearing before use.
    static std::vector<std::string> reports;
    reports.clear();
    SetSystemExceptionObserverForTesting([](const YString& report) { reports.push_back(::Narrow(report)); });
    // No answers are queued here; the presenter is in place to record any message box, and its
    // empty list at the end shows that the failures raised none.
    YScriptedDialogPresenter boxes;
    YDialogPresenterScope scope(boxes);
    std::vector<std::string> accepted;
    // The two failing handlers are added before the one that records the text. If either exception
    // stopped the round, the list of accepted texts would stay empty.
    auto dialog = ShowEditDialogModeless(
        nullptr, "Rename", "old", [](const YEditAcceptArgs&) { throw YException(YString("Bad name.")); }, true,
        nullptr, false);
    dialog->AddAcceptHandler([](const YEditAcceptArgs&) { throw std::runtime_error("broken"); });
    dialog->AddAcceptHandler([&](const YEditAcceptArgs& args) { accepted.push_back(::Narrow(args.text)); });
    dialog->ActivateWindow();
    Settle();
    Type("new")(*dialog);
    ClickOn("Ok")(*dialog);
    Settle();
    // The observer is shared beyond this test, so it is taken out before the checks.
    SetSystemExceptionObserverForTesting(nullptr);
    EXPECT_FALSE(dialog->IsOpen());
    EXPECT_EQ(accepted, std::vector<std::string>{"new"});
    EXPECT_TRUE(boxes.GetRequests().empty());
    // Two handlers threw but there is one report, the one for the runtime_error.
    EXPECT_EQ(reports, std::vector<std::string>{"SYSTEM EXCEPTION! YEvent::ExecuteImmediately"});
    dialog->HideWindow();
}

// The dialog's editor takes the characters of the value's own filter: the "*" of "2*5" is not
// typed, and the value reads 25.
TEST_F(EditDialogs, DirectEntrySetsTheValueThroughTheDialogWithTheValuesFilter) {
    RegisterValueObjects();
    YXMLItem item;
    const std::string xml = R"(<v type="double" min="0" max="100" value="1"/>)";
    YMemoryStream stream;
    stream.Write(xml.data(), static_cast<int64_t>(xml.size()));
    // Writing leaves the position at the end; without going back, loading would find nothing to
    // read.
    stream.Seek(0, YSeekOrigin::FromStart);
    item.LoadFromText(stream);
    YControl* window = MakeStyledWindow("host", {300, 200});
    // The release hands the value object over from its smart pointer to the knob as a raw pointer.
    auto* knob = new YKnob(window, YString("Cutoff"), CreateValueObject(item).release(), true);
    knob->SetRect({10, 10, 110, 110});
    Open(window);
    int32_t changes = 0;
    knob->GetNotifyEvent(YControl::kOnChange).Add([&](YControl&) { ++changes; });

    // Returns while the dialog is still open, without handing it back, so the test looks it up by
    // name among the root's children.
    knob->EnterValueAsText(false);
    YControl* dialog = nullptr;
    for (YControl* child : YControl::GetRoot().GetChildren())
        if (child->GetName().CompareNoCase(YString("ValueByText")) == 0) dialog = child;
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dynamic_cast<YEditDialog*>(dialog), nullptr);
    // A search backwards from position 0 can only match at the very start, so this tests the
    // prefix and leaves the rest of the caption free.
    EXPECT_EQ(::Narrow(dialog->GetCaption()).rfind("Enter new value", 0), 0u);
    dialog->ActivateWindow();
    Settle();
    Type("2*5")(*dialog);
    Key(kEnter)(*dialog);
    Settle();
    YString shown;
    knob->GetValue()->GetDisplayText(shown);
    EXPECT_EQ(::Narrow(shown), "25.0000");
    // One notification for the whole entry: had the value followed each key, 2 and then 25 would
    // have counted as two changes.
    EXPECT_EQ(changes, 1);
}
