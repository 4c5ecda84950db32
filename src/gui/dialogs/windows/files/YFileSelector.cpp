/*
 * Joins a folder tree and a file list into one browser whose shared state is the folder selected
 * in the tree. When the user changes that folder, the tree's change handler refills the list
 * through UpdateFileList, then fires folderChanged and the selector's own change notification.
 * Moves made by the program (Navigate, ShowPath) select in the tree without notification, so they
 * must refill the list themselves. A folder that cannot be listed leaves the list empty and
 * disabled until a later refill succeeds.
 */
#include "gui/dialogs/windows/files/YFileSelector.h"

#include "core/YException.h"
#include "core/text/YPathText.h"
#include "core/text/YStringArray.h"
#include "core/values/YRandomState.h"
#include "gui/control/YControlButtons.h"
#include "gui/control/YGUITypeRegistry.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/controls/ControlFactory.h"
#include "gui/controls/YDescriptionAttributes.h"
#include "gui/controls/YListItem.h"
#include "gui/controls/YSplitter.h"
#include "gui/dialogs/windows/YCaptionFlags.h"
#include "gui/dialogs/windows/files/YDirectoryTree.h"
#include "gui/dialogs/windows/files/YFileList.h"
#include "system/files/YFile.h"

#include <algorithm>
#include <tuple>

namespace {

// The standard icons of the step buttons: "lefttriangle", "randomize" and "righttriangle".
constexpr int32_t kStepIconPrevious = 9;
constexpr int32_t kStepIconRandom = 112;
constexpr int32_t kStepIconNext = 8;

// With a null filter the kPlainSingleType part of kFullBrowser has no effect, so the list keeps
// its icons.
YControl* MakeFileSelector(YControl* parent, const YXMLItem& item, bool add) {
    return CreateDescribed(parent, item, add, [](YControl* p) {
        return new YFileSelector(p, YString(), YString(), nullptr, YFileSelector::kFullBrowser);
    });
}
} // namespace

void RegisterFileSelector(YGUITypeRegistry& registry) {
    registry.RegisterElement(YString("fileselector"), &MakeFileSelector);
}

void YFileSelector::OnStyleChanged() {
    m_tree->colorize = colorize;
    m_list->colorize = colorize;
}

// The tree is built before the list, and its change handler uses m_list, so that handler must not
// run until the list exists. The filter is kept as a plain pointer: the caller owns it and keeps
// it alive while it is set.
YFileSelector::YFileSelector(YControl* parent, const YString& name, const YString& rootPath, YFileNameFilter* filter,
                             uint16_t options)
    : YControl(parent, name), m_filter(filter), m_options(options) {
    // Files dropped on the window reach the selector only when the window takes them.
    acceptsDroppedFiles = true;
    if (YControl* window = GetWindow()) window->acceptsDroppedFiles = true;
    YControl* holder = this;
    YSplitter* splitter = nullptr;
    // With a splitter the tree and the list become its children; without one they hang directly
    // under the selector.
    if (!(options & kNoSplitter)) {
        splitter = new YSplitter(this, YString("splitter"), false);
        splitter->SetDimensions(2, 1);
        SetClientControl(splitter);
        holder = splitter;
    }
    try {
        if (!rootPath.IsEmpty() && !YFile::DirectoryExists(rootPath)) YFile::CreatePath(rootPath);
    } catch (const YException&) {
        // A root that cannot be made shows as an empty tree.
    }
    m_tree = new YDirectoryTree(holder, YString("DirectoryTree"), rootPath, (options & kTreeIcons) != 0);
    if (options & kCaptions) m_tree->SetCaption(YString("Directory tree"), 1);
    m_tree->minVisibleRows = 4;
    // The list is refilled before folderChanged fires, so listeners already find the files of the
    // new folder in it.
    m_tree->GetNotifyEvent(kOnChange).Add([this](YControl&) {
        UpdateFileList(YString());
        folderChanged.Fire(*this);
        PostChange();
    });
    if (options & kTreeButtons) m_tree->CreateButtons(nullptr);
    // A list of one file type shows names without their extension; its pictures would all be
    // the same.
    const bool singleType = (options & kPlainSingleType) && filter && filter->GetExtensionCount() == 1;
    m_list = new YFileList(holder, YString("FileList"), (options & kListIcons) && !singleType);
    if (options & kCaptions) m_list->SetCaption(YString("Available files"), 1);
    m_list->minVisibleRows = 4;
    // A double click while no file is selected has an empty path and activates nothing.
    m_list->GetClickEvent(kDoubleClick).Add([this](YControl&) {
        if (!m_list->GetSelectedFilePath().IsEmpty()) fileActivated.Fire(*this);
    });
    m_list->GetClickEvent(kClick).Add([this](YControl&) { fileClicked.Fire(*this); });
    m_list->GetSelectionEvent().Connect<&YFileSelector::OnListSelection>(this);
    if (options & kListButtons) m_list->CreateButtons(nullptr);
    // F1 over the parts shows the selector's help.
    if (splitter) splitter->useParentHelp = true;
    m_tree->useParentHelp = true;
    m_list->useParentHelp = true;
    if (options & kStepButtons) {
        auto* row = new YSideLayout(m_list, YSideLayout::kTop);
        for (const auto& [label, icon, step] : {std::tuple{"Previous", kStepIconPrevious, -1},
                                                std::tuple{"Random", kStepIconRandom, 0},
                                                std::tuple{"Next", kStepIconNext, 1}}) {
            YSharedText caption;
            MakeSharedIconText(caption, icon, 0);
            YControl* button = MakeButton(m_list, YString::FromCString(label), caption);
            // The lambda takes its own copy of the step, because the tuple it comes from is gone
            // after the loop. Step 0 stands for the random button.
            button->GetClickEvent(kClick).Add([this, step = step](YControl&) {
                if (step == 0)
                    OnRandomButton();
                else
                    OnStepButton(step);
            });
            row->AddChild(button);
        }
    }
    if (splitter) {
        splitter->SetCellControl(0, 0, m_tree);
        splitter->SetCellControl(1, 0, m_list);
    } else {
        // The hidden tree still holds the current folder, which UpdateFileList reads and Navigate
        // changes.
        m_tree->Show(false);
        SetClientControl(m_list);
    }
    // The first fill comes last because it needs both the tree and the list.
    UpdateFileList(YString());
}

