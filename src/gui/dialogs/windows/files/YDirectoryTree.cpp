#include "gui/dialogs/windows/files/YDirectoryTree.h"

#include "core/text/YStringCompare.h"
#include "gui/dialogs/YMessageBoxes.h"
#include "gui/dialogs/windows/files/YFavouriteFolders.h"
#include "gui/dialogs/windows/files/YFileIcons.h"
#include "core/YException.h"
#include "core/text/YStringArray.h"
#include "gui/controls/YMenuItem.h"
#include "gui/controls/YPopupMenu.h"
#include "system/files/YFileFinder.h"
#include "core/text/YPathText.h"
#include "gui/control/YControlButtons.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/dialogs/windows/files/YFileOperations.h"
#include "system/files/YFile.h"
#include "system/module/YModule.h"

namespace {

constexpr uint8_t kOneLineCentred = 24;

struct YNodeLink : YTreeItemData {
    explicit YNodeLink(YDirectoryTreeNode* n) : node(n) {}
    YDirectoryTreeNode* node;
};

// Whether the text starts with the folder path as a whole path component.
bool StartsWithFolder(const YString& path, const YString& folder) {
    if (folder.IsEmpty() || path.GetLength() < folder.GetLength()) return false;
    if (path.Mid(0, folder.GetLength()).CompareNoCase(folder) != 0) return false;
    return path.GetLength() == folder.GetLength() || folder.GetAt(folder.GetLength() - 1) == u'/' ||
           path.GetAt(folder.GetLength()) == u'/';
}

YString Quoted(const char* before, const YString& folder, const char* after) {
    YString text = YString::FromCString(before);
    // Folder names come from the file system: shown as they are, never read as markup.
    text.Append(EscapeMarkup(folder));
    text.Append(YString::FromCString(after));
    return text;
}

} // namespace

YDirectoryTree::YDirectoryTree(YControl* parent, const YString& name, const YString& rootPath)
    : YTreeControl(parent, name) {
    treeFlags = kOwnsTree | kShowRoot;
    SetRootPath(rootPath);
}

void YDirectoryTree::OnItemOpening(YTreeItem* item) { Populate(item); }

YDirectoryTreeNode* YDirectoryTree::NodeOf(const YTreeItem* item) {
    const auto* link = item ? dynamic_cast<const YNodeLink*>(item->data.get()) : nullptr;
    return link ? link->node : nullptr;
}

void YDirectoryTree::SetRootPath(const YString& rootPath) {
    YTreeItem* root = CreateRoot();
    m_rootNode = std::make_unique<YDirectoryTreeNode>(rootPath, YDirectoryTreeNode::kLoadSettings, 0);
    root->caption = YSharedText(rootPath.IsEmpty() ? YString("Root") : rootPath, kOneLineCentred);
    root->data = std::make_unique<YNodeLink>(m_rootNode.get());
    Populate(root);
    RebuildRows();
    Actualise();
}

YTreeItem* YDirectoryTree::AddNodeItem(YTreeItem* parent, YDirectoryTreeNode* node) {
    YSharedText caption(node->GetDisplayText(), kOneLineCentred);
    if (node->GetFontIndex() >= 0) caption.Edit().fontIndex = node->GetFontIndex();
    if (const YBitmap* icon = GetFileIcon(node->GetFullPath())) caption.Edit().SetBitmap(icon);
    YTreeItem* item = parent->AddChild(caption);
    item->data = std::make_unique<YNodeLink>(node);
    item->SetOpen(false);
    // A folder with sub-folders gets a stand-in child, so that it shows an expander; opening it
    // lists the folder.
    if (!node->IsLeaf()) item->AddChild(YSharedText(YString(), kOneLineCentred));
    return item;
}

void YDirectoryTree::Populate(YTreeItem* item) {
    YDirectoryTreeNode* node = NodeOf(item);
    if (!node) return;
    if (node->IsListed() && item->HasChildren() && NodeOf(item->GetChild(0))) return;
    DeleteChildren(item);
    node->EnsureChildren();
    for (int32_t i = 0; i < node->GetChildCount(); ++i) AddNodeItem(item, node->GetChild(i));
    item->SetOpen(true);
    RebuildRows();
}

YString YDirectoryTree::GetCurrentFolder() const {
    if (const YDirectoryTreeNode* node = NodeOf(GetCurrentItem())) return node->GetFullPath();
    return m_rootNode ? m_rootNode->GetFullPath() : YString();
}

