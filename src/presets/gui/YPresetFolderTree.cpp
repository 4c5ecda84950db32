/*
 * Mirrors the folder items of a presets document as tree items and lets presets be dropped on
 * them. SetDocument makes a root for the document, and LoadSubFolders fills in the levels below
 * it. Each tree item owns a node holding a plain pointer to its XML item, so the tree has to be
 * rebuilt or cleared before those items go away.
 */
#include "presets/gui/YPresetFolderTree.h"

#include "presets/YPresetDocument.h"
#include "presets/gui/YPresetsWindow.h"
#include "xml/YXMLItem.h"

#include <algorithm>
#include <vector>

namespace {

YSharedText NewFolderCaption() {
    YSharedText caption(YString(), 1);
    YText& text = caption.Edit();
    text.alignment = 1;
    text.singleLine = true;
    return caption;
}

bool IsRandomizerFolder(const YString& name) {
    return name.CompareNoCase(YString(presetkeys::kRandomizer)) == 0 ||
           name.CompareNoCase(YString(presetkeys::kRandomizerMulti)) == 0;
}

} // namespace

// Answers null for a null item, for one without data and for data of another kind, so FolderOf and
// NameOf accept any tree item.
YPresetFolderNode* YPresetFolderNode::Of(const YTreeItem* item) {
    return item ? dynamic_cast<YPresetFolderNode*>(item->data.get()) : nullptr;
}

YXMLItem* YPresetFolderNode::FolderOf(const YTreeItem* item) {
    const YPresetFolderNode* node = Of(item);
    return node ? node->folder : nullptr;
}

YString YPresetFolderNode::NameOf(const YTreeItem* item) {
    const YPresetFolderNode* node = Of(item);
    return node ? node->name : YString();
}

YTreeItem* YPresetFolderNode::AddFolder(YTreeItem* parent, const YString& name, YXMLItem* folder) {
    YTreeItem* child = parent->AddChild(NewFolderCaption());
    child->data = std::make_unique<YPresetFolderNode>(name, folder);
    return child;
}

void YPresetFolderNode::LoadSubFolders(YTreeItem* item, YXMLItem& folder) {
    struct Entry {
        YString name;
        YXMLItem* folder;
    };
    // The folders are gathered first so that they can be sorted for display; the document keeps
    // its own order.
    std::vector<Entry> entries;
    const bool secret = GetPresetSecretFeatures();
    for (YXMLItem* sub = folder.GetFirstSubItem(); sub; sub = sub->GetNext()) {
        if (!IsFolderItem(*sub)) continue;
        const YString name = sub->GetRequiredAttribute(YHashedString(presetkeys::kFolderName)).ToText();
        // A folder skipped here is never entered, so its sub-folders stay out of the tree as well.
        if (!secret && IsRandomizerFolder(name)) continue;
        entries.push_back({name, sub});
    }
    // Names that differ only in case compare equal and keep their document order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.name.CompareNoCase(b.name) < 0; });
    for (const Entry& entry : entries) LoadSubFolders(AddFolder(item, entry.name, entry.folder), *entry.folder);
}

YTreeItem* YPresetFolderNode::FindByItem(YTreeItem* top, const YXMLItem* folder) {
    if (!top || !folder) return nullptr;
    if (FolderOf(top) == folder) return top;
    YTreeItem* found = nullptr;
    WalkTreeItems(top, [&](YTreeItem*) { return !found; },
                  [&](YTreeItem* item) {
                      if (!found && FolderOf(item) == folder) found = item;
                  });
    return found;
}

YPresetFolderTree::YPresetFolderTree(YControl* parent, const YString& name) : YTreeControl(parent, name) {
    treeFlags = kOwnsTree | kShowRoot | kClickClosesOthers;
    minVisibleRows = 2;
}

YTreeItem* YPresetFolderTree::SetDocument(YXMLItem& document) {
    YTreeItem* root = CreateRoot();
    // The root's folder is the document itself, so a preset dropped on the root goes to the top
    // level.
    root->data = std::make_unique<YPresetFolderNode>(YString(), &document);
    YPresetFolderNode::LoadSubFolders(root, document);
    RebuildVisibleRows();
    return root;
}

void YPresetFolderTree::Clear() { DeleteRoot(); }

void YPresetFolderTree::SetAutoOpen(bool on) {
    // Changes only the kClickOpens bit; the flags set in the constructor stay.
    treeFlags = static_cast<uint8_t>(on ? treeFlags | kClickOpens : treeFlags & ~kClickOpens);
}

YString YPresetFolderTree::GetItemStateName(const YTreeItem* item) const { return YPresetFolderNode::NameOf(item); }

bool YPresetsWindowTree::OnDragOver(YControl* /*source*/, const YString& text, YPoint point) {
    if (text.CompareNoCase(YString("preset")) != 0 || GetRows().empty() || GetRowHeight() <= 0) return false;
    const int32_t row = RowAt(point);
    if (row < 0) return false;
    YTreeItem* item = GetRows()[static_cast<size_t>(row)];
    // The folder under the pointer is selected as the drag passes over it;
    // YPresetListControl::OnDragFinished selects the folder shown again afterwards.
    if (item != GetCurrentItem()) SelectItem(item, false);
    return true;
}

bool YPresetsWindowTree::OnDrop(YControl* /*source*/, const YString& /*text*/, YPoint point) {
    const int32_t row = RowAt(point);
    if (row < 0) return false;
    if (m_presetsWindow) m_presetsWindow->MovePresetToFolder(GetRows()[static_cast<size_t>(row)]);
    return true;
}
