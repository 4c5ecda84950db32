// The path selector and the path edit on a temporary tree: the edit's folder shown relative to its
// root, the selector opened at the edit's folder, the change notification only for a new folder,
// Cancel and Escape, a selector without buttons, and the selector's saved root and folder.

#include "DialogTestSupport.h"
#include "KeyCodes.h"
#include "PathText.h"

#include "gui/controls/YEdit.h"
#include "gui/dialogs/windows/files/YDirectoryTree.h"
#include "gui/dialogs/windows/files/YPathSelector.h"
#include "gui/window/YWindows.h"
#include "support/HostFolderSandbox.h"
#include "xml/YXMLItem.h"
#include "support/WindowSystemTick.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace dlgtest;

namespace {

class PathSelection : public Dialogs {
protected:
    void SetUp() override {
        Dialogs::SetUp();
        kwtest::SandboxRoot("dialogwindows");
        root = fs::temp_directory_path() / ("kw-paths-" + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "Sub" / "Dir");
        fs::create_directories(root / "Other");
    }
    void TearDown() override {
        fs::remove_all(root);
        Dialogs::TearDown();
    }
    // A path edit in a window, and a count of its change notifications (run at the tick).
    YPathEdit* MakeEdit(const YString& rootPath) {
        YControl* window = MakeStyledWindow("settings", {400, 100});
        auto* edit = new YPathEdit(window, YString("SamplePath"), rootPath);
        window->SetClientControl(edit);
        Open(window);
        edit->GetNotifyEvent(YControl::kOnChange).Add([this](YControl&) { ++changes; });
        return edit;
    }
    void Tick() {
        kwtest::RunWindowSystemTick();
    }
    static Step Choose(fs::path folder) {
        return [folder](YControl& window) {
            static_cast<YPathSelector&>(window).GetTree()->SelectPath(Y(folder), false);
        };
    }
    fs::path root;
    int32_t changes = 0;
};

} // namespace

TEST_F(PathSelection, TheEditShowsTheChosenFolderRelativeToItsRootAndNotifiesOnlyChanges) {
    YPathEdit* edit = MakeEdit(Y(root));
    edit->GetEdit()->SetText("Sub");
    Tick();
    changes = 0;
    std::string openedAt, name;
    Script({Inspect([&](YControl& window) {
                openedAt = ::Narrow(static_cast<YPathSelector&>(window).GetChosenPath());
                name = ::Narrow(window.GetName());
            }),
            Choose(root / "Sub" / "Dir"), ClickOn("Ok")});
    edit->OnSelect();
    Tick();
    EXPECT_EQ(openedAt, (root / "Sub").string());
    EXPECT_EQ(name, "Directory_SamplePath");
    EXPECT_EQ(windowTitle, "Select path");
    EXPECT_EQ(::Narrow(edit->GetEdit()->GetText()), "Sub/Dir");
    EXPECT_EQ(changes, 1);

    // The same folder again, then Cancel and Escape after choosing another: nothing changes.
    Script({ClickOn("Ok")});
    edit->OnSelect();
    Script({Choose(root / "Other"), ClickOn("Cancel")});
    edit->OnSelect();
    Script({Choose(root / "Other"), Key(kEscape)});
    edit->OnSelect();
    Tick();
    EXPECT_EQ(::Narrow(edit->GetEdit()->GetText()), "Sub/Dir");
    EXPECT_EQ(changes, 1);
}

// The selector opens at the edit's folder whether the edit holds it relative to the root or already
// as an absolute path, which is never joined to the root; Cancel leaves the text as it was.
TEST_F(PathSelection, AnAbsolutePathInTheEditStaysItselfBesideTheRoot) {
    YPathEdit* edit = MakeEdit(Y(root));
    const struct {
        std::string text;
        fs::path opened;
    } cases[] = {{"Sub/Dir", root / "Sub" / "Dir"},
                 {(root / "Sub" / "Dir").string(), root / "Sub" / "Dir"},
                 {(root / "Other").string(), root / "Other"}};
    for (const auto& c : cases) {
        edit->GetEdit()->SetText(YString::FromCString(c.text.c_str()));
        std::string openedAt;
        Script({Inspect([&](YControl& window) {
                    openedAt = ::Narrow(static_cast<YPathSelector&>(window).GetChosenPath());
                }),
                ClickOn("Cancel")});
        edit->OnSelect();
        EXPECT_EQ(openedAt, c.opened.string()) << c.text;
        EXPECT_EQ(::Narrow(edit->GetEdit()->GetText()), c.text);
    }
}

TEST_F(PathSelection, WithoutARootTheEditShowsFullPaths) {
    YPathEdit* edit = MakeEdit(YString());
    edit->GetEdit()->SetText(Y(root / "Sub"));
    Script({Choose(root / "Other"), ClickOn("Ok")});
    edit->OnSelect();
    EXPECT_EQ(::Narrow(edit->GetEdit()->GetText()), (root / "Other").string());
}

TEST_F(PathSelection, ASelectorWithoutButtonsEndsOnlyByEscapeOrClosing) {
    YPathSelector selector(nullptr, "Plain", "Folder", Y(root), false);
    EXPECT_EQ(FindDialogControl(selector, "Ok"), nullptr);
    Script({Key(kEscape)});
    EXPECT_EQ(ExecuteDialog(selector), YControl::kModalCancel);
}

TEST_F(PathSelection, TheSelectorKeepsItsRootAndFolderInItsState) {
    YXMLItem state;
    {
        YPathSelector selector(nullptr, "Kept", "Folder", Y(root), true);
        selector.GetTree()->SelectPath(Y(root / "Sub" / "Dir"), false);
        selector.SaveWindowState(state);
    }
    YString text;
    EXPECT_EQ(::Narrow(state.GetAttributeText(text, YHashedString(YString("Root")), YString())), root.string());
    EXPECT_EQ(::Narrow(state.GetAttributeText(text, YHashedString(YString("Path")), YString())),
              (root / "Sub" / "Dir").string());

    YPathSelector reopened(nullptr, "Kept", "Folder", Y(root), true);
    reopened.GetTree()->enableSaveState = true;
    reopened.LoadWindowState(state);
    EXPECT_EQ(::Narrow(reopened.GetChosenPath()), (root / "Sub" / "Dir").string());
    EXPECT_FALSE(reopened.GetTree()->enableSaveState);
    // The stored root comes back under the caption a new selector gives it.
    EXPECT_EQ(::Narrow(reopened.GetTree()->GetRoot()->GetText()), "Root");
    // With the flag off (as the path edit sets it) the stored folder is not read back.
    YPathSelector fresh(nullptr, "Kept", "Folder", Y(root), true);
    fresh.GetTree()->enableSaveState = false;
    fresh.LoadWindowState(state);
    EXPECT_EQ(::Narrow(fresh.GetChosenPath()), root.string());
}
