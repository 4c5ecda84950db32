#pragma once

// The folder tree of the presets window: one tree item per "Directory" item of a presets document,
// the root standing for the document itself. Folders are listed by name; the randomizer folders
// only with the secret features. The tree saves its open folders and selection by folder name,
// since the captions carry counts.

#include "core/text/YString.h"
#include "gui/controls/tree/YTreeControl.h"

class YPresetsWindow;
class YXMLItem;

// What the tree keeps with each of its items: the folder's name and its item in the document.
class YPresetFolderNode : public YTreeItemData {
public:
    YPresetFolderNode(const YString& folderName, YXMLItem* item) : name(folderName), folder(item) {}

    // The node of a tree item of a preset folder tree, or null.
    static YPresetFolderNode* Of(const YTreeItem* item);
    static YXMLItem* FolderOf(const YTreeItem* item);
    static YString NameOf(const YTreeItem* item);
    // Builds the children of the item from the folder item's "Directory" sub-items, recursively.
    // Throws "Could not find required attribute (Name)." for a folder without a name.
    static void LoadSubFolders(YTreeItem* item, YXMLItem& folder);
    // The item of the folder item, searched depth first from top; null when none.
    static YTreeItem* FindByItem(YTreeItem* top, const YXMLItem* folder);
    // A new child of the parent for a folder, with an empty caption; answers it.
    static YTreeItem* AddFolder(YTreeItem* parent, const YString& name, YXMLItem* folder);

    YString name;
    YXMLItem* folder;
    // The markup the caption was last made from.
    YString captionMarkup;
};

class YPresetFolderTree : public YTreeControl {
public:
    YPresetFolderTree(YControl* parent, const YString& name);

    // A new root for the document, with its folders below; the old tree goes.
    YTreeItem* SetDocument(YXMLItem& document);
    // Drops every item; no root and no selection afterwards.
    void Clear();
    void SetAutoOpen(bool on);
    bool IsAutoOpen() const { return (treeFlags & kClickOpens) != 0; }
    YString GetItemStateName(const YTreeItem* item) const override;
};

// The tree as the presets window shows it: presets dragged from the list are dropped on folders.
class YPresetsWindowTree : public YPresetFolderTree {
public:
    YPresetsWindowTree(YControl* parent, const YString& name, YPresetsWindow* window)
        : YPresetFolderTree(parent, name), m_presetsWindow(window) {}

    bool OnDragOver(YControl* source, const YString& text, YPoint point) override;
    bool OnDrop(YControl* source, const YString& text, YPoint point) override;

private:
    YPresetsWindow* m_presetsWindow;
};
