#pragma once

// The preset list of the presets window: one row per listed preset, its caption and the preset's
// item. Rows are dragged onto the folder tree (an internal drag carrying "preset") or, while the
// list shows one folder's own presets, to another place in the list.

#include "gui/controls/YListBox.h"

#include <vector>

class YPresetsWindow;
class YXMLItem;

class YPresetListRow : public YTextListItem {
public:
    YPresetListRow(const YSharedText& caption, YXMLItem* item) : YTextListItem(caption), preset(item) {}
    YXMLItem* preset;
};

class YPresetListControl : public YListBox {
public:
    YPresetListControl(YControl* parent, const YString& name, YPresetsWindow* window);

    YPointerListModel& GetRows() const { return *static_cast<YPointerListModel*>(GetModel()); }
    // The preset of a row, null outside the rows.
    YXMLItem* GetPreset(int32_t index) const;
    YXMLItem* GetSelectedPreset() const { return GetPreset(GetSelected()); }
    void SetRowsMovable(bool movable);

    bool OnItemDoubleClicked(int32_t index) override;
    bool OnDragOver(YControl* source, const YString& text, YPoint point) override;
    bool OnDrop(YControl* source, const YString& text, YPoint point) override;
    void OnDragFinished(bool dropped) override;

private:
    YPresetsWindow* m_presetsWindow;
};

// Stable merge sort of rows by the rows' own comparison (their texts, case ignored).
void SortListRows(std::vector<YListItem*>& rows);