bool YDirectoryTree::SelectPath(const YString& path, bool notify) {
    YTreeItem* item = GetRoot();
    if (!item) return false;
    YString rest = path;
    const YString rootPath = m_rootNode->GetFullPath();
    if (rootPath.IsEmpty()) {
        // The computer: the longest top entry ("/" or a special place) that holds the path.
        YTreeItem* best = nullptr;
        for (int32_t i = 0; i < item->GetChildCount(); ++i) {
            const YDirectoryTreeNode* node = NodeOf(item->GetChild(i));
            if (node && StartsWithFolder(path, node->GetFullPath()) &&
                (!best || node->GetFullPath().GetLength() > NodeOf(best)->GetFullPath().GetLength()))
                best = item->GetChild(i);
        }
        if (!best) return false;
        item = best;
        rest = path.Mid(NodeOf(best)->GetFullPath().GetLength(), path.GetLength());
    } else {
        if (!StartsWithFolder(path, rootPath)) return false;
        rest = path.Mid(rootPath.GetLength(), path.GetLength());
    }
    int32_t start = 0;
    while (start < rest.GetLength()) {
        int32_t end = start;
        while (end < rest.GetLength() && rest.GetAt(end) != u'/') ++end;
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
    for (YTreeItem* a = item->GetParent(); a; a = a->GetParent()) a->SetOpen(true);
    RebuildRows();
    SelectRow(GetRowOf(item), notify);
    MakeItemVisible(item);
    Actualise();
    return true;
}

bool YDirectoryTree::AddCurrentToFavourites(const YFavouriteFolders& favourites) {
    return favourites.Add(this, GetCurrentFolder());
}

bool YDirectoryTree::RemoveCurrentFromFavourites(const YFavouriteFolders& favourites) {
    return favourites.Remove(this, GetCurrentFolder());
}

bool YDirectoryTree::OpenFavourite(const YFavouriteFolders& favourites, const YString& path) {
    if (YFile::DirectoryExists(path)) {
        SetRootPath(YString());
        return SelectPath(path, true);
    }
    if (ShowQuestion(this, Quoted("Directory '", path, "' doesn't exist. Do you want to remove it from the favourites?"),
                     true, YString()))
        favourites.Remove(this, path, true);
    return false;
}

// --- Buttons and folder operations ---

namespace {

constexpr int32_t kStdIconDriveButton = 44;
constexpr int32_t kStdIconHeart = 109;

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
        button->GetClickEvent(kClick).Add([this, handler = operations[i].second](YControl&) { (this->*handler)(); });
        layout->AddChild(button);
    }
    auto* places = new YSideLayout(this, YSideLayout::kLeft);
    const std::pair<const char*, int32_t> placeKinds[] = {
        {"Root", -1}, {"Home", 2}, {"Desktop", 12}, {"Documents", 4}, {"Downloads", 16}};
    for (const auto& [caption, kind] : placeKinds) {
        const YString path = kind < 0 ? YString() : YModule::GetSpecialFolder(kind);
        YControl* button = MakeButton(this, YString::FromCString(caption), YSharedText(caption, kOneLineCentred));
        button->GetClickEvent(kClick).Add([this, path](YControl&) {
            SetRootPath(path);
            PostChange();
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
        if (!m_menuPaths.empty()) ShowMenu(std::move(menu), [this](int64_t value) { OnDriveChosen(value); });
    });
    places->AddChild(drives);
    YControl* favourites = MakeButton(this, YString("Favourites"), favouritesCaption);
    favourites->colorize = 0xFF7F0000;
    favourites->GetClickEvent(kClick).Add([this](YControl&) {
        static const YFavouriteFolders stored;
        ShowMenu(MakeFavouritesMenu(stored), [this](int64_t value) { OnFavouriteChosen(stored, value); });
    });
    places->AddChild(favourites);
}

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
    const YString refusal = CheckNewName(text);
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
    Relist(base);
    SelectPath(path, true);
}

void YDirectoryTree::OnRenameFolder() {
    YTreeItem* item = GetCurrentItem();
    YDirectoryTreeNode* node = NodeOf(item);
    if (!node || item == GetRoot() || !node->GetParent()) return;
    YString text = node->GetName();
    if (!ShowEditDialog(this, Quoted("Rename directory \"", node->GetName(), "\" to"), text, true)) return;
    text = TrimmedText(text);
    try {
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
    YTreeItem* item = GetCurrentItem();
    YDirectoryTreeNode* node = NodeOf(item);
    if (!node || item == GetRoot() || !node->GetParent()) return;
    YString question("Are you sure you want to delete directory<p><p singleline=1><cred>");
    question.Append(EscapeMarkup(node->GetName()));
    question.Append(YString("</cred><p><p>and all subdirectories?"));
    if (!ShowQuestion(this, question, false, YString())) return;
    const YString path = node->GetFullPath();
    const YString parentPath = node->GetParent()->GetFullPath();
    try {
        DeleteEntry(path);
    } catch (const YException& e) {
        ShowErrorMessage(this, EscapeMarkup(e.GetMessage()), YString());
        return;
    }
    YTreeItem* parent = item->GetParent();
    Relist(parent);
    SelectPath(parentPath, true);
}

// --- The "Drives" and "Favourites" menus ---

namespace {
constexpr int32_t kStdIconDirectory = 42;
constexpr int32_t kStdIconDrive = 44;
constexpr int32_t kStdIconAdd = 12;
constexpr int32_t kStdIconDelete = 13;
constexpr int64_t kAddFavourite = 10000;
constexpr int64_t kRemoveFavourite = 10001;
} // namespace

std::unique_ptr<YPopupMenu> YDirectoryTree::MakeFavouritesMenu(const YFavouriteFolders& favourites) {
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
    if (value == kAddFavourite) {
        AddCurrentToFavourites(favourites);
    } else if (value == kRemoveFavourite) {
        RemoveCurrentFromFavourites(favourites);
    } else if (value < static_cast<int64_t>(m_menuPaths.size())) {
        const YString path = m_menuPaths[size_t(value)];
        OpenFavourite(favourites, path);
    }
}

void YDirectoryTree::OnDriveChosen(int64_t value) {
    if (value < 0 || value >= static_cast<int64_t>(m_menuPaths.size())) return;
    SetRootPath(m_menuPaths[size_t(value)]);
    PostChange();
}

void YDirectoryTree::ShowMenu(std::unique_ptr<YPopupMenu> menu, std::function<void(int64_t)> chosen) {
    if (m_menu) m_menu->HideWindow();
    m_menu = std::move(menu);
    YPopupMenu* shown = m_menu.get();
    shown->GetNotifyEvent(kOnClose).Add([shown, chosen](YControl&) { chosen(shown->GetResult()); });
    shown->ShowModeless();
}
