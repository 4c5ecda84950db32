// The message boxes as modal windows: buttons, Enter, Escape, the close command, default buttons,
// captions and the answers each function gives.

#include "DialogTestSupport.h"
#include "KeyCodes.h"

#include "gui/control/YCaptionControl.h"
#include "gui/dialogs/windows/YForcedCursor.h"
#include "gui/window/YWindows.h"

#include <gtest/gtest.h>

using namespace dlgtest;

namespace {

// Drives the message box functions through scripted input and also inspects YMessageBox objects
// built directly. The table test maps a Box value to one call through RunBox, queues one input
// step and compares the answer, the focused button and the title. The other tests cover what a
// single answer cannot show: ignored keys, captions and image, message width and height, default
// indices, the busy cursor and the presenter that serves edit requests. In the modal tests the
// script must be queued before the box function is called, since that call waits for the input.
class MessageBoxes : public Dialogs {};

// A value stands for one function with fixed arguments. The digit in Cancel0 to Cancel2 and in the
// WithIgnore values is the default passed to the function, not necessarily the index of the button
// that gets the focus.
enum class Box { Error, Information, InformationOk, QuestionYes, QuestionNo, Ignore, Buttons, Cancel0, Cancel1, Cancel2, WithIgnore0, WithIgnore1, WithIgnore7, YesNoCancel };

// Brings the different return types to one int32_t so that a table row can hold any answer:
// functions without a result give 0, and bool answers become 1 or 0.
int32_t RunBox(Box box) {
    switch (box) {
    case Box::Error: ShowErrorMessage(nullptr, "Broken", YString()); return 0;
    case Box::Information: ShowInformation(nullptr, "Done", YString()); return 0;
    case Box::InformationOk: ShowInformationOk(nullptr, "Done", "Mine"); return 0;
    case Box::QuestionYes: return ShowQuestion(nullptr, "Replace?", true, YString()) ? 1 : 0;
    case Box::QuestionNo: return ShowQuestion(nullptr, "Replace?", false, YString()) ? 1 : 0;
    case Box::Ignore: return ShowQuestionYesNoIgnore(nullptr, "Damaged", false, YString());
    // The default 2 is a zero-based index and focuses Button2, "Skip", while the answers count
    // from one: clicking Button2 returns 3.
    case Box::Buttons: return ShowQuestionWithButtons(nullptr, "Which?", "Add", "Replace", "Skip", 2, YString());
    // Here the default is a code and not a button index: 0 focuses No (Button1), 1 focuses Yes
    // (Button0) and 2 focuses Cancel (Button2).
    case Box::Cancel0: return ShowQuestionWithCancel(nullptr, "Save?", 0, YString());
    case Box::Cancel1: return ShowQuestionWithCancel(nullptr, "Save?", 1, YString());
    case Box::Cancel2: return ShowQuestionWithCancel(nullptr, "Save?", 2, YString());
    case Box::WithIgnore0: return ShowQuestionWithIgnore(nullptr, "Damaged", 0, YString());
    case Box::WithIgnore1: return ShowQuestionWithIgnore(nullptr, "Damaged", 1, "Mine");
    // A default of 7 lies beyond the three buttons' indices, yet the table expects the focus on
    // the last one, Button2, so Enter answers -1 for Ignore.
    case Box::WithIgnore7: return ShowQuestionWithIgnore(nullptr, "Damaged", 7, YString());
    case Box::YesNoCancel: return ShowQuestionYesNoCancel(nullptr, "Download again?", 0, YString());
    }
    // Reached only for a value without a case; -99 equals no expected answer in the table, so such
    // a row would fail.
    return -99;
}

// One row of the table: which box to open, the single input it gets and the three results to
// compare afterwards.
struct Case {
    const char* what;
    Box box;
    // The focused button when the box opens, then the input and the answer it gives.
    const char* focused;
    // The fallback title, such as "Error" or "Question", when RunBox passes an empty caption, and
    // otherwise the caption passed, "Mine".
    const char* title;
    int32_t action; // 0..2 click ButtonN, 10 Enter, 11 Escape, 12 close command
    // The meaning depends on the function: 1 and 0 for yes and no, -1 for Ignore, 1 to 3 for the
    // buttons of ShowQuestionWithButtons, or a YControl::kModal value.
    int32_t expected;
};

} // namespace

