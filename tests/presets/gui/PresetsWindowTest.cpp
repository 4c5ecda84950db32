// The presets window built over small documents: which controls it has, the folder tree's order
// and captions, the listing with its filter, switches and name repair, the buttons' states, the
// folder commands, and the tree's saved state. Results are checked in the document and on disk.

#include "PresetsWindowSupport.h"

#include "gui/controls/YButton.h"
#include "gui/controls/YEdit.h"

#include <gtest/gtest.h>

using namespace presetwin;

namespace {

// A document with presets in the root and two levels of folders:
//   root: R1, R2; [Synth]: S1, [Bass]: B1, B2; [pads]: P1; [Randomizer]: X1
YXMLItem& BuildDocument(YXMLItem& document) {
    // Seven presets in all, six of them outside Randomizer. The caption and count checks below
    // rest on these numbers, so a preset added here changes their expected values.
    AddPreset(document, "R1", "1");
    AddPreset(document, "R2", "2");
    YXMLItem& synth = AddFolder(document, "Synth");
    AddPreset(synth, "S1", "3");
    YXMLItem& bass = AddFolder(synth, "Bass");
    AddPreset(bass, "B1", "4");
    // B2 alone carries an info text, so a search for a word of it has exactly one match, two
    // folder levels down.
    AddPreset(bass, "B2", "5").SetAttribute("info", TextValue(Wide("deep warm")));
    AddPreset(AddFolder(document, "pads"), "P1", "6");
    AddPreset(AddFolder(document, "Randomizer"), "X1", "7");
    return document;
}

std::string CaptionOf(YTreeItem* item) { return Narrow(YPresetFolderNode::Of(item)->captionMarkup); }

// This cannot tell controls of the same name apart: the tree and the list can each have a
// "rename", so a check for one of them must search below its owner instead.
bool Has(YControl& window, const char* name) { return window.FindChild(Wide(name)) != nullptr; }

// TEST_F takes its suite name from the fixture class, so this empty class makes the tests report
// as PresetsWindow.
class PresetsWindow : public PresetsWindowFixture {};

} // namespace

TEST_F(PresetsWindow, ControlsFollowNamedPresetsAndSecretFeatures) {
    // The expected columns follow three rules: search and rename need a named preset, importAll
    // needs the secret features, randomRename and sort need both. The third row shows the last
    // rule: secret is on, yet both stay false.
    struct Case {
        bool named;
        bool secret;
        bool search, rename, randomRename, sort, importAll;
    } cases[] = {
        {true, false, true, true, false, false, false},
        {true, true, true, true, true, true, true},
        {false, true, false, false, false, false, true},
    };
    for (const Case& c : cases) {
        YXMLItem document("presets");
        YXMLItem& first = document.AppendSubItem("preset");
        if (c.named) first.SetAttribute("name", TextValue(Wide("A")));
        // Set before Open(), because the checks look at the controls of a freshly built window.
        // TearDown() switches the features off again for the next test.
        SetPresetSecretFeatures(c.secret);
        UseDocument(document);
        YPresetsWindow& w = Open();
        SCOPED_TRACE(std::to_string(c.named) + std::to_string(c.secret));
        EXPECT_EQ(w.HasNamedPresets(), c.named);
        EXPECT_EQ(Has(w, "Search"), c.search);
        EXPECT_EQ(Has(w, "info"), c.search);
        EXPECT_EQ(Has(w, "rename"), true); // the folder's Rename is always there
        EXPECT_EQ(w.GetList()->FindChild(YString("rename")) != nullptr, c.rename);
        EXPECT_EQ(Has(w, "randomrename"), c.randomRename);
        EXPECT_EQ(Has(w, "sort"), c.sort);
        EXPECT_EQ(Has(w, "importall"), c.importAll);
        EXPECT_EQ(Narrow(w.GetName()), "Presets_");
    }
}

