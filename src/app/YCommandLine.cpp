/*
 * Turns the argument list into run options in a single pass, matching each argument against the
 * known switches and settling the "all plug-ins" default at the end.
 */
#include "app/YCommandLine.h"

const char kUsageText[] =
    "Usage: {ykestrawin} [/silent {list_of_plugins}] [/uninstall]<p>If list_of_plugins is empty, all will be "
    "(un)installed ";

bool IsSwitch(const YString& argument, const char* name) {
    YString candidate = YString::FromCString("/");
    candidate.Append(YString::FromCString(name));
    // The whole argument must match: "/Silent" is the switch "silent", "/silent=a" is not.
    return argument.CompareNoCase(candidate) == 0;
}

YRunOptions ParseCommandLine(const YStringArray& arguments) {
    YRunOptions options;
    const int32_t count = arguments.GetCount();
    for (int32_t i = 0; i < count; ++i) {
        const YString& argument = arguments[i];
        if (IsSwitch(argument, "help")) {
            // Returns before the default below is settled, so "/silent /help" leaves
            // installAllPlugins false.
            options.help = true;
            return options;
        }
        if (IsSwitch(argument, "launchfromplugin")) {
            options.launchedFromPlugin = true;
        } else if (IsSwitch(argument, "uninstall")) {
            options.uninstall = true;
        } else if (IsSwitch(argument, "silent")) {
            options.silent = true;
            // The name list is still read as an argument of its own afterwards, so "/silent
            // /dorovuz" both names "/dorovuz" and restricts the run.
            if (i + 1 < count && !IsSwitch(arguments[i + 1], "uninstall"))
                arguments[i + 1].SplitKeepEmpty(u';', options.pluginNames, YString());
        } else if (IsSwitch(argument, "dorovuz")) {
            options.vst3Only = true;
        }
    }
    // Decided after the loop, when the names are known: "/silent" as the last argument, or
    // followed by "/uninstall", names none and so covers all plug-ins.
    if (options.silent && options.pluginNames.IsEmpty()) options.installAllPlugins = true;
    return options;
}
