/*
 * Keeps two trees in step: the rows of a tree control and the directory nodes under m_rootNode,
 * which read the file system. A row reaches its node through a raw pointer in its item data, so
 * rows have to go before the nodes they point to. Populate lists a folder and makes its rows on
 * demand, and the path searches call it level by level on the way down. The buttons act on the
 * selected folder or set a new root. The two menus share m_menuPaths, which belongs to the menu
 * made last.
 */
#include "gui/dialogs/windows/files/YDirectoryTree.h"

#include <algorithm>

#include "core/text/YStringCompare.h"
#include "gui/dialogs/YMessageBoxes.h"
#include "gui/dialogs/windows/files/YFavouriteFolders.h"
#include "gui/dialogs/windows/files/YFileIcons.h"
#include "core/YException.h"
#include "core/text/YStringArray.h"
#include "gui/control/YGUITypeRegistry.h"
#include "gui/controls/ControlFactory.h"
#include "gui/controls/YMenuItem.h"
#include "gui/controls/YPopupMenu.h"
#include "system/files/YFileFinder.h"
#include "core/text/YPathText.h"
#include "gui/control/YControlButtons.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/dialogs/windows/YCaptionFlags.h"
#include "gui/dialogs/windows/files/YFileOperations.h"
#include "gui/dialogs/windows/files/YQuotedFolder.h"
#include "system/files/YFile.h"
#include "system/module/YModule.h"

namespace {

// The standard font in italics: the root row is the tree's own, not a folder's name.
constexpr int32_t kFontItalic = 2;

// Ties a row to its directory node without owning it: the node belongs to its parent node, or to
// m_rootNode for the root. Code that destroys nodes has to delete the rows linked to them first.
struct YNodeLink : YTreeItemData {
    explicit YNodeLink(YDirectoryTreeNode* n) : node(n) {}
    YDirectoryTreeNode* node;
};

// Whether the text starts with the folder path as a whole path component.
bool StartsWithFolder(const YString& path, const YString& folder) {
    // The character after the prefix decides: "/home" holds "/home/a" but not "/homework", whose
    // next character is "w". A folder that itself ends in "/", such as "/", needs no further
    // separator. An empty folder holds nothing.
    if (folder.IsEmpty() || path.GetLength() < folder.GetLength()) return false;
    if (path.Mid(0, folder.GetLength()).CompareNoCase(folder) != 0) return false;
    return path.GetLength() == folder.GetLength() || folder.GetAt(folder.GetLength() - 1) == u'/' ||
           path.GetAt(folder.GetLength()) == u'/';
}

} // namespace

YDirectoryTree::YDirectoryTree(YControl* parent, const YString& name, const YString& rootPath, bool icons)
    : YTreeControl(parent, name), m_icons(icons) {
    treeFlags = kOwnsTree | kShowRoot;
    // Folder pictures need the room of a full icon.
    if (icons && itemHeight <= 17) itemHeight = 18;
    // The first root is built without a notification. It takes its options from m_icons, which the
    // initialiser list has already set.
    SetRootPath(rootPath, false, false);
}

void YDirectoryTree::LoadDescription(const YXMLItem& item) {
    // The folders come from the file system: a description gives the list settings only.
    LoadListSettings(item);
    Actualise();
}

namespace {
YControl* MakeDirectoryTree(YControl* parent, const YXMLItem& item, bool add) {
    return CreateDescribed(parent, item, add,
                           [](YControl* p) { return new YDirectoryTree(p, YString(), YString(), true); });
}
} // namespace

void RegisterDirectoryTree(YGUITypeRegistry& registry) {
    registry.RegisterElement(YString("directorytree"), &MakeDirectoryTree);
}

YDirectoryTreeNode* YDirectoryTree::NodeOf(const YTreeItem* item) {
    const auto* link = item ? dynamic_cast<const YNodeLink*>(item->data.get()) : nullptr;
    return link ? link->node : nullptr;
}

YString YDirectoryTree::GetItemStateName(const YTreeItem* item) const {
    const YDirectoryTreeNode* node = NodeOf(item);
    return node ? node->GetName() : YString();
}

