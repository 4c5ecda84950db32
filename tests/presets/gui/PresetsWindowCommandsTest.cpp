// The preset commands of the presets window, the moving of presets by dragging (within the list and
// onto a folder of the tree), opening and closing through the manager, and a picture of the window.

#include "PresetsWindowSupport.h"

#include "core/values/YRandomState.h"
#include "gui/controls/YEdit.h"
#include "gui/drawing/fonts/YFont.h"
#include "gui/style/YCaptionBar.h"
#include "gui/style/YStyle.h"
#include "gui/window/YWin32WindowSystem.h"
#include "presets/YRandomPresetName.h"
#include "presets/gui/YPresetBarButtons.h"
#include "support/GoldenPictures.h"
#include "system/module/YModule.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

using namespace presetwin;

namespace {

// A preset's settings, expanded when it is stored compressed.
std::string Setting(const YXMLItem& preset, const char* key) {
    // The settings are expanded into a separate item, so the preset in the document keeps its
    // stored form.
    YXMLItem plain;
    ExpandPreset(preset, plain);
    return Attribute(plain, key);
}

// The folder has to exist in the given parent, since the result is used without a null check.
YXMLItem& FolderNamed(YXMLItem& parent, const char* name) {
    return *parent.FindSubItemWithAttribute(YString("Directory"), YString("Name"), TextValue(Wide(name)));
}

// Each test starts with an open window over the document below. Rows count only presets, so row 0
// is P0 although P0 is the third item of the document. Tests that open a window through the
// manager release this one first.
class PresetCommands : public PresetsWindowFixture {
protected:
    // root: P0..P3 behind two folders; [A]: A1; [B]: (empty)
    void SetUp() override {
        PresetsWindowFixture::SetUp();
        YXMLItem document("presets");
        AddPreset(AddFolder(document, "A"), "A1", "a");
        AddFolder(document, "B");
        for (const char* name : {"P0", "P1", "P2", "P3"}) AddPreset(document, name, name);
        UseDocument(document);
        Open();
    }
};

} // namespace

TEST_F(PresetCommands, AddSavesTheTargetsPresetAndClosesTheWindow) {
    SelectRow(2);
    // Makes the target answer as if the user had cancelled its prompt.
    target.refuse = true;
    window->OnAddPresetClick();
    EXPECT_EQ(target.proposed, "P2");
    // The index offered is the place the new preset would take among the folder's presets: P0 to
    // P3 fill 0 to 3, and the two folders are not counted.
    EXPECT_EQ(target.lastIndex, 4);
    EXPECT_EQ(Listing(*OnDisk()), "[A],[B],P0,P1,P2,P3"); // cancelled: nothing saved
    EXPECT_EQ(Listing(Document()), "[A],[B],P0,P1,P2,P3");
    // Result 0 means that the window stays open; after a successful add it is kModalCancel.
    EXPECT_EQ(window->GetModalResult(), 0);

    target.refuse = false;
    window->OnAddPresetClick();
    EXPECT_EQ(Listing(*OnDisk()), "[A],[B],P0,P1,P2,P3,Fresh");
    EXPECT_EQ(Narrow(manager.GetCurrentPreset().first), "Fresh");
    EXPECT_EQ(window->GetModalResult(), YControl::kModalCancel);
}

TEST_F(PresetCommands, RenameReplaceFavouriteAndEditInformation) {
    // Walks past [A], [B] and P0 to reach P1, which is row 1 of the list.
    YXMLItem& p1 = *Document().GetFirstSubItem()->GetNext()->GetNext()->GetNext();
    p1.SetAttribute("info", TextValue(Wide("old info")));
    p1.SetAttribute("ExchangeIndex", Int32Value(7));
    // The attributes were set behind the window's back, so it has to read the document again
    // before a row is used.
    window->Actualise();
    SelectRow(1);
    script.Add(Ok("Renamed", ""));
    window->OnRenamePresetClick();
    EXPECT_EQ(Narrow(script.GetRequests().back().info), "old info");
    EXPECT_EQ(Attribute(p1, "name"), "Renamed");
    EXPECT_EQ(Attribute(p1, "info"), "old info"); // an emptied field keeps the information

    window->OnFavouriteClick();
    EXPECT_EQ(Attribute(p1, "Favourite"), "1");
    script.Add(Ok("new info"));
    window->OnEditInformationClick();
    EXPECT_EQ(Attribute(p1, "info"), "new info");
    EXPECT_EQ(Narrow(window->GetInformationField()->GetCaption()), "Preset information");

    target.value = "replaced";
    // Answer 2 declines and 1 confirms. After the first the old value P1 is still there, and only
    // the second stores the new one.
    script.Add(2);
    window->OnReplacePresetClick();
    EXPECT_EQ(Setting(p1, "value"), "P1");
    script.Add(1);
    window->OnReplacePresetClick();
    EXPECT_EQ(Narrow(script.GetRequests().back().message),
              "Are you sure you want to replace the selected preset <cred>Renamed</cred> ?");
    // The last item is P3 and the one before it P2, so the third from the end is the replaced
    // preset: it kept its place in the folder.
    std::unique_ptr<YXMLItem> disk = OnDisk();
    const YXMLItem& stored = *disk->GetLastSubItem()->GetPrevious()->GetPrevious();
    EXPECT_EQ(Attribute(stored, "name"), "Renamed");
    EXPECT_EQ(Attribute(stored, "info"), "new info");
    EXPECT_EQ(Attribute(stored, "Favourite"), "1");
    // Replacing keeps name, information and favourite mark but drops the exchange index that was
    // set to 7 above.
    EXPECT_EQ(Setting(stored, "ExchangeIndex"), "<none>");
    EXPECT_EQ(Setting(stored, "value"), "replaced");
    EXPECT_EQ(window->GetModalResult(), YControl::kModalCancel);
}

