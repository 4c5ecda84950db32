// The folder tree control: lazy listing, navigation to a path, and the favourites of the current
// folder.

#include "DialogTestSupport.h"
#include "PathText.h"

#include "core/codecs/HostPath.h"

#include "gui/dialogs/windows/files/YDirectoryTree.h"
#include "gui/controls/YPopupMenu.h"
#include "gui/dialogs/windows/files/YFavouriteFolders.h"
#include "gui/softdraw/drawer/YDrawerToYBitmap.h"
#include "support/HostFolderSandbox.h"
#include "support/WindowSystemTick.h"
#include "gui/controls/YDescriptionAttributes.h"
#include "xml/YXMLItem.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;
using namespace dlgtest;

namespace {

// Gives each test a fresh folder tree on the disk: "kits" with "bass" and "drums/acoustic", and an
// empty "loops". The trees under test read these real folders, and the tests compare both the rows
// and the disk. Where a dialog would come up, a scripted presenter answers in its place.
class DirectoryTree : public Dialogs {
protected:
    void SetUp() override {
        Dialogs::SetUp();
        kwtest::SandboxRoot("dialogwindows");
        root = fs::temp_directory_path() / ("kw-dirtree-" + std::to_string(getpid()));
        fs::remove_all(root);
        // "drums" is made before "bass" on purpose or not, but the tests find "bass" first: the
        // rows are sorted by name and do not follow the order of creation.
        for (const char* folder : {"kits/drums/acoustic", "kits/bass", "loops"}) fs::create_directories(root / folder);
    }
    void TearDown() override {
        fs::remove_all(root);
        Dialogs::TearDown();
    }
    fs::path root;
};

} // namespace

TEST_F(DirectoryTree, FoldersAreListedWhenOpenedAndPathsAreSelected) {
    YDirectoryTree tree(&YControl::GetRoot(), YString("tree"), Y(root));
    YTreeItem* top = tree.GetRoot();
    // Child 0 is "kits" and child 1 is "loops". Many tests below reach the two by these positions.
    ASSERT_EQ(top->GetChildCount(), 2);
    YTreeItem* kits = top->GetChild(0);
    EXPECT_EQ(::Narrow(YDirectoryTree::NodeOf(kits)->GetName()), "kits");
    // Not listed yet: one stand-in child gives the expander; "loops" has none.
    EXPECT_FALSE(YDirectoryTree::NodeOf(kits)->IsListed());
    EXPECT_EQ(kits->GetChildCount(), 1);
    EXPECT_EQ(top->GetChild(1)->GetChildCount(), 0);
    // The path of a given node, else of the selected one (the root to begin with).
    EXPECT_EQ(::Narrow(tree.GetSelectedPath()), root.string());
    EXPECT_EQ(::Narrow(tree.GetSelectedPath(YDirectoryTree::NodeOf(kits))), (root / "kits").string());
    tree.ToggleOpen(kits);
    ASSERT_EQ(kits->GetChildCount(), 2);
    EXPECT_EQ(::Narrow(YDirectoryTree::NodeOf(kits->GetChild(0))->GetName()), "bass");

    // "drums" has not been listed yet, so selecting the path has to list the levels on its way
    // down.
    EXPECT_TRUE(tree.SelectPath(Y(root / "kits" / "drums" / "acoustic"), false));
    EXPECT_EQ(::Narrow(tree.GetCurrentFolder()), (root / "kits" / "drums" / "acoustic").string());
    EXPECT_EQ(::Narrow(tree.GetSelectedPath()), (root / "kits" / "drums" / "acoustic").string());
    // A path that leaves off below an existing folder selects the deepest one that exists.
    EXPECT_TRUE(tree.SelectPath(Y(root / "loops" / "gone"), false));
    // The call above answers true although "gone" does not exist: reaching an existing folder
    // under the root is enough. A caller that needs the exact folder has to compare the current
    // one.
    EXPECT_EQ(::Narrow(tree.GetCurrentFolder()), (root / "loops").string());
    // A path outside the root is the case that answers false.
    EXPECT_FALSE(tree.SelectPath(YString("/elsewhere"), false));
    // Without a root nothing is selected and there is no path to answer.
    tree.RemoveNode(tree.GetRootNode(), false);
    EXPECT_EQ(::Narrow(tree.GetSelectedPath()), "");
}

