/*
 * Lets the user pick an existing file, or name one to save to, in a window made of a path line, a
 * folder and file selector, and, where needed, a file name line and a filter button. Build creates
 * and connects the controls; from then on selector events update the path and name edits, and
 * Enter in the path line moves the selector. OK and activating a file meet in EndWithValue, which
 * asks before overwriting and ends the run. The functions at the end open the window with its
 * stored state and hand back the chosen path.
 */
#include "gui/dialogs/windows/files/YFileSelectionWindow.h"

#include "core/YException.h"
#include "core/containers/YFileTypeList.h"
#include "core/format/YFormatter.h"
#include "core/text/YPathText.h"
#include "gui/control/YCaptionControl.h"
#include "gui/control/YControlButtons.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YDescriptionAttributes.h"
#include "gui/controls/YEdit.h"
#include "gui/controls/YMenuItem.h"
#include "gui/controls/YPopupMenu.h"
#include "gui/dialogs/YMessageBoxes.h"
#include "gui/dialogs/windows/YCaptionFlags.h"
#include "gui/dialogs/windows/YForcedCursor.h"
#include "gui/dialogs/windows/IconCaptions.h"
#include "gui/dialogs/windows/YMessageBox.h"
#include "gui/dialogs/windows/YOwnerWindow.h"
#include "gui/dialogs/windows/docs/YDocumentationGenerator.h"
#include "gui/dialogs/windows/files/YDirectoryTree.h"
#include "gui/dialogs/windows/files/YDirectoryTreeNode.h"
#include "gui/dialogs/windows/files/YFileList.h"
#include "gui/dialogs/windows/files/YFileSelector.h"
#include "gui/drawing/drawer/YStandardImages.h"
#include "xml/YXMLItem.h"

namespace {

YString WindowName(const YString& name) {
    YString text("File_");
    text.Append(name);
    return text;
}

// Reports through found whether the attribute exists, because an empty text is a valid value: an
// empty "Path" stands for the root folder.
YString ReadText(const YXMLItem& item, const char* key, bool& found) {
    YString text;
    found = item.FindAttribute(YHashedString(YString::FromCString(key))) != nullptr;
    if (found) item.GetAttributeText(text, YHashedString(YString::FromCString(key)), YString());
    return text;
}

// Decimal digits with an optional "-"; anything else (or a number beyond 32 bits) is no index.
bool ParseIndex(const YString& text, int32_t& out) {
    const int32_t length = text.GetLength();
    if (length == 0) return false;
    const bool negative = text.GetAt(0) == u'-';
    int32_t i = negative ? 1 : 0;
    // A lone "-" has no digits and is refused.
    if (i == length) return false;
    int64_t value = 0;
    for (; i < length; ++i) {
        const char16_t c = text.GetAt(i);
        if (c < u'0' || c > u'9') return false;
        value = value * 10 + (c - u'0');
        // Testing after each digit keeps value small enough that the next multiplication cannot
        // overflow 64 bits. "2147483647" passes and "2147483648" is refused, with or without a
        // minus sign.
        if (value > 0x7fffffff) return false;
    }
    out = static_cast<int32_t>(negative ? -value : value);
    return true;
}

} // namespace

// Entries of the file types as the selector's name filter: the whole list until a type is
// chosen, then the chosen entry.
class YFileSelectionWindow::TypeFilter final : public YFileNameFilter {
public:
    // Covers the entries from first up to, but not including, first + count. The bounds are not
    // checked against the list, so the caller must pass a range that lies inside it.
    TypeFilter(const YFileTypeList& types, int32_t first, int32_t count) : m_types(types), m_first(first), m_end(first + count) {}
    // A name passes as soon as one type in the range accepts it.
    bool Accepts(const YString& name) override {
        for (int32_t i = m_first; i < m_end; ++i)
            if (m_types[i].Accepts(name)) return true;
        return false;
    }
    // Adds up the extensions of the types in the range; one that two types share is counted twice.
    int32_t GetExtensionCount() const override {
        int32_t count = 0;
        for (int32_t i = m_first; i < m_end; ++i) count += m_types[i].GetExtensions().GetCount();
        return count;
    }
    // Types without extensions are passed over, so the result is empty only when no type in the
    // range names one.
    YString GetFirstExtension() const override {
        for (int32_t i = m_first; i < m_end; ++i)
            if (m_types[i].GetExtensions().GetCount() > 0) return m_types[i].GetExtensions()[0];
        return YString();
    }

private:
    // Held by reference: the list must outlive the filter and must not shrink below m_end while
    // the filter is in use.
    const YFileTypeList& m_types;
    int32_t m_first;
    int32_t m_end;
};

