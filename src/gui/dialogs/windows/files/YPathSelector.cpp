/*
 * Lets the user choose a folder, either in a modal window around a directory tree or through an
 * edit line whose button opens that window. The edit's text is turned into a full path and
 * selected in the tree, and after OK the chosen folder is written back relative to the edit's
 * root. The tree's enableSaveState flag decides whether the window's stored root and folder
 * replace the folder selected beforehand.
 */
#include "gui/dialogs/windows/files/YPathSelector.h"

#include "core/text/YPathText.h"
#include "gui/control/YControlButtons.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/controls/YDescriptionAttributes.h"
#include "gui/controls/YEdit.h"
#include "gui/dialogs/windows/YForcedCursor.h"
#include "gui/dialogs/windows/YMessageBox.h"
#include "gui/dialogs/windows/YOwnerWindow.h"
#include "gui/dialogs/windows/files/YDirectoryTree.h"
#include "gui/dialogs/windows/files/YDirectoryTreeNode.h"
#include "gui/drawing/drawer/YStandardImages.h"
#include "system/files/YFile.h"
#include "xml/YXMLItem.h"

namespace {

YString Prefixed(const char* prefix, const YString& name) {
    YString text = YString::FromCString(prefix);
    text.Append(name);
    return text;
}

// A missing attribute reads as an empty text, which LoadWindowState treats as nothing stored.
YString ReadText(const YXMLItem& item, const char* key) {
    YString text;
    item.GetAttributeText(text, YHashedString(YString::FromCString(key)), YString());
    return text;
}

} // namespace

YPathSelector::YPathSelector(YControl* parent, const YString& name, const YString& title, const YString& rootPath,
                             bool withDialogButtons)
    : YControl(WindowTag{}, OwnerWindowOf(parent), Prefixed("Directory_", name)) {
    SetCaption(title);
    // The window keeps the tree's root and folder itself, under keys that a path edit can switch off.
    saveSubControlState = false;
    m_tree = new YDirectoryTree(this, YString("tree"), rootPath);
    m_tree->minClientSize = {300, 300};
    m_tree->tabStop = true;
    m_tree->CreateButtons(nullptr);
    SetClientControl(m_tree);
    m_custom = new YControl(this, YString("custom"));
    m_custom->tabStop = false;
    // The custom area asks for no space by itself: its minimum size is zero and so is its vertical
    // share.
    m_custom->minClientSize = {0, 0};
    m_custom->layoutRatioY = 0;
    if (withDialogButtons) {
        YControl* ok = nullptr;
        AddDialogButtons(0, &ok, YSharedText(), YSharedText());
    }
    (new YSideLayout(this, YSideLayout::kBottom))->AddChild(m_custom);
    m_tree->SetFocus();
}

YString YPathSelector::GetChosenPath() const { return m_tree->GetCurrentFolder(); }

bool YPathSelector::SaveWindowState(YXMLItem& item) {
    YControl::SaveWindowState(item);
    controlattributes::SetText(item, "Root", m_tree->GetRootNode() ? m_tree->GetRootNode()->GetFullPath() : YString());
    controlattributes::SetText(item, "Path", GetChosenPath());
    return true;
}

// The flag and the selected folder are read before the base class loads, since that load can move
// the tree's selection.
void YPathSelector::LoadWindowState(const YXMLItem& item) {
    // The tree shares the window's state item and would select its stored row there too: with its
    // flag off the folder it was given stays.
    const bool participates = m_tree->enableSaveState;
    const YString given = GetChosenPath();
    YControl::LoadWindowState(item);
    if (!participates) {
        m_tree->SelectPath(given, false);
        return;
    }
    const YString root = ReadText(item, "Root");
    const YString path = ReadText(item, "Path");
    // A stored root that no longer exists would leave an empty tree: the caller's root stays.
    if (!root.IsEmpty() && YFile::DirectoryExists(root)) m_tree->SetRootPath(root, false, false);
    // The path is selected after the root is set, because it is looked up in the tree under that
    // root.
    if (!path.IsEmpty()) m_tree->SelectPath(path, false);
    // A second load then takes the branch above and keeps the folder selected at that time.
    m_tree->enableSaveState = false;
}

YPathEdit::YPathEdit(YControl* parent, const YString& name, const YString& rootPath)
    : YPanel(parent, name, false), m_rootPath(rootPath) {
    m_edit = new YEdit(this, YString("path"), YString(), true);
    m_edit->useParentHelp = true;
    m_edit->tabStop = true;
    SetClientControl(m_edit);
    // The token tells the handler whether this panel is still alive, so a late change of the edit
    // does not reach PostChange on a panel that is gone.
    const std::weak_ptr<char> alive = GetAliveToken();
    m_edit->GetNotifyEvent(kOnChange).Add([this, alive](YControl&) {
        if (!alive.expired()) PostChange();
    });
    YSharedText caption;
    MakeSharedTextWithIcon(caption, YString(), FindStdIcon(YString("search")), 0);
    m_select = MakeButton(this, YString("select"), caption);
    m_select->useParentHelp = true;
    m_select->layoutRatioX = 0;
    m_select->minClientSize.width = 50;
    m_select->GetClickEvent(kClick).Add([this](YControl&) { OnSelect(); });
    (new YSideLayout(this, YSideLayout::kRight))->AddChild(m_select);
}

// The window is named after this edit, so edits with different names remember their window state
// separately.
void YPathEdit::OnSelect() {
    YPathSelector selector(this, GetName(), YString("Select path"), m_rootPath, true);
    YDirectoryTree* tree = selector.GetTree();
    // The edit's folder wins over the one saved for the window.
    tree->enableSaveState = false;
    const YString old = m_edit->GetText();
    YString full = old;
    // Text that starts with '/' counts as a full path. Other text is taken as relative: with root
    // "/data" the text "maps" is combined with it, while an empty text stays empty.
    if (!m_rootPath.IsEmpty() && !old.IsEmpty() && old.GetAt(0) != u'/') full = CombinePaths(m_rootPath, old);
    tree->SelectPath(full, false);
    tree->enableSaveState = false;
    YForcedCursorGuard cursor(&selector);
    // Ending with another value than OK leaves the text as it was and reports no change.
    if (ExecuteDialog(selector) != kModalOk) return;
    YString shown;
    YFile::GetRelativePath(shown, selector.GetChosenPath(), m_rootPath);
    // Without a root there is nothing to be relative to, so the full path replaces the result of
    // GetRelativePath.
    if (m_rootPath.IsEmpty()) shown = selector.GetChosenPath();
    m_edit->SetText(shown);
    // Compared as the file system's names are: letter case and accents do not make a new folder.
    if (shown.CompareNoCase(old) != 0) PostChange();
}

// Folding or unfolding the panel is reported as a change too, although the path stays the same.
void YPathEdit::OnCollapsedChanged() {
    YPanel::OnCollapsedChanged();
    PostChange();
}

// Listeners are told after the base class has loaded, so they read the restored state.
void YPathEdit::LoadWindowState(const YXMLItem& item) {
    YPanel::LoadWindowState(item);
    GetNotifyEvent(kOnStateChange).Fire(*this);
}