TEST_F(DirectoryTree, FavouritesOfTheCurrentFolderAreStoredAndOpened) {
    YScriptedDialogPresenter script;
    YDialogPresenterScope scope(script);
    // The file does not exist yet; the first added favourite creates it. It lies in the root
    // folder, but the tree lists folders only, so it makes no row.
    const YFavouriteFolders favourites(Y(root / "FavouritePaths.xml"));
    YDirectoryTree tree(&YControl::GetRoot(), YString("tree"), Y(root));
    ASSERT_TRUE(tree.SelectPath(Y(root / "kits" / "bass"), false));
    EXPECT_TRUE(tree.AddCurrentToFavourites(favourites));
    EXPECT_FALSE(tree.AddCurrentToFavourites(favourites)); // told it is there already
    EXPECT_EQ(favourites.Load(nullptr).size(), 1u);

    // Opening a stored favourite shows the computer and selects the folder below "/".
    EXPECT_TRUE(tree.OpenFavourite(favourites, Y(root / "kits" / "bass")));
    EXPECT_EQ(::Narrow(tree.GetCurrentFolder()), (root / "kits" / "bass").string());
    EXPECT_TRUE(tree.RemoveCurrentFromFavourites(favourites));
    EXPECT_TRUE(favourites.Load(nullptr).empty());

    // A favourite that is gone is offered for removal; "No" keeps it, "Yes" removes it.
    ASSERT_TRUE(favourites.Add(nullptr, Y(root / "gone")));
    // Button 2 is No, button 1 further down is Yes. OpenFavourite answers false for both, since
    // neither opens a folder; only the stored list tells them apart.
    script.Add(2);
    EXPECT_FALSE(tree.OpenFavourite(favourites, Y(root / "gone")));
    EXPECT_EQ(favourites.Load(nullptr).size(), 1u);
    script.Add(1);
    EXPECT_FALSE(tree.OpenFavourite(favourites, Y(root / "gone")));
    EXPECT_TRUE(favourites.Load(nullptr).empty());
    EXPECT_EQ(::Narrow(script.GetRequests().back().message),
              "Directory '" + (root / "gone").string() + "' doesn't exist. Do you want to remove it from the favourites?");
}

// A folder whose name holds a byte that is no UTF-8 is kept as a favourite: it opens and removes
// the same folder after a save and a load, and the file stays readable XML for another reader,
// which sees the byte as U+FFFD.
TEST_F(DirectoryTree, AFavouriteWithANonUtf8ByteNamesTheSameFolderAfterReading) {
    // The byte FF cannot occur in UTF-8, so this name has no exact form as ordinary text.
    const std::string name = "caf\xff";
    fs::create_directories(root / "loops" / name);
    YScriptedDialogPresenter script;
    YDialogPresenterScope scope(script);
    const fs::path file = root / "FavouritePaths.xml";
    const YFavouriteFolders favourites(Y(file));
    YDirectoryTree tree(&YControl::GetRoot(), YString("tree"), Y(root));
    YTreeItem* loops = tree.GetRoot()->GetChild(1);
    tree.ToggleOpen(loops);
    ASSERT_EQ(loops->GetChildCount(), 1);
    // The path is taken from the tree and not typed in, because the point is that the tree's own
    // text form turns back into the same bytes on the disk.
    const YString folder = tree.GetSelectedPath(YDirectoryTree::NodeOf(loops->GetChild(0)));
    ASSERT_EQ(ToHostPath(folder), (root / "loops" / name).string());
    ASSERT_TRUE(tree.SelectPath(folder, false));
    ASSERT_TRUE(tree.AddCurrentToFavourites(favourites));
    // An ordinary path beside the odd one, to show that the two do not disturb each other in the
    // file.
    ASSERT_TRUE(favourites.Add(nullptr, Y(root / "kits")));

    const std::vector<YString> stored = favourites.Load(nullptr);
    ASSERT_EQ(stored.size(), 2u);
    // Compared through ToHostPath, which gives the bytes used on the disk; narrowing the text
    // would not prove that the folder is the same.
    EXPECT_EQ(ToHostPath(stored[0]), (root / "loops" / name).string());
    EXPECT_EQ(ToHostPath(stored[1]), (root / "kits").string());
    EXPECT_FALSE(tree.AddCurrentToFavourites(favourites)) << "found as stored already";
    // Moves the selection away first, so that opening the favourite has something to change.
    ASSERT_TRUE(tree.SelectPath(Y(root / "kits"), false));
    EXPECT_TRUE(tree.OpenFavourite(favourites, stored[0]));
    EXPECT_EQ(ToHostPath(tree.GetCurrentFolder()), (root / "loops" / name).string());

    // Reads the file with Python's XML parser as the other reader. It strips each Path text, joins
    // them with "|" and writes UTF-8 bytes whatever the locale. If Python is absent or the XML
    // cannot be parsed, nothing comes out and the comparison below fails.
    const std::string command =
        "python3 -c \"import sys, xml.etree.ElementTree as e; "
        "sys.stdout.buffer.write('|'.join(p.text.strip() for p in e.parse(sys.argv[1]).getroot()"
        ".iter('Path')).encode())\" '" +
        file.string() + "'";
    std::string read;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        // The output may come in pieces, so it is read until fread gives nothing more.
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) read.append(buffer, n);
        pclose(pipe);
    }
    // EF BF BD is U+FFFD in UTF-8. The tree's own reader got the byte FF back from the same file,
    // so the file must hold it in some form besides this text.
    EXPECT_EQ(read, (root / "loops").string() + "/caf\xef\xbf\xbd|" + (root / "kits").string());

    // The current folder is the odd one, selected by OpenFavourite above, so the entry of "kits"
    // is the one that stays.
    EXPECT_TRUE(tree.RemoveCurrentFromFavourites(favourites));
    ASSERT_EQ(favourites.Load(nullptr).size(), 1u);
    EXPECT_EQ(ToHostPath(favourites.Load(nullptr)[0]), (root / "kits").string());
}