// For a caller with a filter of its own: Build gives it straight to the selector, and no list of
// file types is set.
YFileSelectionWindow::YFileSelectionWindow(YControl* parent, const YString& name, const YString& title,
                                           YFileNameFilter* filter, const YString& rootPath, uint16_t selectorOptions)
    : YControl(WindowTag{}, OwnerWindowOf(parent), WindowName(name)) {
    SetCaption(title);
    Build(rootPath, selectorOptions, filter);
}

YFileSelectionWindow::YFileSelectionWindow(YControl* parent, const YString& name, bool saveMode, const YString& title,
                                           const YFileTypeList* types, const YString& rootPath,
                                           uint16_t selectorOptions)
    : YControl(WindowTag{}, OwnerWindowOf(parent), WindowName(name)), m_types(types), m_saveMode(saveMode) {
    SetCaption(title);
    // The selector starts with the whole list, which decides whether its list shows pictures.
    if (types && types->GetCount() > 0) m_typesFilter = std::make_unique<TypeFilter>(*types, 0, types->GetCount());
    // Build reads m_types and m_saveMode and hands on the raw filter pointer, so all three must be
    // set before this call. The filter is null when there are no types.
    Build(rootPath, selectorOptions, m_typesFilter.get());
}

YFileSelectionWindow::~YFileSelectionWindow() {
    fileActivated.Clear();
    // The menu's close handler captures this window, so the menu is destroyed here, while the
    // window's members still exist.
    m_filterMenu.reset();
}

