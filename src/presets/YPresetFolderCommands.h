#pragma once

// The folder commands of the presets window (add, rename, delete a folder of the presets
// document) and the frame every command of that window runs in: a failure is shown in an error
// box, after which the document is read again from its file and the window rebuilds itself, so
// that it shows what the file holds. The window keeps its tree nodes; these functions change the
// document, ask the user and commit.

#include "core/text/YString.h"

#include <functional>

class YControl;
class YPresetManager;
class YXMLItem;

// Runs the command. A YException is shown with the empty caption; with reload the document is then
// read again and rebuild (the window's) runs. False when the command failed.
bool RunPresetCommand(YPresetManager& manager, YControl* window, const std::function<void()>& command,
                      const std::function<void()>& rebuild, bool reload = true);

// Writes the change to the presets file (kept in memory for a manager without type and path).
void CommitPresets(YPresetManager& manager);

// The document side of the three commands.
YXMLItem& AppendPresetFolder(YXMLItem& parent, const YString& name);
void RenamePresetFolder(YXMLItem& folder, const YString& name);
// Unlinks the folder from its parent and destroys it with everything in it.
void DeletePresetFolder(YXMLItem& folder);

// The commands with their dialogs and the commit; they throw YException to the frame. Add answers
// the new folder (null after Cancel); Rename and Delete answer false after Cancel or "No".
YXMLItem* AddPresetFolderCommand(YPresetManager& manager, YXMLItem& parent, YControl* window);
bool RenamePresetFolderCommand(YPresetManager& manager, YXMLItem& folder, const YString& currentName,
                               YControl* window);
bool DeletePresetFolderCommand(YPresetManager& manager, YXMLItem& folder, const YString& name,
                               YControl* window);

// The authors report of the folder's presets at every depth: "Total: n", "Undefined: n", then one
// sorted line per author named by "Author: " in the presets' information.
YString MakePresetAuthorsReport(YXMLItem& folder);
// Puts the report on the clipboard and shows it; changes nothing in the document.
void ShowPresetAuthorsReport(YXMLItem& folder, YControl* window);
