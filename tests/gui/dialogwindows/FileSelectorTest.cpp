// The file selector: the list follows the tree, paths and dropped files are shown, the step and
// random buttons stay inside the list.

#include "DialogTestSupport.h"

#include "core/text/YStringArray.h"
#include "gui/dialogs/windows/files/YDirectoryTree.h"
#include "gui/dialogs/windows/files/YFileList.h"
#include "gui/dialogs/windows/files/YFileSelector.h"
#include "support/HostFolderSandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace dlgtest;

namespace {

YString Y(const fs::path& path) { return YString::FromCString(path.string().c_str()); }

class FileSelector : public Dialogs {
protected:
    void SetUp() override {
        Dialogs::SetUp();
        kwtest::SandboxRoot("dialogwindows");
        root = fs::temp_directory_path() / ("kw-selector-" + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "kits" / "drums");
        for (const char* name : {"top.wav", "kits/drums/kick 1.wav", "kits/drums/kick 2.wav", "kits/drums/snare.wav"})
            std::ofstream(root / name) << "x";
    }
    void TearDown() override {
        fs::remove_all(root);
        Dialogs::TearDown();
    }
    fs::path root;
};

std::string Selected(YFileList& list) { return ::Narrow(list.GetSelectedFilePath()); }

} // namespace

TEST_F(FileSelector, TheListFollowsTheTreeAndShownPaths) {
    YFileSelector selector(&YControl::GetRoot(), YString("files"), Y(root), nullptr, 0);
    YFileList& list = *selector.GetList();
    EXPECT_EQ(list.GetCount(), 1); // the root's own file
    selector.ShowPath(Y(root / "kits" / "drums" / "kick 2.wav"));
    EXPECT_EQ(::Narrow(selector.GetTree()->GetCurrentFolder()), (root / "kits" / "drums").string());
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(Selected(list), (root / "kits" / "drums" / "kick 2.wav").string());
    const auto files = selector.GetSelectedFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(::Narrow(files[0]), (root / "kits" / "drums" / "kick 2.wav").string());
    // A dropped folder is selected.
    YStringArray dropped;
    dropped.Add(Y(root / "kits"));
    EXPECT_TRUE(selector.AcceptFiles(dropped));
    EXPECT_EQ(::Narrow(selector.GetTree()->GetCurrentFolder()), (root / "kits").string());
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(FileSelector, StepAndRandomButtonsStayInsideTheList) {
    YFileSelector selector(&YControl::GetRoot(), YString("files"), Y(root), nullptr, YFileSelector::kStepButtons);
    YFileList& list = *selector.GetList();
    int32_t activated = 0;
    selector.fileActivated.Add([&](YControl&) { ++activated; });
    selector.ShowPath(Y(root / "kits" / "drums" / "kick 1.wav"));
    selector.OnStepButton(-1);
    EXPECT_EQ(list.GetSelected(), 0);
    selector.OnStepButton(1);
    selector.OnStepButton(1);
    selector.OnStepButton(1);
    EXPECT_EQ(list.GetSelected(), 2);
    EXPECT_EQ(activated, 4);
    for (int i = 0; i < 20; ++i) {
        selector.OnRandomButton();
        EXPECT_GE(list.GetSelected(), 0);
        EXPECT_LT(list.GetSelected(), 3);
    }
    // One row: nothing happens.
    selector.ShowPath(Y(root));
    const int32_t before = activated;
    selector.OnRandomButton();
    selector.OnStepButton(1);
    EXPECT_EQ(activated, before);
}

TEST_F(FileSelector, AStyleChangeGivesTheTreeAndTheListTheSelectorsColour) {
    YControl* window = MakeWindow("selector", {400, 300});
    auto* selector = new YFileSelector(window, YString("files"), Y(root), nullptr, 0);
    window->SetClientControl(selector);
    selector->colorize = 0x80336699u;
    // The window system re-applies the style to every window that uses it.
    windows->UpdateStyle(&window->GetWindowStyle());
    EXPECT_EQ(selector->GetTree()->colorize, 0x80336699u);
    EXPECT_EQ(selector->GetList()->colorize, 0x80336699u);
}
