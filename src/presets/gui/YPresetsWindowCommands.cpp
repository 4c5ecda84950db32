// The commands of the presets window: the frame they share (failures shown, then the document
// read again from its file), the folder commands below the tree and the preset commands below and
// on the list.

#include "presets/gui/YPresetsWindow.h"

#include "core/YException.h"
#include "core/values/YRandomState.h"
#include "gui/controls/YEdit.h"
#include "gui/dialogs/YMessageBoxes.h"
#include "presets/YPresetDocument.h"
#include "presets/YPresetFolderCommands.h"
#include "presets/YPresetManager.h"
#include "presets/target/YPresetTarget.h"
#include "presets/YRandomPresetName.h"
#include "presets/gui/YPresetFolderTree.h"
#include "presets/gui/YPresetListControl.h"
#include "xml/YXMLEntityTable.h"
#include "xml/YXMLItem.h"

namespace {

const YHashedString kNameKey(presetkeys::kName);
const YHashedString kInfoKey(presetkeys::kInfo);
const YHashedString kFavouriteKey(presetkeys::kFavourite);
const YHashedString kFolderNameKey(presetkeys::kFolderName);

YVariant Text(const YString& text) {
    YVariant value;
    value.SetText(text);
    return value;
}

// An item without the attribute gives an empty string, the fallback passed here, so callers need
// no separate check for a missing name or information text.
YString Attribute(const YXMLItem& item, const YHashedString& key) {
    YString text;
    item.GetAttributeText(text, key, YString());
    return text;
}

// The texts before and after the name are the program's own markup and are appended as they stand;
// the name alone is escaped.
YString WithName(const char* before, const YString& name, const char* after) {
    YString text = YString::FromCString(before);
    // Names come from files and users: escaped, so that they show as they are inside the markup.
    text.Append(EscapeMarkup(name));
    text.Append(YString::FromCString(after));
    return text;
}

} // namespace

// The order of the steps matters. Line breaks become newlines first, because the loop below would
// delete them with the other tags. Entities are decoded last, so that an escaped bracket ends up
// as a visible character instead of being cut out as a tag: "A<br>B &lt;1&gt;" becomes A, a
// newline, then "B <1>".
YString PresetNameToPlainText(const YString& text) {
    YString out = text;
    out.Replace(YString("<br />"), YString("\n"), true);
    out.Replace(YString("<br/>"), YString("\n"), true);
    out.Replace(YString("<br>"), YString("\n"), true);
    int32_t position = 0;
    for (;;) {
        const int32_t open = out.Find(YString("<"), position);
        if (open < 0) break;
        const int32_t close = out.Find(YString(">"), open);
        // An opening bracket with no closing one after it is not a tag: the loop ends and the rest
        // of the text stays.
        if (close < 0) break;
        out.Delete(open, close - open + 1);
        // The text behind the tag has moved down to where the tag began, so the search goes on
        // from there. In "x<b>y" the tag spans 1 to 3, three characters go, and y is now at 1.
        position = open;
    }
    out.ReplaceCharacterWithText(u'>', YString());
    YXMLEntityTable entities;
    YString decoded;
    entities.Unescape(decoded, out);
    decoded.Replace(YString("&nbsp;"), YString(" "), true);
    return decoded;
}

void SortSubItemsByItemName(YXMLItem& item) {
    if (item.GetSubItemCount() < 2) return;
    item.SortSubItemsByName();
}

// --- The frame ---

void YPresetsWindow::RunCommand(const std::function<void()>& command) {
    // The nodes and rows point into the document: whatever the reload leaves in it, the tree and
    // the list are built from it again.
    RunPresetCommand(*m_manager, this, command, [this] {
        // This runs inside the callback given to the shared command frame. A failure of the
        // rebuild itself is caught and shown here, so that it does not leave the callback.
        try {
            RebuildTree();
        } catch (const YException& again) {
            ShowErrorMessage(this, again.GetMessage(), YString());
        }
    });
}

// The leading colons pick the free function; without them the name would find this member, which
// takes no argument.
void YPresetsWindow::CommitPresets() { ::CommitPresets(*m_manager); }

// Null both when nothing is selected and when the selected item is not a folder node. The folder
// commands test for it and end without a change.
YTreeItem* YPresetsWindow::SelectedFolder() const {
    YTreeItem* item = m_tree->GetCurrentItem();
    return YPresetFolderNode::Of(item) ? item : nullptr;
}

YXMLItem* YPresetsWindow::GetSelectedFolderItem() const { return YPresetFolderNode::FolderOf(SelectedFolder()); }

YXMLItem* YPresetsWindow::SelectedPreset() const { return m_list->GetSelectedPreset(); }