TEST_F(PresetsWindow, AutoOpenStartsOnFromTwentyFoldersAtAnyDepth) {
    for (int folders : {19, 20}) {
        YXMLItem document("presets");
        YXMLItem* parent = &document;
        // Even folders go into the root and odd ones into the folder added just before: F0 in the
        // root, F1 in F0, F2 in the root, F3 in F2. Both 19 and 20 folders thus give ten at the
        // top level, and only a count that includes nested folders tells the two cases apart.
        for (int i = 0; i < folders; ++i) parent = &AddFolder(i % 2 ? *parent : document, "F" + std::to_string(i));
        UseDocument(document);
        YPresetsWindow& w = Open();
        EXPECT_EQ(w.IsAutoOpen(), folders == 20);
        YTreeItem* root = w.GetRootNode();
        bool anyOpen = false;
        // One open child is enough to set the flag, so false at 20 folders means that every
        // top-level folder starts closed, while true at 19 means that at least one starts open.
        for (int32_t i = 0; i < root->GetChildCount(); ++i) anyOpen |= root->GetChild(i)->IsOpen();
        EXPECT_EQ(anyOpen, folders == 19);
    }
}

TEST_F(PresetsWindow, TreeListsFoldersByNameWithCountsAndHidesTheRandomizerFolders) {
    YXMLItem document("presets");
    BuildDocument(document);
    AddFolder(document, "b");
    AddFolder(document, "A <i>x</i>");
    // The names are equal, so this extra attribute is what tells the second "b" from the first
    // once the tree has sorted them.
    AddFolder(document, "b").SetAttribute("order", TextValue(Wide("second")));
    UseDocument(document);
    YPresetsWindow& w = Open();
    YTreeItem* root = w.GetRootNode();
    std::string names;
    for (int32_t i = 0; i < root->GetChildCount(); ++i)
        names += Narrow(YPresetFolderNode::NameOf(root->GetChild(i))) + ";";
    // The order ignores case: by character code "Synth" would come before "pads". Randomizer is
    // missing because the secret features are off.
    EXPECT_EQ(names, "A <i>x</i>;b;b;pads;Synth;");
    // Equal names keep their document order.
    EXPECT_EQ(Attribute(*YPresetFolderNode::FolderOf(root->GetChild(2)), "order"), "second");
    // The randomizer's preset counts nowhere in the root's caption; a name is shown as it is.
    EXPECT_EQ(CaptionOf(root), "<p singleline=1>Root <alpha value=120><i>(6)");
    EXPECT_EQ(CaptionOf(root->GetChild(0)), "<p singleline=1>A &lt;i&gt;x&lt;/i&gt; <alpha value=120><i>(0)");
    // A folder's count includes its sub-folders: S1 of its own plus B1 and B2 in Bass. The root's
    // 6 is made up the same way from R1, R2, S1, B1, B2 and P1.
    EXPECT_EQ(CaptionOf(Folder("Synth")), "<p singleline=1>Synth <alpha value=120><i>(3)");

    // "warm" occurs in no name, just in B2's info text, so the match shows that the search covers
    // info as well.
    w.GetSearchField()->SetText(Wide("warm"));
    w.Actualise();
    EXPECT_EQ(CaptionOf(root), "<p singleline=1>Root <alpha value=120><i>(1 of 6)");
    EXPECT_EQ(CaptionOf(Folder("Bass")), "<p singleline=1>Bass <alpha value=120><i>(1 of 2)");
    // With search text the root lists the matches of every folder below it.
    EXPECT_EQ(Rows(), "B2");
    w.OnClearSearchClick();
    EXPECT_EQ(Rows(), "R1,R2");

    SetPresetSecretFeatures(true);
    // Open() destroys the previous window, which leaves w and root dangling. The checks after it
    // therefore go through the fixture's window.
    Open();
    EXPECT_NE(Folder("Randomizer"), nullptr);
    // The Randomizer folder is in the tree now, but its X1 is still left out: the count stays 6,
    // not 7.
    EXPECT_EQ(CaptionOf(window->GetRootNode()), "<p singleline=1>Root <alpha value=120><i>(6)");
}

