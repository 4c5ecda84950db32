#pragma once

#include "core/text/YString.h"
#include "gui/control/YControl.h"
#include "system/files/YFile.h"

#include <cstdint>
#include <memory>

class YEdit;
class YFileNameFilter;
class YFileSelector;
class YFileTypeList;
class YPopupMenu;

// The modal window in which the user picks a file to load or names a file to save: a path line on
// top, the file selector in the middle, then (saving) a file-name line, a filter button when there
// is more than one file type, an empty "custom" area for the caller's controls, and OK and Cancel.
// Its name is "File_" and the caller's name, under which it remembers the folder, the file, the
// filter and the selector's own state. On modal value 1 the chosen file is GetFilePath.
class YFileSelectionWindow : public YControl {
public:
    // Loading with a plain name filter (null: every file).
    YFileSelectionWindow(YControl* parent, const YString& name, const YString& title, YFileNameFilter* filter,
                         const YString& rootPath, uint16_t selectorOptions);
    // Loading or saving with a list of file types (null: every file); the list must outlive the
    // window.
    YFileSelectionWindow(YControl* parent, const YString& name, bool saveMode, const YString& title,
                         const YFileTypeList* types, const YString& rootPath, uint16_t selectorOptions);
    ~YFileSelectionWindow() override;

    YFileSelector* GetSelector() const { return m_selector; }
    YControl* GetCustomContainer() const { return m_custom; }
    YEdit* GetPathEdit() const { return m_pathEdit; }
    YEdit* GetFileNameEdit() const { return m_fileNameEdit; }
    YControl* GetFilterButton() const { return m_filterButton; }
    bool IsSaveMode() const { return m_saveMode; }
    int32_t GetFilterIndex() const { return m_filterIndex; }
    // Loading: the selected row's name (empty without one). Saving: the file-name line, with the
    // chosen type's extension added when the type has only one and the name lacks it.
    YString GetFileName() const;
    // The selected folder (or the root) combined with the file name.
    YString GetFilePath() const;
    // Selects the named file in the list and (saving) puts it into the file-name line without the
    // single extension of the chosen type.
    void SetFileName(const YString& name, bool byProgram);
    // Shows the path's folder (or the folder itself) and selects the file in it, with the path
    // line and the file-name line brought up to date.
    void ShowPath(const YString& path);
    // Shows the folder, given relative to the tree's root; false (nothing changed) when its volume
    // does not answer.
    bool NavigateTo(const YString& relativePath, bool byProgram);
    // "Filter" caption of a file type: "description (ext;ext)", or the description alone.
    YString GetFilterCaption(int32_t index) const;
    void ShowFilterMenu();
    // A choice of the filter menu (nothing below 0).
    void OnFilterChosen(int64_t index);
    // OK: ends the run with 1 when an existing file is chosen (or, saving, a name is given), else
    // tells the user to choose one.
    void OnOk();
    // Ends the run; saving over an existing file asks first, and No keeps the window open.
    void EndWithValue(int32_t value);

    bool SaveWindowState(YXMLItem& item) override;
    void LoadWindowState(const YXMLItem& item) override;

    // A file was activated in the list (double click, step buttons).
    YControlCallbacks fileActivated;

private:
    class TypeFilter;
    void Build(const YString& rootPath, uint16_t selectorOptions, YFileNameFilter* plainFilter);
    void ApplyFilter();
    // The chosen type's only extension, or empty.
    YString GetSingleExtension() const;
    YString StripSingleExtension(const YString& name) const;
    void UpdatePathEdit();
    void UpdateFileNameEdit();
    void OnFileActivated();

    YEdit* m_pathEdit = nullptr;
    YFileSelector* m_selector = nullptr;
    YEdit* m_fileNameEdit = nullptr;
    YControl* m_filterButton = nullptr;
    YControl* m_custom = nullptr;
    std::unique_ptr<YPopupMenu> m_filterMenu;
    const YFileTypeList* m_types = nullptr;
    int32_t m_filterIndex = 0;
    std::unique_ptr<TypeFilter> m_typesFilter;
    std::unique_ptr<TypeFilter> m_currentFilter;
    bool m_saveMode = false;
    bool m_withoutRoot = false;
};

// Runs the window modally with its saved state; true with the chosen file's path in path when the
// user chose one. The state is kept when the run ended with OK (or without a button), not after
// Cancel.
bool RunFileSelectionWindow(YFileSelectionWindow& window, YString& path);
bool ShowFileSelectionWindow(YControl* parent, const YString& name, const YString& title, YFileNameFilter* filter,
                             const YString& rootPath, YString& path);
bool ShowSaveFileWindow(YControl* parent, const YString& name, const YString& title, const YFileTypeList* types,
                        const YString& rootPath, YString& path);
