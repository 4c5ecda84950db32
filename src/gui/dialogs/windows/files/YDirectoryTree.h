#pragma once

#include "core/text/YString.h"
#include "gui/controls/tree/YTreeControl.h"
#include "gui/dialogs/windows/files/YDirectoryTreeNode.h"

#include <memory>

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

private:
    void Populate(YTreeItem* item);
    // Lists the item's folder again.
    void Relist(YTreeItem* item);
    YTreeItem* AddNodeItem(YTreeItem* parent, YDirectoryTreeNode* node);

    std::unique_ptr<YDirectoryTreeNode> m_rootNode;
};