TEST_F(MessageBoxes, EveryBoxAnswersItsButtonsAndKeys) {
    // Closing and Escape are separate inputs and may differ: the yes/no/cancel box answers
    // kModalCancel to Escape but 0 to the close command. In the three-button box Escape counts as
    // the second button and gives 2, although the third has the focus.
    const Case cases[] = {
        {"error: Close", Box::Error, "Button0", "Error", 0, 0},
        {"error: Escape", Box::Error, "Button0", "Error", 11, 0},
        {"information: Enter", Box::Information, "Button0", "Information", 10, 0},
        {"information ok: own caption", Box::InformationOk, "Button0", "Mine", 0, 0},
        {"question: Yes", Box::QuestionYes, "Button0", "Question", 0, 1},
        {"question: No", Box::QuestionYes, "Button0", "Question", 1, 0},
        {"question: Enter on default Yes", Box::QuestionYes, "Button0", "Question", 10, 1},
        {"question: Enter on default No", Box::QuestionNo, "Button1", "Question", 10, 0},
        {"question: close command", Box::QuestionYes, "Button0", "Question", 12, 0},
        {"ignore: Yes", Box::Ignore, "Button1", "Question", 0, 1},
        {"ignore: No", Box::Ignore, "Button1", "Question", 1, 0},
        {"ignore: Ignore", Box::Ignore, "Button1", "Question", 2, -1},
        {"buttons: third", Box::Buttons, "Button2", "Question", 2, 3},
        {"buttons: first", Box::Buttons, "Button2", "Question", 0, 1},
        {"buttons: Escape is the second", Box::Buttons, "Button2", "Question", 11, 2},
        {"cancel: default No", Box::Cancel0, "Button1", "Question", 10, YControl::kModalNo},
        {"cancel: default Yes", Box::Cancel1, "Button0", "Question", 10, YControl::kModalYes},
        {"cancel: default Cancel", Box::Cancel2, "Button2", "Question", 10, YControl::kModalCancel},
        {"cancel: Escape", Box::Cancel1, "Button0", "Question", 11, YControl::kModalCancel},
        {"cancel: Yes clicked", Box::Cancel2, "Button2", "Question", 0, YControl::kModalYes},
        {"with ignore: Yes", Box::WithIgnore0, "Button0", "Question", 0, 1},
        {"with ignore: No", Box::WithIgnore0, "Button0", "Question", 1, 0},
        {"with ignore: Ignore", Box::WithIgnore1, "Button1", "Mine", 2, -1},
        {"with ignore: closed is No", Box::WithIgnore1, "Button1", "Mine", 12, 0},
        {"with ignore: Enter on default Ignore", Box::WithIgnore7, "Button2", "Question", 10, -1},
        {"yes/no/cancel: Yes", Box::YesNoCancel, "Button1", "Question", 0, YControl::kModalYes},
        {"yes/no/cancel: Enter on default No", Box::YesNoCancel, "Button1", "Question", 10, YControl::kModalNo},
        {"yes/no/cancel: Escape is Cancel", Box::YesNoCancel, "Button1", "Question", 11, YControl::kModalCancel},
        {"yes/no/cancel: closed", Box::YesNoCancel, "Button1", "Question", 12, 0},
    };
    for (const Case& c : cases) {
        // Adds the row's label to a failure message, as the checks below are the same lines for
        // the whole table.
        SCOPED_TRACE(c.what);
        // Actions 0 to 2 become a button name, so 2 clicks "Button2"; the larger codes select a
        // key or the close command.
        Step step = c.action <= 2 ? ClickOn(("Button" + std::to_string(c.action)).c_str())
                    : c.action == 10 ? Key(kEnter)
                    : c.action == 11 ? Key(kEscape)
                                     : CloseCommand();
        Script({step});
        EXPECT_EQ(RunBox(c.box), c.expected);
        EXPECT_EQ(focusedName, c.focused);
        EXPECT_EQ(windowTitle, c.title);
    }
}