// Both random commands store the settings quietly under a name of two words from the word lists.
TEST_F(PresetCommands, RandomAddAndRandomRenameUseAWordListName) {
    const std::string list1 = Narrow(YModule::GetDataPath_File_User("WORDLIST1.txt", false));
    const std::string list2 = Narrow(YModule::GetDataPath_File_User("WORDLIST2.txt", false));
    std::ofstream(list1) << "x\nSilver\nend\n";
    std::ofstream(list2) << "y\nLAKE\nend\n";
    // Tries seeds until the two draws give the wanted words, so the test does not depend on
    // particular numbers of the generator. The second word comes out in lower case, LAKE as lake.
    uint64_t seed = 0;
    for (;; ++seed) {
        GetRandomState().SetState(seed);
        if (Narrow(RandomPresetName()) == "Silver lake") break;
    }

    SelectRow(1);
    // The search left the generator behind its own draws. Setting the seed again right before the
    // command makes the command draw the same two words.
    GetRandomState().SetState(seed);
    window->OnAddRandomPresetClick();
    // One save without a proposed name: the target delivers only the settings, and the command
    // adds the random name itself.
    EXPECT_EQ(target.saves, 1);
    EXPECT_EQ(target.proposed, "");
    EXPECT_EQ(target.lastIndex, 4);
    std::unique_ptr<YXMLItem> disk = OnDisk();
    EXPECT_EQ(Listing(*disk), "[A],[B],P0,P1,P2,P3,Silver lake");
    EXPECT_EQ(Setting(*disk->GetLastSubItem(), "value"), "v");
    EXPECT_EQ(Narrow(manager.GetCurrentPreset().first), "Silver lake");
    EXPECT_EQ(window->GetModalResult(), YControl::kModalCancel);

    // The add closed the window, so the rename needs a new one.
    Open();
    SelectRow(0);
    GetRandomState().SetState(seed);
    window->OnRandomRenameClick();
    // The later of the two equal names is repaired as the folder is listed again.
    EXPECT_EQ(Listing(*OnDisk()), "[A],[B],Silver lake,P1,P2,P3,Silver lake A");
    EXPECT_EQ(Rows(), "Silver lake,P1,P2,P3,Silver lake A");
    EXPECT_EQ(window->GetModalResult(), 0);
    // The lists lie in the user data folder and not in the test's own, so they are taken away
    // again for other tests.
    std::filesystem::remove(list1);
    std::filesystem::remove(list2);
}

TEST_F(PresetCommands, DeleteAsksAndRemovesThePresetFromListAndFile) {
    // The name holds an entity and a line-break tag. In the question the tag becomes a real line
    // break, while the entity stays as it is because the message is markup itself.
    Document().GetLastSubItem()->SetAttribute("name", TextValue(Wide("Warm &amp; <br>bright")));
    window->Actualise();
    SelectRow(3);
    script.Add(2);
    window->OnDeletePresetClick();
    EXPECT_EQ(Narrow(script.GetRequests().back().message),
              "Are you sure you want to delete the selected preset <cred>Warm &amp; \nbright</cred> ?");
    // Answer 2 declined, so all four rows are still there; answer 1 below removes P3 under its
    // changed name.
    EXPECT_EQ(window->GetList()->GetCount(), 4);
    script.Add(1);
    window->OnDeletePresetClick();
    EXPECT_EQ(Rows(), "P0,P1,P2");
    EXPECT_EQ(Listing(*OnDisk()), "[A],[B],P0,P1,P2");
}

