// The presets window joined to the bar and to the folder commands of the presets' data core: the
// Presets button opens the window, Import reads a chosen folder file into the selected folder and
// Authors reports the selected folder's authors.

#include "presets/gui/YPresetsWindow.h"

#include "core/text/YString.h"
#include "presets/YPresetFolderCommands.h"
#include "presets/YPresetFolderFiles.h"
#include "presets/YPresetManager.h"
#include "presets/gui/YPresetBarButtons.h"
#include "presets/gui/YPresetFileChoice.h"
#include "xml/YXMLItem.h"

namespace {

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
    RunPresetImport(window.GetManager(), *folder, path, infoPrefix, &window);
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
}