TEST_F(DirectoryTree, FoldersAreCreatedRenamedAndDeletedAfterAsking) {
    YScriptedDialogPresenter script;
    YDialogPresenterScope scope(script);
    YDirectoryTree tree(&YControl::GetRoot(), YString("tree"), Y(root));
    tree.CreateButtons(nullptr);
    ASSERT_NE(tree.FindChild(YString("Documents")), nullptr);
    ASSERT_TRUE(tree.SelectPath(Y(root / "kits"), false));
    // An answer holds the button and the entered text. The spaces around the name are trimmed
    // before the folder is made.
    script.Add(YDialogAnswer{1, "  synths ", {}});
    tree.OnCreateFolder();
    EXPECT_TRUE(fs::is_directory(root / "kits" / "synths"));
    // The new folder becomes the current one, so the next name is taken relative to "synths".
    EXPECT_EQ(::Narrow(tree.GetCurrentFolder()), (root / "kits" / "synths").string());
    // Names that would leave the folder are refused, when creating and when renaming.
    script.Add(YDialogAnswer{1, "../escaped", {}});
    tree.OnCreateFolder();
    // From "kits/synths" the name "../escaped" would have ended up here.
    EXPECT_FALSE(fs::exists(root / "kits" / "escaped"));
    EXPECT_EQ(script.GetRequests().back().kind, YDialogKind::Error);
    script.Add(YDialogAnswer{1, "../../moved", {}});
    tree.OnRenameFolder();
    EXPECT_TRUE(fs::is_directory(root / "kits" / "synths"));
    EXPECT_EQ(script.GetRequests().back().kind, YDialogKind::Error);
    // The refused rename left "synths" selected, so this one works on the same folder, and the
    // selection follows it to its new name.
    script.Add(YDialogAnswer{1, "pads", {}});
    tree.OnRenameFolder();
    EXPECT_TRUE(fs::is_directory(root / "kits" / "pads"));
    EXPECT_EQ(::Narrow(tree.GetCurrentFolder()), (root / "kits" / "pads").string());
    // Delete asks with "No" as the default; "No" keeps the folder, "Yes" deletes it.
    script.Add(2);
    tree.OnDeleteFolder();
    EXPECT_TRUE(fs::is_directory(root / "kits" / "pads"));
    // Index 1 is No, counted from 0; the answers given to the script count from 1.
    EXPECT_EQ(script.GetRequests().back().focusedButton, 1);
    script.Add(1);
    tree.OnDeleteFolder();
    EXPECT_FALSE(fs::exists(root / "kits" / "pads"));
    // The row above takes the selection: the last folder of the previous sibling.
    EXPECT_EQ(::Narrow(tree.GetCurrentFolder()), (root / "kits" / "drums" / "acoustic").string());
}