// Handlers of this selector go before the list whose event holds them.
YFileSelector::~YFileSelector() { DisconnectAllEvents(); }

// A name that is not in the refilled list is ignored. The row found in GetFiles is used as the
// list's item index, here and in the other methods, so both must keep the same order.
void YFileSelector::UpdateFileList(const YString& fileName) {
    const YString folder = m_tree->GetCurrentFolder();
    // A folder that exists on a drive that answers; the computer's root (empty) always does.
    if (YFile::IsVolumeReady(folder)) {
        // An earlier failure may have left the list disabled, so it is enabled again before
        // filling.
        m_list->Enable(true);
        try {
            // A filter of one extension lists the names without it; a rename adds it back.
            const bool single = m_filter && m_filter->GetExtensionCount() == 1;
            m_list->SetFolder(folder, m_filter, single ? m_filter->GetFirstExtension() : YString());
        } catch (const YException&) {
            // The rows are cleared as well, or files of the previous folder would stay visible
            // under the new one.
            m_list->Enable(false);
            m_list->Clear();
            return;
        }
        if (!fileName.IsEmpty()) {
            const int32_t index = m_list->GetFiles().FindRow(fileName);
            if (index >= 0) m_list->Select(index, false);
        }
    } else {
        m_list->Enable(false);
        m_list->Clear();
    }
}

// Roots are compared without letter case. For the same root the method returns before pathCaption
// is used, so the caption mode does not change either.
void YFileSelector::SetRootPath(const YString& rootPath, bool pathCaption) {
    const YDirectoryTreeNode* root = m_tree->GetRootNode();
    if (root && rootPath.CompareNoCase(root->GetFullPath()) == 0) return;
    m_tree->SetRootPath(rootPath, false, pathCaption);
    UpdateFileList(YString());
}

// No selected node counts as the empty relative path. In the folder already selected an empty or
// unknown file name leaves the selection alone.
void YFileSelector::Navigate(const YString& relativeFolder, const YString& fileName) {
    const YDirectoryTreeNode* selected = YDirectoryTree::NodeOf(m_tree->GetCurrentItem());
    const YString current = selected ? selected->GetRelativePath() : YString();
    if (relativeFolder.CompareNoCase(current) != 0) {
        // Through the full path: under the computer's root the top folders are whole paths.
        const YString rootPath = m_tree->GetRootNode() ? m_tree->GetRootNode()->GetFullPath() : YString();
        m_tree->SelectPath(rootPath.IsEmpty() ? relativeFolder : CombinePaths(rootPath, relativeFolder), false);
        UpdateFileList(fileName);
        return;
    }
    if (fileName.IsEmpty()) return;
    const int32_t index = m_list->GetFiles().FindRow(fileName);
    if (index >= 0) m_list->Select(index, false);
}

