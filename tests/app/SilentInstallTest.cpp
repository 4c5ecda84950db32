#include "AppTestSupport.h"

#include "support/NginxServer.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace apptest;
namespace fs = std::filesystem;

namespace {

// The demo set on a private nginx, named as the program's server.
struct DemoServer {
    explicit DemoServer(Sandbox& sandbox, const std::string& version = "17.03.01") {
        kwtest::DemoOptions options;
        options.root = nginx.Root();
        options.serverUrl = nginx.Url("");
        options.version = version;
        files = kwtest::WriteDemoServerFolder(options);
        sandbox.environment["KW_SERVER"] = nginx.Url("");
    }
    kwtest::NginxServer nginx;
    std::vector<kwtest::DemoFile> files;
};

void ExpectLanded(const Sandbox& sandbox, const std::vector<kwtest::DemoFile>& files) {
    const int64_t time = LocalTimeOf(kwtest::kDemoFileTime);
    for (const kwtest::DemoFile& file : files) {
        const std::string path = sandbox.BaseFolder(file.base) + "/" + file.path;
        const std::string bytes = ReadFile(path);
        EXPECT_EQ(static_cast<int64_t>(bytes.size()), file.size) << path;
        EXPECT_EQ(kwtest::Md5Hex(bytes), file.md5) << path;
        EXPECT_EQ(ModificationTime(path), time) << path;
    }
}

} // namespace

// A silent run of the demo set: every file in place with its bytes and time, one state document
// per package, the plug-ins and packages marked installed, no security info and no temporary file
// left; a silent "/uninstall" then removes every installed file.
TEST(SilentRun, InstallsTheDemoSetAndUninstallsIt) {
    Sandbox sandbox;
    DemoServer server(sandbox);
    ASSERT_EQ(RunProgram(sandbox, {"/silent"}), 0) << sandbox.Log();
    const std::string log = sandbox.Log();
    ExpectLanded(sandbox, server.files);

    const std::vector<std::string> states = ListFiles(sandbox.DataFolder() + "/Uninstall");
    EXPECT_EQ(states.size(), 4u) << log;
    const std::string plugins = ReadFile(sandbox.DataFolder() + "/SettingsPlugins.xml");
    for (const std::string& name : kwtest::DemoPluginNames())
        EXPECT_NE(plugins.find("name=\"" + name + "\" Install=\"0\" Installed=\"1\" Uninstall=\"0\""), std::string::npos)
            << plugins;
    const std::string packages = ReadFile(sandbox.DataFolder() + "/SettingsPackage.xml");
    EXPECT_NE(packages.find("<KestrawinPackagesSettings InstalledVersion=\"17.03\" CheckBeta=\"1\""), std::string::npos)
        << packages;
    for (const std::string& file : ListFiles(sandbox.DataFolder())) {
        EXPECT_EQ(file.find('/') == std::string::npos && file.size() > 4 && file.substr(file.size() - 4) == ".md5", false)
            << file;
        EXPECT_EQ(file.find(".tmp"), std::string::npos) << file;
    }
    EXPECT_TRUE(LogHas(log, "\nStarting download thread ...")) << log;

    ASSERT_EQ(RunProgram(sandbox, {"/silent", "/uninstall"}), 0) << sandbox.Log();
    // The plug-ins leave with the kernel package; their data packages stay.
    for (const kwtest::DemoFile& file : server.files)
        EXPECT_EQ(fs::exists(sandbox.BaseFolder(file.base) + "/" + file.path), file.base == "documents")
            << file.path << "\n" << sandbox.Log();
}