TEST_F(DirectoryTree, NamesJoinedBySlashesCreateEveryLevelAndEachLevelIsChecked) {
    YScriptedDialogPresenter script;
    YDialogPresenterScope scope(script);
    YDirectoryTree tree(&YControl::GetRoot(), YString("tree"), Y(root));
    // Each refused entry breaks one rule: a ".." part, an empty part in the middle, a slash at the
    // start, a slash at the end, and a part that begins with "-".
    struct Case {
        const char* entered;
        const char* created; // empty: refused with an error box
    } cases[] = {{"one/two/three", "kits/one/two/three"}, {"four/../five", ""}, {"six//seven", ""},
                 {"/eight", ""},                          {"nine/", ""},        {"ten/-eleven", ""}};
    for (const Case& c : cases) {
        // A created folder takes the selection, so "kits" has to be selected again or the next
        // name would be made inside "three".
        ASSERT_TRUE(tree.SelectPath(Y(root / "kits"), false));
        const size_t asked = script.GetRequests().size();
        script.Add(YDialogAnswer{1, YString::FromCString(c.entered), {}});
        tree.OnCreateFolder();
        if (*c.created) {
            EXPECT_TRUE(fs::is_directory(root / c.created)) << c.entered;
            EXPECT_EQ(::Narrow(tree.GetCurrentFolder()), (root / c.created).string()) << c.entered;
            EXPECT_EQ(script.GetRequests().size(), asked + 1) << c.entered;
        } else {
            // Two requests: the question for the name and then the error box. An accepted name
            // leaves it at one.
            ASSERT_EQ(script.GetRequests().size(), asked + 2) << c.entered;
            EXPECT_EQ(script.GetRequests().back().kind, YDialogKind::Error) << c.entered;
        }
    }
    // "four", "six" and "ten" are good names by themselves and must be absent too: the whole entry
    // is checked before the first level is made. The root is searched as well, in case a name
    // landed one level too high.
    for (const char* name : {"four", "five", "six", "eight", "nine", "ten", "-eleven"}) {
        EXPECT_FALSE(fs::exists(root / "kits" / name)) << name;
        EXPECT_FALSE(fs::exists(root / name)) << name;
    }
}

TEST_F(DirectoryTree, TheRenameTitleShowsTheFolderNameAsItIs) {
    // The title is the dialog's window caption, plain text: markup's characters stay themselves.
    YScriptedDialogPresenter script;
    YDialogPresenterScope scope(script);
    fs::create_directories(root / "Bass & <Drums>");
    YDirectoryTree tree(&YControl::GetRoot(), YString("tree"), Y(root));
    ASSERT_TRUE(tree.SelectPath(Y(root / "Bass & <Drums>"), false));
    // Button 0 cancels, so the folder keeps its name and the request is the only thing to look at.
    script.Add(YDialogAnswer{0, YString(), {}}); // Cancel
    tree.OnRenameFolder();
    ASSERT_EQ(script.GetRequests().size(), 1u);
    EXPECT_EQ(::Narrow(script.GetRequests()[0].message), "Rename directory \"Bass & <Drums>\" to");
    // The edit field starts with the present name, also without escapes.
    EXPECT_EQ(::Narrow(script.GetRequests()[0].text), "Bass & <Drums>");
}

TEST_F(DirectoryTree, APathOutsideTheRootSelectsTheRoot) {
    // Rooted at "kits", so that "loops" exists on the disk but lies outside this tree.
    YDirectoryTree tree(&YControl::GetRoot(), YString("tree"), Y(root / "kits"));
    ASSERT_TRUE(tree.SelectPath(Y(root / "kits" / "drums"), false));
    // A sibling of the root, its parent, the top of the file system, and a relative path that
    // merely ends in the root's name.
    for (const fs::path& outside : {root / "loops", root, fs::path("/"), fs::path("elsewhere/kits")}) {
        // Moves the selection off the root each time; otherwise the check after the second path
        // would pass even if nothing happened.
        ASSERT_TRUE(tree.SelectPath(Y(root / "kits" / "bass"), false));
        EXPECT_FALSE(tree.SelectPath(Y(outside), false)) << outside;
        EXPECT_EQ(tree.GetCurrentItem(), tree.GetRoot()) << outside;
    }
}