// An existing directory is shown without selecting a file; other paths are split into folder and
// file name. When the tree cannot select the folder, its root is selected instead and the file
// name is looked up there.
void YFileSelector::ShowPath(const YString& path) {
    YString folder = path, file;
    if (!YFile::DirectoryExists(path)) {
        folder = ExtractFilePath(path);
        file = ExtractFileName(path);
    }
    if (!m_tree->SelectPath(folder, false) && m_tree->GetRootNode())
        m_tree->SelectPath(m_tree->GetRootNode()->GetFullPath(), false);
    UpdateFileList(file);
}

void YFileSelector::SetFilter(YFileNameFilter* filter) {
    m_filter = filter;
    // The selected name is read before the refill, because row numbers change with the filter. The
    // file stays selected when its name is still listed afterwards.
    const int32_t selected = m_list->GetSelected();
    const auto& rows = m_list->GetFiles().GetRows();
    const YString name = selected >= 0 && selected < static_cast<int32_t>(rows.size()) ? rows[size_t(selected)].name : YString();
    UpdateFileList(name);
}

std::vector<YString> YFileSelector::GetSelectedFiles() const {
    std::vector<YString> files;
    for (int32_t i = 0; i < m_list->GetCount(); ++i)
        if (m_list->GetItem(i)->IsSelected()) files.push_back(m_list->GetFiles().GetPath(i));
    // With no item marked as selected the list's current file is used; without one the result is
    // empty.
    if (files.empty()) {
        const YString path = m_list->GetSelectedFilePath();
        if (!path.IsEmpty()) files.push_back(path);
    }
    return files;
}

// With 5 files and index 4 selected, "Next" gives 5, which is clamped back to 4, and the file is
// still activated again. From index -1 both directions end at 0. A list of one file or none does
// nothing.
void YFileSelector::OnStepButton(int32_t step) {
    const int32_t count = m_list->GetCount();
    if (count <= 1) return;
    const int32_t index = std::clamp(m_list->GetSelected() + step, 0, count - 1);
    m_list->SetSelectedBinding(YBinding<int32_t>(index), false);
    PostChange();
    fileActivated.Fire(*this);
}

void YFileSelector::OnRandomButton() {
    const int32_t count = m_list->GetCount();
    if (count <= 1) return;
    // The draw is reduced to a row number: with 5 files a draw of 12 gives row 2. The row already
    // selected can come up again.
    uint32_t r = GetRandomState().Draw();
    if (r >= static_cast<uint32_t>(count)) r %= static_cast<uint32_t>(count);
    m_list->Select(static_cast<int32_t>(r), true);
    PostChange();
    fileActivated.Fire(*this);
}

// The base class loads the state twice, with one part switched off in each pass, so the list's
// selection is applied to rows that already come from the restored folder. Both flags end as true,
// whatever they were before.
void YFileSelector::LoadWindowState(const YXMLItem& item) {
    m_list->loadsStateWithWindow = false;
    YControl::LoadWindowState(item);
    m_list->loadsStateWithWindow = true;
    UpdateFileList(YString());
    m_tree->loadsStateWithWindow = false;
    YControl::LoadWindowState(item);
    m_tree->loadsStateWithWindow = true;
}

void YFileSelector::SaveHelpText(YXMLItem& item) const {
    if (!GetHelpText().IsEmpty()) controlattributes::SetText(item, "info", GetHelpText());
    controlattributes::SetText(item, "controlname", YString("File selector"));
    controlattributes::SetText(
        item, "control",
        YString("File selector contains a directory tree that you use to move across the file system. In many cases the "
                "range is limited to a sub-tree to maintain better organisation. Next to the tree you can see the list "
                "of files present in the selected directory. There is a splitter between both of them that you can use "
                "to change the width of both of the lists."));
}

// The first path decides and the others are ignored. False means no paths, a disabled selector or
// a failure while showing the path.
bool YFileSelector::AcceptFiles(const YStringArray& paths) {
    if (paths.GetCount() == 0 || !IsEnabledInTree()) return false;
    try {
        ShowPath(paths[0]);
    } catch (const YException&) {
        return false;
    }
    return true;
}