// Creates the controls in the order the later steps need: the selector before the handlers and
// ApplyFilter that use it, the filter button before ApplyFilter sets its caption, and the file
// name label and edit before the layout row that takes them.
void YFileSelectionWindow::Build(const YString& rootPath, uint16_t selectorOptions, YFileNameFilter* plainFilter) {
    saveSubControlState = false;
    // A run that ended with a file chosen (or without a result) is remembered as the window hides.
    autoSaveState = true;
    autoSaveAcceptedOnly = true;
    minClientSize.width = 600;
    // Remembers that the caller set no root. Only then does the window store its root folder and
    // restore it; a root given by the caller is never replaced by a stored one.
    m_withoutRoot = rootPath.IsEmpty();
    SetHelpText(YString(
        "<name>File selection window</name> serves to select a file to save or load data. You can see a file selector "
        "in the middle of the window. The file selector contains a directory tree that you use to move across the "
        "file system. In many cases the range is limited to a sub-tree to maintain better organisation. Next to the "
        "tree you can see the list of files present in the selected directory. There is a splitter between both of "
        "them that you can use to change the width of both of the lists."));

    // The path line.
    new YSideLayout(this, YSideLayout::kTop);
    m_pathEdit = new YEdit(this, YString("path"), YString(), true);
    if (YControl* label = AddLabelToLayout(YSharedText(YString("Path"), kLabelTextAlignment), m_pathEdit))
        label->layoutRatioX = 0;
    m_pathEdit->layoutBorderY = 4;
    m_pathEdit->tabStop = true;
    m_pathEdit->SetHelpText(YString("<name>Path</name> contains the current path. Write a different one and press Enter to jump into it."));
    // The text is taken relative to the tree's root. NavigateTo's answer is not used: for a folder
    // that does not exist the selector stays where it is and the typed text remains.
    m_pathEdit->GetEnterEvent().Add([this](YControl&) { NavigateTo(NormalizePath(m_pathEdit->GetText()), false); });
    // Bit 0x40 hides the path line and leaves out the locate button. The edit is still created,
    // because UpdatePathEdit, NavigateTo and LoadWindowState use it without a null test.
    if (selectorOptions & 0x40) {
        m_pathEdit->Show(false);
        if (YControl* label = m_pathEdit->GetLinkedLabel()) label->Show(false);
    } else {
        YSharedText search;
        MakeSharedTextWithIcon(search, YString(), FindStdIcon(YString("search")), 0);
        YControl* locate = MakeButton(this, YString("locate"), search);
        locate->layoutRatioX = 0;
        locate->minClientSize.width = 50;
        locate->SetHelpText(YString(
            "<name><img icon=search> Locate</name> button shows the selected folder in system explorer/finder."));
        locate->GetClickEvent(kClick).Add([this](YControl&) {
            // The folder opens in the user's file manager; a folder is never run.
            try {
                OpenInUserApplication(m_selector->GetTree()->GetCurrentFolder());
            } catch (const YException& failure) {
                // The failure ends here as a message instead of leaving the click handler. Its
                // text is escaped because the message box reads markup.
                ShowErrorMessage(this, EscapeMarkup(failure.GetMessage()), YString());
            }
        });
        GetCurrentLayout()->AddChild(locate);
    }

    // The selector filters through the caller's plain filter, or the whole type list until a
    // type is chosen.
    m_selector = new YFileSelector(this, YString("fileselector"), rootPath, plainFilter, selectorOptions);
    m_selector->GetTree()->minVisibleRows = 16;
    m_selector->GetList()->minVisibleRows = 16;
    SetClientControl(m_selector);
    // Keeps the path line in step when the folder changes inside the selector.
    m_selector->folderChanged.Add([this](YControl&) { UpdatePathEdit(); });
    m_selector->GetList()->GetNotifyEvent(kOnChange).Add([this](YControl&) {
        const int32_t index = m_selector->GetList()->GetSelected();
        // Without a selected row UpdateFileNameEdit would write an empty text, so a change that
        // leaves nothing selected must not reach it; a name the user typed would be lost.
        if (index >= 0 && index < static_cast<int32_t>(m_selector->GetList()->GetFiles().GetRows().size()))
            UpdateFileNameEdit();
    });
    m_selector->fileActivated.Add([this](YControl&) { OnFileActivated(); });

    // Stays null unless the window saves; the layout step further down uses it under the same
    // condition.
    YControl* fileNameLabel = nullptr;
    if (m_saveMode) {
        fileNameLabel = MakeLabel(this, YString("filenamelabel"), YSharedText(YString("Filename"), kLabelTextAlignment));
        fileNameLabel->layoutRatioX = 0;
        m_fileNameEdit = new YEdit(this, YString("filename"), YString(), true);
        m_fileNameEdit->layoutBorderX = m_fileNameEdit->layoutBorderY = 4;
        m_fileNameEdit->tabStop = true;
        m_fileNameEdit->SetHelpText(YString(
            "<name>Filename</name> contains the current filename into which to save data. It is modified automatically "
            "when you select an existing file or you can modify it manually."));
        // Enter in the name line does the same as the Ok button, with the same checks.
        m_fileNameEdit->GetEnterEvent().Add([this](YControl&) { OnOk(); });
    }
    // With one type or none there is nothing to choose, so the button is not created and
    // m_filterButton has to be tested before use.
    if (m_types && m_types->GetCount() > 1) {
        m_filterButton = MakeButton(this, YString("filter"), YSharedText(YString("Filter"), kOneLineCentred));
        m_filterButton->SetHelpText(YString(
            "<name>Filter</name> button changes the current filter, which modifies the set of files shown in the file "
            "list based on their extension."));
        m_filterButton->GetClickEvent(kClick).Add([this](YControl&) { ShowFilterMenu(); });
    }
    // Needs both the selector and the filter button. With several types it narrows the selector
    // from the whole list to the type at m_filterIndex.
    ApplyFilter();

    // An empty area for additional controls. It may shrink to nothing, and its state is stored
    // apart from the rest under "Custom".
    m_custom = new YControl(this, YString("custom"));
    m_custom->tabStop = false;
    m_custom->minClientSize = {0, 0};
    m_custom->layoutRatioY = 0;
    YControl* ok = MakeButton(this, YString("ok"), CaptionWithIcon("Ok", kStdIconOk));
    ok->minClientSize.height = 24;
    ok->tabStop = true;
    ok->GetClickEvent(kClick).Add([this](YControl&) { OnOk(); });
    RegisterDefaultButton(*this, *ok);
    YControl* cancel = MakeButton(this, YString("cancel"), CaptionWithIcon("Cancel", kStdIconCancel));
    cancel->minClientSize.height = 24;
    cancel->tabStop = true;
    cancel->modalValue = kModalCancel;
    auto* buttons = new YSideLayout(this, YSideLayout::kBottom);
    buttons->AddChild(ok);
    buttons->AddChild(cancel);
    (new YSideLayout(this, YSideLayout::kBottom))->AddChild(m_custom);
    if (m_filterButton) (new YSideLayout(this, YSideLayout::kBottom))->AddChild(m_filterButton);
    if (m_saveMode) {
        auto* row = new YSideLayout(this, YSideLayout::kBottom);
        row->AddChild(fileNameLabel);
        row->AddChild(m_fileNameEdit);
        // Saving starts in the name line, opening in the selector, so the keyboard goes straight
        // to what the user has to fill in or choose.
        m_fileNameEdit->SetFocus();
    } else {
        m_selector->tabStop = true;
        m_selector->SetFocus();
    }
    // The folderChanged handler was added after the selector had been constructed, so the path
    // line is filled once by hand.
    UpdatePathEdit();
}