TEST_F(PresetCommands, SortAndRowMovesReorderTheFoldersPresets) {
    // Dragging row 0 to row 2: the folders stay in front.
    YEventArgs args{};
    // The first number is the row that moves and the second the row it ends on. Both count presets
    // only, so the command has to add the two leading folders to find the places in the document.
    args.data[0] = 0;
    args.data[1] = 2;
    window->OnPresetMoved(args);
    EXPECT_EQ(Listing(*OnDisk()), "[A],[B],P1,P2,P0,P3");
    EXPECT_EQ(Rows(), "P1,P2,P0,P3");

    SetPresetSecretFeatures(true);
    // After the move the third item is P1, so P1 becomes beta. By character code a small b (98)
    // would follow a capital P (80), so beta ahead of P0 shows that case is ignored.
    Document().GetFirstSubItem()->GetNext()->GetNext()->SetAttribute("name", TextValue(Wide("beta")));
    Document().AppendSubItem("preset");
    Document().GetLastSubItem()->SetAttribute("value", TextValue(Wide("unnamed")));
    window->OnSortPresetsClick();
    // Case ignored; no name sorts first; folders take their places by "Name".
    EXPECT_EQ(Listing(*OnDisk()), "<none>,[A],[B],beta,P0,P2,P3");
}

TEST_F(PresetCommands, PreviousNextAndRandomLoadRowsAroundTheList) {
    // Row 3 is the last: Next wraps to row 0, and Previous from there wraps back to row 3.
    SelectRow(3);
    window->OnNextPresetClick();
    EXPECT_EQ(window->GetList()->GetSelected(), 0);
    window->OnPreviousPresetClick();
    EXPECT_EQ(window->GetList()->GetSelected(), 3);
    GetRandomState().SetState(12345);
    // A second generator with the same seed predicts the choice: one draw, modulo the four rows.
    YRandomState copy(12345);
    const int32_t expected = static_cast<int32_t>(copy.Draw() % 4);
    window->OnRandomPresetClick();
    EXPECT_EQ(window->GetList()->GetSelected(), expected);
    // One load for each of the three commands; the third is the random one and is checked through
    // the current preset.
    ASSERT_EQ(target.loaded.size(), 3u);
    EXPECT_EQ(target.loaded[0], "P0");
    EXPECT_EQ(target.loaded[1], "P3");
    EXPECT_EQ(Narrow(manager.GetCurrentPreset().first), "P" + std::to_string(expected));
}

TEST_F(PresetCommands, APresetDroppedOnAFolderMovesThereAndTheListShowsItsFolderAgain) {
    // The points below are computed from rectangles and row heights, which need a finished layout.
    LayOut();
    YPresetsWindowTree* tree = dynamic_cast<YPresetsWindowTree*>(window->GetTree());
    ASSERT_NE(tree, nullptr);
    SelectFolder("");
    SelectRow(1);
    YTreeItem* b = Folder("B");
    const int32_t row = tree->GetRowOf(b);
    ASSERT_GE(row, 0);
    const YRect content = tree->GetContentRect();
    // The vertical middle of B's row, in the tree's own coordinates.
    const YPoint onB{content.left + 30, content.top + row * tree->GetRowHeight() + tree->GetRowHeight() / 2};
    // Twenty rows down lies below the root and its two folders, so no node is hit there.
    const YPoint below{content.left + 30, content.top + 20 * tree->GetRowHeight()};
    YPresetListControl* list = window->GetList();
    // Over the very same node a payload of another kind is refused. The accepted calls below use
    // both Preset and preset, so the case of the kind does not matter.
    EXPECT_FALSE(tree->OnDragOver(list, YString("file"), onB));
    EXPECT_FALSE(tree->OnDragOver(list, YString("preset"), below));
    EXPECT_FALSE(tree->OnDrop(list, YString("preset"), below));
    EXPECT_TRUE(tree->OnDragOver(list, YString("Preset"), onB));
    EXPECT_EQ(tree->GetCurrentItem(), b); // highlighted under the pointer
    EXPECT_TRUE(tree->OnDrop(list, YString("preset"), onB));
    // Tells the list that its drag was accepted. Afterwards the tree is back on the root, whose
    // presets the list shows, instead of on the highlighted B.
    list->OnDragFinished(true);
    EXPECT_EQ(tree->GetCurrentItem(), window->GetRootNode());
    EXPECT_EQ(Rows(), "P0,P2,P3");
    std::unique_ptr<YXMLItem> disk = OnDisk();
    EXPECT_EQ(Listing(FolderNamed(*disk, "B")), "P1");
}