TEST_F(PresetsWindow, ListingFollowsAutoOpenFavouritesAndDisplaySort) {
    YXMLItem document("presets");
    BuildDocument(document);
    YXMLItem& synth = *document.FindSubItemWithAttribute(YString("Directory"), YString("Name"), TextValue(Wide("Synth")));
    // a0 stands behind the Bass folder in the document, starts with a small letter and is the one
    // favourite, so the depth-first order, the sort and the filter each place it differently.
    AddPreset(synth, "a0", "8").SetAttribute("Favourite", Int8Value(1));
    UseDocument(document);
    YPresetsWindow& w = Open();
    SelectFolder("Synth");
    EXPECT_EQ(Rows(), "S1,a0");
    // An unknown name gives null, which the presence checks in this suite rely on.
    EXPECT_FALSE(w.GetList()->FindChild(YString("nothing")));
    w.SetAutoOpen(true);
    w.Actualise();
    EXPECT_EQ(Rows(), "S1,B1,B2,a0"); // depth first through the sub-folders
    w.SetDisplaySort(true);
    w.Actualise();
    // The sort runs over the whole recursive listing, not folder by folder, and ignores case: by
    // character code a0 would come last.
    EXPECT_EQ(Rows(), "a0,B1,B2,S1");
    w.SetFavouritesOnly(true);
    w.Actualise();
    EXPECT_EQ(Rows(), "a0");
    // The root lists only its own presets even with auto-open.
    w.SetFavouritesOnly(false);
    SelectFolder("");
    EXPECT_EQ(Rows(), "R1,R2");
}

TEST_F(PresetsWindow, DuplicateNamesOfOneFolderAreRepairedAndSaved) {
    YXMLItem document("presets");
    for (const char* name : {"Lead", "lead", "Pad Z", "Lead", "Pad Z", "Bass Y", "Bass Y"}) AddPreset(document, name, "1");
    YXMLItem& other = AddFolder(document, "Other");
    AddPreset(other, "Lead", "2");
    UseDocument(document);
    Open();
    // Names are compared without case, and the first holder keeps its name. "lead" becomes "lead
    // A"; the later "Lead" finds that taken and becomes "Lead B". A single letter at the end is
    // advanced, so "Bass Y" gives "Bass Z", but Z has no successor, so "Pad Z" gives "Pad Z A".
    EXPECT_EQ(Rows(), "Lead,lead A,Pad Z,Lead B,Pad Z A,Bass Y,Bass Z");
    // No command has run since the window was opened, so showing the folder is enough to write the
    // repaired names to the file.
    EXPECT_EQ(Listing(*OnDisk()), "Lead,lead A,Pad Z,Lead B,Pad Z A,Bass Y,Bass Z,[Other]");
    SelectFolder("Other");
    // Names need to be unique within one folder only: this "Lead" keeps its name although the root
    // has one too.
    EXPECT_EQ(Rows(), "Lead");
}

TEST_F(PresetsWindow, ButtonsFollowTheShownFolderAndTheRows) {
    YXMLItem document("presets");
    BuildDocument(document);
    AddFolder(document, "ONLINE EXCHANGE");
    // The list's sort button exists only with the secret features on, and the lambda below
    // dereferences what FindChild() returns without a null check.
    SetPresetSecretFeatures(true);
    UseDocument(document);
    YPresetsWindow& w = Open();
    auto enabled = [&](YControl* owner, const char* name) { return owner->FindChild(Wide(name))->IsEnabled(); };
    YControl* tree = w.GetTree();
    YControl* list = w.GetList();
    SelectFolder("");
    EXPECT_TRUE(enabled(tree, "add"));
    EXPECT_FALSE(enabled(tree, "rename"));
    EXPECT_FALSE(enabled(tree, "delete"));
    EXPECT_TRUE(enabled(list, "load"));
    EXPECT_TRUE(enabled(list, "sort"));
    SelectFolder("ONLINE EXCHANGE");
    EXPECT_FALSE(enabled(tree, "add"));
    EXPECT_FALSE(enabled(tree, "import"));
    EXPECT_TRUE(enabled(tree, "rename"));
    EXPECT_FALSE(enabled(list, "load"));
    EXPECT_FALSE(enabled(list, "replace"));
    // A recursive listing over sub-folders cannot be sorted for good, nor its rows moved.
    w.SetAutoOpen(true);
    SelectFolder("Synth");
    EXPECT_TRUE(enabled(list, "load"));
    EXPECT_FALSE(enabled(list, "sort"));
}