// A type described as "Images" with the extensions png and jpg gives "Images (png;jpg)"; one
// without extensions gives its description alone. An index outside the list gives an empty text.
YString YFileSelectionWindow::GetFilterCaption(int32_t index) const {
    if (!m_types || index < 0 || index >= m_types->GetCount()) return YString();
    const YFileType& type = (*m_types)[index];
    if (type.GetExtensions().GetCount() == 0) return type.GetDescription();
    YString extensions;
    for (int32_t i = 0; i < type.GetExtensions().GetCount(); ++i) {
        if (i > 0) extensions.Append(YString(";"));
        extensions.Append(type.GetExtensions()[i]);
    }
    return YFormatter("{0} ({1})").AddText(type.GetDescription()).AddText(extensions).GetResult();
}

// Gives the selector the filter that fits the number of types: none for an empty list, the sole
// type for a list of one, and otherwise the type at m_filterIndex.
void YFileSelectionWindow::ApplyFilter() {
    if (!m_types || m_types->GetCount() == 0) {
        // Without a type list the filter passed to Build stays in force; an empty list removes it.
        if (m_types) m_selector->SetFilter(nullptr);
        if (m_filterButton) m_filterButton->Show(false);
        return;
    }
    if (m_types->GetCount() == 1) {
        m_currentFilter = std::make_unique<TypeFilter>(*m_types, 0, 1);
        m_selector->SetFilter(m_currentFilter.get());
        return;
    }
    // The assignment destroys the previous filter, so SetFilter must follow directly to give the
    // selector the new one.
    m_currentFilter = std::make_unique<TypeFilter>(*m_types, m_filterIndex, 1);
    m_selector->SetFilter(m_currentFilter.get());
    if (m_filterButton) {
        m_filterButton->Show(true);
        const YSharedText caption(GetFilterCaption(m_filterIndex), kOneLineCentred);
        if (auto* captioned = dynamic_cast<YCaptionControl*>(m_filterButton))
            captioned->SetCaption(caption);
        else
            m_filterButton->SetCaptionText(caption);
        m_filterButton->SetCaption(GetFilterCaption(m_filterIndex));
    }
}