TEST_F(MessageBoxes, EscapeDoesNotCloseAYesNoQuestion) {
    // Escape is ignored; the click on "No" that follows ends the run.
    Script({Key(kEscape), ClickOn("Button1")});
    EXPECT_FALSE(ShowQuestion(nullptr, "Delete?", true, YString()));
    // Yes is the only way to get true here: had Escape closed the box with the default No, the
    // answer would be false. The -1 below likewise needs the click on Ignore.
    Script({Key(kEscape), ClickOn("Button0")});
    EXPECT_TRUE(ShowQuestion(nullptr, "Delete?", false, YString()));
    Script({Key(kEscape), ClickOn("Button2")});
    EXPECT_EQ(ShowQuestionWithIgnore(nullptr, "Damaged", 0, YString()), -1);
}

TEST_F(MessageBoxes, ABoxShowsItsButtonsImageAndNoCaptionButtons) {
    std::vector<std::string> captions;
    // This and the image start with values other than the expected ones, so an Inspect step that
    // did not run would show up as a failure.
    uint8_t captionButtons = 255;
    int32_t image = -1;
    Script({Inspect([&](YControl& window) {
                captionButtons = window.captionButtons;
                // The cast relies on ShowQuestionYesNoIgnore opening a YMessageBox; the step
                // receives it only as a YControl.
                auto& box = static_cast<YMessageBox&>(window);
                for (int32_t i = 0; i < box.GetButtonCount(); ++i) {
                    YSharedText caption;
                    // A button that is a YCaptionControl delivers its text through GetCaption, any
                    // other through GetCaptionText; both fill the same shared text.
                    if (auto* captioned = dynamic_cast<YCaptionControl*>(box.GetButton(i)))
                        captioned->GetCaption(caption, nullptr, {0, 0});
                    else
                        box.GetButton(i)->GetCaptionText(caption);
                    YString text;
                    caption.GetText(text);
                    // When the shared text yields nothing, the control's own caption is used, so
                    // the list still gets one entry per button.
                    captions.push_back(text.IsEmpty() ? ::Narrow(box.GetButton(i)->GetCaption()) : ::Narrow(text));
                }
                YSharedText imageText;
                box.GetImageStatic()->GetCaption(imageText, nullptr, {0, 0});
                image = imageText.Get()->iconIndex;
            }),
            ClickOn("Button1")});
    EXPECT_EQ(ShowQuestionYesNoIgnore(nullptr, "Damaged", true, YString()), 0);
    EXPECT_EQ(captions, (std::vector<std::string>{"Yes", "No", "Ignore"}));
    EXPECT_EQ(captionButtons, 0);
    EXPECT_EQ(image, kStdBitmapQuestion);
}

TEST_F(MessageBoxes, TheMessageWidthIsItsNaturalWidthUpTo800Units) {
    // 400 wide letters need far more than the limit, while "Short" stays under the minimum, so the
    // two boxes test both ends.
    YSharedText shortText("Short", 24), longText(YString::FromCString(std::string(400, 'w').c_str()), 24);
    YSharedText image;
    MakeSharedStdBitmapText(image, kStdBitmapNotice, 0);
    YMessageBox small(nullptr, "c", shortText, image, 1, 0);
    YMessageBox wide(nullptr, "c", longText, image, 1, 0);
    EXPECT_GT(small.GetRequestedWidth(), 0);
    EXPECT_LT(small.GetRequestedWidth(), 150);
    // The minimum of 150 applies to the message control only; the requested width of the small box
    // still reports the natural width below it.
    EXPECT_EQ(small.GetMessageStatic()->minClientSize.width, 150);
    EXPECT_EQ(wide.GetRequestedWidth(), 800);
    // The caller's text keeps its flags and font.
    EXPECT_EQ(longText.Get()->alignmentFlags, 24);
    EXPECT_EQ(longText.Get()->fontIndex, -1);
    YSharedText shown;
    wide.GetMessageStatic()->GetCaption(shown, nullptr, {0, 0});
    // The control shows flags 8 while the caller's text still has 24, so the box must adjust a
    // text of its own and not the shared one it was given.
    EXPECT_EQ(shown.Get()->alignmentFlags, 8);
}

