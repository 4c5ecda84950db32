#include "AppTestSupport.h"

#include "support/NginxServer.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace apptest;
namespace fs = std::filesystem;

namespace {

// A run that starts, finds nothing to remove and ends: every save point of a start and an exit.
int QuietRun(Sandbox& sandbox, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> arguments = {"/silent", "/uninstall"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return RunProgram(sandbox, arguments);
}

struct Server {
    explicit Server(Sandbox& sandbox) {
        kwtest::DemoOptions options;
        options.root = nginx.Root();
        options.serverUrl = nginx.Url("");
        options.payloadBytes = 64;
        kwtest::WriteDemoServerFolder(options);
        sandbox.environment["KW_SERVER"] = nginx.Url("");
    }
    kwtest::NginxServer nginx;
};

} // namespace

// A first start writes the three files with their roots; the exit writes every key, each check
// box with its default, the VST folder with its fallback.
TEST(SettingsFiles, FirstStartWritesTheDefaults) {
    Sandbox sandbox;
    Server server(sandbox);
    ASSERT_EQ(QuietRun(sandbox), 0) << sandbox.Log();
    const std::string data = sandbox.DataFolder();
    EXPECT_EQ(ReadFile(data + "/Settings.xml"), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<KestrawinAddonsSettings/>\n");
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<KestrawinPackagesSettings InstalledVersion=\"17\" CheckBeta=\"1\" "
        "CheckFNRInstr=\"1\" CheckVST=\"1\" CheckVST3=\"1\" CheckAAX=\"1\" CheckAutoPkgUpdate=\"1\" "
        "CheckAutoSelfUpdate=\"1\" CheckOffInstallerPC=\"1\" CheckOffInstallerMac=\"0\" VST64PluginsPath=\"" +
        sandbox.Root() + "/opt/VstPlugins/Tovarine\">\n\t<item name=\"VIDErazave_binx64\"";
    EXPECT_EQ(ReadFile(data + "/SettingsPackage.xml").substr(0, expected.size()), expected);
    const std::string plugins = ReadFile(data + "/SettingsPlugins.xml");
    EXPECT_NE(plugins.find("<KestrawinPluginsSettings>\n\t<item name=\"Aurora Synth\" Install=\"0\" Installed=\"0\" "
                           "Uninstall=\"0\"/>"),
              std::string::npos)
        << plugins;
}

// Stored values win over defaults and survive the exit; a hand-written key and the node of a
// plug-in the definition no longer lists are kept; the suggestion file gives the VST folder only
// while none is stored; "/dorovuz" neither reads nor overwrites it.
TEST(SettingsFiles, StoredValuesAndSuggestionsAreKept) {
    Sandbox sandbox;
    Server server(sandbox);
    const std::string data = sandbox.DataFolder();
    WriteFile(sandbox.UserData() + "/DefaultPaths.xml",
              "<paths><Path id=\"other\">/x</Path><Path id=\"vstplugins64\">" + sandbox.Root() + "/suggested</Path></paths>");
    ASSERT_EQ(QuietRun(sandbox), 0);
    EXPECT_NE(ReadFile(data + "/SettingsPackage.xml").find("VST64PluginsPath=\"" + sandbox.Root() + "/suggested\""),
              std::string::npos);

    WriteFile(data + "/SettingsPackage.xml",
              "<KestrawinPackagesSettings CheckOffInstallerMac=\"1\" CheckVST=\"0\" CheckVST3=\"2\" CheckAAX=\"256\" "
              "VST3CustomPath=\"/my/vst3\" VST64PluginsPath=\"/stored/vst\" InstalledVersion=\"\"/>");
    const std::string retired = "<item name=\"Retired Synth\" Installed=\"1\" Note=\"by hand\"/>";
    WriteFile(data + "/SettingsPlugins.xml", "<KestrawinPluginsSettings>" + retired + "</KestrawinPluginsSettings>");
    ASSERT_EQ(QuietRun(sandbox, {"/dorovuz"}), 0);
    EXPECT_NE(ReadFile(data + "/SettingsPlugins.xml").find(retired), std::string::npos);
    std::string package = ReadFile(data + "/SettingsPackage.xml");
    // A check box key counts by the lowest byte of its integer, written back as 0 or 1.
    for (const char* kept : {"CheckOffInstallerMac=\"1\"", "CheckVST=\"0\"", "CheckVST3=\"1\"", "CheckAAX=\"0\"",
                             "VST3CustomPath=\"/my/vst3\"", "VST64PluginsPath=\"/stored/vst\"", "InstalledVersion=\"17\""})
        EXPECT_NE(package.find(kept), std::string::npos) << kept << "\n" << package;
    ASSERT_EQ(QuietRun(sandbox), 0);
    EXPECT_NE(ReadFile(data + "/SettingsPackage.xml").find("VST64PluginsPath=\"/stored/vst\""), std::string::npos);
}

// A foreign or unreadable file starts from the defaults under the right root; a file that cannot
// be saved is skipped while the others are written, and is written once it can be.
TEST(SettingsFiles, ForeignUnreadableAndUnsavableFiles) {
    Sandbox sandbox;
    Server server(sandbox);
    const std::string data = sandbox.DataFolder();
    WriteFile(data + "/SettingsPackage.xml", "<SomethingElse CheckVST=\"0\" InstalledVersion=\"99\"/>");
    WriteFile(data + "/Settings.xml", std::string("\x01\x02 not a document", 17));
    fs::create_directories(data + "/SettingsPlugins.xml");
    ASSERT_EQ(QuietRun(sandbox), 0) << sandbox.Log();
    const std::string package = ReadFile(data + "/SettingsPackage.xml");
    EXPECT_NE(package.find("<KestrawinPackagesSettings InstalledVersion=\"17\" CheckBeta=\"1\" CheckFNRInstr=\"1\" "
                           "CheckVST=\"1\""),
              std::string::npos)
        << package;
    EXPECT_EQ(ReadFile(data + "/Settings.xml"), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<KestrawinAddonsSettings/>\n");
    EXPECT_TRUE(fs::is_directory(data + "/SettingsPlugins.xml"));
    fs::remove_all(data + "/SettingsPlugins.xml");
    ASSERT_EQ(QuietRun(sandbox), 0);
    EXPECT_NE(ReadFile(data + "/SettingsPlugins.xml").find("<KestrawinPluginsSettings>"), std::string::npos);
    for (const std::string& file : ListFiles(data)) EXPECT_EQ(file.find(".tmp"), std::string::npos) << file;
}
