/*
 * Offers names as rows of a modal list and reads back the marked ones. RunListSelection creates
 * the window, switches on multiple choice, adds the rows, runs the dialog and only then collects
 * the result from the rows themselves, while the window still exists.
 */
#include "app/window/YListSelectionWindow.h"

#include "gui/control/YControlButtons.h"
#include "gui/controls/YListBox.h"
#include "gui/controls/YListItem.h"
#include "gui/controls/YStatic.h"
#include "gui/dialogs/windows/YMessageBox.h"
#include "gui/dialogs/windows/YOwnerWindow.h"

namespace {

constexpr int32_t kVisibleRows = 16;

// A double click on a row confirms the window like "Ok".
class YSelectionListBox : public YListBox {
public:
    using YListBox::YListBox;
    bool OnItemDoubleClicked(int32_t) override {
        // The index is not needed: the run ends with whatever is selected or checked at that
        // moment, not just the row clicked.
        GetWindow()->EndModal(YControl::kModalOk);
        return true;
    }
};

} // namespace

YListSelectionWindow::YListSelectionWindow(YControl* owner, const YString& name, const YString& title,
                                           bool withCancel)
    : YControl(WindowTag{}, OwnerWindowOf(owner), name) {
    SetCaption(title);
    m_list = new YSelectionListBox(this, YString("List"));
    // AddRow casts the list's model back to YPointerListModel without a check, so another model
    // type here needs a change there too.
    m_list->SetModel(new YPointerListModel(true), true);
    m_list->minVisibleRows = kVisibleRows;
    SetClientControl(m_list);
    YControl* ok = nullptr;
    if (withCancel) {
        AddDialogButtons(0, &ok, YSharedText(), YSharedText());
    } else {
        YSharedText caption;
        MakeSharedTextWithIcon(caption, YString("Ok"), kStdIconOk, 0);
        ok = AddCloseButton(caption);
    }
    // The button gets the same name in both layouts, so it can be found by "Ok" whether or not
    // there is a Cancel button.
    if (ok) ok->SetName(YString("Ok"));
}

void YListSelectionWindow::AddRow(const YString& name) {
    auto* row = new YTextListItem(name);
    row->text = name;
    row->SetHasCheckBox(true);
    static_cast<YPointerListModel*>(m_list->GetModel())->Add(row);
    // The row was added to the model directly, so the list has to be brought up to date
    // afterwards.
    m_list->RefreshFromModel();
}

void YListSelectionWindow::AllowSeveralWithChecks() {
    // Sets one bit and clears the other, leaving the remaining flags as they were.
    m_list->flags = static_cast<uint8_t>((m_list->flags | YListBox::kMultiSelect) & ~YListBox::kKeepOneSelected);
    m_list->baseFlags |= YListBase::kItemChecks;
}

YStringArray YListSelectionWindow::GetChosen() const {
    YStringArray chosen;
    for (int32_t i = 0; i < m_list->GetCount(); ++i) {
        const YListItem* row = m_list->GetItem(i);
        // Either mark is enough, and a row that is both selected and checked is still added once.
        if (row && (row->IsSelected() || row->GetCheck() != 0)) chosen.Add(row->GetText());
    }
    return chosen;
}

bool RunListSelection(YControl* owner, const YString& name, const YString& title, const YStringArray& names,
                      bool saveState, YStringArray& chosen) {
    YListSelectionWindow window(owner, name, title, true);
    window.AllowSeveralWithChecks();
    window.saveSubControlState = saveState;
    for (const YString& row : names) window.AddRow(row);
    // Ending without OK leaves the caller's array untouched. OK with nothing marked still returns
    // true, with an empty array.
    if (ExecuteDialog(window) != YControl::kModalOk) return false;
    chosen = window.GetChosen();
    return true;
}
