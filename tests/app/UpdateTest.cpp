/*
 * These tests drive the program's update paths against a local nginx that serves a generated demo
 * folder. The first runs the whole program in a sandbox and reads its log, settings and files
 * afterwards. The others build the application object inside the test process, where the start-up
 * and its dialogs run in the constructor, so the settings files and the dialog presenter must be
 * in place before it and the outcome can be read right after it.
 */
#include "AppTestSupport.h"

#include "app/YKestrawin.h"
#include "core/YException.h"
#include "fixtures/InstallerFixtures.h"
#include "gui/dialogs/YMessageBoxes.h"
#include "installer/YPackageItem.h"
#include "support/NginxServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

using namespace apptest;
namespace fs = std::filesystem;

namespace {

// The host folders of the tests that build the application object in this process, set before
// anything resolves one.
struct InProcessFolders {
    // The process id keeps test processes that run at the same time out of each other's folders.
    fs::path root = fs::temp_directory_path() / ("kw-app-" + std::to_string(getpid()));
    InProcessFolders() {
        // A process id can come round again, so leftovers of an earlier run under the same name go
        // first.
        fs::remove_all(root);
        // Each variable gets a real folder below the root, such as KW_HOME_DIR with root/home. The
        // last argument of setenv replaces a value inherited from the caller's environment, which
        // would otherwise lead the tests into real user folders.
        for (const auto& [variable, folder] :
             std::initializer_list<std::pair<const char*, const char*>>{{"KW_HOME_DIR", "home"},
                                                                         {"KW_USER_DATA_DIR", "home/.local/share"},
                                                                         {"KW_COMMON_DATA_DIR", "var/lib"},
                                                                         {"KW_DOCUMENTS_DIR", "home/Documents"},
                                                                         {"KW_PROGRAM_FILES_DIR", "opt"},
                                                                         {"KW_SYSTEM_DIR", "usr"}}) {
            fs::create_directories(root / folder);
            setenv(variable, (root / folder).c_str(), 1);
        }
    }
    ~InProcessFolders() {
        // The overload with an error code does not throw on a failed removal; an exception leaving
        // a destructor would end the process.
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
};
// As a global it is constructed before the test bodies run and destroyed after them, so the
// variables hold for every test here.
InProcessFolders g_folders;

// Returns the package's entry from its opening tag to the end of that line, or an empty string if
// there is none. The closing quote in the search text keeps "Aurora_data" from matching a longer
// name. Without a line break after the entry the length becomes huge and substr cuts it at the end
// of the text.
std::string StateOf(const std::string& data, const std::string& package) {
    const std::string text = ReadFile(data + "/SettingsPackage.xml");
    const size_t at = text.find("<item name=\"" + package + "\"");
    return at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at) - at);
}

} // namespace

// A newer version on the server: a silent run updates the installed packages at once (their files
// take the new bytes), and the outdated package files of the cache go while other files stay.
TEST(Updates, SilentRunUpdatesToTheNewerVersion) {
    Sandbox sandbox;
    kwtest::NginxServer nginx;
    kwtest::DemoOptions options;
    options.root = nginx.Root();
    options.serverUrl = nginx.Url("");
    options.payloadBytes = 4096;
    kwtest::WriteDemoServerFolder(options);
    sandbox.environment["KW_SERVER"] = nginx.Url("");
    // The first run installs the packages; without it the second would have nothing to update.
    ASSERT_EQ(RunProgram(sandbox, {"/silent"}), 0) << sandbox.Log();
    const std::string kernelCache = sandbox.DataFolder() + "/PKG/VIDErazave/binx64";
    WriteFile(kernelCache + "/notes.txt", "the user's own");

    options.version = "17.03.02";
    options.fileTime = "2024-04-01 12:00:00";
    // Writes the newer version into the folder nginx already serves. The returned list carries the
    // checksums of the new bytes, which the installed files are compared with below.
    const std::vector<kwtest::DemoFile> files = kwtest::WriteDemoServerFolder(options);
    ASSERT_EQ(RunProgram(sandbox, {"/silent"}), 0) << sandbox.Log();
    const std::string log = sandbox.Log();
    EXPECT_TRUE(LogHas(log, "Package VIDErazave_binx64 has update available.\r\n")) << log;
    EXPECT_TRUE(LogHas(log, "\nSome packages can be updated.\n\r\n")) << log;
    for (const kwtest::DemoFile& file : files)
        EXPECT_EQ(kwtest::Md5Hex(ReadFile(sandbox.BaseFolder(file.base) + "/" + file.path)), file.md5) << file.path;
    EXPECT_NE(StateOf(sandbox.DataFolder(), "Aurora_data").find("Installed=\"1\" Uninstall=\"0\" Version=\"17.03.02\""),
              std::string::npos)
        << StateOf(sandbox.DataFolder(), "Aurora_data");
    // The full listing is compared, so an old package file left behind fails the test just as a
    // missing notes.txt does.
    EXPECT_EQ(ListFiles(kernelCache), (std::vector<std::string>{"VIDErazave_binx64_17.03.02.pkgm",
                                                                 "VIDErazave_binx64_17.03.02.pkgm.md5", "notes.txt"}));
}