TEST_F(DirectoryTree, ADeletedFolderLeavesTheSelectionOnTheRowAboveAndItsSiblingsAsTheyWere) {
    YScriptedDialogPresenter script;
    YDialogPresenterScope scope(script);
    // Sorts behind "drums", which makes "drums" the row's previous sibling.
    fs::create_directories(root / "kits" / "strings");
    YDirectoryTree tree(&YControl::GetRoot(), YString("tree"), Y(root));
    int32_t changes = 0;
    tree.GetNotifyEvent(YControl::kOnChange).Add([&](YControl&) { ++changes; });
    // Opens "drums" on the way down, so that there is an open sibling whose state could be lost by
    // the deletion.
    tree.SelectRelativePath(YString("kits/drums/acoustic"), false);
    tree.SelectRelativePath(YString("kits/strings"), false);
    script.Add(1); // Yes
    tree.OnDeleteFolder();
    EXPECT_FALSE(fs::exists(root / "kits" / "strings"));
    // The row above: the open sibling's last folder, still shown under it.
    EXPECT_EQ(::Narrow(tree.GetCurrentFolder()), (root / "kits" / "drums" / "acoustic").string());
    EXPECT_TRUE(tree.ItemOfNode(tree.FindNodeByPath(YString("kits/drums"), false))->IsOpen());
    kwtest::RunWindowSystemTick();
    // Changes are reported at the window system's tick. Two selections and the move after the
    // deletion came before it and count as one.
    EXPECT_EQ(changes, 1);

    // The root row of a tree rooted at a folder deletes that folder and leaves no rows.
    YDirectoryTree rooted(&YControl::GetRoot(), YString("rooted"), Y(root / "loops"));
    ASSERT_EQ(rooted.GetCurrentItem(), rooted.GetRoot());
    script.Add(1);
    rooted.OnDeleteFolder();
    EXPECT_FALSE(fs::exists(root / "loops"));
    EXPECT_EQ(rooted.GetRootNode(), nullptr);
    EXPECT_TRUE(rooted.GetRows().empty());
    // The computer is no folder: nothing is asked.
    YDirectoryTree computer(&YControl::GetRoot(), YString("computer"), YString());
    // The count is taken first because the script has already recorded the two questions above. No
    // answer is queued for this call, as none should be needed.
    const size_t asked = script.GetRequests().size();
    computer.OnDeleteFolder();
    EXPECT_EQ(script.GetRequests().size(), asked);
    EXPECT_NE(computer.GetRootNode(), nullptr);
}

TEST_F(DirectoryTree, TheHomeFolderIsNeverDeletedFromTheTree) {
    YScriptedDialogPresenter script;
    YDialogPresenterScope scope(script);
    // The variable has to be set by now, since a path cannot be made from a null pointer. It names
    // the home folder the tree must refuse to delete.
    const fs::path home = getenv("KW_HOME_DIR");
    fs::create_directories(home / "Documents");
    // Rooted one level above, so that the home folder is an ordinary row and not the root.
    YDirectoryTree tree(&YControl::GetRoot(), YString("tree"), Y(home.parent_path()));
    ASSERT_TRUE(tree.SelectPath(Y(home), false));
    // Yes is ready in the script, so it is not a missing answer that keeps the folder. The last
    // request has to be the error box.
    script.Add(1);
    tree.OnDeleteFolder();
    EXPECT_TRUE(fs::is_directory(home / "Documents"));
    EXPECT_EQ(script.GetRequests().back().kind, YDialogKind::Error);
}

TEST_F(DirectoryTree, TheFavouritesAndDrivesMenusOfferTheirRows) {
    YScriptedDialogPresenter script;
    YDialogPresenterScope scope(script);
    const YFavouriteFolders favourites(Y(root / "FavouritePaths.xml"));
    YDirectoryTree tree(&YControl::GetRoot(), YString("tree"), Y(root));
    // An empty list: only the add and remove rows, no line.
    EXPECT_EQ(tree.MakeFavouritesMenu(favourites)->GetCount(), 2);
    ASSERT_TRUE(tree.SelectPath(Y(root / "loops"), false));
    // 10000 is the add row and 10001, used below, the remove row. Smaller numbers are positions in
    // the paths of the menu.
    tree.OnFavouriteChosen(favourites, 10000);
    ASSERT_TRUE(tree.SelectPath(Y(root / "kits"), false));
    tree.OnFavouriteChosen(favourites, 10000);
    const auto menu = tree.MakeFavouritesMenu(favourites);
    ASSERT_EQ(menu->GetCount(), 5); // two folders, the line, add, remove
    ASSERT_EQ(tree.GetMenuPaths().size(), 2u);
    // "kits" comes first although "loops" was added first, so the rows do not follow the order of
    // adding. Position 1 below is therefore "loops".
    EXPECT_EQ(::Narrow(tree.GetMenuPaths()[0]), (root / "kits").string());
    // Choosing a stored folder selects it; removing takes the current one out.
    tree.OnFavouriteChosen(favourites, 1);
    EXPECT_EQ(::Narrow(tree.GetCurrentFolder()), (root / "loops").string());
    tree.OnFavouriteChosen(favourites, 10001);
    // "loops" was the current folder and is taken out; "kits" stays.
    EXPECT_EQ(favourites.Load(nullptr).size(), 1u);
    tree.OnFavouriteChosen(favourites, 7); // beyond the rows: nothing
    // Adding, choosing and removing through the menu brought up no dialog, not even for the number
    // beyond the rows.
    EXPECT_TRUE(script.GetRequests().empty());

    const auto drives = tree.MakeDrivesMenu();
    // Making the drives menu replaced the two favourite paths: the tree keeps the paths of the
    // menu made last, and a chosen number is looked up there.
    ASSERT_EQ(tree.GetMenuPaths().size(), 1u);
    EXPECT_EQ(::Narrow(tree.GetMenuPaths()[0]), "/");
    tree.OnDriveChosen(0);
    // Choosing a drive gives the tree a new root; it does not just move the selection.
    EXPECT_EQ(::Narrow(tree.GetRootNode()->GetFullPath()), "/");
}

