#include "AppTestSupport.h"

#include "support/HTTPFaultServer.h"
#include "support/NginxServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <sstream>

using namespace apptest;
namespace fs = std::filesystem;

namespace {

// The demo set on a private nginx, named as the program's server.
struct DemoServer {
    explicit DemoServer(Sandbox& sandbox, const std::string& version = "17.03.01",
                        bool kernelVariants = false) {
        kwtest::DemoOptions options;
        options.kernelVariants = kernelVariants;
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
    // The demo set has no build per processor: the log says so and names where to write.
    EXPECT_TRUE(LogHas(log, "Please contact our support via support@tovarine.com and send us information about this "
                            "computer with this screenshot.<p>System information:Instruction set support:"))
        << log;

    ASSERT_EQ(RunProgram(sandbox, {"/silent", "/uninstall"}), 0) << sandbox.Log();
    // The plug-ins leave with the kernel package; their data packages stay.
    for (const kwtest::DemoFile& file : server.files)
        EXPECT_EQ(fs::exists(sandbox.BaseFolder(file.base) + "/" + file.path), file.base == "documents")
            << file.path << "\n" << sandbox.Log();
}

namespace {

// The instruction sets of the program's report with the /proc/cpuinfo flags that each needs, in
// level order (level 2 for "SSE2" to 9 for "AVX512"). The kernel lists a set only when the operating
// system saves its registers, which is what the program tests too.
struct ReportedSet {
    const char* label;
    std::vector<const char*> flags;
};
const ReportedSet kReportedSets[] = {{"SSE2", {"sse2"}},
                                     {"SSE3", {"pni"}},
                                     {"SSS3", {"ssse3"}},
                                     {"SSE41", {"sse4_1"}},
                                     {"SSE42", {"sse4_2", "popcnt"}},
                                     {"AVX", {"avx"}},
                                     {"AVX2", {"avx2", "fma"}},
                                     {"AVX512", {"avx512f", "avx512dq", "avx512bw", "avx512vl"}}};

std::vector<std::string> CpuFlags() {
    std::istringstream info(ReadFile("/proc/cpuinfo"));
    std::string line;
    while (std::getline(info, line)) {
        if (line.rfind("flags", 0) != 0) continue;
        std::istringstream words(line.substr(line.find(':') + 1));
        return {std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
    }
    return {};
}

} // namespace

// Against a server that offers a build below AVX2 and one from AVX2 on, a silent run installs the
// build for this processor, and its log names this processor's architecture index and the
// instruction sets it has, as the kernel's own flags tell them.
TEST(SilentRun, InstallsTheKernelBuildOfThisProcessor) {
    const std::vector<std::string> flags = CpuFlags();
    ASSERT_FALSE(flags.empty());
    const auto has = [&flags](const ReportedSet& set) {
        return std::all_of(set.flags.begin(), set.flags.end(), [&flags](const char* flag) {
            return std::find(flags.begin(), flags.end(), flag) != flags.end();
        });
    };
    // Each level needs every set below it; x86-64 always has level 1 (SSE).
    int level = 1;
    while (level - 1 < static_cast<int>(std::size(kReportedSets)) && has(kReportedSets[level - 1])) ++level;
    const int index = level - 1;

    Sandbox sandbox;
    DemoServer server(sandbox, "17.03.01", true);
    ASSERT_EQ(RunProgram(sandbox, {"/silent"}), 0) << sandbox.Log();
    const std::string log = sandbox.Log();
    EXPECT_TRUE(LogHas(log, "\nDetected architecture index: " + std::to_string(index) + "\r\n")) << log;
    for (int i = 0; i < static_cast<int>(std::size(kReportedSets)); ++i) {
        const std::string answer =
            i + 2 <= level ? "<cgreen>yes (not fully used)</cgreen>" : "<cred>no</cred>";
        EXPECT_TRUE(LogHas(log, std::string(kReportedSets[i].label) + ": " + answer + "\n<p>"))
            << kReportedSets[i].label << "\n"
            << log;
    }
    EXPECT_TRUE(
        LogHas(log, std::string("Using kernel type: ") + (index >= 7 ? "archmin=avx2" : "archmax=avx2")))
        << log;
    EXPECT_FALSE(LogHas(log, "Trying to use most suitable executables")) << log;

    // The chosen build is installed, the other one is not.
    EXPECT_EQ(ReadFile(sandbox.BaseFolder("documents") + "/" + kwtest::kDemoKernelBuildFile),
              index >= 7 ? "AVX2" : "SSE2");
    const std::vector<std::string> states = ListFiles(sandbox.DataFolder() + "/Uninstall");
    const auto installed = [&states](const std::string& package) {
        return std::find(states.begin(), states.end(), package + ".state") != states.end();
    };
    EXPECT_EQ(installed("VIDErazave_binx64avx2"), index >= 7) << log;
    EXPECT_EQ(installed("VIDErazave_binx64sse2"), index < 7) << log;
    EXPECT_TRUE(installed("VIDErazave_binx64")) << log;
}

// A silent run whose names match no plug-in has nothing to do: it ends at once with 0, also when
// the worker it asked to stop has not even begun to run. "/silent /dorovuz" takes the switch as
// its name list, which is the same case.
TEST(SilentRun, NothingToDoEndsAtOnce) {
    Sandbox sandbox;
    DemoServer server(sandbox);
    sandbox.environment["KW_SILENT_LIMIT_MS"] = "30000";
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"/silent", "No Such Plugin"}, std::vector<std::string>{"/silent", "/dorovuz"},
          std::vector<std::string>{"/SILENT", ";"}}) {
        EXPECT_EQ(RunProgram(sandbox, arguments), 0) << arguments[1] << "\n" << sandbox.Log();
        const std::string log = sandbox.Log();
        EXPECT_TRUE(LogHas(log, "Install/change: Nothing new to install / change.\r\n")) << log;
        EXPECT_FALSE(LogHas(log, "Silent run still busy")) << log;
    }
    EXPECT_FALSE(fs::exists(sandbox.BaseFolder("vst3")));
}

