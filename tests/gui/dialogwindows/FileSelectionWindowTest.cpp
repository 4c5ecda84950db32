// The file selection window: OK with a chosen file, OK without one, Cancel and Escape.

#include "DialogTestSupport.h"
#include "KeyCodes.h"
#include "PathText.h"

#include "core/containers/YFileTypeList.h"
#include "gui/controls/YEdit.h"
#include "gui/dialogs/windows/files/YFileList.h"
#include "gui/dialogs/windows/files/YFileSelectionWindow.h"
#include "gui/dialogs/windows/files/YFileSelector.h"
#include "support/HostFolderSandbox.h"
#include "xml/YXMLItem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace dlgtest;

namespace {

// The tests run the real window against a small folder tree and play the user through a script.
// The steps are queued with Script before the window is run, because the call that runs it returns
// only after a step has closed it. Inspect steps look at the open window or change it, and ClickOn
// and Key steps end it. Other tests leave out the modal run and call the window's methods
// directly. The window hands back a path and a yes or no, and it keeps its folder, file and filter
// under its name, so tests that reopen a window reuse that name.
class FileSelectionWindow : public Dialogs {
protected:
    // The base class comes first here and last in TearDown, so the folder exists only while the
    // dialog environment does.
    void SetUp() override {
        Dialogs::SetUp();
        kwtest::SandboxRoot("dialogwindows");
        root = fs::temp_directory_path() / ("kw-selwindow-" + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "sub");
        std::ofstream(root / "sub" / "take.wav") << "x";
    }
    void TearDown() override {
        fs::remove_all(root);
        Dialogs::TearDown();
    }
    fs::path root;
};

} // namespace

TEST_F(FileSelectionWindow, OkGivesTheChosenFileAndCancelKeepsThePath) {
    // The path passed in is where the window starts. It names an existing file, so OK has a choice
    // to return without further steps.
    YString path = Y(root / "sub" / "take.wav");
    std::string name;
    // The name is copied out while the window is open, since it no longer exists when the call
    // returns.
    Script({Inspect([&](YControl& window) { name = ::Narrow(window.GetName()); }), ClickOn("ok")});
    EXPECT_TRUE(ShowFileSelectionWindow(nullptr, "Sample", "Load sample", nullptr, Y(root), path));
    EXPECT_EQ(name, "File_Sample");
    EXPECT_EQ(::Narrow(path), (root / "sub" / "take.wav").string());
    EXPECT_EQ(windowTitle, "Load sample");

    // The same variable goes through both ways of cancelling, so a change made by either would
    // show in the last check.
    YString kept = Y(root / "sub" / "take.wav");
    Script({ClickOn("cancel")});
    EXPECT_FALSE(ShowFileSelectionWindow(nullptr, "Sample", "Load sample", nullptr, Y(root), kept));
    Script({Key(kEscape)});
    EXPECT_FALSE(ShowFileSelectionWindow(nullptr, "Sample", "Load sample", nullptr, Y(root), kept));
    EXPECT_EQ(::Narrow(kept), (root / "sub" / "take.wav").string());
}

TEST_F(FileSelectionWindow, OkWithoutAFileTellsTheUserAndStaysOpen) {
    YScriptedDialogPresenter script;
    YDialogPresenterScope scope(script);
    YFileSelectionWindow window(nullptr, "Sample", "Load", nullptr, Y(root), 0x3E);
    // OnOk is called without running the window, so the test can look at it afterwards. The single
    // request is the message to the user, and choosing a file then works as before.
    window.OnOk();
    ASSERT_EQ(script.GetRequests().size(), 1u);
    EXPECT_EQ(::Narrow(script.GetRequests()[0].message), "You have to select a file.");
    window.GetSelector()->ShowPath(Y(root / "sub" / "take.wav"));
    EXPECT_EQ(::Narrow(window.GetFileName()), "take.wav");
}