TEST_F(DirectoryTree, RowsStandClearOfThePlaceAndFolderButtons) {
    YControl* window = MakeStyledWindow("trees", {400, 400});
    auto* tree = new YDirectoryTree(window, YString("tree"), Y(root));
    tree->CreateButtons(nullptr);
    // Rectangles include their last pixel, so 0 to 399 is 400 wide. That is also why 1 is taken
    // off the sizes below.
    tree->SetRect({0, 0, 399, 399});
    tree->LayoutChildren();
    const YRect rows = tree->GetContentRect();
    // An empty area for the rows would overlap nothing and let the checks below pass without
    // meaning.
    ASSERT_LE(rows.left, rows.right);
    ASSERT_LE(rows.top, rows.bottom);
    int32_t checked = 0;
    for (YControl* child : tree->GetChildren()) {
        if (!child->IsVisible()) continue;
        const YPoint at = child->GetOffsetInParent();
        const YRect r{at.x, at.y, at.x + child->GetSize().width - 1, at.y + child->GetSize().height - 1};
        // Two rectangles overlap when, on both axes, each begins no later than the other ends. As
        // the edges belong to them, a button ending at 30 and rows beginning at 30 share a column
        // and count as overlapping.
        const bool overlaps = r.left <= rows.right && rows.left <= r.right && r.top <= rows.bottom && rows.top <= r.bottom;
        EXPECT_FALSE(overlaps) << ::Narrow(child->GetName()) << " stands over the rows";
        ++checked;
    }
    EXPECT_GE(checked, 10); // the scroll bar, three folder buttons, five places, drives, favourites
}

TEST_F(DirectoryTree, FolderPicturesFitTheirRows) {
    YControl* window = MakeStyledWindow("trees", {400, 400});
    auto* tree = new YDirectoryTree(window, YString("tree"), Y(root));
    tree->SetRect({0, 0, 399, 399});
    tree->LayoutChildren();
    tree->Actualise();
    const int32_t row = tree->GetRowHeight();
    ASSERT_GT(row, 0);
    YBitmap target({400, 400});
    // The drawer serves for measuring only; what is on the bitmap is not looked at.
    YControlDrawerToYBitmap drawer(&target, tree, tree->GetPaintState(), dynamic_cast<YDrawerStyle*>(&tree->GetStyle()),
                                   false, 0);
    ASSERT_EQ(tree->GetRoot()->GetChildCount(), 2);
    for (int32_t i = 0; i < tree->GetRoot()->GetChildCount(); ++i) {
        YSharedText caption = tree->GetRoot()->GetChild(i)->caption;
        ASSERT_TRUE(caption.Get()->hasIcon);
        YSharedText plain = caption;
        // Edit has to give plain a text of its own. If it still shared the text with caption, the
        // icon would go from both and the widths below would be equal.
        plain.Edit().SetBitmap(nullptr);
        int32_t width = 0, height = 0, plainWidth = 0, plainHeight = 0;
        caption.Edit().GetSize(tree, drawer, width, height);
        plain.Edit().GetSize(tree, drawer, plainWidth, plainHeight);
        // A picture taller than its row spills over the rows around it.
        EXPECT_LE(height, row) << i;
        // The icon must really take up room: with a row of 18 it has to add more than 9 pixels to
        // the caption's width.
        EXPECT_GT(width, plainWidth + row / 2) << i;
    }
}

namespace {
// The names in the order of the rows. A child that NodeOf has no node for is passed over, so the
// result holds folders only.
std::vector<std::string> ChildNames(YTreeItem* item) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < item->GetChildCount(); ++i)
        if (const YDirectoryTreeNode* node = YDirectoryTree::NodeOf(item->GetChild(i))) names.push_back(::Narrow(node->GetName()));
    return names;
}
} // namespace

