#pragma once

#include "core/Forward.h"
#include "system/YEvent.h"
#include "system/YFileStream.h"

// A program unit that runs on the framework; modules are kept by name in the module registry
// (GetModuleRegistry, YFrameworkGlobals.h), which deletes those still registered at exit.
class YModule : public YEventTarget {
public:
    YModule() = default;
    // Also releases the codec registry's name table and the code pages' reverse maps, which
    // were built while the module ran.
    ~YModule() override;

    // The stream over the process's standard input and output; it never closes them.
    YStdioStream& GetStandardStreams() { return m_standardStreams; }

private:
    YStdioStream m_standardStreams;
};