// Without automatic updates a window run asks; No keeps every package at its version and queues
// nothing, Yes queues the installed packages as an update.
TEST(Updates, DeclinedUpdateQueuesNothing) {
    kwtest::NginxServer nginx;
    kwtest::DemoOptions options;
    options.root = nginx.Root();
    options.serverUrl = nginx.Url("");
    options.payloadBytes = 64;
    options.version = "17.03.02";
    kwtest::WriteDemoServerFolder(options);
    YTempFolder data("kwdata");
    // Answer 2 is No and 1 is Yes. Both passes share the data folder, so the settings are written
    // afresh in each.
    for (const int answer : {2, 1}) {
        std::string settings = "<KestrawinPackagesSettings CheckAutoPkgUpdate=\"0\">";
        for (const char* name : {"VIDErazave_binx64", "Aurora_data"})
            settings += std::string("<item name=\"") + name + "\" Installed=\"1\" Downloaded=\"1\" Version=\"17.03.01\"/>";
        WriteFile(data / "SettingsPackage.xml", settings + "</KestrawinPackagesSettings>");
        YScriptedDialogPresenter presenter;
        presenter.Add(answer);
        YDialogPresenterScope scope(presenter);
        YKestrawin::Setup setup{kwtest::FromUtf8(data.Path()), kwtest::FromUtf8(nginx.Url(""))};
        YKestrawin application(YRunOptions{}, setup);
        // Stops the test here if no question came, as the next line reads the first request.
        ASSERT_EQ(presenter.GetRequests().size(), 1u);
        EXPECT_EQ(kwtest::ToUtf8(presenter.GetRequests()[0].message),
                  "A new version of the installed plugins is available. Would you like to update now?");
        EXPECT_EQ(application.GetOperation(), answer == 1 ? YKestrawinEngine::kOperationUpdate : 0);
        for (const auto& item : application.GetInstallItems()) {
            const bool installed = item->IsInstalled();
            EXPECT_EQ(item->IsQueued(), answer == 1 && installed) << kwtest::ToUtf8(item->GetName());
            // Only an installed package whose update was declined stays at 17.03.01. Packages that
            // are not installed report the server's 17.03.02 under either answer, and accepted
            // ones report it as soon as they are queued.
            EXPECT_EQ(kwtest::ToUtf8(item->GetCurrentVersion()), installed && answer == 2 ? "17.03.01" : "17.03.02")
                << kwtest::ToUtf8(item->GetName());
        }
        EXPECT_EQ(application.AreControlsEnabled(), answer == 2);
        // Ends the pass without waiting for the queued update: the worker is stopped first, then
        // the operation goes back to 0 before the application is destroyed.
        application.RequestWorkerStop();
        application.StopWorker();
        application.SetOperation(0);
    }
}