TEST_F(DirectoryTree, AClosedFolderIsListedAfreshWhenOpenedAgain) {
    YDirectoryTree tree(&YControl::GetRoot(), YString("tree"), Y(root));
    YTreeItem* kits = tree.GetRoot()->GetChild(0);
    tree.ToggleOpen(kits);
    EXPECT_EQ(ChildNames(kits), (std::vector<std::string>{"bass", "drums"}));
    tree.ToggleOpen(kits);
    // The disk changes while the folder is closed. Opening it again must not show the rows
    // remembered from the first time.
    fs::create_directories(root / "kits" / "pads");
    fs::remove_all(root / "kits" / "bass");
    tree.ToggleOpen(kits);
    // The item "kits" itself stays the same object through closing and opening; only its children
    // are made anew.
    EXPECT_EQ(ChildNames(kits), (std::vector<std::string>{"drums", "pads"}));
}

TEST_F(DirectoryTree, RelativePathsFindSelectAndRemoveNodes) {
    YDirectoryTree tree(&YControl::GetRoot(), YString("tree"), Y(root));
    int32_t changes = 0;
    tree.GetNotifyEvent(YControl::kOnChange).Add([&](YControl&) { ++changes; });
    // An empty relative path means the root itself.
    EXPECT_EQ(tree.FindNodeByPath(YString(), false), tree.GetRootNode());
    // Nothing has been opened yet, so the search lists the levels it passes through.
    YDirectoryTreeNode* drums = tree.FindNodeByPath(YString("kits/drums"), false);
    ASSERT_NE(drums, nullptr);
    EXPECT_EQ(::Narrow(drums->GetFullPath()), (root / "kits" / "drums").string());
    EXPECT_EQ(tree.FindNodeByPath(YString("kits/gone/x"), false), nullptr);
    // With true the deepest folder that exists is returned in place of null: "kits", the parent of
    // "drums".
    EXPECT_EQ(tree.FindNodeByPath(YString("kits/gone/x"), true), drums->GetParent());

    tree.SelectRelativePath(YString("kits/drums/acoustic"), true);
    EXPECT_EQ(::Narrow(tree.GetCurrentFolder()), (root / "kits" / "drums" / "acoustic").string());
    kwtest::RunWindowSystemTick();
    EXPECT_EQ(changes, 1);
    // Without a previous sibling the selection falls to the parent.
    tree.RemoveNode(tree.FindNodeByPath(YString("kits/drums/acoustic"), false), false);
    // "acoustic" was the only folder of "drums".
    EXPECT_EQ(::Narrow(tree.GetCurrentFolder()), (root / "kits" / "drums").string());
    EXPECT_EQ(tree.FindNodeByPath(YString("kits/drums/acoustic"), false), nullptr);
    // With one, to the row shown just above: the sibling's last descendant.
    fs::create_directories(root / "kits" / "drums" / "brushes");
    // The folder's new sub-folder shows once it is listed afresh.
    tree.ResetNode(tree.FindNodeByPath(YString("kits/drums"), false));
    tree.SelectRelativePath(YString("loops"), false);
    tree.RemoveNode(tree.FindNodeByPath(YString("loops"), false), true);
    // The way down from the previous sibling goes through two levels: "kits", its last folder
    // "drums", and there "brushes".
    EXPECT_EQ(::Narrow(tree.GetCurrentFolder()), (root / "kits" / "drums" / "brushes").string());
    kwtest::RunWindowSystemTick();
    // The selection moved several times since the last tick, which adds one to the count and not
    // one for each move.
    EXPECT_EQ(changes, 2);
    // The root: no rows remain.
    tree.RemoveNode(tree.GetRootNode(), false);
    EXPECT_EQ(tree.GetRootNode(), nullptr);
    EXPECT_TRUE(tree.GetRows().empty());
}