TEST_F(PresetsWindow, FoldersAreAddedRenamedAndDeletedInTheFile) {
    YXMLItem document("presets");
    BuildDocument(document);
    UseDocument(document);
    YPresetsWindow& w = Open();

    SelectFolder("Synth");
    // Answers are queued before the command is called, because the command asks for its dialog
    // while it runs.
    script.Add(0); // cancelled: nothing changes
    w.OnAddFolderClick();
    ASSERT_EQ(script.GetRequests().size(), 1u);
    EXPECT_EQ(Narrow(script.GetRequests()[0].message), "Enter the name of the new folder");
    EXPECT_EQ(Narrow(script.GetRequests()[0].text), "New folder ");
    script.Add(Ok("New folder "));
    w.OnAddFolderClick();
    // Behind the folder's presets and sub-folders, selected, trailing blank kept.
    EXPECT_EQ(Listing(*OnDisk()->FindSubItemWithAttribute(YString("Directory"), YString("Name"), TextValue(Wide("Synth")))),
              "S1,[Bass],[New folder ]");
    EXPECT_EQ(Narrow(YPresetFolderNode::NameOf(w.GetTree()->GetCurrentItem())), "New folder ");

    script.Add(Ok("Keys"));
    w.OnRenameFolderClick();
    EXPECT_EQ(Narrow(script.GetRequests().back().text), "New folder ");
    EXPECT_EQ(Listing(*OnDisk()->FindSubItemWithAttribute(YString("Directory"), YString("Name"), TextValue(Wide("Synth")))),
              "S1,[Bass],[Keys]");
    // Folder names are records, not paths: any typed text is stored as it is.
    for (const char* name : {"..", "a/b", "Keys"}) {
        // Each round renames the folder left selected by the one before. "Keys" comes last to
        // restore the name that the listing after the deletion expects.
        script.Add(Ok(name));
        w.OnRenameFolderClick();
        EXPECT_EQ(Listing(*OnDisk()->FindSubItemWithAttribute(YString("Directory"), YString("Name"),
                                                              TextValue(Wide("Synth")))),
                  std::string("S1,[Bass],[") + name + "]");
        EXPECT_EQ(Narrow(YPresetFolderNode::NameOf(w.GetTree()->GetCurrentItem())), name);
    }

    // Deleting asks first, with the name escaped inside the question's markup; No keeps all.
    YXMLItem& bass = *YPresetFolderNode::FolderOf(Folder("Bass"));
    bass.SetAttribute("Name", TextValue(Wide("Bass<b>")));
    // The tree node holds its own copy of the name, so Folder() still finds "Bass" after the
    // attribute has changed. The node is replaced to bring the tree in line with the document.
    Folder("Bass")->data = std::make_unique<YPresetFolderNode>(Wide("Bass<b>"), &bass);
    SelectFolder("Bass<b>");
    // Answer 2 is the question's No and 1 its Yes; 0 stands for a cancelled dialog.
    script.Add(2);
    w.OnDeleteFolderClick();
    EXPECT_EQ(Narrow(script.GetRequests().back().message),
              "Are you sure you want to delete the selected folder <cred>Bass&lt;b&gt;</cred> including all its presets "
              "and sub-folders?");
    EXPECT_EQ(script.GetRequests().back().kind, YDialogKind::Question);
    EXPECT_NE(Folder("Bass<b>"), nullptr);
    script.Add(1);
    w.OnDeleteFolderClick();
    EXPECT_EQ(Folder("Bass<b>"), nullptr);
    std::unique_ptr<YXMLItem> disk = OnDisk();
    EXPECT_EQ(Listing(*disk->FindSubItemWithAttribute(YString("Directory"), YString("Name"), TextValue(Wide("Synth")))),
              "S1,[Keys]");
    // The count goes through all levels: of the seven presets R1, R2, S1, P1 and X1 remain.
    EXPECT_EQ(disk->CountSubItems(YString("preset")), 5); // B1 and B2 went with their folder
    EXPECT_EQ(Narrow(YPresetFolderNode::NameOf(w.GetTree()->GetCurrentItem())), "Synth");
    // The root is never deleted.
    SelectFolder("");
    // No answer is queued for this click: an unchanged number of requests shows that the command
    // ends before it asks anything.
    const size_t asked = script.GetRequests().size();
    w.OnDeleteFolderClick();
    EXPECT_EQ(script.GetRequests().size(), asked);
}

