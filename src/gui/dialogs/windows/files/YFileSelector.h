#pragma once

#include "core/text/YString.h"
#include "gui/control/YControl.h"
#include "system/events/YEvent.h"

#include <vector>

class YDirectoryTree;
class YFileList;
class YFileNameFilter;

// The embeddable file browser: the folder tree on the left and the files of the selected folder
// on the right, side by side in a splitter, with optional list buttons and "Previous", "Random"
// and "Next" buttons that step through the files.
class YFileSelector : public YControl {
public:
    static constexpr uint16_t kCaptions = 0x01;
    static constexpr uint16_t kTreeButtons = 0x02;
    static constexpr uint16_t kListButtons = 0x04;
    static constexpr uint16_t kTreeIcons = 0x08;
    static constexpr uint16_t kListIcons = 0x10;
    static constexpr uint16_t kPlainSingleType = 0x20;
    static constexpr uint16_t kNoSplitter = 0x40;
    static constexpr uint16_t kStepButtons = 0x80;
    // Tree and list buttons, icons in both and plain names for a single file type: the browser that
    // the file selection windows show.
    static constexpr uint16_t kFullBrowser =
        kTreeButtons | kListButtons | kTreeIcons | kListIcons | kPlainSingleType;

    YFileSelector(YControl* parent, const YString& name, const YString& rootPath, YFileNameFilter* filter,
                  uint16_t options);
    ~YFileSelector() override;

    YDirectoryTree* GetTree() const { return m_tree; }
    YFileList* GetList() const { return m_list; }
    // Refills the list from the selected folder (the root when none) and selects the named file.
    void UpdateFileList(const YString& fileName);
    // A new root for the tree (nothing happens for the root it has), the list refilled from it.
    void SetRootPath(const YString& rootPath, bool pathCaption);
    // Moves to a folder given relative to the root and selects the named file in it: another
    // folder is opened to, selected without notification and listed; in the folder already
    // selected only the file is selected.
    void Navigate(const YString& relativeFolder, const YString& fileName);
    // Selects the folder of the path (or the folder itself) and the file in it.
    void ShowPath(const YString& path);
    void SetFilter(YFileNameFilter* filter);
    std::vector<YString> GetSelectedFiles() const;
    // "Previous" (-1) and "Next" (1): the neighbouring file, kept inside the list.
    void OnStepButton(int32_t step);
    // "Random": a file drawn from the program's random generator.
    void OnRandomButton();
    bool AcceptFiles(const YStringArray& paths) override;
    // The tree restores its folders first, the list is filled from the restored folder, then the
    // list restores its selection into it.
    void LoadWindowState(const YXMLItem& item) override;
    bool HasBuiltInHelp() const override { return true; }
    void SaveHelpText(YXMLItem& item) const;
    // The tree and the list take the selector's colour again.
    void OnStyleChanged() override;

    // A file was chosen by a double click or a step button.
    YControlCallbacks fileActivated;
    // The tree's selection changed.
    YControlCallbacks folderChanged;
    // A file row was clicked.
    YControlCallbacks fileClicked;

private:
    void OnListSelection(YNotifyEventArgs&) { PostChange(); }

    YFileNameFilter* m_filter;
    uint16_t m_options;
    YDirectoryTree* m_tree = nullptr;
    YFileList* m_list = nullptr;
};

class YGUITypeRegistry;
// "fileselector": a selector of the computer with both button rows and icons, read from its
// description.
void RegisterFileSelector(YGUITypeRegistry& registry);