// The selection has to come first: Actualise reads the tree's current item to decide which
// folder's presets to list.
void YPresetsWindow::SelectFolderNode(YTreeItem* node) {
    m_tree->SelectItem(node, false);
    m_tree->Actualise();
    Actualise();
}

// Ends the modal run with the cancel code after success too. Adding, adding at random and
// replacing call it as their last step, once the preset is saved and made current.
void YPresetsWindow::EndWithResult() { EndModal(kModalCancel); }

// The delete command subtracts a folder and the folders below it from this number, so it relies on
// nested folders being counted here as well.
int32_t YPresetsWindow::CountFolders() const {
    return m_manager->GetDocument().CountSubItems(YString(presetkeys::kDirectory));
}

// The save flattens the exchange folder: a folder command that made another folder the exchange
// folder finds fewer folders in the document than it left, and their tree nodes pointed at the
// removed items. The tree is then built again, with the given folder selected.
bool YPresetsWindow::RebuildIfFoldersDissolved(int32_t expected, const YXMLItem* select) {
    // False means that the caller's node pointers still hold. After true every node has been
    // replaced, so the caller must return without touching the ones it fetched before.
    if (CountFolders() == expected) return false;
    RebuildTree();
    if (YTreeItem* node = YPresetFolderNode::FindByItem(m_rootNode, select)) SelectFolderNode(node);
    return true;
}

// --- Folders ---

void YPresetsWindow::OnAddFolderClick() {
    RunCommand([this] {
        YTreeItem* parent = SelectedFolder();
        if (!parent) return;
        YXMLItem* item = AddPresetFolderCommand(*m_manager, *YPresetFolderNode::FolderOf(parent), this);
        if (!item) return;
        // One node is added for the new item instead of rebuilding the tree, so the other nodes
        // stay as they are.
        YTreeItem* node = YPresetFolderNode::AddFolder(parent, Attribute(*item, kFolderNameKey), item);
        SelectFolderNode(node);
    });
}

void YPresetsWindow::OnRenameFolderClick() {
    RunCommand([this] {
        YTreeItem* node = SelectedFolder();
        if (!node) return;
        YPresetFolderNode* folder = YPresetFolderNode::Of(node);
        // Taken before the command, since the command saves. A rename neither adds nor removes
        // folders, so any other number afterwards means that the save dissolved some.
        const int32_t folders = CountFolders();
        if (!RenamePresetFolderCommand(*m_manager, *folder->folder, folder->name, this)) return;
        // Captions are built from the node's own copy of the name, not from the document, so the
        // copy has to follow before the refresh.
        folder->name = Attribute(*folder->folder, kFolderNameKey);
        if (RebuildIfFoldersDissolved(folders, folder->folder)) return;
        m_tree->Actualise();
        Actualise();
    });
}

void YPresetsWindow::OnDeleteFolderClick() {
    RunCommand([this] {
        YTreeItem* node = SelectedFolder();
        // The root node has no parent and stands for the document itself, so it cannot be deleted.
        if (!node || !node->GetParent()) return;
        YPresetFolderNode* folder = YPresetFolderNode::Of(node);
        YTreeItem* parent = node->GetParent();
        // The number of folders a plain deletion leaves, worked out while the folder still exists:
        // with 10 folders, deleting one that holds 3 others gives 10 - 1 - 3 = 6.
        const int32_t folders = CountFolders() - 1 - folder->folder->CountSubItems(YString(presetkeys::kDirectory));
        if (!DeletePresetFolderCommand(*m_manager, *folder->folder, folder->name, this)) return;
        // After a rebuild the old node is gone already and the parent is selected, so the removal
        // below must not run.
        if (RebuildIfFoldersDissolved(folders, YPresetFolderNode::FolderOf(parent))) return;
        m_tree->RemoveItem(node);
        SelectFolderNode(parent);
    });
}

// --- Presets ---

void YPresetsWindow::OnAddPresetClick() {
    RunCommand([this] {
        YTreeItem* node = SelectedFolder();
        YPresetTarget* target = m_manager->GetTarget();
        if (!node || !target) return;
        const YXMLItem* selected = SelectedPreset();
        // The target gets the selected preset's name as its proposal, or an empty one when no
        // preset is selected.
        const YString proposed = selected ? Attribute(*selected, kNameKey) : YString();
        const int32_t rows = m_list->GetCount();
        // The new item joins the folder before it has content, because the target writes straight
        // into it. When the target reports failure the item is destroyed again, so no empty preset
        // stays in the folder.
        YXMLItem& preset = YPresetFolderNode::FolderOf(node)->AppendSubItem(YString(presetkeys::kPreset));
        YXMLItem& document = m_manager->GetDocument();
        SetPresetMark(document, true);
        if (!target->SavePreset(preset, rows, this, false, proposed)) {
            preset.Destroy();
            return;
        }
        SetPresetMark(document, false);
        CommitPresets();
        MakeCurrentPreset(preset);
        EndWithResult();
    });
}