void YDirectoryTree::SetRootPath(const YString& rootPath, bool notify, bool pathCaption) {
    // The options are read before m_rootNode is replaced, so a later root keeps those of the one
    // before it. Only a tree without a root node derives them from m_icons.
    const uint8_t options = m_rootNode ? m_rootNode->GetOptions() : (m_icons ? YDirectoryTreeNode::kLoadSettings : 0);
    YTreeItem* root = CreateRoot();
    m_rootNode = std::make_unique<YDirectoryTreeNode>(rootPath, options, 0);
    const bool showPath = pathCaption && !rootPath.IsEmpty();
    root->caption = YSharedText(showPath ? rootPath : YString("Root"), kOneLineCentred);
    root->caption.Edit().fontIndex = kFontItalic;
    root->data = std::make_unique<YNodeLink>(m_rootNode.get());
    // The root is listed at once, before it is opened, because SelectPath looks through its rows
    // for a top entry without listing them itself.
    Populate(root);
    root->SetOpen(true);
    Actualise();
    if (notify) PostChange();
}

YTreeItem* YDirectoryTree::AddNodeItem(YTreeItem* parent, YDirectoryTreeNode* node) {
    YSharedText caption(node->GetDisplayText(), kOneLineCentred);
    // A negative font index means that the folder has no font of its own and the caption keeps the
    // default.
    if (node->GetFontIndex() >= 0) caption.Edit().fontIndex = node->GetFontIndex();
    if (m_icons)
        if (const YBitmap* icon = GetFileIcon(node->GetFullPath())) caption.Edit().SetBitmap(icon);
    YTreeItem* item = parent->AddChild(caption);
    item->data = std::make_unique<YNodeLink>(node);
    item->SetOpen(false);
    // A folder with sub-folders gets a stand-in child, so that it shows an expander; opening it
    // lists the folder.
    if (!node->IsLeaf()) item->AddChild(YSharedText(YString(), kOneLineCentred));
    return item;
}

// Brings an item's rows in line with its node. Nothing is scanned again for a node already listed,
// so node pointers held by callers stay valid; a fresh look at the disk needs the node's
// DeleteChildren first, as in Relist and ForgetListing.
void YDirectoryTree::Populate(YTreeItem* item) {
    YDirectoryTreeNode* node = NodeOf(item);
    if (!node) return;
    if (node->IsListed() && (node->GetChildCount() == 0 || (item->HasChildren() && NodeOf(item->GetChild(0))))) {
        if (node->GetChildCount() == 0 && item->HasChildren()) DeleteChildren(item);
        return;
    }
    DeleteChildren(item);
    node->EnsureChildren();
    for (int32_t i = 0; i < node->GetChildCount(); ++i) AddNodeItem(item, node->GetChild(i));
    RebuildVisibleRows();
}

void YDirectoryTree::ForgetListing(YTreeItem* item) {
    YDirectoryTreeNode* node = NodeOf(item);
    if (!node) return;
    DeleteChildren(item);
    // Dropping the listing also clears the node's probe result, so the IsLeaf call below looks at
    // the disk again and the expander reflects the folder as it is now.
    node->DeleteChildren();
    if (!node->IsLeaf()) item->AddChild(YSharedText(YString(), kOneLineCentred));
    RebuildVisibleRows();
}

void YDirectoryTree::OnItemClosed(YTreeItem* item) { ForgetListing(item); }

// The item and its node survive, but every pointer to a descendant of the node is invalid
// afterwards.
void YDirectoryTree::ResetNode(YDirectoryTreeNode* node) {
    YTreeItem* item = ItemOfNode(node);
    if (!item) return;
    item->SetOpen(false);
    item->SetCheck(0);
    DeleteChildren(item);
    node->DeleteChildren();
    Populate(item);
}

void YDirectoryTree::ResetForStateLoad(YTreeItem* root) { ResetNode(NodeOf(root)); }