TEST_F(PresetCommands, ARowDroppedOnTheListMovesWithinTheFolder) {
    LayOut();
    YPresetListControl* list = window->GetList();
    SelectRow(0);
    YRect rect;
    list->GetItemRect(rect, 2);
    const YPoint onRow2{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    ASSERT_EQ(list->HitTestItem(onRow2), 2) << rect.left << "," << rect.top << " " << list->GetSize().width;
    ASSERT_TRUE(list->flags & YListBox::kItemMovable);
    // The drop names no source row; the selected row 0 is the one that moves, and the point
    // supplies the target row 2.
    EXPECT_TRUE(list->OnDrop(list, YString("preset"), onRow2));
    Tick();
    // The same order as OnPresetMoved gives for 0 to 2.
    EXPECT_EQ(Listing(*OnDisk()), "[A],[B],P1,P2,P0,P3");
}

// Input through the window layer: the folder "Add" button clicked, and a preset row dragged with
// the mouse from the list onto a folder of the tree.
TEST_F(PresetCommands, ButtonsAndDragsWorkThroughTheWindowLayer) {
    // The size is fixed so that the list, the tree and their buttons all have room to be hit by
    // the pointer.
    LayOut({820, 480});
    ctlb::StandardControls::Open(window.get());
    auto centre = [](YControl* control) {
        const YRect r = control->GetRectInWindow();
        return YPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    };
    auto settle = [&] {
        Pump();
        Tick();
    };
    SelectFolder("");
    SelectRow(0);
    YPresetListControl* list = window->GetList();
    YRect rowRect;
    list->GetItemRect(rowRect, 2);
    const YPoint listAt = list->GetPositionInWindow();
    // The row's rectangle is relative to the list, so the list's position in the window is added.
    // Starting 3 pixels below the row's top keeps the later move of 2 pixels inside the same row.
    const YPoint from{listAt.x + (rowRect.left + rowRect.right) / 2, listAt.y + rowRect.top + 3};
    YPresetFolderTree* tree = window->GetTree();
    const YRect content = tree->GetContentRect();
    const int32_t row = tree->GetRowOf(Folder("B"));
    ASSERT_GE(row, 0);
    const YPoint treeAt = tree->GetPositionInWindow();
    const YPoint to{treeAt.x + content.left + 40,
                    treeAt.y + content.top + row * tree->GetRowHeight() + tree->GetRowHeight() / 2};
    platform::window::AdvanceManualClock(1000);
    MoveTo(window.get(), from);
    Pump();
    platform::window::InjectMouseButton(0, true);
    Pump();
    // Pressing the button already selects the row, so the drag carries P2.
    EXPECT_EQ(list->GetSelected(), 2);
    // A short move with the button held turns the press into a drag before the pointer leaves the
    // list.
    MoveTo(window.get(), {from.x, from.y + 2});
    Pump();
    EXPECT_TRUE(YControl::IsDragging());
    MoveTo(window.get(), to);
    Pump();
    // The tree highlights the folder under the pointer while the button is still down; the preset
    // moves on release.
    EXPECT_EQ(tree->GetCurrentItem(), Folder("B"));
    platform::window::InjectMouseButton(0, false);
    settle();
    EXPECT_EQ(Listing(FolderNamed(*OnDisk(), "B")), "P2");
    EXPECT_EQ(tree->GetCurrentItem(), window->GetRootNode());
    EXPECT_EQ(Rows(), "P0,P1,P3");

    SelectFolder("A");
    // Queued before the click, because the prompt for the folder's name comes up while the click
    // is handled.
    script.Add(Ok("Clicked"));
    platform::window::AdvanceManualClock(1000);
    Click(window.get(), centre(window->GetTree()->FindChild(YString("add"))));
    settle();
    // A single request in the whole test: the drag moved its preset without asking.
    ASSERT_EQ(script.GetRequests().size(), 1u);
    EXPECT_EQ(Listing(FolderNamed(*OnDisk(), "A")), "A1,[Clicked]");

}

// The three ways of loading the selected row through the window layer: a double click on the row,
// Enter in the list and the "Load" button. Each loads the row's preset and makes it current; the
// click that selects a row shows its information.
TEST_F(PresetCommands, DoubleClickEnterAndLoadLoadTheSelectedRow) {
    // The last item is P3, so the one before it is P2, shown in row 2.
    Document().GetLastSubItem()->GetPrevious()->SetAttribute("info", TextValue(Wide("warm and wide")));
    window->Actualise();
    LayOut({820, 480});
    ctlb::StandardControls::Open(window.get());
    YPresetListControl* list = window->GetList();
    auto rowCentre = [&](int32_t row) {
        YRect rect;
        list->GetItemRect(rect, row);
        const YPoint at = list->GetPositionInWindow();
        return YPoint{at.x + (rect.left + rect.right) / 2, at.y + (rect.top + rect.bottom) / 2};
    };
    platform::window::AdvanceManualClock(1000);
    Click(window.get(), rowCentre(2));
    // The clock does not move between the two clicks, and that makes them a double click.
    Click(window.get(), rowCentre(2));
    Pump();
    Tick();
    // Exactly one load: the first click only selects the row.
    ASSERT_EQ(target.loaded.size(), 1u);
    EXPECT_EQ(target.loaded[0], "P2");
    EXPECT_EQ(Narrow(manager.GetCurrentPreset().first), "P2");
    EXPECT_EQ(Narrow(window->GetInformationField()->GetText()), "warm and wide");

    SelectRow(1);
    // Enter goes to the focused control, and selecting a row in code does not count on the list
    // having the focus.
    list->SetFocus();
    platform::window::InjectKey(13, true, u'\r');
    platform::window::InjectKey(13, false, 0);
    Pump();
    Tick();
    ASSERT_EQ(target.loaded.size(), 2u);
    EXPECT_EQ(target.loaded[1], "P1");

    SelectRow(3);
    // This rectangle is already in window coordinates, so nothing is added to it, unlike the row
    // rectangles above.
    const YRect load = list->FindChild(YString("load"))->GetRectInWindow();
    platform::window::AdvanceManualClock(1000);
    Click(window.get(), {(load.left + load.right) / 2, (load.top + load.bottom) / 2});
    Pump();
    Tick();
    ASSERT_EQ(target.loaded.size(), 3u);
    EXPECT_EQ(target.loaded[2], "P3");
    EXPECT_EQ(Narrow(manager.GetCurrentPreset().first), "P3");
    EXPECT_EQ(window->GetModalResult(), 0); // loading leaves the window open
}

TEST_F(PresetCommands, PresetsButtonOpensAndAgainClosesTheWindow) {
    // Releases the fixture's window so that the one opened through the manager is the only presets
    // window.
    window.reset();
    YControl* parent = MakeStyledWindow("owner", {300, 200});
    ShowPresetsWindow(manager, parent, false);
    auto* shown = dynamic_cast<YPresetsWindow*>(manager.GetPresetsWindow());
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->IsShownInTree());
    EXPECT_EQ(shown->GetOwner(), parent);
    // The same call works as a switch: with the window shown it closes it and clears the manager's
    // pointer, and the third call opens a new one.
    ShowPresetsWindow(manager, parent, false);
    EXPECT_EQ(manager.GetPresetsWindow(), nullptr);
    // Its state was kept under the type's window name.
    EXPECT_TRUE(std::filesystem::exists(folder.Path()) );
    ShowPresetsWindow(manager, parent, false);
    ASSERT_NE(manager.GetPresetsWindow(), nullptr);
    DestroyPresetsWindow(manager);
}

