/*
 * Lets the user pick a folder from a tree in a modal window, and separately decides whether a
 * folder lies outside the program's data folder. The run does not apply that check itself, so a
 * caller that needs it must call it on the result. The check brings both paths to one spelling and
 * then compares them as text, ignoring case.
 */
#include "app/window/YFolderChooser.h"

#include "core/text/YPathText.h"
#include "gui/dialogs/windows/YMessageBox.h"
#include "gui/dialogs/windows/YOwnerWindow.h"
#include "gui/dialogs/windows/files/YDirectoryTree.h"

namespace {

// The path with "/" separators and no trailing one, for comparing folders.
YString Comparable(const YString& path) {
    YString text = path;
    text.ReplaceCharacter(u'\\', u'/');
    return NormalizePath(text);
}

// True when inner is the folder itself or lies below it.
bool IsSameOrBelow(const YString& inner, const YString& folder) {
    if (inner.GetLength() < folder.GetLength()) return false;
    if (inner.CompareNoCase(0, folder, 0, folder.GetLength()) != 0) return false;
    // A shared prefix is not enough: "c:/data2" starts with "c:/data" but is not inside it, so a
    // separator must follow the prefix. A folder that itself ends in "/", such as a root, already
    // brings that separator.
    return inner.GetLength() == folder.GetLength() || inner.GetAt(folder.GetLength()) == u'/' ||
           folder.GetAt(folder.GetLength() - 1) == u'/';
}

} // namespace

YFolderChooserWindow::YFolderChooserWindow(YControl* owner, const YString& name, const YString& title,
                                           const YString& start)
    : YControl(WindowTag{}, OwnerWindowOf(owner), name) {
    SetCaption(title);
    saveSubControlState = false;
    minClientSize = {420, 360};
    m_tree = new YDirectoryTree(this, YString("Folders"), YString());
    SetClientControl(m_tree);
    AddDialogButtons(0, nullptr, YSharedText(), YSharedText());
    if (!start.IsEmpty()) m_tree->SelectPath(start, false);
}

YString YFolderChooserWindow::GetFolder() const { return m_tree->GetSelectedPath(); }

bool RunFolderChooser(YControl* owner, const YString& name, const YString& title, YString& folder) {
    // The caller's folder is also where the tree starts; it keeps its value on Cancel or when
    // nothing is chosen.
    YFolderChooserWindow window(owner, name, title, folder);
    if (ExecuteDialog(window) != YControl::kModalOk) return false;
    const YString chosen = window.GetFolder();
    if (chosen.IsEmpty()) return false;
    folder = chosen;
    return true;
}

bool IsAllowedContentFolder(const YString& folder, const YString& dataFolder) {
    // With either path empty there is nothing to compare, and the folder counts as allowed.
    if (folder.IsEmpty() || dataFolder.IsEmpty()) return true;
    const YString chosen = Comparable(folder), data = Comparable(dataFolder);
    return !IsSameOrBelow(chosen, data);
}