// Collects the way from the node up to its root, then follows it down through the rows, making
// missing ones at each level. For a node two levels down the way is node, parent, root, and the
// descent starts with the parent. The root node itself needs no step and gives the root item.
YTreeItem* YDirectoryTree::ItemOfNode(const YDirectoryTreeNode* node) {
    if (!node || !GetRoot()) return nullptr;
    std::vector<const YDirectoryTreeNode*> way;
    for (const YDirectoryTreeNode* n = node; n; n = n->GetParent()) way.push_back(n);
    // A way that ends at another root belongs to another tree, or to one that SetRootPath has
    // replaced.
    if (way.back() != m_rootNode.get()) return nullptr;
    YTreeItem* item = GetRoot();
    for (auto it = way.rbegin() + 1; it != way.rend(); ++it) {
        Populate(item);
        YTreeItem* next = nullptr;
        for (int32_t i = 0; i < item->GetChildCount() && !next; ++i)
            if (NodeOf(item->GetChild(i)) == *it) next = item->GetChild(i);
        if (!next) return nullptr;
        item = next;
    }
    return item;
}

// Follows the path piece by piece, with node and item moving down together. For "Music/Loops" the
// first piece covers positions 0 to 5, the second 6 to 11, and reaching the end of the text
// returns the node.
YDirectoryTreeNode* YDirectoryTree::FindNodeByPath(const YString& relativePath, bool deepest) {
    YTreeItem* item = GetRoot();
    YDirectoryTreeNode* node = m_rootNode.get();
    if (!item || !node) return nullptr;
    Populate(item);
    if (relativePath.IsEmpty()) return node;
    int32_t start = 0;
    for (;;) {
        int32_t end = start;
        while (end < relativePath.GetLength() && relativePath.GetAt(end) != u'/') ++end;
        const int32_t index = node->FindChild(relativePath.Mid(start, end - start));
        if (index < 0) return deepest ? node : nullptr;
        node = node->GetChild(index);
        item = ItemOfNode(node);
        // FindChild searches only what is already listed, so each folder is listed before the next
        // piece is looked up in it.
        Populate(item);
        if (end >= relativePath.GetLength()) return node;
        start = end + 1;
    }
}

void YDirectoryTree::SelectRelativePath(const YString& relativePath, bool notify) {
    YTreeItem* item = ItemOfNode(FindNodeByPath(relativePath, true));
    if (!item) return;
    bool opened = false;
    // Only the ancestors are opened; the target keeps its own state. The rows are brought up to
    // date before scrolling, since a target below a closed folder had no visible row.
    for (YTreeItem* a = item->GetParent(); a; a = a->GetParent())
        if (!a->IsOpen()) {
            ListChildren(a);
            a->SetOpen(true);
            opened = true;
        }
    if (opened) Actualise();
    ScrollToNode(item);
    // An item that is already current is not selected again, so no change is posted for it.
    if (item != GetCurrentItem()) SelectItem(item, notify);
}

// Destroys the node and everything below it, so the caller must not use the pointer afterwards. A
// node of another tree is ignored.
void YDirectoryTree::RemoveNode(YDirectoryTreeNode* node, bool notify) {
    YTreeItem* item = ItemOfNode(node);
    if (!item) return;
    if (node == m_rootNode.get()) {
        // Whether something was selected has to be asked before the rows go, because the change is
        // posted only if a selection was lost.
        const bool hadSelection = GetCurrentItem() != nullptr;
        DeleteRoot();
        m_rootNode.reset();
        if (hadSelection && notify) PostChange();
        return;
    }
    bool holdsSelection = false;
    // Climbs from the selected row to the root; the selection is affected when the removed item is
    // that row or one of its ancestors. Without a selection the loop does not run.
    for (const YTreeItem* i = GetCurrentItem(); i; i = i->GetParent()) holdsSelection |= i == item;
    if (holdsSelection) {
        // The row above takes the selection: the previous sibling's last descendant, else the parent.
        YDirectoryTreeNode* next = node->GetPrevious();
        if (next) {
            for (;;) {
                next->EnsureChildren();
                if (next->GetChildCount() == 0) break;
                next = next->GetChild(next->GetChildCount() - 1);
            }
        } else {
            next = node->GetParent();
        }
        // The new selection is made while the old row still exists, so the selection never rests
        // on a deleted item.
        YTreeItem* nextItem = ItemOfNode(next);
        if (nextItem && nextItem != GetCurrentItem()) SelectItem(nextItem, notify);
    }
    // The parent cannot be null here: ItemOfNode has shown that the node is in this tree, and the
    // root was dealt with above.
    YDirectoryTreeNode* parent = node->GetParent();
    int32_t index = parent->GetChildCount() - 1;
    while (index >= 0 && parent->GetChild(index) != node) --index;
    // The row goes first, as its link points to the node that RemoveChildAt destroys.
    RemoveItem(item);
    if (index >= 0) parent->RemoveChildAt(index);
    Actualise();
}