// The window opens modeless when asked or beside an owner shown modeless; otherwise as a plain
// window that is shown but not opened.
TEST_F(PresetCommands, TheModelessFlagAndTheOwnersRunDecideHowTheWindowOpens) {
    window.reset();
    YControl* plain = MakeStyledWindow("plain", {300, 200});
    ctlb::StandardControls::Open(plain);
    YControl* modeless = MakeStyledWindow("modeless", {300, 200});
    modeless->ShowModeless();
    // Only a plain owner without the flag gives a window that is shown but not open; either the
    // flag or a modeless owner is enough to open it.
    const struct {
        YControl* parent;
        bool flag;
        bool open;
    } cases[] = {{plain, false, false}, {plain, true, true}, {modeless, false, true}};
    for (const auto& c : cases) {
        ShowPresetsWindow(manager, c.parent, c.flag);
        YControl* shown = manager.GetPresetsWindow();
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->IsShownInTree()) << Narrow(c.parent->GetName()) << " " << c.flag;
        EXPECT_TRUE(shown->HasSystemWindow()) << Narrow(c.parent->GetName()) << " " << c.flag;
        EXPECT_EQ(shown->IsOpen(), c.open) << Narrow(c.parent->GetName()) << " " << c.flag;
        // The window has to go before the next case, since a call with the window still shown
        // would close it instead of opening one.
        DestroyPresetsWindow(manager);
    }
}

// A window that the manager closes (here by a new type) keeps its state as the Presets button's
// second press does.
TEST_F(PresetCommands, ClosingFromTheManagersSideKeepsTheWindowState) {
    window.reset();
    InstallPresetControls(false);
    YControl* parent = MakeStyledWindow("owner", {300, 200});
    ShowPresetsWindow(manager, parent, false);
    YControl* shown = manager.GetPresetsWindow();
    ASSERT_NE(shown, nullptr);
    // The path is taken now because the window is gone after SetTarget.
    const std::filesystem::path state = Narrow(shown->GetWindowStatePath());
    // Removes any earlier state file, so that finding one later proves that this close wrote it.
    std::filesystem::remove(state);
    // The new type name makes the manager drop the window of the old type.
    manager.SetTarget(&target, YString("Other"), nullptr, YString());
    EXPECT_EQ(manager.GetPresetsWindow(), nullptr);
    EXPECT_TRUE(std::filesystem::exists(state)) << state;
    RemovePresetControls();
}

