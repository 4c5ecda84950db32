#include "AppTestSupport.h"

#include "support/HTTPFaultServer.h"
#include "support/NginxServer.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <unistd.h>

using namespace apptest;
namespace fs = std::filesystem;

// Every exit code from a real run: "/help" 3; a second instance 1 without touching the first one's
// log; no server 2; a corrupt definition 5 with its text in the log; a log that cannot be made -1;
// a window run without a display 1.
TEST(ExitCodes, ComeFromRealRuns) {
    {
        Sandbox sandbox;
        EXPECT_EQ(RunProgram(sandbox, {"/launchfromplugin", "/HELP", "/silent"}), 3);
        EXPECT_TRUE(LogHas(sandbox.Log(), "Argument 1: /HELP\r\n")) << sandbox.Log();
    }
    {
        Sandbox sandbox;
        WriteFile(sandbox.DataFolder() + "/log.txt", "the first instance's log");
        fs::create_directories(sandbox.CommonData());
        const std::string lockPath = sandbox.CommonData() + "/YKestrawin.lock";
        const int held = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
        EXPECT_EQ(RunProgram(sandbox, {"/silent"}), 1);
        EXPECT_EQ(RunProgram(sandbox, {}), 1);
        EXPECT_EQ(sandbox.Log(), "the first instance's log");
        close(held);
    }
    {
        // A link planted at the lock's place is never followed.
        Sandbox sandbox;
        fs::create_directories(sandbox.CommonData());
        fs::create_symlink(sandbox / "elsewhere", sandbox.CommonData() + "/YKestrawin.lock");
        EXPECT_EQ(RunProgram(sandbox, {"/silent"}), 1);
        EXPECT_FALSE(fs::exists(sandbox / "elsewhere"));
    }
    {
        Sandbox sandbox;
        EXPECT_EQ(RunProgram(sandbox, {"/silent"}), 2);
        const std::string log = sandbox.Log();
        EXPECT_TRUE(LogHas(log, "\r\nError: Could not fully connect to Tovarine servers.")) << log;
        EXPECT_TRUE(LogHas(log, "\r\n\nAll Kestrawin controls were created successfully.\r\n\nClosing Kestrawin, "
                                "error code: 2\r\n"))
            << log;
        EXPECT_FALSE(LogHas(log, "Starting download thread")) << log;
    }
    {
        Sandbox sandbox;
        kwtest::NginxServer nginx;
        nginx.WriteFile("download/ConnectionTest.pkgm", "OK");
        nginx.WriteFile("download/YInstallerDefinition.ybx", "not a document");
        nginx.WriteFile("download/YInstallerDefinition.install", "<installer><unclosed></installer>");
        sandbox.environment["KW_SERVER"] = nginx.Url("");
        EXPECT_EQ(RunProgram(sandbox, {"/silent"}), 5);
        const std::string log = sandbox.Log();
        EXPECT_TRUE(LogHas(log, "Could not load file InstallerDefinition.ybx, re-downloading InstallerDefinition.install "
                                "instead ...\r\n"))
            << log;
        EXPECT_TRUE(LogHas(log, "\r\nInstallerDefinition.ybx is probably corrupt, please reinstall the app.\r\n\nClosing "
                                "the Kestrawin, error code: 5\r\n"))
            << log;
    }
    {
        // The lock cannot be taken where the all-users data folder cannot be made.
        Sandbox sandbox;
        WriteFile(sandbox / "var/lib/Tovarine", "a file where the folder belongs");
        EXPECT_EQ(RunProgram(sandbox, {"/silent"}), 1);
    }
    {
        // The log cannot be created: the run fails before it is guarded, with -1.
        Sandbox sandbox;
        fs::create_directories(sandbox.DataFolder() + "/log.txt");
        EXPECT_EQ(RunProgram(sandbox, {"/silent"}), 255);
    }
    {
        Sandbox sandbox;
        sandbox.environment.erase("DISPLAY");
        EXPECT_EQ(RunProgram(sandbox, {}), 1);
        EXPECT_TRUE(LogHas(sandbox.Log(), "No display for the window.")) << sandbox.Log();
    }
}