// A caller that runs the window itself finds its state kept after Ok and left alone after Cancel.
TEST_F(FileSelectionWindow, TheWindowKeepsItsStateAfterOkWhoeverRunsIt) {
    // This window is built only to ask for the path of its state file and is gone at the end of
    // the statement. The windows below carry the same name and so use the same file.
    const fs::path state =
        ::Narrow(YFileSelectionWindow(nullptr, "Own", "Open", nullptr, Y(root), 0x3E).GetWindowStatePath());
    // A file left from an earlier run would make the cancel case fail.
    fs::remove(state);
    // Cancel has to be tried first. After OK the state file exists, and its absence could no
    // longer be checked.
    const struct {
        const char* button;
        bool kept;
    } cases[] = {{"cancel", false}, {"ok", true}};
    for (const auto& c : cases) {
        // A file is chosen before either button is pressed. OK would otherwise show its message
        // and stay open, and Cancel would have no state worth keeping.
        Script({Inspect([&](YControl& window) {
                    static_cast<YFileSelectionWindow&>(window).GetSelector()->ShowPath(
                        Y(root / "sub" / "take.wav"));
                }),
                ClickOn(c.button)});
        YFileSelectionWindow window(nullptr, "Own", "Open", nullptr, Y(root), 0x3E);
        // The window is run by the general dialog call and not by RunFileSelectionWindow, so it
        // must be the window itself that saves on OK.
        ExecuteDialog(window);
        EXPECT_EQ(fs::exists(state), c.kept) << c.button;
    }
    std::string shownFile;
    Script({Inspect([&](YControl& window) {
                shownFile = ::Narrow(static_cast<YFileSelectionWindow&>(window).GetFileName());
            }),
            ClickOn("cancel")});
    // Built under the same name but given no file, so the name read in the script can only come
    // from the saved state.
    YFileSelectionWindow reopened(nullptr, "Own", "Open", nullptr, Y(root), 0x3E);
    YString none;
    EXPECT_FALSE(RunFileSelectionWindow(reopened, none));
    EXPECT_EQ(shownFile, "take.wav");
}

namespace {

// Adds two more files and two lists of types. In waves the first type has one extension and the
// second has two, while single holds one type of one extension. The tests compare these because a
// type with one extension lets the window leave it out of names and add it again.
class SaveWindow : public FileSelectionWindow {
protected:
    void SetUp() override {
        FileSelectionWindow::SetUp();
        std::ofstream(root / "sub" / "take1.wav") << "x";
        std::ofstream(root / "sub" / "notes.txt") << "x";
        waves.Add("Wave files", "wav");
        waves.Add("Texts", "txt;wav");
        single.Add("Wave files", "wav");
    }
    // Gives the real file names in list order. Captions gives the texts shown for the same rows,
    // which may lack the extension.
    static std::vector<std::string> Rows(const YFileSelectionWindow& window) {
        std::vector<std::string> rows;
        for (const auto& row : window.GetSelector()->GetList()->GetFiles().GetRows()) rows.push_back(::Narrow(row.name));
        return rows;
    }
    static std::vector<std::string> Captions(const YFileSelectionWindow& window) {
        std::vector<std::string> rows;
        for (const auto& row : window.GetSelector()->GetList()->GetFiles().GetRows()) rows.push_back(::Narrow(row.caption));
        return rows;
    }
    // The lambda keeps the pointer and not a copy of the text, so the name must live until the
    // script has run. The string literals used here do.
    static Step SetName(const char* name) {
        return [name](YControl& window) { static_cast<YFileSelectionWindow&>(window).GetFileNameEdit()->SetText(YString::FromCString(name)); };
    }
    // The windows are handed pointers to these lists. As members of the fixture they outlive the
    // windows made in a test.
    YFileTypeList waves, single;
};

} // namespace

