// The file selector: the list follows the tree, paths and dropped files are shown, the step and
// random buttons stay inside the list.

#include "DialogTestSupport.h"
#include "PathText.h"

#include "core/text/YStringArray.h"
#include "gui/dialogs/windows/files/YDirectoryTree.h"
#include "gui/dialogs/windows/files/YFileList.h"
#include "gui/dialogs/windows/files/YFileSelector.h"
#include "gui/control/YCaptionControl.h"
#include "gui/control/YGUITypeRegistry.h"
#include "gui/drawing/drawer/YStandardImages.h"
#include "gui/controls/YDescriptionAttributes.h"
#include "gui/dialogs/windows/docs/YDocumentationSections.h"
#include "gui/program/YProgramGUI.h"
#include "support/HostFolderSandbox.h"
#include "support/WindowSystemTick.h"
#include "xml/YXMLItem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace dlgtest;

namespace {

// The tests check that the folder tree and the file list inside one selector stay in step. A
// folder change in the tree refills the list, and ShowPath, Navigate and AcceptFiles move both
// from outside. Calls made directly on the selector can be checked at once, while changes that
// arrive as events need ticks of the window system first. The folder tree is the same for each
// test: one file at the top, an otherwise empty "kits", and three files in "kits/drums", which
// gives the row counts 1, 0 and 3 seen below.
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

// A filter of the named extensions.
class ExtensionFilter final : public YFileNameFilter {
public:
    explicit ExtensionFilter(std::vector<std::string> extensions) : m_extensions(std::move(extensions)) {}
    bool Accepts(const YString& name) override {
        // The dot is part of the comparison, so an extension matches only as a whole: "kick 1.wav"
        // passes for "wav", but a name that merely ends in these letters does not. Letter case
        // matters.
        for (const std::string& e : m_extensions)
            if (::Narrow(name).ends_with("." + e)) return true;
        return false;
    }
    // The selector asks for this number when it decides about pictures in the list, so it has to
    // match what Accepts takes.
    int32_t GetExtensionCount() const override { return static_cast<int32_t>(m_extensions.size()); }

private:
    std::vector<std::string> m_extensions;
};

} // namespace