// A server that takes the connection and never answers: the shortened limit of the silent run and
// the network time-out end the run with 1 instead of leaving it hanging.
TEST(ExitCodes, HungServerEndsAtTheSilentLimit) {
    Sandbox sandbox;
    kwtest::NginxServer nginx;
    kwtest::DemoOptions options;
    options.root = nginx.Root();
    HTTPFaultServer silent([](HTTPFaultServer::Connection& connection, int32_t) {
        connection.ReadHead();
        // Holds the connection until the client gives up.
    });
    options.serverUrl = silent.Url("");
    kwtest::WriteDemoServerFolder(options);
    sandbox.environment["KW_SERVER"] = nginx.Url("");
    sandbox.environment["KW_SILENT_LIMIT_MS"] = "1500";
    sandbox.environment["KW_NET_TIMEOUT_MS"] = "1000";
    EXPECT_EQ(RunProgram(sandbox, {"/silent"}, 120000), 1) << sandbox.Log();
    EXPECT_TRUE(LogHas(sandbox.Log(), "\nSilent run still busy after 1500 ms, ending it.")) << sandbox.Log();
}

// A window run that ends at once says why on the display: "/help" shows the usage text and a
// second instance its notice, each in a box that holds the run until it is closed; the codes stay
// 3 and 1. A window run with nothing to uninstall ends with 0 and shows nothing.
TEST(ExitCodes, WindowRunsShowWhyTheyEndAtOnce) {
    kwtest::XvfbServer xvfb;
    if (!xvfb.Start()) GTEST_SKIP() << xvfb.GetError();
    // The X server tells when the box appears: xdotool waits for it (at most a minute).
    const auto boxOf = [&xvfb] {
        std::string id = xvfb.Capture(
            "timeout 60 xdotool search --sync --onlyvisible --name '^Information$' 2>/dev/null | head -n 1");
        while (!id.empty() && (id.back() == '\n' || id.back() == '\r')) id.pop_back();
        return id;
    };
    const auto closedWith = [&](ProgramRun& run) {
        const std::string box = boxOf();
        EXPECT_FALSE(box.empty()) << "no box on the display";
        EXPECT_EQ(run.Wait(300), -3) << "the run did not wait for its box";
        // A key that reaches the box before its run takes input is lost; Return is pressed again
        // until the run ends (at most a minute).
        for (int32_t attempt = 0; attempt < 30; ++attempt) {
            xvfb.Run("xdotool key --window " + box + " Return");
            if (const int code = run.Wait(2000); code != -3) return code;
        }
        return -3;
    };
    {
        Sandbox sandbox;
        sandbox.environment["DISPLAY"] = xvfb.GetDisplayName();
        ProgramRun run(sandbox, {"/help"});
        EXPECT_EQ(closedWith(run), 3);
    }
    {
        Sandbox sandbox;
        sandbox.environment["DISPLAY"] = xvfb.GetDisplayName();
        fs::create_directories(sandbox.CommonData());
        const std::string lockPath = sandbox.CommonData() + "/YKestrawin.lock";
        const int held = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
        ProgramRun run(sandbox, {});
        EXPECT_EQ(closedWith(run), 1);
        close(held);
    }
    {
        Sandbox sandbox;
        sandbox.environment["DISPLAY"] = xvfb.GetDisplayName();
        kwtest::NginxServer nginx;
        kwtest::DemoOptions options;
        options.root = nginx.Root();
        options.serverUrl = nginx.Url("");
        options.payloadBytes = 64;
        kwtest::WriteDemoServerFolder(options);
        sandbox.environment["KW_SERVER"] = nginx.Url("");
        ProgramRun run(sandbox, {"/uninstall"});
        EXPECT_EQ(run.Wait(60000), 0) << sandbox.Log();
        EXPECT_FALSE(LogHas(sandbox.Log(), "Starting download thread")) << sandbox.Log();
    }
}