YString YDirectoryTree::GetCurrentFolder() const {
    if (const YDirectoryTreeNode* node = NodeOf(GetCurrentItem())) return node->GetFullPath();
    return m_rootNode ? m_rootNode->GetFullPath() : YString();
}

YString YDirectoryTree::GetSelectedPath(const YDirectoryTreeNode* node) const {
    if (!node) node = NodeOf(GetCurrentItem());
    return node ? node->GetFullPath() : YString();
}

// Finds the item to start from, then walks the rest of the path down by folder name. A missing
// folder ends the walk but still counts as success: for "/home/user/old" without "old",
// "/home/user" is selected and the result is true.
bool YDirectoryTree::SelectPath(const YString& path, bool notify) {
    YTreeItem* item = GetRoot();
    if (!item) return false;
    YString rest = path;
    const YString rootPath = m_rootNode->GetFullPath();
    if (rootPath.IsEmpty()) {
        // The computer: the longest top entry ("/" or a special place) that holds the path.
        YTreeItem* best = nullptr;
        // The longest match wins, so that the way down is the shortest. With the entries "/" and
        // "/home/user", the path "/home/user/Music" starts at the second and leaves "/Music" to
        // walk.
        for (int32_t i = 0; i < item->GetChildCount(); ++i) {
            const YDirectoryTreeNode* node = NodeOf(item->GetChild(i));
            if (node && StartsWithFolder(path, node->GetFullPath()) &&
                (!best || node->GetFullPath().GetLength() > NodeOf(best)->GetFullPath().GetLength()))
                best = item->GetChild(i);
        }
        if (!best) return SelectRootOfOutsidePath(notify);
        item = best;
        rest = path.Mid(NodeOf(best)->GetFullPath().GetLength(), path.GetLength());
    } else {
        if (!StartsWithFolder(path, rootPath)) return SelectRootOfOutsidePath(notify);
        rest = path.Mid(rootPath.GetLength(), path.GetLength());
    }
    int32_t start = 0;
    while (start < rest.GetLength()) {
        int32_t end = start;
        while (end < rest.GetLength() && rest.GetAt(end) != u'/') ++end;
        // Empty pieces are skipped, so the leading "/" of the rest, a doubled "/" and a trailing
        // one do no harm.
        if (end > start) {
            Populate(item);
            const YString name = rest.Mid(start, end - start);
            YTreeItem* next = nullptr;
            for (int32_t i = 0; i < item->GetChildCount() && !next; ++i)
                if (const YDirectoryTreeNode* node = NodeOf(item->GetChild(i)))
                    if (CompareNatural(node->GetName(), name) == 0) next = item->GetChild(i);
            if (!next) break;
            item = next;
        }
        start = end + 1;
    }
    // The rows above the target were filled on the way down and only need opening. The visible
    // rows are rebuilt before GetRowOf, because the target may have been hidden under a closed
    // folder until now.
    for (YTreeItem* a = item->GetParent(); a; a = a->GetParent()) a->SetOpen(true);
    RebuildVisibleRows();
    SelectRow(GetRowOf(item), notify);
    ScrollToNode(item);
    Actualise();
    return true;
}

bool YDirectoryTree::SelectRootOfOutsidePath(bool notify) {
    // A path outside the tree has no way down: it stops at the root, as a missing folder stops
    // at the deepest one that exists.
    YTreeItem* root = GetRoot();
    // When the root is already selected nothing happens, and no change is posted even with notify
    // set.
    if (GetCurrentItem() != root) {
        RebuildVisibleRows();
        SelectRow(GetRowOf(root), notify);
        ScrollToNode(root);
        Actualise();
    }
    return false;
}