void YPresetsWindow::OnAddRandomPresetClick() {
    RunCommand([this] {
        YTreeItem* node = SelectedFolder();
        YPresetTarget* target = m_manager->GetTarget();
        if (!node || !target) return;
        YXMLItem& preset = YPresetFolderNode::FolderOf(node)->AppendSubItem(YString(presetkeys::kPreset));
        if (!target->SavePreset(preset, m_list->GetCount(), this, true, YString())) {
            preset.Destroy();
            return;
        }
        // Set after the target has saved, so the random name stands whatever name the target may
        // have written into the item.
        preset.SetAttribute(kNameKey, Text(RandomPresetName()));
        CommitPresets();
        MakeCurrentPreset(preset);
        EndWithResult();
    });
}

void YPresetsWindow::OnRenamePresetClick() {
    RunCommand([this] {
        YXMLItem* preset = SelectedPreset();
        if (!preset) return;
        YString name = Attribute(*preset, kNameKey);
        YString info = Attribute(*preset, kInfoKey);
        // The dialog edits both local copies; when it is declined nothing has been written to the
        // preset yet.
        if (!ShowEditDialogWithInfo(this, YString("Rename preset"), name, YString("Information"), info, true)) return;
        preset->SetAttribute(kNameKey, Text(name));
        // Empty information is skipped, so a preset that never had any gets no empty attribute.
        // OnEditInformationClick writes the text even when it is empty.
        if (!info.IsEmpty()) preset->SetAttribute(kInfoKey, Text(info));
        CommitPresets();
        Actualise();
    });
}

void YPresetsWindow::OnRandomRenameClick() {
    RunCommand([this] {
        YXMLItem* preset = SelectedPreset();
        if (!preset) return;
        preset->SetAttribute(kNameKey, Text(RandomPresetName()));
        CommitPresets();
        Actualise();
    });
}

void YPresetsWindow::OnEditInformationClick() {
    RunCommand([this] {
        YXMLItem* preset = SelectedPreset();
        if (!preset) return;
        YString info = Attribute(*preset, kInfoKey);
        if (!ShowMultiLineEditDialog(this, YString("Edit preset information"), info, true)) return;
        preset->SetAttribute(kInfoKey, Text(info));
        CommitPresets();
        Actualise();
    });
}

void YPresetsWindow::OnReplacePresetClick() {
    RunCommand([this] {
        YXMLItem* preset = SelectedPreset();
        if (!preset) return;
        // The stored name may hold markup of its own: it is turned into plain text first and
        // escaped afterwards by WithName, so the question shows the bare name inside the coloured
        // span.
        const YString question =
            m_namedPresets ? WithName("Are you sure you want to replace the selected preset <cred>",
                                      PresetNameToPlainText(Attribute(*preset, kNameKey)), "</cred> ?")
                           : YString("Are you sure you want to replace the selected preset?");
        if (!ShowQuestion(this, question, true, YString())) return;
        // Favourite mark, name and information are read now because Clear wipes the item; they are
        // put back after the target has written the new content. The item itself is reused, so the
        // preset keeps its place in the folder.
        const bool favourite = preset->FindAttribute(kFavouriteKey) != nullptr;
        const YString name = Attribute(*preset, kNameKey);
        const YString info = Attribute(*preset, kInfoKey);
        preset->Clear();
        YXMLItem& document = m_manager->GetDocument();
        SetPresetMark(document, true);
        if (YPresetTarget* target = m_manager->GetTarget()) target->SavePreset(*preset, m_list->GetCount(), this, true, YString());
        SetPresetMark(document, false);
        if (m_namedPresets) {
            preset->SetAttribute(kNameKey, Text(name));
            preset->SetAttribute(kInfoKey, Text(info));
        }
        // The mark is tested by the attribute's presence alone, so it is written only for a preset
        // that had it; a value of zero would still count as a favourite.
        if (favourite) preset->SetAttribute(kFavouriteKey, Int8Value(1));
        CommitPresets();
        MakeCurrentPreset(*preset);
        EndWithResult();
    });
}

