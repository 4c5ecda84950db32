/*
 * Runs the program silently against a document source prepared by each test and judges the
 * start-up by its exit code, its log and the package database cached in the data folder. A Sandbox
 * carries the environment and the data folder from one run to the next, so a later run can read
 * what an earlier one stored. The server address and the documents have to be in place before
 * RunProgram, because the log and the cache are examined only after the run has ended. The sources
 * covered are nginx, a scripted fault server, local copies and an override folder.
 */
#include "AppTestSupport.h"

#include "support/HTTPFaultServer.h"
#include "support/NginxServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace apptest;
namespace fs = std::filesystem;

namespace {

constexpr char kDefinitionFailed[] =
    "Could not download file InstallerDefinition.ybx.\nPlease check your internet connection.\n\n\r\n";
// Belongs to a binary definition that arrived but could not be read. A failed download logs
// kDefinitionFailed instead and does not lead to the ".install" file.
constexpr char kFallbackLine[] =
    "Could not load file InstallerDefinition.ybx, re-downloading InstallerDefinition.install instead ...\r\n";
constexpr char kFallbackFailed[] =
    "Could not download file InstallerDefinition.install.\nPlease check your internet connection.\n\n\r\n";
constexpr char kAddonsFailed[] =
    "Could not download the list of available addons.\nPlease check your internet connection.\n\n\r\n";
constexpr char kDatabaseFailed[] =
    "Could not download the list of available packages - INSTALLERDATABASE.xml.\nPlease check your internet "
    "connection.\n\n\r\n";

// One start-up against a server folder changed by the case; a silent "/uninstall" run, so that
// nothing is installed and the run ends after its start-up.
struct StartUpCase {
    // Also read by the cache check at the end of the loop, so renaming "database missing" or
    // "cache not writable" changes what is expected there.
    const char* name;
    // Called after the demo folder is written and before the run. It gets the server's "download"
    // folder and the sandbox, so a case can damage either side.
    std::function<void(const std::string& download, Sandbox& sandbox)> change;
    // Expected exit code; a value other than 0 also means that no cached database may exist
    // afterwards.
    int code;
    std::vector<std::string> logged;
    std::vector<std::string> notLogged;
};

} // namespace

// Where each document comes from, with which fallbacks and log lines, online against nginx.
TEST(InstallerData, OnlineSourcesFallbacksAndFailures) {
    // Both texts go with exit code 5: a list that arrives but is unusable ends the start, while
    // one that cannot be downloaded is only logged and the run still ends with 0.
    const std::string addonsCorrupt = "Downloaded list of available addons - PRODUCTSX.xml is corrupt.\r\n";
    const std::string databaseCorrupt = "Downloaded list of available packages - INSTALLERDATABASE.xml is corrupt.\r\n";
    const StartUpCase cases[] = {
        {"all present", [](const std::string&, Sandbox&) {}, 0,
         {"Kestrawin is in ONLINE mode\r\n", "Creating path macros\r\n"}, {kFallbackLine}},
        {"binary definition unreadable",
         [](const std::string& d, Sandbox&) { WriteFile(d + "/YInstallerDefinition.ybx", "garbage"); }, 0,
         {kFallbackLine},
         {kFallbackFailed}},
        {"binary definition missing", [](const std::string& d, Sandbox&) { fs::remove(d + "/YInstallerDefinition.ybx"); },
         0, {kDefinitionFailed}, {kFallbackLine, "YInstallerDefinition.install"}},
        {"both definitions failing",
         [](const std::string& d, Sandbox&) {
             // Garbage rather than removal, because only an unreadable file makes the program ask
             // for the ".install" definition, whose absence is then the second failure.
             WriteFile(d + "/YInstallerDefinition.ybx", "garbage");
             fs::remove(d + "/YInstallerDefinition.install");
         },
         0, {kFallbackLine, kFallbackFailed}, {}},
        {"addon list missing", [](const std::string& d, Sandbox&) { fs::remove(d + "/PRODUCTSX.xml"); }, 0,
         {kAddonsFailed}, {}},
        {"addon list without server",
         [](const std::string& d, Sandbox&) { WriteFile(d + "/PRODUCTSX.xml", "<products/>"); }, 5, {addonsCorrupt}, {}},
        {"database missing", [](const std::string& d, Sandbox&) { fs::remove(d + "/YINSTALLERDATABASE.xml"); }, 0,
         {kDatabaseFailed}, {}},
        {"database broken", [](const std::string& d, Sandbox&) { WriteFile(d + "/YINSTALLERDATABASE.xml", "<db><x></db>"); }, 5,
         {databaseCorrupt}, {}},
        {"cache not writable",
         [](const std::string&, Sandbox& s) { fs::create_directories(s.DataFolder() + "/YINSTALLERDATABASE.ybx/x"); }, 0,
         {"Could not save INSTALLERDATABASE.ybx, error: "}, {}},
    };
    for (const StartUpCase& c : cases) {
        // A new sandbox and server for each case keep one case's cache and damaged documents from
        // reaching the next.
        Sandbox sandbox;
        kwtest::NginxServer nginx;
        kwtest::DemoOptions options;
        options.root = nginx.Root();
        options.serverUrl = nginx.Url("");
        options.payloadBytes = 64;
        kwtest::WriteDemoServerFolder(options);
        sandbox.environment["KW_SERVER"] = nginx.Url("");
        // Has to follow WriteDemoServerFolder, which creates the files that the cases remove or
        // overwrite.
        c.change(nginx.Root() + "/download", sandbox);
        EXPECT_EQ(RunProgram(sandbox, {"/silent", "/uninstall"}), c.code) << c.name << "\n" << sandbox.Log();
        const std::string log = sandbox.Log();
        for (const std::string& line : c.logged) EXPECT_TRUE(LogHas(log, line)) << c.name << ": " << line << "\n" << log;
        for (const std::string& line : c.notLogged) EXPECT_FALSE(LogHas(log, line)) << c.name << ": " << line;
        const bool cached = fs::is_regular_file(sandbox.DataFolder() + "/YINSTALLERDATABASE.ybx");
        // The cache is expected after a run that ends with 0, with two exceptions: "database
        // missing" has nothing to store, and "cache not writable" has a folder at that path. So
        // "addon list missing" (code 0) expects a file, and "database broken" (code 5) expects
        // none.
        EXPECT_EQ(cached, c.code == 0 && std::string(c.name) != "database missing" &&
                              std::string(c.name) != "cache not writable")
            << c.name;
    }
}

