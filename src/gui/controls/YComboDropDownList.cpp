// The combo edit's drop-down list: placement at the pointer, the modal and modeless runs and the
// chosen row.

#include "gui/controls/YComboDropDownList.h"

YComboDropDownList::YComboDropDownList(YControl* owner, const YString& name) : YPopupList(owner, name) {}

void YComboDropDownList::PlaceAtPointer(YControl* styleSource) {
    if (styleSource) SetStyle(&styleSource->GetWindowStyle());
    const YPoint pointer = HasSystemWindow() ? GetMouseScreenPosition() : YPoint{0, 0};
    PlaceAt(pointer);
    ResetChoice(nullptr);
}

int32_t YComboDropDownList::ExecuteModal() {
    PlaceAtPointer(nullptr);
    const std::weak_ptr<char> alive = GetAliveToken();
    YControl::ExecuteModal();
    // A handler may have destroyed the list during the run.
    if (alive.expired()) return kModalCancel;
    return GetResult() == -1 ? kModalCancel : kModalOk;
}

void YComboDropDownList::ShowModeless() {
    PlaceAtPointer(nullptr);
    // The control base shows a modeless window without activating it, so the edit that opened
    // the list keeps the keyboard.
    YControl::ShowModeless();
}

int32_t YComboDropDownList::GetChosenIndex() {
    YMenuListModel* model = GetMenuModel();
    YMenuItem* row = GetChosenRow();
    return model && row ? model->IndexOf(row) : -1;
}

YString YComboDropDownList::GetChosenText() {
    if (auto* row = dynamic_cast<YTextMenuItem*>(GetChosenRow())) return row->GetPayload();
    return {};
}
