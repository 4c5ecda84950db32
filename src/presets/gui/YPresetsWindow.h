#pragma once

// The presets window of one preset manager: the document's folders as a tree on the left, the
// selected folder's presets as a list on the right, the buttons of every operation on folders
// and presets around them, and (for named presets) a search field and the preset's information.
// At most one per manager; the manager keeps it until it is closed for good.

#include "core/text/YString.h"
#include "gui/control/YControl.h"
#include "system/events/YEvent.h"

#include <cstdint>
#include <functional>

class YButton;
class YEdit;
class YPresetFolderTree;
class YPresetListControl;
class YPresetManager;
class YTextFilter;
class YTreeItem;
class YXMLItem;

class YPresetsWindow : public YControl {
public:
    YPresetsWindow(YPresetManager& manager, YControl* parent);
    ~YPresetsWindow() override;

    void UpdateStyle();
    // A new style measures rows and captions anew: the lists are refilled.
    void OnStyleChanged() override { Actualise(); }
    // Refreshes the folder captions, the list, the buttons and the information text.
    void Actualise() override;
    void LoadWindowState(const YXMLItem& item) override;

    // Shows the preset's folder selected in the tree and the preset selected in the list.
    void SelectPreset(YXMLItem* preset);
    // Loads the list's selected preset into the target and makes it current; errors are shown.
    void LoadSelectedPreset();
    void OnPresetSelected();
    void OnAutoOpenClick();
    void OnOpenAllClick();
    void OnCloseAllClick();
    void OnClearSearchClick();
    // Moves the list's selected preset to the end of the folder's sub-items and saves.
    void MovePresetToFolder(YTreeItem* folder);

    // Folder commands below the tree.
    void OnAddFolderClick();
    void OnRenameFolderClick();
    void OnDeleteFolderClick();
    // Preset commands below and on the list.
    void OnAddPresetClick();
    void OnAddRandomPresetClick();
    void OnRandomRenameClick();
    void OnRenamePresetClick();
    void OnReplacePresetClick();
    void OnDeletePresetClick();
    void OnSortPresetsClick();
    void OnFavouriteClick();
    void OnRandomPresetClick();
    void OnPreviousPresetClick();
    void OnNextPresetClick();
    void OnEditInformationClick();
    void OnPresetMoved(YEventArgs& args);
    // The online exchange: submit the selected preset and receive, or only receive.
    void OnSubmitPresetClick();
    void OnDownloadPresetsClick();
    // The buttons whose work is installed from outside (SetPresetsWindowCommand): export, import
    // and import all below the tree, the authors report, backup and restore in the caption.
    void OnExportClick();
    void OnImportClick();
    void OnImportAllClick();
    void OnAuthorsClick();
    void OnBackupPresets();
    void OnRestorePresets();

    // Rebuilds every folder node from the document, then refreshes.
    void RebuildTree();
    void ShowSelectedPresetInfo();
    void MakeCurrentPreset(YXMLItem& preset);

    YPresetManager& GetManager() const { return *m_manager; }
    YPresetFolderTree* GetTree() const { return m_tree; }
    YPresetListControl* GetList() const { return m_list; }
    YTreeItem* GetRootNode() const { return m_rootNode; }
    YTreeItem* GetFolderShown() const { return m_folderShown; }
    // The document item of the folder selected in the tree, or null when none is.
    YXMLItem* GetSelectedFolderItem() const;
    YEdit* GetSearchField() const { return m_searchField; }
    YEdit* GetInformationField() const { return m_infoField; }
    bool HasNamedPresets() const { return m_namedPresets; }
    bool IsAutoOpen() const { return m_autoOpen; }
    void SetAutoOpen(bool on) { m_autoOpen = on; }
    void SetFavouritesOnly(bool on) { m_favouritesOnly = on; }
    void SetDisplaySort(bool on) { m_displaySort = on; }