// A server error on the definition is a failed download: one message, no fallback request.
TEST(InstallerData, ServerErrorOnTheDefinitionIsADownloadError) {
    Sandbox sandbox;
    HTTPFaultServer server([](HTTPFaultServer::Connection& connection, int32_t) {
        if (!connection.ReadHead()) return;
        // The connection test succeeds so that the failures below come from the single documents
        // and not from an unreachable server.
        if (connection.GetHead().find("ConnectionTest") != std::string::npos)
            connection.Send("HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nOK");
        else if (connection.GetHead().find("YInstallerDefinition.ybx") != std::string::npos)
            connection.Send("HTTP/1.0 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n");
        else
            connection.Send("HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n");
    });
    sandbox.environment["KW_SERVER"] = server.Url("");
    EXPECT_EQ(RunProgram(sandbox, {"/silent", "/uninstall"}), 0) << sandbox.Log();
    const std::string log = sandbox.Log();
    EXPECT_TRUE(LogHas(log, kDefinitionFailed)) << log;
    EXPECT_FALSE(LogHas(log, kFallbackLine)) << log;
    // The 404 answers for both lists are logged as well, so the failed definition did not stop the
    // later downloads.
    EXPECT_TRUE(LogHas(log, kAddonsFailed)) << log;
    EXPECT_TRUE(LogHas(log, kDatabaseFailed)) << log;
}