void YFileSelectionWindow::ShowFilterMenu() {
    if (!m_types || m_types->GetCount() < 2) return;
    // An earlier menu that is still held is closed before the next line replaces and destroys it.
    if (m_filterMenu) m_filterMenu->CloseWindow();
    m_filterMenu = std::make_unique<YPopupMenu>(this, YString("FilterMenu"));
    for (int32_t i = 0; i < m_types->GetCount(); ++i) {
        YSharedText caption(GetFilterCaption(i), kOneLineCentred);
        // The item's value is its index in the type list; the close handler passes the menu's
        // result on to OnFilterChosen as that index.
        m_filterMenu->AddItem(new YMenuItem(caption, i));
    }
    YPopupMenu* menu = m_filterMenu.get();
    // The handler holds a plain pointer to the menu. The token tells it whether that menu still
    // exists before its result is read.
    const std::weak_ptr<char> menuAlive = menu->GetAliveToken();
    menu->GetNotifyEvent(kOnClose).Add([this, menu, menuAlive](YControl&) {
        if (!menuAlive.expired()) OnFilterChosen(menu->GetResult());
    });
    menu->PopupAtMouse(m_filterButton, 1);
    // The menu runs without blocking, so the choice arrives later through the close handler and
    // m_filterMenu has to keep the menu alive until then.
    menu->ShowModeless();
}

void YFileSelectionWindow::OnFilterChosen(int64_t index) {
    // The result is tested as a 64-bit number before it is narrowed, so a negative or too large
    // value leaves the filter unchanged.
    if (index < 0 || !m_types || index >= m_types->GetCount()) return;
    m_filterIndex = static_cast<int32_t>(index);
    ApplyFilter();
}

// Gives an extension only when the current type has exactly one. With several, none can be
// preferred, so names are then neither completed nor shortened.
YString YFileSelectionWindow::GetSingleExtension() const {
    if (!m_types || m_filterIndex < 0 || m_filterIndex >= m_types->GetCount()) return YString();
    const YFileType& type = (*m_types)[m_filterIndex];
    return type.GetExtensions().GetCount() == 1 ? type.GetExtensions()[0] : YString();
}

YString YFileSelectionWindow::StripSingleExtension(const YString& name) const {
    const YString extension = GetSingleExtension();
    if (extension.IsEmpty() || ExtractFileExtension(name).CompareNoCase(extension) != 0) return name;
    // The extra 1 is the dot: "report.txt" with "txt" has 10 - 3 - 1 = 6 characters left,
    // "report". The comparison ignores case, so "REPORT.TXT" is shortened too.
    return name.Mid(0, name.GetLength() - extension.GetLength() - 1);
}

// When opening, the name is that of the selected row, or empty without one. When saving, it is the
// typed text, completed with the current type's extension.
YString YFileSelectionWindow::GetFileName() const {
    if (!m_saveMode) {
        const YFileList* list = m_selector->GetList();
        const int32_t index = list->GetSelected();
        const auto& rows = list->GetFiles().GetRows();
        return index >= 0 && index < static_cast<int32_t>(rows.size()) ? rows[size_t(index)].name : YString();
    }
    YString name = m_fileNameEdit->GetText();
    const YString extension = GetSingleExtension();
    // With "txt", "report" becomes "report.txt" and "report.txt" stays. Another ending counts as
    // part of the name, so "v1.2" becomes "v1.2.txt".
    if (!name.IsEmpty() && !extension.IsEmpty() && ExtractFileExtension(name).CompareNoCase(extension) != 0) {
        name.Append(YString("."));
        name.Append(extension);
    }
    return name;
}

// Joins the tree's current folder and GetFileName, so an empty name still gives a path; OnOk
// therefore tests the name separately.
YString YFileSelectionWindow::GetFilePath() const {
    return CombinePaths(m_selector->GetTree()->GetCurrentFolder(), GetFileName());
}

// Selects the row with this name if the folder has one. In save mode the name goes into the edit
// either way, since a file to be saved need not exist yet.
void YFileSelectionWindow::SetFileName(const YString& name, bool byProgram) {
    YFileList* list = m_selector->GetList();
    const int32_t index = list->GetFiles().FindRow(name);
    if (index >= 0) list->Select(index, false);
    // LoadWindowState reads this flag: after a name set by the program it passes over the stored
    // selector state and file name.
    m_selector->enableSaveState = !byProgram;
    if (m_saveMode) {
        m_fileNameEdit->SetText(StripSingleExtension(name));
        m_fileNameEdit->SetSelection(0, 0x7fffffff);
    }
}

// The selector moves first, because both edits are filled from its current folder and selected
// row.
void YFileSelectionWindow::ShowPath(const YString& path) {
    m_selector->ShowPath(path);
    UpdatePathEdit();
    UpdateFileNameEdit();
}