TEST_F(SaveWindow, ASingleExtensionTypeAddsItsExtensionAndLeavesItOutOfTheLine) {
    YFileSelectionWindow window(nullptr, "Save", true, "Save", &single, Y(root), 0x3E);
    // With a single type there is nothing to choose, so no filter button is made.
    EXPECT_EQ(window.GetFilterButton(), nullptr);
    window.ShowPath(Y(root / "sub" / "take.wav"));
    // The extension is added unless the typed name already ends in it, whatever the letter case.
    // "song.txt" has another extension and becomes "song.txt.wav", and an empty line stays empty
    // instead of turning into a bare ".wav".
    struct Case {
        const char* typed;
        const char* name;
    } cases[] = {{"song", "song.wav"}, {"song.WAV", "song.WAV"}, {"song.txt", "song.txt.wav"}, {"", ""}};
    for (const Case& c : cases) {
        window.GetFileNameEdit()->SetText(YString::FromCString(c.typed));
        EXPECT_EQ(::Narrow(window.GetFileName()), c.name) << c.typed;
    }
    // A chosen row shows without the extension and gives it back.
    window.SetFileName("take1.wav", false);
    EXPECT_EQ(::Narrow(window.GetFileNameEdit()->GetText()), "take1");
    EXPECT_EQ(::Narrow(window.GetFileName()), "take1.wav");
    // The path line shows the folder relative to the window's root.
    EXPECT_EQ(::Narrow(window.GetPathEdit()->GetText()), "sub");
    // Only wave files are listed.
    EXPECT_EQ(Rows(window), (std::vector<std::string>{"take.wav", "take1.wav"}));
}

TEST_F(SaveWindow, TheFilterButtonShowsTheChosenTypeAndRefiltersKeepingTheFile) {
    YFileSelectionWindow window(nullptr, "Open", false, "Open", &waves, Y(root), 0x3E);
    ASSERT_NE(window.GetFilterButton(), nullptr);
    EXPECT_EQ(::Narrow(window.GetFilterButton()->GetCaption()), "Wave files (wav)");
    window.GetSelector()->ShowPath(Y(root / "sub" / "take1.wav"));
    EXPECT_EQ(Rows(window), (std::vector<std::string>{"take.wav", "take1.wav"}));
    // The second type also takes txt, so notes.txt appears and take1.wav moves from the second row
    // to the third. The choice must follow the file and not the row number.
    window.OnFilterChosen(1);
    EXPECT_EQ(::Narrow(window.GetFilterButton()->GetCaption()), "Texts (txt;wav)");
    EXPECT_EQ(Rows(window), (std::vector<std::string>{"notes.txt", "take.wav", "take1.wav"}));
    EXPECT_EQ(::Narrow(window.GetFileName()), "take1.wav");
    // No choice, or one outside the list, changes nothing.
    window.OnFilterChosen(-1);
    window.OnFilterChosen(5);
    // Still 1 after the calls with -1, which stands for no choice, and 5, which is past the two
    // types.
    EXPECT_EQ(window.GetFilterIndex(), 1);
}

TEST_F(SaveWindow, ATypeOfOneExtensionListsNamesWithoutItAndWithoutPictures) {
    // One type of one extension: the list leaves the extension out and shows no pictures.
    YFileSelectionWindow save(nullptr, "Save", true, "Save", &single, Y(root), 0x3E);
    save.ShowPath(Y(root / "sub" / "take.wav"));
    EXPECT_EQ(Captions(save), (std::vector<std::string>{"take", "take1"}));
    EXPECT_FALSE(save.GetSelector()->GetList()->HasIcons());

    // Several types: pictures, and the extension left out only while a type of one extension is chosen.
    YFileSelectionWindow open(nullptr, "Open", false, "Open", &waves, Y(root), 0x3E);
    open.ShowPath(Y(root / "sub" / "take.wav"));
    EXPECT_TRUE(open.GetSelector()->GetList()->HasIcons());
    EXPECT_EQ(Captions(open), (std::vector<std::string>{"take", "take1"}));
    open.OnFilterChosen(1);
    // With two extensions in the type a bare name would no longer tell which file is meant, so the
    // captions are the full names again.
    EXPECT_EQ(Captions(open), (std::vector<std::string>{"notes.txt", "take.wav", "take1.wav"}));
}

