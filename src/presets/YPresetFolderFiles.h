#pragma once

// Preset folder files ("ypresets"): one preset folder with its presets and sub-folders, stored as
// a zlib-compressed document. The commands here are what the presets window's Export, Import and
// Import all run once the user has chosen the file or folder.

#include "core/text/YString.h"

#include <cstdint>

class YControl;
class YPresetManager;
class YXMLItem;

// Writes the folder (the document root for the whole document) into the file.
void ExportPresetFolder(const YXMLItem& folder, const YString& path);

enum class YPresetImportMode : int32_t { Add = 1, Replace = 2 };

// Reads the file into the folder: Replace puts the file's items in place of the folder's (the
// folder keeps its own name and attributes), Add merges them (every preset added). A non-empty
// info prefix goes in front of every imported preset's "info". Returns the number of presets
// ("{0} new presets have been added." / "The contents have been replaced with {0} new presets.").
int32_t ImportPresetFolder(YXMLItem& folder, const YString& path, YPresetImportMode mode,
                           const YString& infoPrefix);

// The Import command after the file was chosen: asks Add, Replace or Cancel, imports, reports,
// and saves the manager's document. A failure shows its message and reads the document again,
// so nothing of the import remains. Returns the number imported (0 when cancelled or failed);
// cancelled, when given, tells whether the user declined the question, which changes nothing.
int32_t RunPresetImport(YPresetManager& manager, YXMLItem& folder, const YString& path,
                        const YString& infoPrefix, YControl* parentWindow, bool* cancelled = nullptr);

// The Import all command: every "ypresets" file below the directory merged into the folder with
// the incoming folders renamed to categories; one bad file costs only itself. Saves the document.
int32_t RunPresetImportAll(YPresetManager& manager, YXMLItem& folder, const YString& directory,
                           YControl* parentWindow);
