// One picture per dialog window, shown on a private Xvfb display with the shipped style and DejaVu
// Sans read by path. The pictures are kept as goldens (written when missing, to be looked at).

#include "KeyCodes.h"
#include "gui/controls/StandardControlsBSupport.h"

#include "gui/control/YCaptionControl.h"
#include "gui/control/YControlButtons.h"
#include "gui/control/YStyleBase.h"
#include "gui/dialogs/YMessageBoxes.h"
#include "core/containers/YFileTypeList.h"
#include "gui/dialogs/windows/YEditDialog.h"
#include "gui/dialogs/windows/YHelpWindows.h"
#include "gui/dialogs/windows/YMessageBox.h"
#include "gui/dialogs/windows/YProgressWindow.h"
#include "gui/dialogs/windows/files/YFileSelectionWindow.h"
#include "gui/dialogs/windows/files/YDirectoryTree.h"
#include "gui/dialogs/windows/files/YPathSelector.h"
#include "gui/drawing/raster/YBitmap.h"
#include "support/GalleryWindows.h"
#include "support/HostFolderSandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace pw = platform::window;

namespace {

// The pictures lie in the source tree, not in the build folder, so one written for the first time
// can be looked at and kept with the tests.
std::string GoldenPath(const char* name) {
    return std::string(KW_SOURCE_DIR) + "/tests/gui/dialogwindows/data/" + name + ".png";
}

// Runs real dialogs on the private display. A test first sets a run hook, which takes the picture
// and queues the input that ends the dialog, and then calls the function that shows it. Without
// that input the modal call would not return.
class DialogGolden : public kwtest::GalleryTest<ctlb::DejaVuStyle> {
protected:
    void SetUp() override {
        // Comes before the display is started, so that whatever reads the host folders from then
        // on finds the sandbox.
        kwtest::SandboxRoot("dialogwindows");
        // The time estimate of the progress window reads the hand-moved clock.
        ASSERT_TRUE(gallery.StartOnXvfb(1200, 1000, true));
        // The test's own button maker is set after this call, so that it has the last word.
        RegisterStandardControls();
        // Captioned buttons of the test's own, so that the pictures show the captions whichever
        // button class the program registers.
        SetButtonMaker([](YControl* parent, const YString& name, const YSharedText& caption) -> YControl* {
            auto* button = new YCaptionControl(parent, name, caption);
            button->SetControlType(YControl::kButton);
            button->tabStop = true;
            return button;
        });
        style = ctlb::MakeStyle(1);
        // Hands out a plain pointer to the fixture's style, which is why TearDown takes it back
        // before the style goes away.
        SetDefaultStyle(style.get());
        InstallWindowDialogPresenter();
    }
    void TearDown() override {
        // These settings are global and outlive a test. The run hook holds the fixture's this
        // pointer, so one left behind would call into a destroyed object at the next dialog.
        SetButtonMaker({});
        SetDialogRunHook({});
        SetDialogPresenter(nullptr);
        SetDefaultStyle(nullptr);
        GalleryTest::TearDown();
    }
    // Takes the dialog's picture once it is shown, then ends its run with Escape or a click.
    void ShootThenEscape(const char* name) {
        // The hook is called before the modal run begins, so the injected key waits in the queue
        // and ends the run as soon as it starts. The name is kept as a bare pointer, which is
        // enough for the string literals passed in.
        SetDialogRunHook([this, name](YControl& window) {
            Shoot(window, name);
            pw::InjectKey(kEscape, true, 0);
            pw::InjectKey(kEscape, false, 0);
        });
    }
    void Shoot(YControl& window, const char* name) {
        window.ShowWindow();
        window.ActivateWindow();
        // Lets the messages from showing and activating be handled first, so that the picture has
        // the finished window and its focus.
        gallery.Pump();
        kwtest::ExpectGoldenPicture(*gallery.Shot(&window), GoldenPath(name));
    }
};

} // namespace

TEST_F(DialogGolden, ErrorBox) {
    ShootThenEscape("ErrorBox");
    ShowErrorMessage(nullptr, "The file \"Presets.xml\" could not be read.", YString());
}

TEST_F(DialogGolden, QuestionWithIgnore) {
    // Ends the run with a click instead of Escape, so the result checked below comes from a real
    // button press.
    SetDialogRunHook([this](YControl& window) {
        Shoot(window, "QuestionWithIgnore");
        const YRect r = window.FindChild(YString("Button1"))->GetRectInWindow();
        // The middle of the button is worked out within the window, but the mouse is injected in
        // screen positions, so it has to be converted.
        pw::InjectMouseMove(pw::ClientToScreen(gallery.BackEnd()->GetNativeHandle(&window),
                                               {(r.left + r.right) / 2, (r.top + r.bottom) / 2}));
        pw::InjectMouseButton(0, true);
        pw::InjectMouseButton(0, false);
    });
    // Button1 is the second of the three buttons, counted from 0, which is No and gives 0.
    EXPECT_EQ(ShowQuestionYesNoIgnore(nullptr, "The package database is damaged. Download it again?", true, YString()), 0);
}

TEST_F(DialogGolden, HelpWindow) {
    ShootThenEscape("HelpWindow");
    ShowHelpWindow(nullptr, YSharedText("The list shows the files of the selected folder.", 24), "Help", true);
}

TEST_F(DialogGolden, TextWindow) {
    ShootThenEscape("TextWindow");
    ShowTextWindow(nullptr, YSharedText("Could not write \"a.wav\".\nCould not write \"b.wav\".", 24),
                   "Some errors occured", false, YSharedText(), YSharedText());
}