bool YDirectoryTree::AddCurrentToFavourites(const YFavouriteFolders& favourites) {
    return favourites.Add(this, GetCurrentFolder());
}

bool YDirectoryTree::RemoveCurrentFromFavourites(const YFavouriteFolders& favourites) {
    return favourites.Remove(this, GetCurrentFolder());
}

bool YDirectoryTree::OpenFavourite(const YFavouriteFolders& favourites, const YString& path) {
    if (YFile::DirectoryExists(path)) {
        // A favourite can lie outside the present root, so the tree first goes back to the
        // computer, from which SelectPath starts at the longest matching entry.
        SetRootPath(YString(), true, true);
        return SelectPath(path, true);
    }
    // The result is false whatever the answer, since no folder was opened.
    if (ShowQuestion(this, Quoted("Directory '", path, "' doesn't exist. Do you want to remove it from the favourites?"),
                     true, YString()))
        favourites.Remove(this, path, true);
    return false;
}

// --- Buttons and folder operations ---

namespace {

constexpr int32_t kStdIconDriveButton = 44;
constexpr int32_t kStdIconHeart = 109;

// Cuts every character up to and including the space from both ends, so tabs and line breaks go
// too. The second loop stops at start, and a text of blanks alone gives an empty string.
YString TrimmedText(const YString& text) {
    int32_t start = 0, end = text.GetLength();
    while (start < end && text.GetAt(start) <= u' ') ++start;
    while (end > start && text.GetAt(end - 1) <= u' ') --end;
    return text.Mid(start, end - start);
}

} // namespace

void YDirectoryTree::CreateButtons(YLayout* layout) {
    if (!layout) layout = new YSideLayout(this, YSideLayout::kBottom);
    const std::pair<const char*, void (YDirectoryTree::*)()> operations[] = {
        {"create", &YDirectoryTree::OnCreateFolder},
        {"rename", &YDirectoryTree::OnRenameFolder},
        {"delete", &YDirectoryTree::OnDeleteFolder}};
    const char* captions[] = {"Create", "Rename", "Delete"};
    for (size_t i = 0; i < 3; ++i) {
        YControl* button = MakeButton(this, YString::FromCString(operations[i].first),
                                      YSharedText(captions[i], kOneLineCentred));
        // The member pointer is copied into the handler, because the table is local to this
        // function and gone by the time of a click.
        button->GetClickEvent(kClick).Add([this, handler = operations[i].second](YControl&) { (this->*handler)(); });
        layout->AddChild(button);
    }
    auto* places = new YSideLayout(this, YSideLayout::kLeft);
    const std::pair<const char*, int32_t> placeKinds[] = {
        {"Root", -1}, {"Home", 2}, {"Desktop", 12}, {"Documents", 4}, {"Downloads", 16}};
    for (const auto& [caption, kind] : placeKinds) {
        // The path is looked up once, when the buttons are made, and each handler keeps its own
        // copy. "Root" has no special folder; its empty path stands for the computer.
        const YString path = kind < 0 ? YString() : YModule::GetSpecialFolder(kind);
        YControl* button = MakeButton(this, YString::FromCString(caption), YSharedText(caption, kOneLineCentred));
        button->GetClickEvent(kClick).Add([this, path](YControl&) {
            SetRootPath(path, true, true);
        });
        places->AddChild(button);
    }
    YSharedText drivesCaption, favouritesCaption;
    YSharedText::CreateFromCString(drivesCaption, "Drives", kStdIconDriveButton, 3);
    YSharedText::CreateFromCString(favouritesCaption, "Favourites", kStdIconHeart, 3);
    YControl* drives = MakeButton(this, YString("Drives"), drivesCaption);
    drives->colorize = 0xFF007F1B;
    drives->GetClickEvent(kClick).Add([this](YControl&) {
        std::unique_ptr<YPopupMenu> menu = MakeDrivesMenu();
        // MakeDrivesMenu has just refilled m_menuPaths, so an empty list means a menu without
        // rows, which is not shown.
        if (!m_menuPaths.empty()) ShowMenu(std::move(menu), [this](int64_t value) { OnDriveChosen(value); });
    });
    places->AddChild(drives);
    YControl* favourites = MakeButton(this, YString("Favourites"), favouritesCaption);
    favourites->colorize = 0xFF7F0000;
    favourites->GetClickEvent(kClick).Add([this](YControl&) {
        // The menu answers after this handler has returned, so the favourites have to outlive it;
        // the static object is shared by all trees.
        static const YFavouriteFolders stored;
        ShowMenu(MakeFavouritesMenu(stored), [this](int64_t value) { OnFavouriteChosen(stored, value); });
    });
    places->AddChild(favourites);
}