// The window's own close keeps its state at once, and the next window opens on the folder chosen
// in it; the manager's later deletion of the hidden window writes nothing over that state.
TEST_F(PresetCommands, ClosingTheWindowKeepsItsStateAtOnce) {
    window.reset();
    InstallPresetControls(false);
    YControl* parent = MakeStyledWindow("owner", {300, 200});
    ShowPresetsWindow(manager, parent, false);
    auto* shown = dynamic_cast<YPresetsWindow*>(manager.GetPresetsWindow());
    ASSERT_NE(shown, nullptr);
    const std::filesystem::path state = Narrow(shown->GetWindowStatePath());
    std::filesystem::remove(state);
    YTreeItem* a = YPresetFolderNode::FindByItem(shown->GetRootNode(), &FolderNamed(Document(), "A"));
    ASSERT_NE(a, nullptr);
    // Chooses a folder other than the root, so that the restored choice can be told from a fresh
    // start.
    shown->GetTree()->SelectItem(a, false);
    shown->Close();
    EXPECT_FALSE(shown->IsShownInTree());
    // Close only hides the window; the manager still holds it until the next one is shown.
    EXPECT_EQ(manager.GetPresetsWindow(), shown);
    ASSERT_TRUE(std::filesystem::exists(state));

    const auto written = std::filesystem::last_write_time(state);
    // Sets the file's time back by an hour, so that any later write shows as a changed time,
    // however coarse the file system's clock is.
    std::filesystem::last_write_time(state, written - std::chrono::hours(1));
    ShowPresetsWindow(manager, parent, false);
    EXPECT_EQ(std::filesystem::last_write_time(state), written - std::chrono::hours(1));
    // The pointer is fetched again because the hidden window was deleted when the new one was
    // made.
    auto* reopened = dynamic_cast<YPresetsWindow*>(manager.GetPresetsWindow());
    ASSERT_NE(reopened, nullptr);
    ASSERT_NE(reopened->GetTree()->GetCurrentItem(), nullptr);
    EXPECT_EQ(reopened->GetTree()->GetCurrentItem(),
              YPresetFolderNode::FindByItem(reopened->GetRootNode(), &FolderNamed(Document(), "A")));
    DestroyPresetsWindow(manager);
    RemovePresetControls();
}

// Each preset type keeps a window state of its own: two managers of different types, both reading
// this suite's document, reopen their windows on the folder each of them chose.
TEST_F(PresetCommands, EachPresetTypeKeepsItsOwnWindowState) {
    window.reset();
    InstallPresetControls(false);
    YControl* parent = MakeStyledWindow("owner", {300, 200});
    presetwin::ValueTarget otherTarget;
    YPresetManager first, second;
    // Both managers share one file and differ in type name, so a difference between their windows
    // can come only from the state kept per type.
    first.SetTarget(&target, YString("StateTypeA"), nullptr, path);
    second.SetTarget(&otherTarget, YString("StateTypeB"), nullptr, path);
    const struct {
        YPresetManager* manager;
        const char* folder;
    } choices[] = {{&first, "A"}, {&second, "B"}};
    for (const auto& c : choices) {
        ShowPresetsWindow(*c.manager, parent, false);
        auto* shown = dynamic_cast<YPresetsWindow*>(c.manager->GetPresetsWindow());
        ASSERT_NE(shown, nullptr);
        // Clears what an earlier run may have left, so that only the choice made here can be
        // restored.
        std::filesystem::remove(Narrow(shown->GetWindowStatePath()));
        shown->GetTree()->SelectItem(
            YPresetFolderNode::FindByItem(shown->GetRootNode(), &FolderNamed(c.manager->GetDocument(), c.folder)),
            false);
        shown->Close();
    }
    // Reopening starts after both windows have stored their state. With one shared state both
    // would come back on B, the later choice.
    for (const auto& c : choices) {
        ShowPresetsWindow(*c.manager, parent, false);
        auto* reopened = dynamic_cast<YPresetsWindow*>(c.manager->GetPresetsWindow());
        ASSERT_NE(reopened, nullptr);
        EXPECT_EQ(Narrow(YPresetFolderNode::NameOf(reopened->GetTree()->GetCurrentItem())), c.folder);
        DestroyPresetsWindow(*c.manager);
    }
    RemovePresetControls();
}