// A folder that becomes the exchange folder, renamed into it or left as the first of that name by
// a deletion, loses its sub-folders when saved (the exchange folder holds presets only): the tree
// follows the file.
TEST_F(PresetsWindow, AFolderBecomingTheExchangeFolderShowsItsSubFoldersDissolved) {
    YXMLItem document("presets");
    AddPreset(document, "R1", "1");
    YXMLItem& inbox = AddFolder(document, "Inbox");
    AddPreset(AddFolder(inbox, "Old"), "p", "2");
    UseDocument(document);
    YPresetsWindow& w = Open();
    SelectFolder("Inbox");
    script.Add(Ok("ONLINE EXCHANGE"));
    w.OnRenameFolderClick();
    std::unique_ptr<YXMLItem> disk = OnDisk();
    EXPECT_EQ(Listing(*disk), "R1,[ONLINE EXCHANGE]");
    // The preset of the dissolved sub-folder is not lost: p moves up into the exchange folder
    // itself.
    EXPECT_EQ(Listing(*disk->GetLastSubItem()), "p");
    EXPECT_EQ(Folder("Old"), nullptr);
    EXPECT_EQ(w.GetRootNode()->GetChildCount(), 1);
    EXPECT_EQ(Narrow(YPresetFolderNode::NameOf(w.GetTree()->GetCurrentItem())), "ONLINE EXCHANGE");
    EXPECT_EQ(Rows(), "p");

    // Deleting the exchange folder makes the next folder of that name the exchange folder.
    YXMLItem& second = AddFolder(Document(), "ONLINE EXCHANGE");
    AddPreset(AddFolder(second, "Later"), "q", "3");
    // The second exchange folder was put straight into the document, which the tree does not
    // notice by itself.
    w.RebuildTree();
    // Two folders have this name now. Folder() returns the first in tree order, and equal names
    // keep their document order, so the older one is selected and deleted.
    SelectFolder("ONLINE EXCHANGE");
    script.Add(1);
    w.OnDeleteFolderClick();
    disk = OnDisk();
    EXPECT_EQ(Listing(*disk), "R1,[ONLINE EXCHANGE]");
    EXPECT_EQ(Listing(*disk->GetLastSubItem()), "q");
    EXPECT_EQ(Folder("Later"), nullptr);
    EXPECT_EQ(w.GetRootNode()->GetChildCount(), 1);
    EXPECT_EQ(w.GetTree()->GetCurrentItem(), w.GetRootNode());
}

TEST_F(PresetsWindow, FolderCommandsWithoutAFileKeepTheirChangesInMemory) {
    manager.SetTarget(&target, YString(), nullptr, YString());
    BuildDocument(Document());
    YPresetsWindow& w = Open();
    script.Add(Ok("Mem"));
    // No folder has been selected in this window, so the new one goes into the root, behind its
    // other entries.
    w.OnAddFolderClick();
    EXPECT_NE(Folder("Mem"), nullptr);
    EXPECT_EQ(Listing(Document()), "R1,R2,[Synth],[pads],[Randomizer],[Mem]");
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "test.presets"));
}

TEST_F(PresetsWindow, AFailingCommandIsShownAndTheFileReadAgain) {
    YXMLItem document("presets");
    BuildDocument(document);
    UseDocument(document);
    YPresetsWindow& w = Open();
    SelectFolder("Synth");
    target.fail = true;
    w.OnAddPresetClick();
    ASSERT_EQ(script.GetRequests().size(), 1u);
    EXPECT_EQ(script.GetRequests()[0].kind, YDialogKind::Error);
    EXPECT_EQ(Narrow(script.GetRequests()[0].message), "The settings could not be read.");
    // The preset added before the failure went with the reload; the window shows the file again.
    EXPECT_EQ(Document().CountSubItems(YString("preset")), 7);
    // Synth was selected before the failure, but after the reload the window shows the root's
    // presets.
    EXPECT_EQ(Rows(), "R1,R2");
    SelectFolder("Bass");
    EXPECT_EQ(Rows(), "B1,B2");
}