// Unlike ResetNode, this works on a known item and leaves its open state and check mark alone.
// Node pointers below it become invalid.
void YDirectoryTree::Relist(YTreeItem* item) {
    YDirectoryTreeNode* node = NodeOf(item);
    if (!node) return;
    DeleteChildren(item);
    node->DeleteChildren();
    Populate(item);
}

void YDirectoryTree::OnCreateFolder() {
    YString text;
    if (!ShowEditDialog(this, YString("Enter new directory name"), text, true)) return;
    text = TrimmedText(text);
    YTreeItem* base = GetCurrentItem() ? GetCurrentItem() : GetRoot();
    YDirectoryTreeNode* node = NodeOf(base);
    if (!node) return;
    // Names joined by "/" make one folder below the other; each must be a plain name.
    YString refusal = CheckNewName(text);
    if (!text.IsEmpty() && text.GetAt(0) != u'/' && text.GetAt(text.GetLength() - 1) != u'/') {
        refusal = YString();
        for (int32_t start = 0; start <= text.GetLength() && refusal.IsEmpty();) {
            int32_t end = start;
            while (end < text.GetLength() && text.GetAt(end) != u'/') ++end;
            refusal = CheckNewName(text.Mid(start, end - start));
            start = end + 1;
        }
    }
    if (!refusal.IsEmpty()) {
        ShowErrorMessage(this, refusal, YString());
        return;
    }
    const YString path = CombinePaths(node->GetFullPath(), text);
    try {
        YFile::CreatePath(path);
    } catch (const YException& e) {
        ShowErrorMessage(this, EscapeMarkup(e.GetMessage()), YString());
    }
    // This also runs after a failure, as part of the path may have been created. The listing has
    // to be renewed first, since a listed node is not scanned again; SelectPath then stops at the
    // deepest folder that exists.
    Relist(base);
    SelectPath(path, true);
}

void YDirectoryTree::OnRenameFolder() {
    YTreeItem* item = GetCurrentItem();
    YDirectoryTreeNode* node = NodeOf(item);
    // The root row is excluded, as its caption belongs to the tree and its path is the start of
    // every other one.
    if (!node || item == GetRoot() || !node->GetParent()) return;
    YString text = node->GetName();
    // The title is the dialog's caption, plain text: the name is shown as it is.
    YString title("Rename directory \"");
    title.Append(node->GetName());
    title.Append(YString("\" to"));
    if (!ShowEditDialog(this, title, text, true)) return;
    text = TrimmedText(text);
    try {
        // The entry on disk is renamed first: if that throws, node and caption keep the old name.
        // The old path also has to be built before SetName, because GetFullPath puts it together
        // from the nodes' names.
        RenameEntry(node->GetFullPath(), text);
        node->SetName(text);
        item->caption = YSharedText(text, kOneLineCentred);
        // Every node below keeps its name; their paths follow from the new one.
    } catch (const YException& e) {
        ShowErrorMessage(this, EscapeMarkup(e.GetMessage()), YString());
    }
    Actualise();
    PostChange();
}