// Goes to a folder given relative to the tree's root; an empty path means the root itself. The
// answer is false, with selector and path line untouched, if there is no root, the volume is not
// ready or the folder does not exist.
bool YFileSelectionWindow::NavigateTo(const YString& relativePath, bool byProgram) {
    const YDirectoryTreeNode* root = m_selector->GetTree()->GetRootNode();
    // A tree whose root folder was deleted has nothing to go to.
    if (!root) return false;
    const YString full = relativePath.IsEmpty() ? root->GetFullPath() : CombinePaths(root->GetFullPath(), relativePath);
    if (!YFile::IsVolumeReady(full) || !YFile::DirectoryExists(full)) return false;
    m_selector->Navigate(relativePath, YString());
    UpdatePathEdit();
    // A move made by the program clears the flag, and LoadWindowState then leaves the stored root
    // and path alone. A move made by the user sets it again.
    m_pathEdit->enableSaveState = !byProgram;
    return true;
}

// Shows the path relative to the root, the same form NavigateTo expects, so pressing Enter on
// unchanged text leads to the same folder.
void YFileSelectionWindow::UpdatePathEdit() {
    const YDirectoryTreeNode* node = YDirectoryTree::NodeOf(m_selector->GetTree()->GetCurrentItem());
    m_pathEdit->SetText(node ? node->GetRelativePath() : YString());
}

void YFileSelectionWindow::UpdateFileNameEdit() {
    if (!m_saveMode) return;
    const YFileList* list = m_selector->GetList();
    const int32_t index = list->GetSelected();
    const auto& rows = list->GetFiles().GetRows();
    const YString name = index >= 0 && index < static_cast<int32_t>(rows.size()) ? rows[size_t(index)].name : YString();
    m_fileNameEdit->SetText(StripSingleExtension(name));
    // The whole name is selected, so typing replaces it.
    m_fileNameEdit->SetSelection(0, 0x7fffffff);
}

void YFileSelectionWindow::OnFileActivated() {
    const YFileList* list = m_selector->GetList();
    const int32_t index = list->GetSelected();
    if (index < 0 || index >= static_cast<int32_t>(list->GetFiles().GetRows().size())) return;
    // Must come before EndWithValue, which in save mode takes the path from the name edit and not
    // from the list.
    UpdateFileNameEdit();
    PostChange();
    PostEvent(fileActivated);
    EndWithValue(kModalOk);
}

void YFileSelectionWindow::OnOk() {
    const YString name = GetFileName();
    const YString path = GetFilePath();
    // A file to open must exist, while a file to save may be new. A folder is refused in both
    // cases, as is an empty name.
    if (!name.IsEmpty() && (m_saveMode || YFile::Exists(path)) && !YFile::DirectoryExists(path)) {
        ExecuteOnChange();
        EndWithValue(kModalOk);
        return;
    }
    ShowInformation(this, YString("You have to select a file."), YString());
}

// Ends the run with the value. In save mode an Ok for an existing file asks first, and if the user
// declines, the window stays open for another name.
void YFileSelectionWindow::EndWithValue(int32_t value) {
    if (value == kModalOk && m_saveMode) {
        const YString path = GetFilePath();
        if (YFile::Exists(path)) {
            YString message;
            // The message is markup, so the path put into it below is escaped; a "<" in a file
            // name would otherwise be read as a tag.
            if (m_selector->GetList()->flags & YListBox::kMultiSelect)
                message = YString("Are you sure you want to rewrite selected files?");
            else
                message = YFormatter("Are you sure you want to rewrite the file?<p><p singleline=1><cred>{0}</cred>")
                              .AddText(EscapeMarkup(path))
                              .GetResult();
            if (!ShowQuestion(this, message, false, YString())) return;
        }
    }
    EndModal(value);
}

