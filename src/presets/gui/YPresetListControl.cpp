/*
 * Shows presets as list rows that can be loaded by a double click, dragged to a folder or moved
 * within the list. Each row points at its preset's XML item, which GetPreset reads back from the
 * model. A move inside the list changes the model and posts an event with both positions, which
 * the presets window receives.
 */
#include "presets/gui/YPresetListControl.h"

#include "presets/gui/YPresetFolderTree.h"
#include "presets/gui/YPresetsWindow.h"

#include <algorithm>

YPresetListControl::YPresetListControl(YControl* parent, const YString& name, YPresetsWindow* window)
    : YListBox(parent, name), m_presetsWindow(window) {
    SetModel(new YPointerListModel(true), true);
    flags = static_cast<uint8_t>(flags | kOwnsModel | kDragOut);
    dragText = YString("preset");
}

YXMLItem* YPresetListControl::GetPreset(int32_t index) const {
    if (!GetModel() || index < 0 || index >= GetCount()) return nullptr;
    auto* row = dynamic_cast<YPresetListRow*>(GetModel()->GetItem(index));
    return row ? row->preset : nullptr;
}

void YPresetListControl::SetRowsMovable(bool movable) {
    flags = static_cast<uint8_t>(movable ? flags | kItemMovable : flags & ~kItemMovable);
}

bool YPresetListControl::OnItemDoubleClicked(int32_t /*index*/) {
    if (m_presetsWindow) m_presetsWindow->LoadSelectedPreset();
    return true;
}

// A row dragged out of the list and dropped on the list again is moved there, while the rows may
// be moved at all (one folder's own presets are shown).
bool YPresetListControl::OnDragOver(YControl* source, const YString& text, YPoint point) {
    if (source != this || !(flags & kItemMovable) || text.CompareNoCase(dragText) != 0) return false;
    return HitTestItem(point) >= 0;
}

bool YPresetListControl::OnDrop(YControl* source, const YString& text, YPoint point) {
    // The drop repeats the checks of the drag, so rows that may not be moved are refused here too.
    if (!OnDragOver(source, text, point)) return false;
    const int32_t from = GetSelected();
    const int32_t to = HitTestItem(point);
    if (from < 0 || from >= GetCount() || to == from) return true;
    // The dragged row is taken to be the selected one. Dragging row 4 onto row 1 moves it there,
    // selects row 1 and posts 4 and 1.
    GetModel()->MoveItem(from, to);
    Select(to, false);
    PostControlEvent(GetMovedEvent(), from, to);
    return true;
}

void YPresetListControl::OnDragFinished(bool dropped) {
    YListBox::OnDragFinished(dropped);
    if (!m_presetsWindow) return;
    YPresetFolderTree* tree = m_presetsWindow->GetTree();
    YTreeItem* shown = m_presetsWindow->GetFolderShown();
    // Hovering over the tree selects folders on the way, so the folder whose presets are shown is
    // selected again.
    if (tree && shown && shown != tree->GetCurrentItem()) tree->SelectItem(shown, false);
    m_presetsWindow->Actualise();
}

void SortListRows(std::vector<YListItem*>& rows) {
    std::stable_sort(rows.begin(), rows.end(),
                     [](const YListItem* a, const YListItem* b) { return a->Compare(*b) < 0; });
}
