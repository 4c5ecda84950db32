/*
 * Checks the results of the message box functions with no window on the screen. Each presenter
 * test puts its own presenter in place through a YDialogPresenterScope, calls the functions, then
 * looks at what the presenter took down: log lines from the headless one, requests from the
 * scripted one. The scripted presenter has to be given its answers before the calls, which use
 * them up in order. A separate table test covers cutting the extension off a path.
 */
#include "gui/dialogs/YMessageBoxes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Cuts each character down to one char, which loses nothing for the plain ASCII texts compared
// here.
std::string Narrow(const YString& text) {
    std::string out;
    for (int32_t i = 0; i < text.GetLength(); ++i) out.push_back(static_cast<char>(text.GetAt(i)));
    return out;
}

TEST(MessageBoxes, HeadlessPresenterLogsAndTakesTheSafeAnswer) {
    std::vector<std::string> lines;
    // The lambda writes into lines by reference, so lines is declared first and outlives the
    // presenter.
    YHeadlessDialogPresenter headless([&](const YString& line) { lines.push_back(Narrow(line)); });
    YDialogPresenterScope scope(headless);

    // Yes is the focused button here, yet the answer is No: the headless answer does not follow
    // the focus.
    EXPECT_FALSE(ShowQuestion(nullptr, "Replace?", true, YString()));
    EXPECT_EQ(ShowQuestionWithButtons(nullptr, "Which?", "Add", "Replace", "Cancel", 2, YString()), 0);
    // Closing the three-way question is Ignore, never Yes.
    EXPECT_EQ(ShowQuestionYesNoIgnore(nullptr, "Corrupt", true, YString()), -1);
    // The question with Ignore answers No when no box could be shown.
    EXPECT_EQ(ShowQuestionWithIgnore(nullptr, "Corrupt", 2, YString()), 0);
    YString text("keep"), info("i");
    EXPECT_FALSE(ShowEditDialogWithInfo(nullptr, "Name", text, "Information", info, true));
    EXPECT_EQ(Narrow(text), "keep");
    ShowErrorMessage(nullptr, "Broken", YString());
    ShowInformation(nullptr, "Done", "Mine");

    // The seven calls log one line each: four questions, the edit dialog, the error and the
    // information.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "Question: Replace?");
    EXPECT_EQ(lines[5], "Error: Broken");
    // A given caption takes the place of the standard one; the empty captions above gave
    // "Question" and "Error".
    EXPECT_EQ(lines[6], "Mine: Done");
}

TEST(MessageBoxes, ScriptedAnswersMapToEachFunctionsResult) {
    YScriptedDialogPresenter script;
    YDialogPresenterScope scope(script);
    // Answers count buttons from 1. The two yes/no questions take 1 and 2 as true and false, the
    // three-way questions turn 1, 2 and 3 into 1, 0 and -1, and the last answer also carries the
    // two edited texts.
    script.Add(1);
    script.Add(2);
    script.Add(1);
    script.Add(2);
    script.Add(3);
    script.Add(YDialogAnswer{1, "New", "About"});

    EXPECT_TRUE(ShowQuestion(nullptr, "q", true, YString()));
    EXPECT_FALSE(ShowQuestion(nullptr, "q", false, YString()));
    EXPECT_EQ(ShowQuestionYesNoIgnore(nullptr, "c", true, YString()), 1);
    EXPECT_EQ(ShowQuestionYesNoIgnore(nullptr, "c", true, YString()), 0);
    EXPECT_EQ(ShowQuestionYesNoIgnore(nullptr, "c", true, YString()), -1);
    YString text, info;
    EXPECT_TRUE(ShowEditDialogWithInfo(nullptr, "Enter", text, "Information", info, true));
    EXPECT_EQ(Narrow(text), "New");
    EXPECT_EQ(Narrow(info), "About");

    const auto& requests = script.GetRequests();
    ASSERT_EQ(requests.size(), 6u);
    // The focused button counts from 0, unlike the answers: passing false as the default puts the
    // focus on No, index 1.
    EXPECT_EQ(requests[1].focusedButton, 1);
    EXPECT_EQ(Narrow(requests[2].caption), "Question");
    EXPECT_EQ(Narrow(requests[2].buttons[2]), "Ignore");
    EXPECT_EQ(Narrow(requests[5].infoCaption), "Information");
}

TEST(MessageBoxes, PathWithoutExtension) {
    // Only the last dot of the last path part counts: "x.tar.gz" loses just ".gz", and the dot in
    // the folder "/a.b" is left alone.
    const struct {
        const char* path;
        const char* expected;
    } cases[] = {
        {"/a/b/Synth.presets", "/a/b/Synth"},
        {"/a.b/Synth", "/a.b/Synth"},
        {"x.tar.gz", "x.tar"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Narrow(GetPathWithoutExtension(YString::FromCString(c.path))), c.expected) << c.path;
}

} // namespace