// A silent request that fails is no success: a plug-in folder that cannot be made stops the
// request, and the run ends at once with 1, not 0, and keeps no plug-in marked installed. A
// second run in the mended sandbox then installs and ends with 0.
TEST(SilentRun, FailedRequestEndsWithOne) {
    Sandbox sandbox;
    DemoServer server(sandbox);
    sandbox.environment["KW_SILENT_LIMIT_MS"] = "60000";
    const std::string blocker = sandbox / "opt/VstPlugins";
    WriteFile(blocker, "a file where the plug-in folder belongs");
    EXPECT_EQ(RunProgram(sandbox, {"/silent", "Aurora Synth"}), 1) << sandbox.Log();
    const std::string log = sandbox.Log();
    EXPECT_TRUE(LogHas(log, "  Request stopped: ")) << log;
    EXPECT_FALSE(LogHas(log, "Silent run still busy")) << log;
    EXPECT_FALSE(LogHas(log, "Install/change of selected plugins finished successfully.")) << log;
    EXPECT_NE(ReadFile(sandbox.DataFolder() + "/SettingsPlugins.xml")
                  .find("name=\"Aurora Synth\" Install=\"0\" Installed=\"0\""),
              std::string::npos);

    fs::remove(blocker);
    EXPECT_EQ(RunProgram(sandbox, {"/silent", "Aurora Synth"}), 0) << sandbox.Log();
}

// A folder where a plug-in file belongs cannot be rewritten: the retry question comes at once,
// before any byte is written, and a silent run takes its "Cancel", which stops the request.
TEST(SilentRun, AFolderInThePlaceOfAPluginFileIsAskedAbout) {
    Sandbox sandbox;
    DemoServer server(sandbox);
    sandbox.environment["KW_SILENT_LIMIT_MS"] = "60000";
    const std::string target = sandbox.BaseFolder("vst3") + "/Aurora Synth.vst3";
    fs::create_directories(target + "/Contents");
    EXPECT_EQ(RunProgram(sandbox, {"/silent", "Aurora Synth"}), 1) << sandbox.Log();
    const std::string log = sandbox.Log();
    EXPECT_TRUE(LogHas(log, "    Rewriting file " + target + "\r\nQuestion not answered, taking \"Cancel\": <b>Could not "
                            "rewrite file</b><p><p singleline=1>" + target + "<p>"))
        << log;
    EXPECT_TRUE(LogHas(log, "<i>Error: File \"" + target + "\" could not be created. Make sure there is no "
                            "write-protected file already existing.\nError: \"Is a directory\".\r\n    File could "
                            "NOT been created. Terminating.\r\n"))
        << log;
    EXPECT_TRUE(LogHas(log, "  Request stopped: Installation has been cancelled\r\n")) << log;
    EXPECT_TRUE(fs::is_directory(target + "/Contents"));
}