// Another manager of the same type saved, so the next operation of this manager reads the file
// again: the open window then shows the new document, never the items the reading replaced.
TEST_F(PresetCommands, AnOpenWindowFollowsTheFileReadAgainUnderIt) {
    window.reset();
    InstallPresetControls(false);
    YControl* parent = MakeStyledWindow("owner", {300, 200});
    ShowPresetsWindow(manager, parent, false);
    auto* shown = dynamic_cast<YPresetsWindow*>(manager.GetPresetsWindow());
    ASSERT_NE(shown, nullptr);
    shown->GetTree()->SelectItem(YPresetFolderNode::FindByItem(shown->GetRootNode(), &FolderNamed(Document(), "A")),
                                 false);
    // Fills the list from folder A as it is before the file changes, with A1 alone.
    shown->Actualise();

    presetwin::ValueTarget otherTarget;
    YPresetManager other;
    other.SetTarget(&otherTarget, YString(), nullptr, path);
    other.LoadPresets();
    // This change exists only in the other manager and, after SavePresets, in the file; the first
    // manager still holds the old document.
    AddPreset(FolderNamed(other.GetDocument(), "A"), "A2", "b");
    other.SavePresets();
    // An operation of the first manager, which makes it read the changed file before it adds its
    // own preset.
    manager.CreatePreset(nullptr, Wide("Made"), false, true);

    // Looks the folder up in the new document, since the item found before the reading was
    // replaced.
    YTreeItem* a = YPresetFolderNode::FindByItem(shown->GetRootNode(), &FolderNamed(Document(), "A"));
    ASSERT_NE(a, nullptr);
    shown->GetTree()->SelectItem(a, false);
    shown->Actualise();
    // A1 and the A2 saved by the other manager; the old document would give 1.
    EXPECT_EQ(shown->GetList()->GetCount(), 2);
    DestroyPresetsWindow(manager);
    RemovePresetControls();
}

TEST_F(PresetCommands, WindowPicture) {
    // Folder, row and size are all set explicitly, because the highlights and the layout are part
    // of the compared picture.
    SelectFolder("");
    SelectRow(1);
    window->CreateWindow(window->GetCaption(), {});
    LayOut({820, 480});
    window->ShowWindow();
    window->ReapplyStyle();
    Pump();
    YBitmap shot;
    ASSERT_TRUE(BackEnd()->TakeScreenshot(window.get(), &shot));
    kwtest::ExpectGoldenPicture(shot, std::string(KW_SOURCE_DIR) + "/tests/presets/gui/data/PresetsWindow.png");
}

TEST(PresetNameText, MarkupBecomesPlainText) {
    // The line-break tag is understood in three spellings. An opening bracket without a closing
    // one stays as text, but a stray closing bracket is dropped, which leaves the two spaces
    // around it.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Warm<br>Pad", "Warm\nPad"},
        {"a<br />b<br/>c", "a\nb\nc"},
        {"<b>Bold</b> &amp; <i>it</i>", "Bold & it"},
        {"1 &lt; 2", "1 < 2"},
        {"x&nbsp;y", "x y"},
        {"open < tag", "open < tag"},
        {"stray > end", "stray  end"},
    };
    for (const Case& c : cases) EXPECT_EQ(Narrow(PresetNameToPlainText(Wide(c.in))), c.out) << c.in;
}

TEST(PresetItems, MoveSubItemTakesOutThenInsertsAtThePlace) {
    // The target place counts after the item is taken out: for 0 to 1, removing a leaves b,c, and
    // place 1 gives b,a,c. Places outside the range are clamped, so 5 means the end and -3 the
    // start.
    struct Case {
        int from, to;
        const char* order;
    } cases[] = {{0, 5, "b,c,a"}, {2, 0, "c,a,b"}, {0, 1, "b,a,c"}, {2, -3, "c,a,b"}, {1, 1, "a,b,c"}};
    for (const Case& c : cases) {
        YXMLItem folder("f");
        for (const char* name : {"a", "b", "c"}) AddPreset(folder, name, "");
        folder.MoveSubItem(c.from, c.to);
        std::string order;
        for (const YXMLItem* sub = folder.GetFirstSubItem(); sub; sub = sub->GetNext())
            order += (order.empty() ? "" : ",") + Attribute(*sub, "name");
        EXPECT_EQ(order, c.order) << c.from << "->" << c.to;
    }
}