// A newer program on the server: the window run downloads its setup and starts it only after it
// matched its security info; a setup that does not match is never started and the run goes on.
TEST(Updates, SelfUpdateStartsOnlyAVerifiedSetup) {
    for (const bool intact : {false, true}) {
        kwtest::NginxServer nginx;
        kwtest::DemoOptions options;
        options.root = nginx.Root();
        options.serverUrl = nginx.Url("");
        options.payloadBytes = 64;
        options.programVersion = "01.20";
        kwtest::WriteDemoServerFolder(options);
        YTempFolder data("kwdata");
        const std::string marker = data / "setup-ran.txt";
        const std::string setup = nginx.Root() + "/download/ykestrawin/YKestrawinSetup_01.20.run";
        WriteFile(setup, "#!/bin/sh\necho \"$@\" > '" + marker + "'\n");
        kwtest::WriteSecurityInfo(setup);
        // The security info was made from the first script, so overwriting the file afterwards
        // leaves the two in disagreement.
        if (!intact) WriteFile(setup, "#!/bin/sh\necho tampered > '" + marker + "'\n");
        fs::remove(fs::path(g_folders.root) / "home/Downloads/YKestrawinSetup_01.20.run");

        WriteFile(data / "left.md5", "x");
        {
            // The inner block destroys the application before the checks below, so anything
            // written on its way out would be noticed too.
            YScriptedDialogPresenter presenter;
            YDialogPresenterScope scope(presenter);
            YKestrawin::Setup where{kwtest::FromUtf8(data.Path()), kwtest::FromUtf8(nginx.Url(""))};
            YKestrawin application(YRunOptions{}, where);
            EXPECT_EQ(application.GetRunNormally(), !intact);
            if (!intact) {
                EXPECT_FALSE(fs::exists(marker));
                // Skips the checks after the block, which hold only for a run that hands over to
                // the setup.
                continue;
            }
            application.LaunchNewSetupForUpdate(application.GetNewSetupPath());
            // Waits up to 3000 times 10 ms, about 30 seconds. It looks for content rather than
            // existence, because the shell creates the marker empty before echo writes to it.
            for (int i = 0; i < 3000 && ReadFile(marker).empty(); ++i) usleep(10000);
            EXPECT_EQ(ReadFile(marker), "/silent /run\n");
        }
        // The run that hands over to the new setup writes no settings and deletes nothing.
        for (const char* file : {"Settings.xml", "SettingsPackage.xml", "SettingsPlugins.xml"})
            EXPECT_FALSE(fs::exists(data / file)) << file;
        EXPECT_TRUE(fs::exists(data / "left.md5"));
    }
}

// The start-up's two notices of a window run are information boxes with an "Ok" button: the
// automatic update of the installed packages, and the offline mode (whose missing lists then end
// the start-up).
TEST(Updates, StartupNoticesHaveAnOkButton) {
    kwtest::NginxServer nginx;
    kwtest::DemoOptions options;
    options.root = nginx.Root();
    options.serverUrl = nginx.Url("");
    options.payloadBytes = 64;
    options.version = "17.03.02";
    kwtest::WriteDemoServerFolder(options);
    const struct {
        std::string server, message;
    } cases[] = {{nginx.Url(""), "A new version of the installed plugins is available. Updating now."},
                 {"http://127.0.0.1:9", "YKestrawin is running in OFFLINE mode!"}};
    for (const auto& c : cases) {
        YTempFolder data("kwdata");
        // Unlike the test with the question, CheckAutoPkgUpdate is not set to 0 here, so the
        // update starts without asking.
        WriteFile(data / "SettingsPackage.xml", "<KestrawinPackagesSettings><item name=\"Aurora_data\" Installed=\"1\" "
                                                "Downloaded=\"1\" Version=\"17.03.01\"/></KestrawinPackagesSettings>");
        // The presenter lives outside the inner block, so its recorded requests outlast the
        // application, even when the constructor throws.
        YScriptedDialogPresenter presenter;
        YDialogPresenterScope scope(presenter);
        {
            YKestrawin::Setup setup{kwtest::FromUtf8(data.Path()), kwtest::FromUtf8(c.server)};
            // The offline case leaves the constructor by an exception once the notice has been
            // shown; the recorded request is what counts.
            try {
                YKestrawin application(YRunOptions{}, setup);
                application.RequestWorkerStop();
                application.StopWorker();
                application.SetOperation(0);
            } catch (const YException&) {
            }
        }
        ASSERT_FALSE(presenter.GetRequests().empty()) << c.message;
        const YDialogRequest& notice = presenter.GetRequests()[0];
        EXPECT_NE(kwtest::ToUtf8(notice.message).find(c.message), std::string::npos) << kwtest::ToUtf8(notice.message);
        EXPECT_EQ(notice.kind, YDialogKind::InformationOk) << c.message;
        ASSERT_EQ(notice.buttons.size(), 1u);
        EXPECT_EQ(kwtest::ToUtf8(notice.buttons[0]), "Ok") << c.message;
    }
}