// A package's connection that breaks inside its second block: the short block is refused as data
// that does not match its digest and never written; the next job step asks for the rest from the
// stored block on, and the run ends with 0 and the package's files exact.
TEST(SilentRun, ABrokenDownloadResumesAfterItsVerifiedBlocks) {
    Sandbox sandbox;
    kwtest::NginxServer nginx;
    const std::string package = "/download/Cirrus/data/Cirrus_data_17.03.01.pkgm";
    bool cut = false;
    HTTPFaultServer packages([&](HTTPFaultServer::Connection& connection, int32_t) {
        if (!connection.ReadHead()) return;
        const std::string& head = connection.GetHead();
        const size_t from = head.find(' ') + 1;
        const std::string path = head.substr(from, head.find(' ', from) - from);
        const std::string bytes = ReadFile(nginx.Root() + path);
        size_t start = 0;
        if (const size_t range = head.find("Range: bytes="); range != std::string::npos)
            start = std::stoul(head.substr(range + 13));
        if (bytes.empty() || start > bytes.size()) {
            connection.Send("HTTP/1.0 404 Not Found\r\n\r\n");
            return;
        }
        std::string body = bytes.substr(start);
        connection.Send("HTTP/1.0 206 Partial Content\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n");
        if (path == package && !cut) {
            cut = true;
            body.resize((1u << 20) + 100);
        }
        connection.Send(body);
    });
    kwtest::DemoOptions options;
    options.root = nginx.Root();
    options.serverUrl = packages.Url("");
    const std::vector<kwtest::DemoFile> files = kwtest::WriteDemoServerFolder(options);
    sandbox.environment["KW_SERVER"] = nginx.Url("");
    sandbox.environment["KW_SILENT_LIMIT_MS"] = "120000";

    ASSERT_EQ(RunProgram(sandbox, {"/silent", "Cirrus Reverb"}), 0) << sandbox.Log();
    const std::string log = sandbox.Log();
    const size_t refused = log.find("\r\nInvalid data has been intercepted, download will resume.\r\n");
    const size_t resumed = log.find("  already exists, 1048576 bytes\r\n");
    ASSERT_NE(refused, std::string::npos) << log;
    EXPECT_NE(log.find("  Exception Invalid data has been intercepted, download will resume. \r\n"), std::string::npos)
        << log;
    ASSERT_NE(resumed, std::string::npos) << log;
    EXPECT_LT(refused, resumed) << log;
    std::vector<std::string> ranges;
    for (const std::string& head : packages.Requests())
        if (head.find(package + " ") != std::string::npos) {
            const size_t at = head.find("Range: ");
            const size_t end = head.find_first_of("\r\n", at);
            ranges.push_back(at == std::string::npos ? std::string() : head.substr(at, end - at));
        }
    EXPECT_EQ(ranges, (std::vector<std::string>{"Range: bytes=0-", "Range: bytes=1048576-"}));
    EXPECT_EQ(ReadFile(sandbox.DataFolder() + "/Cirrus/data/Cirrus_data_17.03.01.pkgm"),
              ReadFile(nginx.Root() + package));
    std::vector<kwtest::DemoFile> cirrus;
    for (const kwtest::DemoFile& file : files)
        if (file.path.find("Cirrus") != std::string::npos) cirrus.push_back(file);
    ASSERT_FALSE(cirrus.empty());
    ExpectLanded(sandbox, cirrus);
}

// The package cache keeps only the current package and its security info: a later start removes
// older package files of a downloaded package (letter case aside) and leaves other files and
// folders beside them; the exit removes security info left directly in the "Downloader" folder.
TEST(SilentRun, StartAndExitClearOutdatedPackageFiles) {
    Sandbox sandbox;
    DemoServer server(sandbox);
    ASSERT_EQ(RunProgram(sandbox, {"/silent"}), 0) << sandbox.Log();
    const std::string data = sandbox.DataFolder();
    const std::string folder = data + "/Aurora/data/";
    for (const char* old : {"Aurora_data_17.03.00.pkgm", "AURORA_DATA_17.02.00.PKGM.md5"}) WriteFile(folder + old, "old");
    WriteFile(folder + "notes.txt", "mine");
    fs::create_directories(folder + "kept");
    WriteFile(data + "/left.pkgm.md5", "x");
    WriteFile(data + "/Aurora/left.md5", "x");

    ASSERT_EQ(RunProgram(sandbox, {"/silent", "No Such Plugin"}), 0) << sandbox.Log();
    EXPECT_EQ(ListFiles(data + "/Aurora"),
              (std::vector<std::string>{"data/Aurora_data_17.03.01.pkgm", "data/Aurora_data_17.03.01.pkgm.md5",
                                        "data/notes.txt", "left.md5"}));
    EXPECT_TRUE(fs::is_directory(folder + "kept"));
    EXPECT_FALSE(fs::exists(data + "/left.pkgm.md5"));
}
