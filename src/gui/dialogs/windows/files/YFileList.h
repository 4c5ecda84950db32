#pragma once

#include "core/text/YString.h"
#include "gui/controls/YListBox.h"
#include "gui/dialogs/windows/files/YFileListModel.h"

class YLayout;

// The list of one folder's files ("filelistbox"): the files a filter accepts, optionally each with
// its picture, sorted in natural order. The user renames or deletes the selected file through the
// optional "Rename" and "Delete" buttons, and deletes it with the Delete key.
class YFileList : public YListBox {
public:
    YFileList(YControl* parent, const YString& name, bool icons);

    // Refills the rows. extension is the one extension of a single-extension filter (captions then
    // leave it out and a rename adds it); empty otherwise. Throws the listing's error.
    void SetFolder(const YString& folder, YFileNameFilter* filter, const YString& extension = YString());
    // Deletes every row.
    void Clear() {
        m_files.Clear();
        Rebuild();
    }
    const YString& GetFolder() const { return m_files.GetFolder(); }
    const YFileListModel& GetFiles() const { return m_files; }
    bool HasIcons() const { return m_icons; }
    // The selected file's full path; empty without a selection.
    YString GetSelectedFilePath() const;
    // "Rename" and "Delete" into the layout (a new bottom row of the list when null).
    void CreateButtons(YLayout* layout);
    // Ask for the new name or the confirmation, then act; failures are shown in an error box.
    void OnRename();
    void DeleteSelected();

    bool OnDeleteKey() override;

private:
    void Rebuild();

    YFileListModel m_files;
    YString m_extension;
    bool m_icons;
};

// "filelistbox": a file list with pictures.
void RegisterFileList(class YGUITypeRegistry& registry);
