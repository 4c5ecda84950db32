#pragma once

// The project's own styles on a machine: the installation puts them into the style folder; a
// program that finds its style folder without any style file (a first run from an unpacked build)
// copies them there from beside itself.

#include "core/text/YString.h"

#include <cstdint>

class YModule;

// Copies every style file and colour-scheme file of the source folder that the targets lack: style
// files into the style folder, presets into the all-users data folder. The number of files copied.
int32_t InstallShippedStyles(const YString& sourceFolder, const YString& styleFolder, const YString& presetsFolder);
// The same from the program's own style folders ("styles" beside the program, or
// "../share/kestrawin/styles"), only when the default style folder holds no style file yet.
int32_t InstallShippedStylesOnFirstRun(YModule* module);