void YPresetsWindow::OnDeletePresetClick() {
    RunCommand([this] {
        YXMLItem* preset = SelectedPreset();
        if (!SelectedFolder() || !preset) return;
        const YString question =
            m_namedPresets ? WithName("Are you sure you want to delete the selected preset <cred>",
                                      PresetNameToPlainText(Attribute(*preset, kNameKey)), "</cred> ?")
                           : YString("Are you sure you want to delete the selected preset?");
        if (!ShowQuestion(this, question, true, YString())) return;
        // The row is looked up by the preset's address while the preset still exists. A result
        // equal to the row count means that it was not found, which is reported further down,
        // after the save.
        int32_t row = 0;
        while (row < m_list->GetCount() && m_list->GetPreset(row) != preset) ++row;
        preset->Destroy();
        CommitPresets();
        if (row >= m_list->GetCount()) throw YException("Index out of range.");
        // The row still points at the destroyed item, so it leaves the list before the refresh.
        m_list->GetRows().RemoveAt(row);
        Actualise();
    });
}

void YPresetsWindow::OnFavouriteClick() {
    RunCommand([this] {
        YXMLItem* preset = SelectedPreset();
        if (!preset) return;
        if (preset->FindAttribute(kFavouriteKey))
            preset->RemoveAttribute(kFavouriteKey);
        else
            preset->SetAttribute(kFavouriteKey, Int8Value(1));
        CommitPresets();
        Actualise();
    });
}

void YPresetsWindow::OnSortPresetsClick() {
    RunCommand([this] {
        YTreeItem* node = SelectedFolder();
        if (!node) return;
        // Reorders the document itself, and the save makes it lasting. The display sort differs:
        // it orders only the rows when the list is filled.
        YPresetFolderNode::FolderOf(node)->SortSubItemsByAttribute(YString(presetkeys::kName));
        CommitPresets();
        Actualise();
    });
}

void YPresetsWindow::OnPresetMoved(YEventArgs& args) {
    // The two row numbers are copied out of the event, and the command captures the copies instead
    // of the event.
    const auto from = static_cast<int32_t>(args.data[0]);
    const auto to = static_cast<int32_t>(args.data[1]);
    RunCommand([this, from, to] {
        YTreeItem* node = SelectedFolder();
        if (!node) return;
        YXMLItem* folder = YPresetFolderNode::FolderOf(node);
        // Sorting by element name brings the presets together in one run. The loop then counts the
        // items in front of that run, which turns a row into a sub-item index: with 2 folders in
        // front, moving row 0 to row 3 moves sub-item 2 to 5.
        SortSubItemsByItemName(*folder);
        int32_t first = 0;
        for (const YXMLItem* sub = folder->GetFirstSubItem(); sub && !IsPresetItem(*sub); sub = sub->GetNext()) ++first;
        // A source row that matches no sub-item moves nothing; the sorted order is saved all the
        // same.
        if (from + first >= 0 && from + first < folder->GetSubItemCount()) folder->MoveSubItem(from + first, to + first);
        CommitPresets();
        Actualise();
    });
}

void YPresetsWindow::LoadRowAt(int32_t row) {
    // Selecting comes first, as loading works on whatever preset the list has selected.
    m_list->SetSelectedBinding(YBinding<int32_t>(row), true);
    LoadSelectedPreset();
}

void YPresetsWindow::OnRandomPresetClick() {
    const int32_t count = m_list->GetCount();
    if (count < 1) return;
    // The remainder keeps the row within 0 to count - 1: a draw of 17 with 5 rows gives row 2. The
    // row already selected can come up again.
    LoadRowAt(static_cast<int32_t>(GetRandomState().Draw() % static_cast<uint32_t>(count)));
}

void YPresetsWindow::OnPreviousPresetClick() {
    const int32_t count = m_list->GetCount();
    if (count < 1) return;
    // Adding the count keeps the sum from going negative on the first row: with 5 rows and row 0
    // selected, (5 + 0 - 1) % 5 gives row 4, the last one.
    LoadRowAt((count + m_list->GetSelected() - 1) % count);
}

void YPresetsWindow::OnNextPresetClick() {
    const int32_t count = m_list->GetCount();
    if (count < 1) return;
    // Wraps from the last row to the first: with 5 rows, row 4 leads to (4 + 1) % 5 = 0.
    LoadRowAt((m_list->GetSelected() + 1) % count);
}

// --- The online exchange ---

void YPresetsWindow::OnSubmitPresetClick() {
    RunCommand([this] {
        YXMLItem* preset = SelectedPreset();
        if (!preset) return;
        m_manager->OnlinePresetExchange(preset, this);
        // The exchange may have changed the document, and the tree's nodes point into it, so they
        // are all built again.
        RebuildTree();
    });
}

void YPresetsWindow::OnDownloadPresetsClick() {
    RunCommand([this] {
        // Null in place of a preset means that nothing is submitted and presets are only received.
        m_manager->OnlinePresetExchange(nullptr, this);
        RebuildTree();
    });
}
