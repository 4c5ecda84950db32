#pragma once

// Backup and restore of every presets file of every product of the maker: a "presetbackup" file is
// a large resource library (files and definition compressed) whose definition "PresetBackup" lists
// each "<Type>.presets" file by its path relative to the maker's user data folder.

#include "core/text/YString.h"

#include <cstdint>

class YControl;
class YPresetManager;

// Packs every "presets" file below the user data folder into the backup file; returns the number
// of files and gives their relative paths joined by ", ".
int32_t BackupAllPresets(const YString& backupPath, YString& names);

struct YPresetRestoreReport {
    int32_t processed = 0; // files written or merged
    YString names;         // the restored paths joined by ", "
    YString errors;        // one message per line for entries that failed or were refused
};

// Restores a backup into the user data folder: a missing presets file is written, an existing
// one is first copied into "PRESETBACKUP" and then merged with the backup's presets. Only paths
// that stay below the data folder and name a ".presets" file are written; any other entry is
// refused and reported. Throws for a backup that cannot be opened or an entry that cannot be read.
YPresetRestoreReport RestoreAllPresets(const YString& backupPath);

// The Backup and Restore commands of the presets window once the file was chosen: they report in
// dialogs. Restore asks first; after it (also after an error) the manager reads its file again.
// Restore answers false when the user declined the question and nothing was read.
void RunPresetBackup(const YString& backupPath, YControl* parentWindow);
bool RunPresetRestore(YPresetManager& manager, const YString& backupPath, YControl* parentWindow);