TEST_F(FileSelector, TheListFollowsTheTreeAndShownPaths) {
    YFileSelector selector(&YControl::GetRoot(), YString("files"), Y(root), nullptr, 0);
    YFileList& list = *selector.GetList();
    EXPECT_EQ(list.GetCount(), 1); // the root's own file
    // A path to a file selects its folder in the tree, fills the list from it and then chooses the
    // row.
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
    // "kits" holds only a folder, and folders do not appear in the list.
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(FileSelector, NavigateListsAnotherFolderButOnlySelectsInTheSameOne) {
    YFileSelector selector(&YControl::GetRoot(), YString("files"), Y(root), nullptr, 0);
    YFileList& list = *selector.GetList();
    // The folder is given relative to the selector's root, and the file by its name alone.
    selector.Navigate(YString("kits/drums"), YString("snare.wav"));
    EXPECT_EQ(::Narrow(selector.GetTree()->GetCurrentFolder()), (root / "kits" / "drums").string());
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(Selected(list), (root / "kits" / "drums" / "snare.wav").string());
    // The same folder, named in other case: the list is not read again, only the file is chosen.
    std::ofstream(root / "kits" / "drums" / "tom.wav") << "x";
    selector.Navigate(YString("KITS/drums"), YString("kick 1.wav"));
    // Four files are on the disk by now. A count of 3 shows that the list was not read again.
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(Selected(list), (root / "kits" / "drums" / "kick 1.wav").string());
    // Another folder does refill the list, and the empty file name asks for no choice in it.
    selector.Navigate(YString("kits"), YString());
    EXPECT_EQ(::Narrow(selector.GetTree()->GetCurrentFolder()), (root / "kits").string());
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(FileSelector, OnlyAFolderThatIsGoneDisablesTheList) {
    // The computer's root holds no files but is always there: an empty list that stays usable.
    YFileSelector computer(&YControl::GetRoot(), YString("computer"), YString(), nullptr, 0);
    EXPECT_TRUE(computer.GetList()->IsEnabled());
    EXPECT_EQ(computer.GetList()->GetCount(), 0);

    YFileSelector selector(&YControl::GetRoot(), YString("files"), Y(root), nullptr, 0);
    selector.ShowPath(Y(root / "kits" / "drums"));
    ASSERT_EQ(selector.GetList()->GetCount(), 3);
    // The folder is removed directly on the disk, so the selector learns of it only when the list
    // is updated.
    fs::remove_all(root / "kits" / "drums");
    selector.UpdateFileList(YString());
    EXPECT_FALSE(selector.GetList()->IsEnabled());
    EXPECT_EQ(selector.GetList()->GetCount(), 0);
    // The disabled state must not stick: showing a folder that exists enables the list again.
    selector.ShowPath(Y(root));
    EXPECT_TRUE(selector.GetList()->IsEnabled());
    EXPECT_EQ(selector.GetList()->GetCount(), 1);
}

TEST_F(FileSelector, ItsWindowTakesDroppedFiles) {
    YControl window(&YControl::GetRoot(), YString("host"));
    // The selector sits in a panel and not in the window itself, so creating it has to reach past
    // its direct parent to set the flag.
    YControl* panel = new YControl(&window, YString("panel"));
    new YFileSelector(panel, YString("files"), Y(root), nullptr, 0);
    EXPECT_TRUE(window.acceptsDroppedFiles);
}

TEST_F(FileSelector, StepAndRandomButtonsStayInsideTheList) {
    YFileSelector selector(&YControl::GetRoot(), YString("files"), Y(root), nullptr, YFileSelector::kStepButtons);
    YFileList& list = *selector.GetList();
    int32_t activated = 0;
    // Counts the activations, which a step causes even when it cannot move.
    selector.fileActivated.Add([&](YControl&) { ++activated; });
    selector.ShowPath(Y(root / "kits" / "drums" / "kick 1.wav"));
    // The first row is already chosen, so the step back stays at 0. The three steps forward then
    // go to 1, 2 and 2, because the last row holds. Together that makes the four activations
    // checked below.
    selector.OnStepButton(-1);
    EXPECT_EQ(list.GetSelected(), 0);
    selector.OnStepButton(1);
    selector.OnStepButton(1);
    selector.OnStepButton(1);
    EXPECT_EQ(list.GetSelected(), 2);
    EXPECT_EQ(activated, 4);
    // The button picks by chance, so it is pressed many times and only the range 0 to 2 is
    // checked.
    for (int i = 0; i < 20; ++i) {
        selector.OnRandomButton();
        EXPECT_GE(list.GetSelected(), 0);
        EXPECT_LT(list.GetSelected(), 3);
    }
    // One row: nothing happens.
    selector.ShowPath(Y(root));
    // The earlier activations are remembered, because the root's single file must not add to them
    // with either button.
    const int32_t before = activated;
    selector.OnRandomButton();
    selector.OnStepButton(1);
    EXPECT_EQ(activated, before);
}

TEST_F(FileSelector, TheStepButtonsShowTheirIcons) {
    YFileSelector selector(&YControl::GetRoot(), YString("files"), Y(root), nullptr, YFileSelector::kStepButtons);
    for (const auto& [name, icon] : {std::pair{"Previous", "lefttriangle"}, {"Random", "randomize"}, {"Next", "righttriangle"}}) {
        // The buttons are children of the list and are found by name. The cast also checks that
        // they are controls with a caption.
        auto* button = dynamic_cast<YCaptionControl*>(selector.GetList()->FindChild(YString::FromCString(name)));
        ASSERT_NE(button, nullptr) << name;
        YSharedText caption;
        button->GetCaption(caption, nullptr, {0, 0});
        YString text;
        caption.GetText(text);
        EXPECT_EQ(::Narrow(text), "") << name;
        EXPECT_TRUE(caption.Get()->hasIcon) << name;
        // The expected picture is looked up by its name, so the test does not depend on the order
        // of the standard images.
        EXPECT_EQ(caption.Get()->iconIndex, FindStdIcon(YString::FromCString(icon))) << name;
    }
}

TEST_F(FileSelector, AStyleChangeGivesTheTreeAndTheListTheSelectorsColour) {
    YControl* window = MakeWindow("selector", {400, 300});
    auto* selector = new YFileSelector(window, YString("files"), Y(root), nullptr, 0);
    window->SetClientControl(selector);
    // Only the selector gets the colour here. The tree and the list receive it when the style is
    // applied again.
    selector->colorize = 0x80336699u;
    // The window system re-applies the style to every window that uses it.
    windows->UpdateStyle(&window->GetWindowStyle());
    EXPECT_EQ(selector->GetTree()->colorize, 0x80336699u);
    EXPECT_EQ(selector->GetList()->colorize, 0x80336699u);
}

TEST_F(FileSelector, OptionsGiveCaptionsButtonsAndIcons) {
    ExtensionFilter wav({"wav"});
    ExtensionFilter sounds({"wav", "aif"});
    struct Case {
        uint16_t options;
        YFileNameFilter* filter;
        bool captions, treeButtons, treeIcons, listIcons;
    };
    // The rows differ in few bits, which shows what each does. 0x3E and 0x1E differ only in 0x20:
    // with the one-extension filter the first has no pictures in the list and the second has them.
    // With two extensions 0x3E shows pictures too, as the rows then can be of different kinds.
    // 0x1E and 0x30 share only 0x10, and both show them.
    for (const Case& c : {Case{0x01, nullptr, true, false, false, false}, Case{0x3E, &wav, false, true, true, false},
                          Case{0x3E, &sounds, false, true, true, true}, Case{0x1E, &wav, false, true, true, true},
                          Case{0x30, nullptr, false, false, false, true}}) {
        YFileSelector selector(&YControl::GetRoot(), YString("files"), Y(root), c.filter, c.options);
        const int32_t option = c.options;
        EXPECT_EQ(::Narrow(selector.GetTree()->GetCaption()), c.captions ? "Directory tree" : "") << option;
        EXPECT_EQ(::Narrow(selector.GetList()->GetCaption()), c.captions ? "Available files" : "") << option;
        // The Favourites button stands for the whole row of tree buttons: it is present or absent
        // with the option.
        EXPECT_EQ(selector.GetTree()->FindChild(YString("Favourites")) != nullptr, c.treeButtons) << option;
        EXPECT_EQ(selector.GetTree()->HasIcons(), c.treeIcons) << option;
        EXPECT_EQ(selector.GetList()->HasIcons(), c.listIcons) << option;
    }
}

TEST_F(FileSelector, ClicksAndSelectionsAreForwarded) {
    YControl* window = MakeStyledWindow("selector", {500, 300});
    auto* selector = new YFileSelector(window, YString("files"), Y(root), nullptr, 0);
    window->SetClientControl(selector);
    Open(window);
    int32_t clicked = 0, changed = 0, folders = 0;
    selector->fileClicked.Add([&](YControl&) { ++clicked; });
    selector->folderChanged.Add([&](YControl&) { ++folders; });
    selector->GetNotifyEvent(YControl::kOnChange).Add([&](YControl&) { ++changed; });
    selector->GetTree()->SelectRelativePath(YString("kits/drums"), true);
    // The tree's change is handled on one tick, the selector's own on the next.
    kwtest::RunWindowSystemTick();
    kwtest::RunWindowSystemTick();
    EXPECT_EQ(folders, 1);
    EXPECT_EQ(selector->GetList()->GetCount(), 3);
    EXPECT_GE(changed, 1);
    YFileList& files = *selector->GetList();
    YRect row;
    // Row 2 is snare.wav, after the two kicks. The rectangle is relative to the list, so the
    // list's place in the window is added before clicking in the middle of the row.
    files.GetItemRect(row, 2);
    const YRect list = files.GetRectInWindow();
    const YPoint at{list.left, list.top};
    Click(window, {at.x + (row.left + row.right) / 2, at.y + (row.top + row.bottom) / 2});
    Pump();
    kwtest::RunWindowSystemTick();
    kwtest::RunWindowSystemTick();
    EXPECT_EQ(clicked, 1);
    EXPECT_EQ(Selected(files), (root / "kits" / "drums" / "snare.wav").string());
    // A lower bound, since one action may send more than one change notice. The click has to add
    // at least one to the first.
    EXPECT_GE(changed, 2);
}

TEST_F(FileSelector, AWindowStateRestoresTheFolderBeforeTheFile) {
    YXMLItem state(YString("WindowState"));
    {
        YControl* window = MakeStyledWindow("selector", {500, 300});
        // Set before saving, so that the window's state takes in the controls inside it, and set
        // again on the second window before loading.
        window->saveSubControlState = true;
        auto* selector = new YFileSelector(window, YString("files"), Y(root), nullptr, 0);
        window->SetClientControl(selector);
        selector->ShowPath(Y(root / "kits" / "drums" / "kick 2.wav"));
        window->SaveWindowState(state);
    }
    YControl* window = MakeStyledWindow("restored", {500, 300});
    window->saveSubControlState = true;
    // The new selector has the same name as the saved one and starts at the root, so anything else
    // it shows comes from the state.
    auto* selector = new YFileSelector(window, YString("files"), Y(root), nullptr, 0);
    window->SetClientControl(selector);
    window->LoadWindowState(state);
    // The checks wait for one tick after loading. The file can only be chosen once the list of its
    // folder has been filled, so the folder has to be restored first.
    kwtest::RunWindowSystemTick();
    EXPECT_EQ(::Narrow(selector->GetTree()->GetCurrentFolder()), (root / "kits" / "drums").string());
    EXPECT_EQ(Selected(*selector->GetList()), (root / "kits" / "drums" / "kick 2.wav").string());
}

TEST_F(FileSelector, TheProgramMakesSelectorsAndTreesFromDescriptionsWithTheirHelp) {
    // Comes before the first use of the registry, so that the program's own control types can be
    // made from a description.
    InstallProgramGUI();
    YControl* window = MakeStyledWindow("described", {500, 300});
    for (const char* type : {"fileselector", "directorytree"}) {
        YXMLItem item(YString("control"));
        controlattributes::SetText(item, "type", YString::FromCString(type));
        YControl* control = YGUITypeRegistry::CreateFromDescription(EnsureTypeRegistry(), window, item, false);
        ASSERT_NE(control, nullptr) << type;
        // Null for the file selector, which is no tree itself; its inner tree is then taken
        // instead. Both types thus go through the same checks at the end.
        auto* tree = dynamic_cast<YDirectoryTree*>(control);
        if (auto* selector = dynamic_cast<YFileSelector*>(control)) {
            tree = selector->GetTree();
            EXPECT_TRUE(selector->GetList()->HasIcons());
            YXMLItem help(YString("help"));
            CollectControlHelp(*selector, help);
            YString name;
            help.GetAttributeText(name, YHashedString("controlname"), YString());
            EXPECT_EQ(::Narrow(name), "File selector");
        }
        ASSERT_NE(tree, nullptr) << type;
        EXPECT_TRUE(tree->HasIcons()) << type;
        // The description names no root, so the tree starts at the whole computer, whose path is
        // empty.
        EXPECT_EQ(::Narrow(tree->GetRootNode()->GetFullPath()), "") << type;
    }
}
