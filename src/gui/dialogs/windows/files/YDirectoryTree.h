#pragma once

#include "core/text/YString.h"
#include "gui/controls/tree/YTreeControl.h"
#include "gui/dialogs/windows/files/YDirectoryTreeNode.h"

#include <functional>
#include <memory>
#include <vector>

class YFavouriteFolders;

// The folder tree of the file selector: a tree control over directory nodes. A folder's children
// are listed when it is first opened; until then a folder with sub-folders shows an expander.
class YDirectoryTree : public YTreeControl {
public:
    // The tree from the folder (empty: the computer, with "/" and the user's special places). With
    // icons, rows show the folders' pictures, are at least 18 pixels high and folders' own
    // settings (font, sort group) are read.
    YDirectoryTree(YControl* parent, const YString& name, const YString& rootPath, bool icons = true);

    // A new root at the path: the selection is cleared. The root row reads the path, or "Root"
    // without the path caption or for the computer. With notify the change is posted.
    void SetRootPath(const YString& rootPath, bool notify = false, bool pathCaption = true);
    bool HasIcons() const { return m_icons; }
    // The node of a path relative to the root, its pieces separated by "/" and matched against
    // the folders' names; the way down is listed. A path that leaves the tree gives the deepest
    // node reached with deepest set, else null. The empty path gives the root.
    YDirectoryTreeNode* FindNodeByPath(const YString& relativePath, bool deepest);
    // Opens the way to the node of the relative path (or the deepest one reached) and selects it.
    void SelectRelativePath(const YString& relativePath, bool notify);
    // Takes the node out of the tree. A selection inside it falls to the node shown just above it
    // (the previous sibling's last open descendant, else the parent); removing the root leaves
    // a tree without rows.
    void RemoveNode(YDirectoryTreeNode* node, bool notify);
    // Closes and unchecks the node and lists its children afresh.
    void ResetNode(YDirectoryTreeNode* node);
    // The row item showing the node; the way down to it is listed. Null for a node of another tree.
    YTreeItem* ItemOfNode(const YDirectoryTreeNode* node);
    void LoadDescription(const YXMLItem& item) override;
    YDirectoryTreeNode* GetRootNode() const { return m_rootNode.get(); }
    // The node of an item, or null.
    static YDirectoryTreeNode* NodeOf(const YTreeItem* item);
    // The selected folder's full path, or the root's when nothing is selected.
    YString GetCurrentFolder() const;
    // The full path of the given node, or of the selected one when none is given; empty when there
    // is neither (the folder a chooser answers with).
    YString GetSelectedPath(const YDirectoryTreeNode* node = nullptr) const;
    // Opens the way to the folder and selects it, or the deepest folder of the way that exists;
    // false when not even the first step is in the tree (the root is then selected).
    bool SelectPath(const YString& path, bool notify);

    // The favourites of the current folder: added, removed; and a stored favourite opened (the
    // tree shows the computer and selects it; a folder that no longer exists is offered for
    // removal).
    bool AddCurrentToFavourites(const YFavouriteFolders& favourites);
    bool RemoveCurrentFromFavourites(const YFavouriteFolders& favourites);
    bool OpenFavourite(const YFavouriteFolders& favourites, const YString& path);

    // "Create", "Rename" and "Delete" in a bottom row (or the layout), and the place buttons
    // "Root", "Home", "Desktop", "Documents" and "Downloads" in a left column.
    void CreateButtons(class YLayout* layout);
    // The folder operations on the selected folder (the root for Create when none is selected):
    // each asks first; names are checked as renames are; failures are shown in an error box.
    void OnCreateFolder();
    void OnRenameFolder();
    void OnDeleteFolder();

    // The "Favourites" menu: the stored folders sorted, then (after a line when there are any)
    // "Add selected directory to favourites" (10000) and "Remove selected directory from
    // favourites" (10001); a row's value is its index. The menu paths belong to the menu made last.
    std::unique_ptr<class YPopupMenu> MakeFavouritesMenu(const YFavouriteFolders& favourites);
    // The "Drives" menu: one row per root of the file system.
    std::unique_ptr<class YPopupMenu> MakeDrivesMenu();
    // What a choice of the menus does (nothing below 0).
    void OnFavouriteChosen(const YFavouriteFolders& favourites, int64_t value);
    void OnDriveChosen(int64_t value);
    const std::vector<YString>& GetMenuPaths() const { return m_menuPaths; }

protected:
    // An opening folder is listed before its rows are built; a closed one forgets its listing, so
    // that opening it again shows the folder as it is then.
    void ListChildren(YTreeItem* item) override { Populate(item); }
    void OnItemClosed(YTreeItem* item) override;
    void ResetForStateLoad(YTreeItem* root) override;
    // Saved states name folders by their names, not by the captions shown.
    YString GetItemStateName(const YTreeItem* item) const override;

private:
    void ShowMenu(std::unique_ptr<class YPopupMenu> menu, std::function<void(int64_t)> chosen);
    bool SelectRootOfOutsidePath(bool notify);
    void Populate(YTreeItem* item);
    // Lists the item's folder again.
    void Relist(YTreeItem* item);
    YTreeItem* AddNodeItem(YTreeItem* parent, YDirectoryTreeNode* node);
    // Drops the item's rows and the node's listing; a folder with sub-folders keeps a stand-in
    // child for its expander.
    void ForgetListing(YTreeItem* item);

    std::unique_ptr<YDirectoryTreeNode> m_rootNode;
    std::vector<YString> m_menuPaths;
    std::unique_ptr<class YPopupMenu> m_menu;
    bool m_icons = true;
};

class YGUITypeRegistry;
// "directorytree": a tree of the computer with icons, read from its description.
void RegisterDirectoryTree(YGUITypeRegistry& registry);