TEST_F(PresetsWindow, TreeStateRoundTripsThroughTheWindowState) {
    YXMLItem document("presets");
    BuildDocument(document);
    // The sub-folder gives pads something to hide, so that closing it makes a difference in the
    // tree.
    AddFolder(*document.FindSubItemWithAttribute(YString("Directory"), YString("Name"), TextValue(Wide("pads"))), "Soft");
    UseDocument(document);
    YPresetsWindow& w = Open();
    Folder("pads")->SetOpen(false);
    SelectFolder("Bass");
    SelectRow(1);
    YXMLItem state("WindowState");
    w.SaveWindowState(state);
    YXMLItem* treeState = state.FindSubItem(YString("tree"));
    ASSERT_NE(treeState, nullptr);
    YXMLItem* selected = treeState->FindSubItem(YString("selected"));
    ASSERT_NE(selected, nullptr);
    // The selection is stored as a path of folder names from the top level down, without the root:
    // Synth, then Bass.
    EXPECT_EQ(Attribute(*selected->GetFirstSubItem(), "id"), "Synth");
    EXPECT_EQ(Attribute(*selected->GetLastSubItem(), "id"), "Bass");

    YPresetsWindow& again = Open();
    again.LoadWindowState(state);
    EXPECT_EQ(Narrow(YPresetFolderNode::NameOf(again.GetTree()->GetCurrentItem())), "Bass");
    EXPECT_EQ(again.GetFolderShown(), again.GetTree()->GetCurrentItem());
    EXPECT_FALSE(Folder("pads")->IsOpen());
    EXPECT_TRUE(Folder("Synth")->IsOpen());
    EXPECT_EQ(again.GetList()->GetSelected(), 1);
    EXPECT_EQ(Rows(), "B1,B2");

    // A folder renamed since: the selection stops at the last folder that still matches.
    YXMLItem* bass = YPresetFolderNode::FolderOf(Folder("Bass"));
    // The name changes in the manager's document in memory, which the next window shows. The saved
    // path Synth, Bass then matches at its first step only.
    bass->SetAttribute("Name", TextValue(Wide("Low")));
    YPresetsWindow& renamed = Open();
    renamed.LoadWindowState(state);
    EXPECT_EQ(Narrow(YPresetFolderNode::NameOf(renamed.GetTree()->GetCurrentItem())), "Synth");
}

TEST_F(PresetsWindow, TheCurrentPresetWinsOverTheSavedListSelection) {
    YXMLItem document("presets");
    BuildDocument(document);
    UseDocument(document);
    Open();
    SelectFolder("Synth");
    SelectRow(0);
    YXMLItem state("WindowState");
    window->SaveWindowState(state);
    // Loading reads the document anew, so b2 is looked up after it; an item taken earlier would
    // belong to the old contents.
    manager.LoadPresets();
    YXMLItem* b2 = Document().FindSubItemWithAttribute(YString("Directory"), YString("Name"), TextValue(Wide("Synth")))
                       ->FindSubItemWithAttribute(YString("Directory"), YString("Name"), TextValue(Wide("Bass")))
                       ->GetLastSubItem();
    manager.MakeCurrent(*b2);
    YPresetsWindow& w = Open();
    w.LoadWindowState(state);
    EXPECT_EQ(Narrow(YPresetFolderNode::NameOf(w.GetTree()->GetCurrentItem())), "Bass");
    // Compares addresses, not names: the selected row must be the very item made current, although
    // the saved state names Synth and its row 0.
    EXPECT_EQ(w.GetList()->GetSelectedPreset(), b2);
}

TEST_F(PresetsWindow, OpenAllAndCloseAllShowEveryFolderOrTheTopLevel) {
    YXMLItem document("presets");
    BuildDocument(document);
    UseDocument(document);
    YPresetsWindow& w = Open();
    w.OnCloseAllClick();
    EXPECT_EQ(w.GetTree()->GetRows().size(), 3u); // the root, pads, Synth
    w.OnOpenAllClick();
    // Bass joins the three rows. Randomizer stays hidden, as the secret features are off.
    EXPECT_EQ(w.GetTree()->GetRows().size(), 4u);
    EXPECT_TRUE(Folder("Bass")->IsOpen());
}