TEST_F(DirectoryTree, TheRootCaptionAndIconsFollowTheirFlags) {
    YDirectoryTree tree(&YControl::GetRoot(), YString("tree"), Y(root));
    EXPECT_EQ(::Narrow(tree.GetRoot()->GetText()), "Root");
    EXPECT_EQ(tree.GetRoot()->caption.Get()->fontIndex, 2);
    // The height that goes with the icons; the tree without them has 0 below.
    EXPECT_EQ(tree.itemHeight, 18);
    int32_t changes = 0;
    tree.GetNotifyEvent(YControl::kOnChange).Add([&](YControl&) { ++changes; });
    tree.SetRootPath(Y(root / "kits"), true, true);
    EXPECT_EQ(::Narrow(tree.GetRoot()->GetText()), (root / "kits").string());
    EXPECT_EQ(tree.GetRoot()->caption.Get()->fontIndex, 2);
    // The caption goes back to "Root", so the second argument decides each time and nothing of the
    // earlier call sticks.
    tree.SetRootPath(Y(root), false, false);
    EXPECT_EQ(::Narrow(tree.GetRoot()->GetText()), "Root");
    kwtest::RunWindowSystemTick();
    // Both changes of the root came before this tick and are reported once.
    EXPECT_EQ(changes, 1);

    // The last argument turns the icons off for this tree alone; the first tree still has its own.
    YDirectoryTree plain(&YControl::GetRoot(), YString("plain"), Y(root), false);
    EXPECT_EQ(plain.itemHeight, 0);
    EXPECT_FALSE(plain.GetRoot()->GetChild(0)->caption.Get()->hasIcon);
    EXPECT_TRUE(tree.GetRoot()->GetChild(0)->caption.Get()->hasIcon);
}

TEST_F(DirectoryTree, LoadedStateListsTheOpenFoldersAndSelectsByName) {
    // Differs from "kits" by more than case, so the loose match of names below must not pick it.
    // It also shows that sorting ignores case: by bytes the capital K would come first, yet child
    // 0 is still "kits".
    fs::create_directories(root / "Kits2" / "deep");
    YXMLItem state(YString("state"));
    {
        // The block ends this tree, so the one made after it starts closed and has only the saved
        // state to go by.
        YDirectoryTree tree(&YControl::GetRoot(), YString("tree"), Y(root));
        ASSERT_TRUE(tree.SelectPath(Y(root / "kits" / "drums" / "acoustic"), false));
        tree.SaveWindowState(state);
    }
    YDirectoryTree tree(&YControl::GetRoot(), YString("tree"), Y(root));
    int32_t changes = 0;
    tree.GetNotifyEvent(YControl::kOnChange).Add([&](YControl&) { ++changes; });
    tree.LoadWindowState(state);
    EXPECT_EQ(::Narrow(tree.GetCurrentFolder()), (root / "kits" / "drums" / "acoustic").string());
    YTreeItem* kits = tree.GetRoot()->GetChild(0);
    EXPECT_TRUE(kits->IsOpen());
    EXPECT_EQ(ChildNames(kits), (std::vector<std::string>{"bass", "drums"}));
    kwtest::RunWindowSystemTick();
    // Opening the folders and selecting one in them is reported as a single change.
    EXPECT_EQ(changes, 1);

    // Names match without regard to case; a folder gone since is passed over and the selection
    // stops at the deepest folder that is left.
    YXMLItem renamed(YString("state"));
    // The selection is stored as one item for each level of the path, from the top down.
    YXMLItem& way = renamed.AppendSubItem(YString("selected"));
    for (const char* id : {"KITS", "drums", "gone"})
        controlattributes::SetText(way.AppendSubItem(YString("item")), "id", YString::FromCString(id));
    // The open folders form a tree of nested items beside the selection. The root's own flag sits
    // on the state element itself, and a folder without an item counts as closed.
    YXMLItem& open = renamed.AppendSubItem(YString("item"));
    controlattributes::SetText(open, "id", YString("KITS"));
    controlattributes::SetInt8(open, "open", 1);
    controlattributes::SetInt8(renamed, "open", 1);
    tree.LoadWindowState(renamed);
    // "KITS" finds "kits", "drums" matches, and "gone" has no folder, so the selection stays on
    // "drums".
    EXPECT_EQ(::Narrow(tree.GetCurrentFolder()), (root / "kits" / "drums").string());
    // "drums" was open after the first load and has no item in this state, so loading closes it.
    // Being selected does not open it.
    EXPECT_FALSE(tree.GetRoot()->GetChild(0)->GetChild(1)->IsOpen());
}

TEST_F(DirectoryTree, AStyleChangeMeasuresTheRowsAgain) {
    YControl* window = MakeStyledWindow("trees", {400, 400});
    auto* tree = new YDirectoryTree(window, YString("tree"), Y(root));
    window->SetClientControl(tree);
    Open(window);
    const int32_t before = tree->GetRowHeight();
    ASSERT_GT(before, 0);
    // The order matters: the scale is set first, reading the definition again applies it to the
    // style, and only then is the style passed to the open windows.
    style->userScale = 2.0;
    style->ReadDefinition(style->owner);
    windows->UpdateStyle(style.get());
    // One pixel of slack for rounding: a height of 18.6 gives 19, but doubled it is 37.2 and gives
    // 37, not 38.
    EXPECT_GE(tree->GetRowHeight(), before * 2 - 1);
}