// Stores the selector and the custom area in sub-items of their own and the window's own values as
// attributes. LoadWindowState reads the same names, so both must change together.
bool YFileSelectionWindow::SaveWindowState(YXMLItem& item) {
    YControl::SaveWindowState(item);
    {
        YXMLItem& selector = item.GetOrAddSubItem(YString("Selector"));
        m_selector->SaveWindowState(selector);
    }
    {
        YXMLItem& custom = item.GetOrAddSubItem(YString("Custom"));
        m_custom->SaveWindowState(custom);
    }
    if (m_types && m_types->GetCount() > 1) controlattributes::SetInt32(item, "filterindex", m_filterIndex);
    YDirectoryTree* tree = m_selector->GetTree();
    if (m_withoutRoot && tree->GetRootNode())
        controlattributes::SetText(item, "RootPath", tree->GetRootNode()->GetFullPath());
    const YDirectoryTreeNode* node = YDirectoryTree::NodeOf(tree->GetCurrentItem());
    // Written even when empty, so that loading finds the attribute and goes back to the root.
    controlattributes::SetText(item, "Path", node ? node->GetRelativePath() : YString());
    // This is the completed name, with the extension that the edit leaves out.
    controlattributes::SetText(item, "FileName", GetFileName());
    return true;
}

// Restores in the order of dependence: the filter decides which files are listed, the path is
// relative to the root, and a file name is looked up among the rows of the folder reached.
void YFileSelectionWindow::LoadWindowState(const YXMLItem& item) {
    YControl::LoadWindowState(item);
    if (m_selector->enableSaveState)
        if (const YXMLItem* selector = item.FindSubItem(YString("Selector"))) m_selector->LoadWindowState(*selector);
    if (const YXMLItem* custom = item.FindSubItem(YString("Custom"))) m_custom->LoadWindowState(*custom);
    bool found = false;
    if (m_types && m_types->GetCount() > 1) {
        int32_t index = 0;
        const YString text = ReadText(item, "filterindex", found);
        // A stored index that names no file type leaves the filter as it is.
        if (found && ParseIndex(text, index) && index >= 0 && index < m_types->GetCount()) {
            m_filterIndex = index;
            ApplyFilter();
        }
    }
    if (m_saveMode) SetFileName(GetFileName(), true);
    if (m_pathEdit->enableSaveState) {
        const YString root = ReadText(item, "RootPath", found);
        // A stored root that no longer exists is passed over, and the tree keeps its present one.
        if (m_withoutRoot && found && !root.IsEmpty() && YFile::DirectoryExists(root))
            m_selector->SetRootPath(root, true);
        const YString path = ReadText(item, "Path", found);
        // If the stored folder is gone, NavigateTo refuses it and the current folder stays.
        if (found) NavigateTo(path, false);
    }
    if (m_selector->enableSaveState) {
        const YString name = ReadText(item, "FileName", found);
        if (found) SetFileName(name, true);
    }
}

bool RunFileSelectionWindow(YFileSelectionWindow& window, YString& path) {
    // The stored folder, file and filter come back on opening; a caller's path is shown after them.
    window.GetSelector()->enableSaveState = true;
    window.GetPathEdit()->enableSaveState = true;
    window.LoadWindowStateFile();
    // Comes after loading, so the caller's path wins over the stored folder and file.
    if (!path.IsEmpty()) window.ShowPath(path);
    YForcedCursorGuard cursor(&window);
    // The window keeps its state itself as it hides at the end of the run.
    if (ExecuteDialog(window) != YControl::kModalOk) return false;
    // Written only after Ok; a cancelled run leaves the caller's path as it was.
    path = window.GetFilePath();
    return true;
}

bool ShowFileSelectionWindow(YControl* parent, const YString& name, const YString& title, YFileNameFilter* filter,
                             const YString& rootPath, YString& path) {
    // 0x3E does not contain the bit 0x40, so the path line and the locate button are shown. The
    // window lives on the stack, so the filter is needed only for the length of this call.
    YFileSelectionWindow window(parent, name, title, filter, rootPath, 0x3E);
    return RunFileSelectionWindow(window, path);
}

bool ShowSaveFileWindow(YControl* parent, const YString& name, const YString& title, const YFileTypeList* types,
                        const YString& rootPath, YString& path) {
    // The same options as for opening, but in save mode, which adds the name line and the
    // overwrite question. The types are kept as a pointer and must stay valid until the window is
    // gone at the end of this call.
    YFileSelectionWindow window(parent, name, true, title, types, rootPath, 0x3E);
    return RunFileSelectionWindow(window, path);
}
