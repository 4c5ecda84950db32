#pragma once

#include "core/text/YString.h"
#include "core/text/YStringArray.h"

// What the command line asks of a run. Switches are written "/name" and compared without regard to
// case over the whole argument; any other argument is ignored.
struct YRunOptions {
    bool help = false;
    bool silent = false;
    bool uninstall = false;
    bool vst3Only = false;        // "/dorovuz"
    bool launchedFromPlugin = false;
    bool installAllPlugins = false; // a silent run named no plug-ins
    YStringArray pluginNames;
};

// The usage text of "/help" (formatted-text markup).
extern const char kUsageText[];

// Whether the argument is the switch of the name (given without its "/").
bool IsSwitch(const YString& argument, const char* name);
// Reads the arguments in order; "/help" stops the reading, leaving the options read so far.
YRunOptions ParseCommandLine(const YStringArray& arguments);
