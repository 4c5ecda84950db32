// The presets window joined to the bar and to the folder commands of the presets' data core: the
// Presets button opens the window; Export, Import and Import all move preset folder files in and
// out of the selected folder, Authors reports its authors, Backup and Restore carry every presets
// file of the maker's products.

#include "presets/gui/YPresetsWindow.h"

#include "core/containers/YFileTypeList.h"
#include "core/text/YString.h"
#include "gui/dialogs/windows/YForcedCursor.h"
#include "gui/dialogs/windows/YMessageBox.h"
#include "gui/dialogs/windows/files/YFileSelectionWindow.h"
#include "gui/dialogs/windows/files/YFileSelector.h"
#include "gui/dialogs/windows/files/YPathSelector.h"
#include "presets/YPresetBackup.h"
#include "presets/YPresetFolderCommands.h"
#include "presets/YPresetFolderFiles.h"
#include "presets/YPresetManager.h"
#include "presets/gui/YPresetBarButtons.h"
#include "presets/gui/YPresetFileChoice.h"
#include "xml/YXMLItem.h"

namespace {

struct FileTypes {
    FileTypes(const char* description, const char* extension) {
        list.Add(YString::FromCString(description), YString::FromCString(extension));
    }
    YFileTypeList list;
};

// The file named in a file selection window, or empty when it was not ended with OK.
YString ChooseFile(YPresetsWindow& window, const char* name, bool saveMode, const char* title,
                   const FileTypes& types) {
    YFileSelectionWindow selection(&window, YString::FromCString(name), saveMode, YString::FromCString(title), &types.list, YString(),
                                   YFileSelector::kFullBrowser);
    YForcedCursorGuard cursor(&selection);
    if (ExecuteDialog(selection) != YControl::kModalOk) return YString();
    return selection.GetFilePath();
}

const FileTypes& PresetFolderFiles() {
    static const FileTypes types("Preset files", "ypresets");
    return types;
}

const FileTypes& BackupFiles() {
    static const FileTypes types("Preset backup files", "presetbackup");
    return types;
}

// The folder a command works on: the tree's selection, else the whole document.
YXMLItem* CommandFolder(YPresetsWindow& window) {
    if (YXMLItem* folder = window.GetSelectedFolderItem()) return folder;
    return &window.GetManager().GetDocument();
}

void ImportIntoSelectedFolder(YPresetsWindow& window) {
    YXMLItem* folder = CommandFolder(window);
    if (!folder) return;
    YString path;
    YString infoPrefix;
    // The selection starts where it was left last time.
    if (!ChoosePresetFolderFileToImport(&window, YString(), path, infoPrefix)) return;
    bool cancelled = false;
    RunPresetImport(window.GetManager(), *folder, path, infoPrefix, &window, &cancelled);
    // A declined question changed nothing: the tree keeps its selection.
    if (!cancelled) window.RebuildTree();
}

// Writes the folder into a file; the document itself is not changed, so a failure reloads nothing.
void ExportSelectedFolder(YPresetsWindow& window) {
    YXMLItem* folder = CommandFolder(window);
    const YString path = ChooseFile(window, "ExportPresets", true, "Export a preset directory", PresetFolderFiles());
    if (path.IsEmpty()) return;
    RunPresetCommand(
        window.GetManager(), &window, [&] { ExportPresetFolder(*folder, path); }, [] {}, false);
}

void ImportAllIntoSelectedFolder(YPresetsWindow& window) {
    YXMLItem* folder = CommandFolder(window);
    YPresetManager& manager = window.GetManager();
    YString directory;
    {
        YPathSelector selector(&window, YString("ImportAllFiles"), YString("Import all files from a directory"),
                               YString(), true);
        YForcedCursorGuard cursor(&selector);
        if (ExecuteDialog(selector) == YControl::kModalOk) directory = selector.GetChosenPath();
    }
    if (!directory.IsEmpty()) {
        RunPresetImportAll(manager, *folder, directory, &window);
    } else {
        // A cancelled choice still saves and rebuilds, like a run that found no files.
        RunPresetCommand(
            manager, &window, [&] { CommitPresets(manager); }, [] {});
    }
    window.RebuildTree();
}

void BackupAllPresetFiles(YPresetsWindow& window) {
    const YString path =
        ChooseFile(window, "BackupPresets", true, "Backup presets for all Tovarine software", BackupFiles());
    if (!path.IsEmpty()) RunPresetBackup(path, &window);
}

// The restored presets of the window's own type show at once, also after a cancelled choice; a
// declined question leaves everything as it was.
void RestoreAllPresetFiles(YPresetsWindow& window) {
    YPresetManager& manager = window.GetManager();
    const YString path = ChooseFile(window, "BackupPresets", false,
                                    "Restore presets from backup for all Tovarine software", BackupFiles());
    if (path.IsEmpty()) {
        manager.ReloadPresets();
    } else if (!RunPresetRestore(manager, path, &window)) {
        return;
    }
    window.RebuildTree();
}

void ReportAuthorsOfSelectedFolder(YPresetsWindow& window) {
    if (YXMLItem* folder = CommandFolder(window)) ShowPresetAuthorsReport(*folder, &window);
}

} // namespace

void InstallPresetsWindow() {
    SetPresetsWindowOpener([](YPresetManager& manager, YControl* parentWindow, bool flag) {
        ShowPresetsWindow(manager, parentWindow, flag);
    });
    SetPresetsWindowCommand(YPresetsWindowCommand::Import, &ImportIntoSelectedFolder);
    SetPresetsWindowCommand(YPresetsWindowCommand::Authors, &ReportAuthorsOfSelectedFolder);
    SetPresetsWindowCommand(YPresetsWindowCommand::Export, &ExportSelectedFolder);
    SetPresetsWindowCommand(YPresetsWindowCommand::ImportAll, &ImportAllIntoSelectedFolder);
    SetPresetsWindowCommand(YPresetsWindowCommand::Backup, &BackupAllPresetFiles);
    SetPresetsWindowCommand(YPresetsWindowCommand::Restore, &RestoreAllPresetFiles);
}
