#pragma once

// The file choice of the presets window's Import: the file selection named "ExportPresets" over
// preset folder files ("ypresets"), with an "Info" edit whose text goes in front of every imported
// preset's information.

#include "core/text/YString.h"

class YControl;

// True with the chosen file and the added text when the user chose a file; false on Cancel. A
// path given is shown selected.
bool ChoosePresetFolderFileToImport(YControl* window, const YString& rootPath, YString& path,
                                    YString& infoPrefix);