TEST_F(DialogGolden, ProgressWindow) {
    // This window is driven by direct calls and has no modal run, so there is no hook and no
    // Escape; Shoot is called on it straight away.
    YProgressWindow window(nullptr, YSharedText("Installing Aurora Synth", 24), 0, 1, 0, true, 2, "Installing");
    window.Show();
    window.SetStatus(YSharedText("Copying presets", 24), 0, 1, 0.25, 1, true);
    // A fixed step of the hand-moved clock between the two positions. The time left is worked out
    // from it and not from real time, so the picture is the same in each run.
    pw::AdvanceManualClock(30000);
    window.SetPosition(0.5, 0, true);
    Shoot(window, "ProgressWindow");
}

TEST_F(DialogGolden, FileSelectionWindow) {
    // A fixed folder name: the tree's root caption shows the path.
    const std::filesystem::path root = "/tmp/kw-golden-selection";
    // Whatever a broken-off run left in this fixed folder would show up in the picture.
    std::filesystem::remove_all(root);
    for (const char* folder : {"Drums/Acoustic", "Drums/Electronic", "Loops"}) std::filesystem::create_directories(root / folder);
    for (const char* file : {"Drums/kick 1.wav", "Drums/kick 2.wav", "Drums/notes.txt"}) std::ofstream(root / file) << "x";
    // The file to start with lies one folder below the root, so the picture shows it chosen in its
    // own folder.
    YString path = YString::FromCString((root / "Drums" / "kick 2.wav").c_str());
    ShootThenEscape("FileSelectionWindow");
    ShowFileSelectionWindow(nullptr, "Sample", "Load sample", nullptr, YString::FromCString(root.c_str()), path);
    std::filesystem::remove_all(root);
}

TEST_F(DialogGolden, EditDialog) {
    ShootThenEscape("EditDialog");
    YString text("Warm Pad 2");
    // Escape counts as Cancel, hence false.
    EXPECT_FALSE(ShowEditDialog(nullptr, "Rename preset", text, true));
}

TEST_F(DialogGolden, EditDialogWithInfo) {
    ShootThenEscape("EditDialogWithInfo");
    YString text("Warm Pad 2"), info("Slow attack, wide stereo.");
    EXPECT_FALSE(ShowEditDialogWithInfo(nullptr, "Enter the name of the new preset", text, "Information", info, true));
}

TEST_F(DialogGolden, ReadOnlyTextDialog) {
    ShootThenEscape("ReadOnlyTextDialog");
    RunReadOnlyTextDialog(nullptr, "Backup", "Presets saved: 12\nFolders saved: 3");
}

TEST_F(DialogGolden, MarkupMessage) {
    ShootThenEscape("MarkupMessage");
    YString message("<b>Done</b><p>Saved to <cred>");
    // Only the file name is escaped. Its "<b>" has to appear as text, while the tags written
    // around it are meant to work as markup.
    message.Append(EscapeMarkup("a<b>.xml"));
    message.Append(YString("</cred>"));
    ShowInformation(nullptr, message, YString());
}

TEST_F(DialogGolden, PathSelector) {
    // Fixed rather than made from the process id, so that a path drawn in the picture does not
    // change from run to run.
    const std::filesystem::path root = "/tmp/kw-golden-paths";
    std::filesystem::remove_all(root);
    for (const char* folder : {"Samples/Drums", "Samples/Keys", "Projects"}) std::filesystem::create_directories(root / folder);
    {
        // The block ends the selector before its folders are removed from the disk.
        YPathSelector selector(nullptr, "Golden", "Select path", YString::FromCString(root.c_str()), true);
        // Done before the dialog runs, so the picture shows the folder already selected.
        selector.GetTree()->SelectPath(YString::FromCString((root / "Samples" / "Keys").c_str()), false);
        ShootThenEscape("PathSelector");
        ExecuteDialog(selector);
    }
    std::filesystem::remove_all(root);
}

TEST_F(DialogGolden, SaveFileWindow) {
    const std::filesystem::path root = "/tmp/kw-golden-save";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "Exports");
    for (const char* file : {"Exports/take 1.wav", "Exports/take 2.wav", "Exports/notes.txt"}) std::ofstream(root / file) << "x";
    // Declared outside the block because the window is given its address and must not outlive it.
    YFileTypeList types;
    types.Add("Wave files", "wav");
    types.Add("All files", "");
    {
        YFileSelectionWindow window(nullptr, "GoldenSave", true, "Export", &types, YString::FromCString(root.c_str()), 0x3E);
        // Names an existing file to start with. The folder also holds notes.txt, which is no wave
        // file.
        window.ShowPath(YString::FromCString((root / "Exports" / "take 2.wav").c_str()));
        ShootThenEscape("SaveFileWindow");
        ExecuteDialog(window);
    }
    std::filesystem::remove_all(root);
}

TEST_F(DialogGolden, LongMessageWithParagraphs) {
    // The message has a blank line between two long passages, so the picture covers both the gap
    // between paragraphs and the wrapping of lines.
    ShootThenEscape("LongMessageWithParagraphs");
    ShowInformationOk(nullptr,
                      "Could not fully connect to Tovarine servers. You either have no internet connection or are "
                      "behind a firewall. YKestrawin is running in OFFLINE mode!\n\nPlease visit "
                      "https://www.example.com/offline, where you can download the offline installation data.",
                      YString());
}
