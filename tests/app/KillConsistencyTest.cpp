#include "AppTestSupport.h"

#include "support/NginxServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sys/stat.h>
#include <thread>

using namespace apptest;
namespace fs = std::filesystem;

namespace {

// What a finished install leaves below the sandbox: every file with its size and digest, the
// installed ones also with their time, and the state and settings documents with the sandbox's
// own path taken out.
std::string Describe(const Sandbox& sandbox) {
    std::string text;
    const std::string data = "home/.local/share/Tovarine/Downloader/";
    for (const std::string& file : ListFiles(sandbox.Root())) {
        if (file == data + "log.txt" || file.find(".lock") != std::string::npos ||
            file == data + "YINSTALLERDATABASE.ybx")
            continue;
        const std::string path = sandbox / file;
        std::string bytes = ReadFile(path);
        const bool document = file.rfind(data + "Uninstall/", 0) == 0 || file.rfind(data + "Settings", 0) == 0;
        if (document) {
            for (size_t at; (at = bytes.find(sandbox.Root())) != std::string::npos;)
                bytes.replace(at, sandbox.Root().size(), "SANDBOX");
            text += "== " + file + "\n" + bytes + "\n";
            continue;
        }
        text += file + " " + std::to_string(bytes.size()) + " " + kwtest::Md5Hex(bytes);
        if (file.rfind(data, 0) != 0) text += " " + std::to_string(ModificationTime(path));
        text += "\n";
    }
    return text;
}

// Waits until the log holds the text (the program writes it as it gets there); false after the
// bounded time or when the run ended first.
bool WaitForLogLine(const Sandbox& sandbox, ProgramRun& run, const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < deadline) {
        if (sandbox.Log().find(text) != std::string::npos) return true;
        if (run.Wait(2) != -3) return false;
    }
    return false;
}

} // namespace

// A silent install killed at a handful of points of its way (while it starts, downloads, installs
// the plug-ins and installs the data) and run again ends exactly as one that was never stopped:
// the same files with the same bytes and times, the same state documents and settings, nothing
// else and no temporary file.
TEST(KillConsistency, RerunAfterAKillEndsExact) {
    kwtest::NginxServer nginx;
    kwtest::DemoOptions options;
    options.root = nginx.Root();
    options.serverUrl = nginx.Url("");
    options.payloadBytes = 2 << 20;
    kwtest::WriteDemoServerFolder(options);

    Sandbox reference;
    reference.environment["KW_SERVER"] = nginx.Url("");
    ASSERT_EQ(RunProgram(reference, {"/silent"}), 0) << reference.Log();
    std::string expected = Describe(reference);
    for (size_t at; (at = expected.find(reference.Root())) != std::string::npos;)
        expected.replace(at, reference.Root().size(), "SANDBOX");

    const char* points[] = {"\nStarting download thread ...", "STARTING DOWNLOAD FOR ITEM Aurora_data",
                            "Downloading file", "INSTALLING package", "INITIATING INSTALL TO",
                            "Basalt_data_17.03.01.pkgm package finished successfully"};
    for (const char* point : points) {
        Sandbox sandbox;
        sandbox.environment["KW_SERVER"] = nginx.Url("");
        {
            ProgramRun run(sandbox, {"/silent"});
            if (!WaitForLogLine(sandbox, run, point)) {
                ADD_FAILURE() << "the run never reached \"" << point << "\"\n" << sandbox.Log();
                continue;
            }
            run.Kill();
            EXPECT_EQ(run.Wait(60000), -2) << point;
        }
        ASSERT_EQ(RunProgram(sandbox, {"/silent"}), 0) << point << "\n" << sandbox.Log();
        std::string found = Describe(sandbox);
        for (size_t at; (at = found.find(sandbox.Root())) != std::string::npos;)
            found.replace(at, sandbox.Root().size(), "SANDBOX");
        EXPECT_EQ(found, expected) << "killed at \"" << point << "\"";
    }
}
