/*
 * Checks ParseCommandLine against a table of argument lists. Each row holds the arguments and the
 * value expected for every option compared, and one loop parses the row and compares them one by
 * one.
 */
#include "app/YCommandLine.h"
#include "fixtures/InstallerFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The rows fill these members by position, so a new or moved member means changing each row.
struct Case {
    std::vector<std::string> arguments;
    bool help, silent, uninstall, vst3Only, fromPlugin, all;
    std::vector<std::string> names;
};

// Keeps order and empty names, so "a;;b" must come back as three entries.
std::vector<std::string> Names(const YRunOptions& options) {
    std::vector<std::string> names;
    for (const YString& name : options.pluginNames) names.push_back(kwtest::ToUtf8(name));
    return names;
}

} // namespace

// The grammar of the switches: case ignored, only the "/" form, the name list after "/silent"
// split at ";" with empty names kept, "/help" ending the reading.
TEST(CommandLine, ReadsTheSwitchesInOrder) {
    // An argument after "/silent" can play two parts: "/dorovuz" there sets vst3Only and is also
    // taken as the name list, which clears all, while "/uninstall" is not taken as a name. An
    // unknown argument such as "--help" is passed over and the reading goes on.
    const Case cases[] = {
        {{}, false, false, false, false, false, false, {}},
        {{"/silent"}, false, true, false, false, false, true, {}},
        {{"/SiLeNt", "a;;b"}, false, true, false, false, false, false, {"a", "", "b"}},
        {{"--silent", "Aurora Synth"}, false, false, false, false, false, false, {}},
        {{"/silent", "/uninstall"}, false, true, true, false, false, true, {}},
        {{"/silent", "/dorovuz"}, false, true, false, true, false, false, {"/dorovuz"}},
        {{"/DOROVUZ", "/Uninstall"}, false, false, true, true, false, false, {}},
        {{"--uninstall", "--dorovuz", "--launchfromplugin"}, false, false, false, false, false, false, {}},
        {{"/launchfromplugin", "/help", "/silent"}, true, false, false, false, true, false, {}},
        {{"--help", "/silent"}, false, true, false, false, false, true, {}},
        {{"/silentx", "-silent", "silent"}, false, false, false, false, false, false, {}},
        {{"/silent", "a;b;"}, false, true, false, false, false, false, {"a", "b"}},
    };
    for (const Case& c : cases) {
        YStringArray arguments;
        // Added to each failure message to show which row failed, as the loop carries on after a
        // failed EXPECT.
        std::string shown;
        for (const std::string& argument : c.arguments) {
            arguments.Add(kwtest::FromUtf8(argument));
            shown += argument + " ";
        }
        const YRunOptions options = ParseCommandLine(arguments);
        EXPECT_EQ(options.help, c.help) << shown;
        EXPECT_EQ(options.silent, c.silent) << shown;
        EXPECT_EQ(options.uninstall, c.uninstall) << shown;
        EXPECT_EQ(options.vst3Only, c.vst3Only) << shown;
        EXPECT_EQ(options.launchedFromPlugin, c.fromPlugin) << shown;
        EXPECT_EQ(options.installAllPlugins, c.all) << shown;
        EXPECT_EQ(Names(options), c.names) << shown;
    }
}