// Offline, the documents come from the "Downloader" folder: the cache an online start wrote is
// read the next time; without the addon list the start-up ends; without the cache it goes on.
TEST(InstallerData, OfflineStartReadsTheLocalCopies) {
    Sandbox sandbox;
    {
        // The server lives only in this block; the runs after it have nothing but the sandbox's
        // files.
        kwtest::NginxServer nginx;
        kwtest::DemoOptions options;
        options.root = nginx.Root();
        options.serverUrl = nginx.Url("");
        options.payloadBytes = 64;
        kwtest::WriteDemoServerFolder(options);
        sandbox.environment["KW_SERVER"] = nginx.Url("");
        ASSERT_EQ(RunProgram(sandbox, {"/silent", "/uninstall"}), 0) << sandbox.Log();
        // Without an overwrite option copy_file fails on an existing target, so this relies on the
        // online run leaving neither file in the data folder.
        for (const char* file : {"YInstallerDefinition.ybx", "PRODUCTSX.xml"})
            fs::copy_file(nginx.Root() + "/download/" + file, sandbox.DataFolder() + "/" + file);
    }
    sandbox.environment["KW_SERVER"] = "http://127.0.0.1:9";
    ASSERT_EQ(RunProgram(sandbox, {"/silent", "/uninstall"}), 0) << sandbox.Log();
    std::string log = sandbox.Log();
    // The comparison turns the check round for the last entry: the first three lines must be in
    // the log, "Request uninstall" must not.
    for (const char* line : {"\nFile InstallerDefinition.ybx loaded successfully.\n\r\n", "YKestrawin is in OFFLINE mode!\r\n",
                             "\nOFFLINE mode: PRODUCTSX.xml successfully loaded.\r\n", "Request uninstall"})
        EXPECT_EQ(LogHas(log, line), std::string(line) != "Request uninstall") << line << "\n" << log;
    EXPECT_FALSE(LogHas(log, "Cannot load file INSTALLERDATABASE.ybx")) << log;
    EXPECT_TRUE(LogHas(log, "Detected architecture index")) << log; // the package items were built

    fs::remove(sandbox.DataFolder() + "/YINSTALLERDATABASE.ybx");
    ASSERT_EQ(RunProgram(sandbox, {"/silent", "/uninstall"}), 0);
    EXPECT_TRUE(LogHas(sandbox.Log(), "Cannot load file INSTALLERDATABASE.ybx, offline data probably not loaded yet. "))
        << sandbox.Log();

    fs::remove(sandbox.DataFolder() + "/PRODUCTSX.xml");
    fs::remove(sandbox.DataFolder() + "/YInstallerDefinition.ybx");
    ASSERT_EQ(RunProgram(sandbox, {"/silent", "/uninstall"}), 5);
    log = sandbox.Log();
    EXPECT_TRUE(LogHas(log, "List of available addons is corrupt, please reinstall YKestrawin.\r\n")) << log;
    // The first offline run did log this line, so the check holds only while the log covers just
    // the latest run.
    EXPECT_FALSE(LogHas(log, "File InstallerDefinition.ybx loaded")) << log;
}

// The override file's folder stands in for the server under "/download/": the run is online with
// no server at all. An override file that cannot be read is reported once and the start goes on
// without it.
TEST(InstallerData, TheOverrideFolderStandsInForTheServer) {
    Sandbox sandbox;
    kwtest::DemoOptions options;
    options.root = sandbox / "server";
    options.serverUrl = "http://127.0.0.1:9";
    options.payloadBytes = 64;
    kwtest::WriteDemoServerFolder(options);
    sandbox.environment["KW_SERVER"] = "http://127.0.0.1:9";
    // Passes the "download" folder itself, not its parent, since it replaces everything below
    // "/download/".
    sandbox.WriteOverride(sandbox / "server/download");
    ASSERT_EQ(RunProgram(sandbox, {"/silent", "/uninstall"}), 0) << sandbox.Log();
    std::string log = sandbox.Log();
    EXPECT_TRUE(LogHas(log, "Kestrawin is in ONLINE mode\r\n")) << log;
    EXPECT_FALSE(LogHas(log, "Downloading file http://")) << log;
    EXPECT_TRUE(fs::is_regular_file(sandbox.DataFolder() + "/YINSTALLERDATABASE.ybx"));

    // The next run falls back to offline mode and needs these copies; without the addon list it
    // would end with 5. The database is already cached by the first run.
    for (const char* file : {"YInstallerDefinition.ybx", "PRODUCTSX.xml"})
        fs::copy_file(sandbox / ("server/download/" + std::string(file)), sandbox.DataFolder() + "/" + file);
    WriteFile(sandbox.UserData() + "/!DownloaderOverride.xml", "");
    ASSERT_EQ(RunProgram(sandbox, {"/silent", "/uninstall"}), 0) << sandbox.Log();
    log = sandbox.Log();
    const std::string message = "\r\nCould not read the required data from stream.\r\n";
    // Must stay an ASSERT: if the message were absent, npos + 1 would wrap to 0 and the search for
    // a second occurrence below would pass.
    ASSERT_TRUE(LogHas(log, message)) << log;
    EXPECT_EQ(log.find(message, log.find(message) + 1), std::string::npos) << log;
    EXPECT_TRUE(LogHas(log, "YKestrawin is in OFFLINE mode!\r\n")) << log;
}