    // Runs a command: a failure is shown in an error box, then the document is read again from
    // its file and the window rebuilt.
    void RunCommand(const std::function<void()>& command);
    // Writes the document when the manager has a file for it.
    void CommitPresets();

private:
    void LoadSelectedPresetEvent(YNotifyEventArgs&) { LoadSelectedPreset(); }
    void OnPresetSelectedEvent(YNotifyEventArgs&) { OnPresetSelected(); }
    struct Fill {
        int32_t width = 0;
        int32_t changedNames = 0;
    };
    void BuildTreePane();
    void BuildListPane();
    void BuildSearchRow();
    YButton* AddRowButton(YControl* owner, class YSideLayout* row, const char* id, const YSharedText& caption,
                          const char* help, std::function<void()> handler, bool keepTabStop = false);
    YTreeItem* SelectedFolder() const;
    YXMLItem* SelectedPreset() const;
    void UpdateFolderCaptions(YTreeItem* node, const YTextFilter* filter);
    Fill FillPresetList(YXMLItem& folder, bool recursive, const YTextFilter* filter);
    void UpdateButtons(bool subFolders);
    void SelectFolderNode(YTreeItem* node);
    void EndWithResult();
    int32_t CountFolders() const;
    bool RebuildIfFoldersDissolved(int32_t expected, const YXMLItem* select);
    void LoadRowAt(int32_t row);

    YPresetManager* m_manager;
    bool m_namedPresets = false;
    bool m_autoOpen = false;
    bool m_favouritesOnly = false;
    bool m_displaySort = false;
    bool m_secretFeatures = false;
    YTreeItem* m_rootNode = nullptr;
    YPresetFolderTree* m_tree = nullptr;
    YTreeItem* m_folderShown = nullptr;
    YButton* m_addFolder = nullptr;
    YButton* m_renameFolder = nullptr;
    YButton* m_deleteFolder = nullptr;
    YButton* m_importFolder = nullptr;
    YButton* m_load = nullptr;
    YButton* m_renamePreset = nullptr;
    YButton* m_replacePreset = nullptr;
    YButton* m_deletePreset = nullptr;
    YButton* m_submitPreset = nullptr;
    YButton* m_sortPresets = nullptr;
    YXMLItem* m_pendingPreset = nullptr;
    YPresetListControl* m_list = nullptr;
    YEdit* m_infoField = nullptr;
    YEdit* m_searchField = nullptr;
};

// What the window's buttons of other commands run (export, import, import all, authors, backup,
// restore); each gets the window. Unset commands do nothing.
enum class YPresetsWindowCommand : int32_t { Export, Import, ImportAll, Authors, Backup, Restore, Count };
void SetPresetsWindowCommand(YPresetsWindowCommand command, std::function<void(YPresetsWindow&)> handler);
const std::function<void(YPresetsWindow&)>& GetPresetsWindowCommand(YPresetsWindowCommand command);

// Opens the manager's presets window, or closes it when it is shown; the window is kept by the
// manager. Modeless when asked or when the parent's window runs modeless.
void ShowPresetsWindow(YPresetManager& manager, YControl* parent, bool modeless);
// Hides and deletes the manager's presets window, if it has one.
void DestroyPresetsWindow(YPresetManager& manager);
// Saves a presets window's state with its system window, hides it and deletes it; also what the
// manager's own closing of its window runs.
void DeletePresetsWindow(YControl& window);
// Makes the preset bar's Presets button open this window, and gives the window's Import and
// Authors buttons their commands. Called when the preset controls are installed.
void InstallPresetsWindow();

// A preset name that may hold markup as plain text, for questions.
YString PresetNameToPlainText(const YString& text);
// Stable sort of the item's sub-items by their element names.
void SortSubItemsByItemName(YXMLItem& item);
// Counts the presets below the folder: all, and those the filter accepts (all without one).
void CountFolderPresets(const YXMLItem& folder, const YTextFilter* filter, int32_t& total, int32_t& matching);
