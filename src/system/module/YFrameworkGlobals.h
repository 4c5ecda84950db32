#pragma once

// The framework's process-wide objects. They are built before the entry function in one fixed
// order (InitFrameworkGlobals): the system object with its codecs, the scratch-buffer pool, the
// module registry, the global pending-event owner, the code-page registry and the file-type lists;
// at exit they go in the reverse order. Every accessor below builds them all first, so a
// static initialiser in any unit may use them and still finds them in that order.

#include "core/Forward.h"
#include "system/Forward.h"

#include <cstdint>

// Builds the process-wide objects once; later calls do nothing.
void InitFrameworkGlobals();

YSystem& GetSystem();
// Module name (without regard to case) to module; the modules still registered at exit are
// deleted.
YStringObjectMap<YModule>& GetModuleRegistry();

// The file types that file windows offer and by which files get their icons, each list holding
// one entry: "Audio files", "Image files", "Text files" and "NeuralAmp files".
const YFileTypeList& GetAudioFileTypes();
const YFileTypeList& GetImageFileTypes();
const YFileTypeList& GetTextFileTypes();
const YFileTypeList& GetNeuralAmpFileTypes();

// The signal code's scratch blocks: the five size classes, and the list for larger blocks.
YScratchBufferPool& GetScratchBufferPool();
YScratchBufferList& GetLargeScratchBufferList();

// The program-wide random generator (GetRandomState, core/values/YRandomState.h) is seeded from the
// millisecond clock when these objects are built.