TEST_F(SaveWindow, SavingOverAnExistingFileAsksAndNoKeepsTheWindowOpen) {
    YScriptedDialogPresenter answers;
    YDialogPresenterScope scope(answers);
    // The answers are used in the order they were added. The first OK is met with No and leaves
    // the window open, and the second OK of the same script is met with Yes and closes it.
    answers.Add(2); // No
    answers.Add(1); // Yes
    // The file x does not exist; the path only makes the window start in "sub", where take1.wav
    // is.
    YString path = Y(root / "sub" / "x");
    Script({SetName("take1"), ClickOn("ok"), ClickOn("ok")});
    EXPECT_TRUE(ShowSaveFileWindow(nullptr, "Export", "Export", &single, Y(root), path));
    EXPECT_EQ(::Narrow(path), (root / "sub" / "take1.wav").string());
    ASSERT_EQ(answers.GetRequests().size(), 2u);
    EXPECT_EQ(answers.GetRequests()[0].kind, YDialogKind::Question);
    // The question has to name the full path with the extension, although the user typed only
    // "take1".
    EXPECT_NE(::Narrow(answers.GetRequests()[0].message).find((root / "sub" / "take1.wav").string()), std::string::npos);

    // A new name asks nothing.
    Script({SetName("fresh"), ClickOn("ok")});
    EXPECT_TRUE(ShowSaveFileWindow(nullptr, "Export", "Export", &single, Y(root), path));
    EXPECT_EQ(::Narrow(path), (root / "sub" / "fresh.wav").string());
    // Still the two questions from before, so saving as fresh.wav asked nothing.
    EXPECT_EQ(answers.GetRequests().size(), 2u);
}

TEST_F(SaveWindow, ReopeningAfterOkShowsTheLastFolderFileAndFilterButNotAfterCancel) {
    fs::create_directories(root / "other");
    std::ofstream(root / "other" / "b.txt") << "x";
    YString path;
    // The filter is changed before the file is shown, since the first type takes only wav and
    // would not list notes.txt.
    Script({Inspect([&](YControl& window) {
                auto& w = static_cast<YFileSelectionWindow&>(window);
                w.OnFilterChosen(1);
                w.GetSelector()->ShowPath(Y(root / "sub" / "notes.txt"));
            }),
            ClickOn("ok")});
    YFileSelectionWindow first(nullptr, "Remember", false, "Open", &waves, Y(root), 0x3E);
    EXPECT_TRUE(RunFileSelectionWindow(first, path));
    EXPECT_EQ(::Narrow(path), (root / "sub" / "notes.txt").string());

    // Cancel after moving elsewhere keeps nothing of it.
    Script({Inspect([&](YControl& window) {
                auto& w = static_cast<YFileSelectionWindow&>(window);
                w.OnFilterChosen(0);
                w.GetSelector()->ShowPath(Y(root / "other"));
            }),
            ClickOn("cancel")});
    YString none;
    YFileSelectionWindow second(nullptr, "Remember", false, "Open", &waves, Y(root), 0x3E);
    EXPECT_FALSE(RunFileSelectionWindow(second, none));

    // The start value is no valid filter, so a script that never ran would not pass for a
    // remembered one.
    int32_t filter = -1;
    std::string shownPath, shownFile;
    Script({Inspect([&](YControl& window) {
                auto& w = static_cast<YFileSelectionWindow&>(window);
                filter = w.GetFilterIndex();
                shownPath = ::Narrow(w.GetPathEdit()->GetText());
                shownFile = ::Narrow(w.GetFileName());
            }),
            ClickOn("cancel")});
    YFileSelectionWindow third(nullptr, "Remember", false, "Open", &waves, Y(root), 0x3E);
    EXPECT_FALSE(RunFileSelectionWindow(third, none));
    EXPECT_EQ(filter, 1);
    EXPECT_EQ(shownPath, "sub");
    EXPECT_EQ(shownFile, "notes.txt");
}

