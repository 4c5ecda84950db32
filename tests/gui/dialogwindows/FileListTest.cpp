// The file list control: rename and delete through the edit dialog and the question, refused
// names, the Delete key.

#include "DialogTestSupport.h"
#include "PathText.h"

#include "gui/dialogs/windows/files/YFileList.h"
#include "support/HostFolderSandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace dlgtest;

namespace {

// Runs the file list on a temporary folder of four files, with scripted answers standing in for
// the dialogs. Each test fills the list with SetFolder, selects a row, queues an answer and then
// starts the rename or delete, which takes that answer; the order matters, as the action asks at
// once. The outcome is checked on disk, in the rows and in the presenter's growing record of
// requests.
class WavOnly : public YFileNameFilter {
public:
    bool Accepts(const YString& name) override {
        const std::string n = ::Narrow(name);
        // The length test comes first because size() - 4 would wrap round for a shorter name and
        // compare would throw. It also refuses a bare ".wav", and the match is case-sensitive.
        return n.size() > 4 && n.compare(n.size() - 4, 4, ".wav") == 0;
    }
};

class FileList : public Dialogs {
protected:
    void SetUp() override {
        // The base goes up first and down last, since the list is attached to the control root in
        // between.
        Dialogs::SetUp();
        kwtest::SandboxRoot("dialogwindows");
        root = fs::temp_directory_path() / ("kw-filelist-" + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
        // Created out of order, so that a sorted list is the control's own doing.
        for (const char* name : {"c.wav", "a 10.wav", "a 2.wav", "notes.txt"}) std::ofstream(root / name) << "x";
        list = std::make_unique<YFileList>(&YControl::GetRoot(), YString("files"), true);
    }
    void TearDown() override {
        list.reset();
        fs::remove_all(root);
        Dialogs::TearDown();
    }
    std::vector<std::string> Captions() {
        std::vector<std::string> out;
        for (int32_t i = 0; i < list->GetCount(); ++i) {
            YString text;
            list->GetItem(i)->GetCaption().GetText(text);
            out.push_back(::Narrow(text));
        }
        return out;
    }
    fs::path root;
    // Declared before the list, which is given its address, so it is destroyed after it.
    WavOnly filter;
    std::unique_ptr<YFileList> list;
};

} // namespace

TEST_F(FileList, ASingleExtensionListRenamesWithItsExtension) {
    YScriptedDialogPresenter script;
    YDialogPresenterScope scope(script);
    list->SetFolder(YString::FromCString(root.c_str()), &filter, "wav");
    // Numbers sort by value: plain text order would put "a 10" before "a 2". The filter leaves out
    // notes.txt, and the single extension is not shown.
    EXPECT_EQ(Captions(), (std::vector<std::string>{"a 2", "a 10", "c"}));
    list->Select(2, false);
    // The spaces are trimmed and the extension added back, so "  e  " becomes e.wav.
    script.Add(YDialogAnswer{1, "  e  ", {}});
    list->OnRename();
    EXPECT_EQ(::Narrow(script.GetRequests()[0].message), "Rename file \"c\" to");
    EXPECT_EQ(::Narrow(script.GetRequests()[0].text), "c");
    EXPECT_TRUE(fs::exists(root / "e.wav"));
    EXPECT_FALSE(fs::exists(root / "c.wav"));
    EXPECT_EQ(Captions(), (std::vector<std::string>{"a 2", "a 10", "e"}));
    EXPECT_EQ(list->GetSelected(), 2);
    // Cancel changes nothing.
    script.Add(YDialogAnswer{0, "f", {}});
    // Works on the renamed row, which is still selected.
    list->OnRename();
    EXPECT_TRUE(fs::exists(root / "e.wav"));
}

TEST_F(FileList, ARefusedNameIsReportedAndNothingMoves) {
    YScriptedDialogPresenter script;
    YDialogPresenterScope scope(script);
    list->SetFolder(YString::FromCString(root.c_str()), nullptr);
    list->Select(0, false);
    // Joined to the folder, this name would lead to its parent, which is where the last check
    // looks.
    script.Add(YDialogAnswer{1, "../outside.wav", {}});
    list->OnRename();
    // The rename prompt and then the error. An assertion, because the second entry is read next.
    ASSERT_EQ(script.GetRequests().size(), 2u);
    EXPECT_EQ(script.GetRequests()[1].kind, YDialogKind::Error);
    EXPECT_TRUE(fs::exists(root / "a 2.wav"));
    EXPECT_FALSE(fs::exists(root.parent_path() / "outside.wav"));
}

TEST_F(FileList, DeletingAsksWithNoAsTheDefault) {
    YScriptedDialogPresenter script;
    YDialogPresenterScope scope(script);
    list->SetFolder(YString::FromCString(root.c_str()), nullptr);
    list->Select(0, false);
    script.Add(2); // No
    list->DeleteSelected();
    EXPECT_TRUE(fs::exists(root / "a 2.wav"));
    // Counted from 0, so 1 is the No button, whereas the answers count from 1.
    EXPECT_EQ(script.GetRequests()[0].focusedButton, 1);
    script.Add(1); // Yes, through the Delete key
    // Answering No left the row selected, so the key acts on the same file.
    EXPECT_TRUE(list->OnDeleteKey());
    EXPECT_FALSE(fs::exists(root / "a 2.wav"));
    EXPECT_EQ(list->GetCount(), 3);
    // Without a selected row nothing is asked.
    fs::create_directories(root / "empty");
    list->SetFolder(YString::FromCString((root / "empty").c_str()), nullptr);
    // The record already holds the two questions above, so the count is compared with this one and
    // not with zero.
    const size_t asked = script.GetRequests().size();
    list->DeleteSelected();
    list->OnRename();
    EXPECT_EQ(script.GetRequests().size(), asked);
}

TEST_F(FileList, TheColumnCountFollowsTheWidestName) {
    // The column count depends on the width, so this test shows a list of its own in a window 600
    // wide.
    YControl* window = MakeStyledWindow("files", {600, 200});
    auto* shown = new YFileList(window, YString("shown"), true);
    window->SetClientControl(shown);
    shown->SetFolder(Y(root), nullptr);
    Open(window);
    EXPECT_GE(shown->GetColumnCount(), 2);
    // One name as wide as the list leaves room for one column only.
    std::ofstream(root / (std::string(90, 'w') + ".wav")) << "x";
    // Setting the same folder again reads the directory anew and picks up the long name.
    shown->SetFolder(Y(root), nullptr);
    Pump();
    EXPECT_EQ(shown->GetColumnCount(), 1);
}
