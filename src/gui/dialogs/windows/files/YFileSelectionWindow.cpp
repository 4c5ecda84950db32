#include "gui/dialogs/windows/files/YFileSelectionWindow.h"

#include "core/text/YPathText.h"
#include "gui/control/YControlButtons.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/dialogs/YMessageBoxes.h"
#include "gui/dialogs/windows/YForcedCursor.h"
#include "gui/dialogs/windows/YMessageBox.h"
#include "gui/dialogs/windows/files/YDirectoryTree.h"
#include "gui/dialogs/windows/files/YFileList.h"
#include "gui/dialogs/windows/files/YFileSelector.h"
#include "system/files/YFile.h"

namespace {

YControl* OwnerWindowOf(YControl* parent) {
    if (!parent || parent->IsRoot()) return nullptr;
    return parent->GetWindow();
}

YString WindowName(const YString& name) {
    YString text("File_");
    text.Append(name);
    return text;
}

} // namespace

YFileSelectionWindow::YFileSelectionWindow(YControl* parent, const YString& name, const YString& title,
                                           YFileNameFilter* filter, const YString& rootPath, uint16_t selectorOptions)
    : YControl(WindowTag{}, OwnerWindowOf(parent), WindowName(name)) {
    SetCaption(title);
    saveSubControlState = false;
    minClientSize.width = 600;
    m_selector = new YFileSelector(this, YString("fileselector"), rootPath, filter, selectorOptions);
    SetClientControl(m_selector);
    m_selector->fileActivated.Add([this](YControl&) {
        if (!GetFileName().IsEmpty()) EndModal(kModalOk);
    });
    m_custom = new YControl(this, YString("custom"));
    YSharedText okCaption, cancelCaption;
    MakeSharedTextWithIcon(okCaption, YString("Ok"), kStdIconOk, 0);
    MakeSharedTextWithIcon(cancelCaption, YString("Cancel"), kStdIconCancel, 0);
    YControl* ok = MakeButton(this, YString("ok"), okCaption);
    ok->minClientSize.height = 24;
    ok->GetClickEvent(kClick).Add([this](YControl&) { OnOk(); });
    SetDefaultButton(ok);
    YControl* cancel = MakeButton(this, YString("cancel"), cancelCaption);
    cancel->minClientSize.height = 24;
    cancel->modalValue = kModalCancel;
    auto* buttons = new YSideLayout(this, YSideLayout::kBottom);
    buttons->AddChild(ok);
    buttons->AddChild(cancel);
    (new YSideLayout(this, YSideLayout::kBottom))->AddChild(m_custom);
    m_selector->tabStop = true;
    m_selector->SetFocus();
}

YString YFileSelectionWindow::GetFileName() const {
    const YFileList* list = m_selector->GetList();
    const int32_t index = list->GetSelected();
    const auto& rows = list->GetFiles().GetRows();
    return index >= 0 && index < static_cast<int32_t>(rows.size()) ? rows[size_t(index)].name : YString();
}

YString YFileSelectionWindow::GetFilePath() const {
    return CombinePaths(m_selector->GetTree()->GetCurrentFolder(), GetFileName());
}

void YFileSelectionWindow::OnOk() {
    const YString name = GetFileName();
    const YString path = GetFilePath();
    if (!name.IsEmpty() && YFile::Exists(path) && !YFile::DirectoryExists(path)) {
        ExecuteOnChange();
        EndModal(kModalOk);
        return;
    }
    ShowInformation(this, YString("You have to select a file."), YString());
}

bool ShowFileSelectionWindow(YControl* parent, const YString& name, const YString& title, YFileNameFilter* filter,
                             const YString& rootPath, YString& path) {
    YFileSelectionWindow window(parent, name, title, filter, rootPath, 0x3E);
    if (!path.IsEmpty()) window.GetSelector()->ShowPath(path);
    YForcedCursorGuard cursor(&window);
    if (ExecuteDialog(window) != YControl::kModalOk) return false;
    path = window.GetFilePath();
    return true;
}