void YDirectoryTree::OnDeleteFolder() {
    YDirectoryTreeNode* node = NodeOf(GetCurrentItem());
    if (!node) return;
    const YString path = node->GetFullPath();
    // The root of the computer is no folder.
    if (path.IsEmpty()) return;
    YString question("Are you sure you want to delete directory<p><p singleline=1><cred>");
    // The question is markup, so the name is escaped, unlike in the plain title of the rename
    // dialog.
    question.Append(EscapeMarkup(node->GetName()));
    question.Append(YString("</cred><p><p>and all subdirectories?"));
    if (!ShowQuestion(this, question, false, YString())) return;
    try {
        DeleteEntry(path);
    } catch (const YException& e) {
        ShowErrorMessage(this, EscapeMarkup(e.GetMessage()), YString());
        return;
    }
    // The selection moves to the row above; the other folders stay open as they were.
    RemoveNode(node, false);
    Actualise();
    PostChange();
}

// --- The "Drives" and "Favourites" menus ---

namespace {
constexpr int32_t kStdIconDirectory = 42;
constexpr int32_t kStdIconDrive = 44;
constexpr int32_t kStdIconAdd = 12;
constexpr int32_t kStdIconDelete = 13;
// Rows for folders carry their index as value, so the two commands need values beyond the indexes
// in use.
constexpr int64_t kAddFavourite = 10000;
constexpr int64_t kRemoveFavourite = 10001;
} // namespace

std::unique_ptr<YPopupMenu> YDirectoryTree::MakeFavouritesMenu(const YFavouriteFolders& favourites) {
    // The list is kept because a choice comes back only as an index into it; making either menu
    // again gives the indexes a new meaning.
    m_menuPaths = favourites.LoadSorted(this);
    auto menu = std::make_unique<YPopupMenu>(this, YString("FavouritesMenu"));
    for (size_t i = 0; i < m_menuPaths.size(); ++i)
        menu->AddItem(new YMenuItem(m_menuPaths[i], kStdIconDirectory, static_cast<int64_t>(i), false));
    if (!m_menuPaths.empty()) menu->AddSeparator();
    menu->AddItem(new YMenuItem(YString("Add selected directory to favourites"), kStdIconAdd, kAddFavourite, false));
    menu->AddItem(
        new YMenuItem(YString("Remove selected directory from favourites"), kStdIconDelete, kRemoveFavourite, false));
    return menu;
}

std::unique_ptr<YPopupMenu> YDirectoryTree::MakeDrivesMenu() {
    YStringArray drives;
    AddLogicalDrives(drives);
    m_menuPaths.clear();
    auto menu = std::make_unique<YPopupMenu>(this, YString("DrivesMenu"));
    for (int32_t i = 0; i < drives.GetCount(); ++i) {
        m_menuPaths.push_back(drives[i]);
        menu->AddItem(new YMenuItem(drives[i], kStdIconDrive, i, false));
    }
    return menu;
}

void YDirectoryTree::OnFavouriteChosen(const YFavouriteFolders& favourites, int64_t value) {
    if (value < 0) return;
    // The two commands are tested before the bounds of m_menuPaths, which their values normally
    // exceed. A value that fits neither does nothing.
    if (value == kAddFavourite) {
        AddCurrentToFavourites(favourites);
    } else if (value == kRemoveFavourite) {
        RemoveCurrentFromFavourites(favourites);
    } else if (value < static_cast<int64_t>(m_menuPaths.size())) {
        // A copy is passed on: OpenFavourite uses the path across a question box and change
        // events, while making a menu replaces m_menuPaths.
        const YString path = m_menuPaths[size_t(value)];
        OpenFavourite(favourites, path);
    }
}

void YDirectoryTree::OnDriveChosen(int64_t value) {
    if (value < 0 || value >= static_cast<int64_t>(m_menuPaths.size())) return;
    SetRootPath(m_menuPaths[size_t(value)], true, true);
}

// The menu is modeless, so it has to live on after this call; m_menu owns it until the next menu
// takes its place. That keeps the raw pointer in the close handler valid when the choice is read
// from it.
void YDirectoryTree::ShowMenu(std::unique_ptr<YPopupMenu> menu, std::function<void(int64_t)> chosen) {
    if (m_menu) m_menu->HideWindow();
    m_menu = std::move(menu);
    YPopupMenu* shown = m_menu.get();
    shown->GetNotifyEvent(kOnClose).Add([shown, chosen](YControl&) { chosen(shown->GetResult()); });
    shown->ShowModeless();
}
