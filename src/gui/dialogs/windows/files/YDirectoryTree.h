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
    // The tree from the folder (empty: the computer, with "/" and the user's special places).
    YDirectoryTree(YControl* parent, const YString& name, const YString& rootPath);

    void SetRootPath(const YString& rootPath);
    YDirectoryTreeNode* GetRootNode() const { return m_rootNode.get(); }
    // The node of an item, or null.
    static YDirectoryTreeNode* NodeOf(const YTreeItem* item);
    // The selected folder's full path, or the root's when nothing is selected.
    YString GetCurrentFolder() const;
    // Opens the way to the folder and selects it, or the deepest folder of the way that exists;
    // false when not even the first step is in the tree.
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
    // An opening folder is listed before its rows are built.
    void OnItemOpening(YTreeItem* item) override;

private:
    void ShowMenu(std::unique_ptr<class YPopupMenu> menu, std::function<void(int64_t)> chosen);
    void Populate(YTreeItem* item);
    // Lists the item's folder again.
    void Relist(YTreeItem* item);
    YTreeItem* AddNodeItem(YTreeItem* parent, YDirectoryTreeNode* node);

    std::unique_ptr<YDirectoryTreeNode> m_rootNode;
    std::vector<YString> m_menuPaths;
    std::unique_ptr<class YPopupMenu> m_menu;
};
