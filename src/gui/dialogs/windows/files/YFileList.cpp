/*
 * Shows the files of one folder as list rows and lets the user rename or delete the selected one.
 * The file model does the listing and the work on disk; Rebuild then copies its rows into the row
 * model that the list box displays. Both hold the same rows in the same order, so the selected
 * index is valid in either. Whatever changes the file model must therefore be followed by Rebuild
 * before an index is used again.
 */
#include "gui/dialogs/windows/files/YFileList.h"

#include "core/YException.h"
#include "gui/control/YControlButtons.h"
#include "gui/control/YGUITypeRegistry.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/controls/YListItem.h"
#include "gui/dialogs/YMessageBoxes.h"
#include "gui/dialogs/windows/YCaptionFlags.h"
#include "gui/dialogs/windows/TrimmedText.h"
#include "gui/dialogs/windows/files/YFileIcons.h"
#include "xml/YXMLItem.h"

#include <memory>
#include <vector>

namespace {

constexpr int32_t kCaptionAlignmentLeft = 4;

// One displayed row with two texts: GetCaption draws the caption, which may lack the extension,
// while GetText answers the file's name. The picture is borrowed, because GetFileIcon keeps its
// pictures for the whole run.
class YFileListRow : public YListItem {
public:
    YFileListRow(const YString& name, const YString& caption, const YBitmap* icon)
        : m_name(name), m_caption(caption), m_icon(icon) {}
    YSharedText GetCaption() const override {
        YSharedText caption(m_caption, kOneLineCentred);
        if (m_icon) {
            // With a picture the row is aligned left instead of centred.
            caption.Edit().SetBitmap(m_icon);
            caption.Edit().alignment = kCaptionAlignmentLeft;
        }
        return caption;
    }
    YString GetText() const override { return m_name; }
    // All rows compare equal, as their order is decided by the file model and not here.
    int32_t Compare(const YListItem&) const override { return 0; }

private:
    YString m_name;
    YString m_caption;
    const YBitmap* m_icon;
};

// Owns the rows. An index outside them, such as -1, answers null, and MoveItem moves nothing.
class YFileRowModel : public YListModel {
public:
    int32_t GetCount() const override { return static_cast<int32_t>(rows.size()); }
    YListItem* GetItem(int32_t index) const override {
        return index >= 0 && index < GetCount() ? rows[size_t(index)].get() : nullptr;
    }
    // The rows keep the file list's order.
    int32_t MoveItem(int32_t, int32_t to) override { return to; }
    std::vector<std::unique_ptr<YFileListRow>> rows;
};

// Builds the list for a "filelistbox" element, always with pictures. Until this returns, nobody
// else cleans up, so a description that fails to load deletes the list before the error travels
// on. It joins the parent's current layout only when asked to and when there is one.
YControl* MakeFileList(YControl* parent, const YXMLItem& item, bool add) {
    auto* list = new YFileList(parent, YString(), true);
    try {
        list->LoadDescription(item);
    } catch (...) {
        delete list;
        throw;
    }
    if (add && parent && parent->GetCurrentLayout()) parent->GetCurrentLayout()->AddChild(list);
    return list;
}

} // namespace

YFileList::YFileList(YControl* parent, const YString& name, bool icons) : YListBox(parent, name), m_icons(icons) {
    // Rebuild casts GetModel() back to YFileRowModel without a check, so no other kind of model
    // may be set on this list.
    SetModel(new YFileRowModel, true);
    flags |= kComputeColumnCount;
}

void YFileList::SetFolder(const YString& folder, YFileNameFilter* filter, const YString& extension) {
    m_extension = extension;
    // The last argument asks for captions without the extension, which is wanted only when a
    // single extension is given and OnRename can put it back.
    m_files.SetFolder(folder, filter, !extension.IsEmpty());
    Rebuild();
}

// Starts from nothing each time, so row pointers taken from the model earlier are no longer valid
// afterwards. Row i is always made from file i.
void YFileList::Rebuild() {
    auto* model = static_cast<YFileRowModel*>(GetModel());
    model->rows.clear();
    for (int32_t i = 0; i < static_cast<int32_t>(m_files.GetRows().size()); ++i) {
        const YFileListModel::Row& row = m_files.GetRows()[size_t(i)];
        const YBitmap* icon = m_icons ? GetFileIcon(m_files.GetPath(i)) : nullptr;
        model->rows.push_back(std::make_unique<YFileListRow>(row.name, row.caption, icon));
    }
    Actualise();
}

YString YFileList::GetSelectedFilePath() const { return m_files.GetPath(GetSelected()); }

// The click handlers hold a bare pointer to this list, so the buttons must not outlive it; they
// are made with the list as their parent.
void YFileList::CreateButtons(YLayout* layout) {
    if (!layout) layout = new YSideLayout(this, YSideLayout::kBottom);
    YControl* rename = MakeButton(this, YString("rename"), YSharedText("Rename", kOneLineCentred));
    rename->GetClickEvent(kClick).Add([this](YControl&) { OnRename(); });
    layout->AddChild(rename);
    YControl* remove = MakeButton(this, YString("delete"), YSharedText("Delete", kOneLineCentred));
    remove->GetClickEvent(kClick).Add([this](YControl&) { DeleteSelected(); });
    layout->AddChild(remove);
}

void YFileList::OnRename() {
    const int32_t index = GetSelected();
    // An empty path stands for no selection; the check must come before the index is used on the
    // rows below.
    if (m_files.GetPath(index).IsEmpty()) return;
    const YString caption = m_files.GetRows()[size_t(index)].caption;
    YString title("Rename file \"");
    title.Append(caption);
    title.Append(YString("\" to"));
    YString text = caption;
    if (!ShowEditDialog(this, title, text, true)) return;
    text = Trimmed(text);
    // The user edited a caption without the extension, so it is added back after trimming: " song
    // " with extension "wav" becomes "song.wav". Without a single extension the caption is the
    // whole text to rename to, and nothing is added.
    if (!m_extension.IsEmpty()) {
        text.Append(u'.');
        text.Append(m_extension);
    }
    try {
        // The new name may sort elsewhere, so the file model answers the row's new index. The rows
        // must be rebuilt before that index is selected.
        const int32_t renamed = m_files.RenameRow(index, text);
        Rebuild();
        Select(renamed, false);
    } catch (const YException& e) {
        ShowErrorMessage(this, EscapeMarkup(e.GetMessage()), YString());
    }
}

// Does nothing without a selected file or when the user declines. Both the button and the Delete
// key end up here.
void YFileList::DeleteSelected() {
    const int32_t index = GetSelected();
    if (m_files.GetPath(index).IsEmpty()) return;
    YString question("Are you sure you want to delete the file?<p><p singleline=1><cred>");
    // The question is markup, so the caption is escaped; a "<" in a file name would otherwise be
    // read as a tag.
    question.Append(EscapeMarkup(m_files.GetRows()[size_t(index)].caption));
    question.Append(YString("</cred>"));
    if (!ShowQuestion(this, question, false, YString())) return;
    try {
        m_files.DeleteRow(index);
    } catch (const YException& e) {
        ShowErrorMessage(this, EscapeMarkup(e.GetMessage()), YString());
    }
    // Runs after a failed deletion too, so the rows shown match the file model in either case.
    Rebuild();
}

// Answers true even when nothing was selected or the user declined.
bool YFileList::OnDeleteKey() {
    DeleteSelected();
    return true;
}

void RegisterFileList(YGUITypeRegistry& registry) { registry.RegisterElement(YString("filelistbox"), &MakeFileList); }