TEST_F(SaveWindow, AWindowWithoutARootReopensAtTheRootItWasMovedToWithItsFiles) {
    // A window of the whole computer re-rooted at a folder (as the place buttons and drives do),
    // closed with a file of that folder chosen.
    std::ofstream(root / "top.wav") << "x";
    YString path;
    // The window starts without a root. The tree is given one first, and the file is then shown
    // inside it.
    Script({Inspect([&](YControl& window) {
                auto& w = static_cast<YFileSelectionWindow&>(window);
                w.GetSelector()->GetTree()->SetRootPath(Y(root), false, true);
                w.ShowPath(Y(root / "top.wav"));
            }),
            ClickOn("ok")});
    YFileSelectionWindow first(nullptr, "Rerooted", false, "Open", &single, YString(), 0x3E);
    ASSERT_TRUE(RunFileSelectionWindow(first, path));
    EXPECT_EQ(::Narrow(path), (root / "top.wav").string());

    std::vector<std::string> rows;
    std::string shownFile;
    bool listEnabled = false;
    Script({Inspect([&](YControl& window) {
                auto& w = static_cast<YFileSelectionWindow&>(window);
                rows = Rows(w);
                shownFile = ::Narrow(w.GetFileName());
                listEnabled = w.GetSelector()->GetList()->IsEnabled();
            }),
            ClickOn("cancel")});
    // Built again without a root and under the same name, so both the root and the file have to
    // come from the saved state.
    YFileSelectionWindow second(nullptr, "Rerooted", false, "Open", &single, YString(), 0x3E);
    YString none;
    EXPECT_FALSE(RunFileSelectionWindow(second, none));
    // The list is enabled only if the restored folder was found. Its one row is top.wav, as the
    // other wave files lie in "sub", which is not searched.
    EXPECT_TRUE(listEnabled);
    EXPECT_EQ(rows, (std::vector<std::string>{"top.wav"}));
    EXPECT_EQ(shownFile, "top.wav");
}

TEST_F(SaveWindow, AWindowWhoseRootFolderWasDeletedGoesNowhereAndStillSavesItsState) {
    YScriptedDialogPresenter answers;
    YDialogPresenterScope scope(answers);
    YFileSelectionWindow window(nullptr, "Gone", true, "Save", &single, YString(), 0x3E);
    window.GetSelector()->SetRootPath(Y(root / "sub"), true);
    // The answer is queued for the question that deleting a folder asks. "sub" is the root of the
    // tree at that moment, so the deletion takes the root away.
    answers.Add(1); // Yes
    window.GetSelector()->GetTree()->OnDeleteFolder();
    ASSERT_FALSE(fs::exists(root / "sub"));
    // Navigation reports failure, and ShowPath with a file of the deleted folder has to return
    // without an exception or a choice.
    EXPECT_FALSE(window.NavigateTo(YString("sub"), false));
    window.ShowPath(Y(root / "sub" / "take.wav"));
    YXMLItem state;
    EXPECT_TRUE(window.SaveWindowState(state));
    YString text;
    // The default passed here is empty too, so the check accepts a state with an empty path as
    // well as one without a path.
    EXPECT_EQ(::Narrow(state.GetAttributeText(text, YHashedString(YString("Path")), YString())), "");
}

TEST_F(SaveWindow, LocateOpensTheFolderInTheUsersFileManager) {
    // A recorder stands in for the user's opener: it writes the argument it was handed.
    const fs::path recorder = root / "opener.sh", record = root / "opened.txt";
    // The script writes to a ".part" file and then renames it. The record thus appears under its
    // final name only when it is complete, and the loop below cannot read half a path.
    std::ofstream(recorder) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << record.string() << ".part' && mv '"
                            << record.string() << ".part' '" << record.string() << "'\n";
    fs::permissions(recorder, fs::perms::owner_all);
    setenv("KW_OPENER", recorder.c_str(), 1);
    YFileSelectionWindow window(nullptr, "Locate", false, "Open", &single, Y(root), 0x3E);
    window.ShowPath(Y(root / "sub"));
    // The button's click event is fired directly, so no mouse input or open window is needed.
    window.FindChild(YString("locate"))->GetClickEvent(YControl::kClick).Fire(window);
    // The opener may still be running when the click returns, so the test waits for its record: at
    // most 1000 times 10 ms, about ten seconds.
    for (int i = 0; i < 1000 && !fs::exists(record); ++i) usleep(10000);
    // Removed before the assertion below, which would leave the test early and let later tests see
    // the variable.
    unsetenv("KW_OPENER");
    ASSERT_TRUE(fs::exists(record));
    std::ifstream in(record);
    std::string opened((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(opened, (root / "sub").string());
}