// A message of many lines makes the box as tall as the lines need at the width the message gets.
TEST_F(MessageBoxes, TheBoxIsTallEnoughForEveryLineOfTheMessage) {
    YSharedText message, image;
    YString markup;
    for (int i = 0; i < 8; ++i) markup.Append(YString("A line of the message that goes on<p>"));
    message.Edit().SetMarkup(markup);
    message.Edit().alignmentFlags = 24;
    MakeSharedStdBitmapText(image, kStdBitmapNotice, 0);
    YMessageBox box(nullptr, "c", message, image, 1, 0);
    // Sizes are read only after the layout has run, since the height check needs the width the
    // message really received.
    box.LayoutWindow();
    YCaptionControl* info = box.GetMessageStatic();
    EXPECT_TRUE(info->plasticAdaptSize);
    // The height depends on where lines wrap, so it is computed for the actual width. Eight lines
    // at no less than 12 units each give the lower bound of 96.
    const int32_t needed = info->ComputePlasticSize(false, info->GetSize().width);
    EXPECT_GE(needed, 8 * 12) << "eight lines";
    EXPECT_GE(info->GetSize().height, needed);
}

// With two buttons the valid indices are 0 and 1, so 2 is the first one past the end and -1 the
// first one before the start.
TEST_F(MessageBoxes, ADefaultIndexOutsideTheButtonsLeavesNoDefault) {
    YSharedText text("Text", 24), image;
    YMessageBox box(nullptr, "c", text, image, 2, 2);
    EXPECT_EQ(box.GetDefaultButton(), nullptr);
    YMessageBox negative(nullptr, "c", text, image, 2, -1);
    EXPECT_EQ(negative.GetDefaultButton(), nullptr);
}

TEST_F(MessageBoxes, TheBusyCursorIsSuspendedWhileABoxWaitsAndBackAfterwards) {
    windows->BeginBusyCursor();
    int32_t during = 0;
    // The cursor is read inside the run, because by the time the function returns the busy cursor
    // is forced again.
    Script({Inspect([&](YControl&) { during = windows->GetForcedCursor(); }), ClickOn("Button0")});
    ShowErrorMessage(nullptr, "Broken", YString());
    EXPECT_EQ(during, -1);
    EXPECT_EQ(windows->GetForcedCursor(), 1);
    // Also when the run ends by an exception.
    Script({Inspect([](YControl&) { throw YException(YString("Script failed.")); })});
    EXPECT_THROW(ShowErrorMessage(nullptr, "Broken", YString()), YException);
    EXPECT_EQ(windows->GetForcedCursor(), 1);
    // Balances the BeginBusyCursor at the start of the test; both message boxes have left the busy
    // state as they found it.
    windows->EndBusyCursor();
}

TEST_F(MessageBoxes, EditRequestsRunTheEditorDialogAndTheFallbackStaysUnused) {
    YScriptedDialogPresenter fallback;
    YWindowDialogPresenter presenter(&fallback);
    // Gives the fallback an answer to return, so a request that wrongly reached it would be
    // recorded and seen by the last check.
    fallback.Add(1);
    YDialogRequest request;
    request.kind = YDialogKind::Edit;
    request.message = YString("Name");
    request.text = YString("old");
    request.withCancel = true;
    Script({ClickOn("Ok")});
    // The editor opens with the request's text, so Ok without typing returns "old" along with
    // button 1.
    const YDialogAnswer answer = presenter.Present(request);
    EXPECT_EQ(answer.button, 1);
    EXPECT_EQ(::Narrow(answer.text), "old");
    EXPECT_TRUE(fallback.GetRequests().empty());
}