TEST_F(PresetCommands, CaptionButtonTextsFitTheirCaptionBands) {
    window->CreateWindow(window->GetCaption(), {});
    LayOut({820, 480});
    int32_t buttons = 0;
    // The casts give both controls one common type, which the braced list needs.
    for (YControl* owner : {static_cast<YControl*>(window->GetTree()), static_cast<YControl*>(window->GetList())}) {
        YControl* band = owner->FindChild(YString("CaptionPanel"));
        ASSERT_NE(band, nullptr);
        auto& style = dynamic_cast<YStyle&>(band->GetStyle());
        for (YControl* button : band->GetChildren()) {
            // Hidden buttons and other controls in the band are passed over, since only visible
            // caption buttons have to fit.
            if (button->GetControlType() != YControl::kCaptionButton || !button->IsVisible()) continue;
            SCOPED_TRACE(::Narrow(button->GetName()));
            const YFontFace* face = style.GetFont(button->GetFontIndex(), button, 0).GetFace();
            ASSERT_NE(face, nullptr);
            // The text is measured by its font's line height and the button by its own height;
            // either one could be too tall for the band.
            EXPECT_LE(face->GetLineHeight(), band->GetSize().height);
            EXPECT_LE(button->GetSize().height, band->GetSize().height);
            ++buttons;
        }
    }
    // Keeps the test from passing without having checked anything, should the bands turn out to
    // hold no visible buttons.
    EXPECT_GE(buttons, 6);
}

TEST_F(PresetCommands, TheFoldedInformationFieldKeepsItsCaptionBandAndOpensAgain) {
    window->CreateWindow(window->GetCaption(), {});
    LayOut({820, 480});
    YEdit* info = window->GetInformationField();
    // The field starts folded, and everything up to the caption action relies on that.
    ASSERT_TRUE(info->IsCollapsed());
    YCaptionBar* bar = YCaptionBar::Find(*info);
    ASSERT_NE(bar, nullptr);
    YControl* band = bar->GetPanel();
    ASSERT_NE(band, nullptr);
    // Folded, the field is its caption band: tall enough for the text of a small caption (font 3,
    // "small") and for its buttons.
    auto& style = dynamic_cast<YStyle&>(info->GetStyle());
    const YFontFace* face = style.GetFont(3, band, 0).GetFace();
    ASSERT_NE(face, nullptr);
    EXPECT_TRUE(band->IsVisible());
    EXPECT_GE(band->GetSize().height, face->GetLineHeight());
    EXPECT_GE(info->GetSize().height, band->GetSize().height);
    YControl* expand = bar->GetStandardButton(YCaptionBar::kCollapse);
    ASSERT_NE(expand, nullptr);
    ASSERT_TRUE(expand->IsShownInTree());
    // The offset is relative to the band, so top and bottom can be compared with 0 and the band's
    // height directly.
    const YPoint at = expand->GetOffsetInParent();
    EXPECT_GE(at.y, 0);
    EXPECT_LE(at.y + expand->GetSize().height, band->GetSize().height);
    EXPECT_GT(expand->GetSize().height, 0);
    // Remembered before unfolding, as the measure for the growth checked at the end.
    const int32_t folded = info->GetSize().height;

    // The same caption action folds and unfolds; here it opens the field. The heights are valid
    // only after the next layout.
    info->OnCaptionAction(YControl::kCaptionCollapse);
    LayOut({820, 480});
    EXPECT_FALSE(info->IsCollapsed());
    EXPECT_GT(info->GetSize().height, folded + 40);
}

TEST_F(PresetCommands, SearchTextIsPaintedInTheStylesThirdColour) {
    auto* search = dynamic_cast<YEdit*>(window->FindChild(YString("Search")));
    ASSERT_NE(search, nullptr);
    search->SetText(YString("PPP"));
    window->CreateWindow(window->GetCaption(), {});
    LayOut({820, 480});
    window->ShowWindow();
    window->ReapplyStyle();
    Pump();
    YBitmap shot;
    ASSERT_TRUE(BackEnd()->TakeScreenshot(window.get(), &shot));
    auto& style = dynamic_cast<YStyle&>(search->GetStyle());
    // Counts the field's pixels that match a style colour exactly. The mask drops the alpha byte,
    // and blended edge pixels do not match, so only fully inked parts of the letters count.
    auto inked = [&](int32_t index) {
        YColor color;
        style.GetColor(color, index, search, search->GetPaintState());
        const YRect field = search->GetRectInWindow();
        int32_t count = 0;
        // Bottom and right are taken as part of the field, so both loops include them.
        for (int32_t y = field.top; y <= field.bottom; ++y)
            for (int32_t x = field.left; x <= field.right; ++x)
                count += (shot.PixelAt(x, y).ToArgb() & 0xFFFFFF) == (color.ToArgb() & 0xFFFFFF);
        return count;
    };
    // Colour indexes start at 0, so 2 is the third colour. That index 0 gives no pixel shows that
    // the text is not painted in the first one.
    EXPECT_GT(inked(2), 0);
    EXPECT_EQ(inked(0), 0);
}
