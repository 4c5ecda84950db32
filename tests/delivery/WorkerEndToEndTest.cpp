/*
 * Runs a whole install request through the download worker against a local nginx, once with the
 * security info served over HTTP and once with it read from an override folder. The test writes a
 * server folder with two packages, fills the engine's definition, database and plugin entries,
 * makes the request and then starts the worker. When the request has ended it examines the
 * installed files, plugin state, messages, progress and log. The recording class gathers the
 * callbacks under one mutex, as they may arrive on the worker's thread.
 */
#include "DeliveryTestSupport.h"

#include "installer/YPackageItem.h"
#include "installer/YPluginEntry.h"
#include "fixtures/InstallerFixtures.h"
#include "support/BufferDigest.h"
#include "support/EngineWait.h"
#include "support/NginxServer.h"

#include <algorithm>
#include <memory>
#include <random>

namespace {



// The download layer as a window run would drive it, with its log kept in memory.
class WorkerDelivery : public YHeadlessApplication, public YDelivery {
public:
    WorkerDelivery() { Attach(*this); }
    // Stops the worker before the recording vectors and the mutex are destroyed, because the
    // callbacks write to them. This also covers an ASSERT that leaves the test before the explicit
    // StopWorker at the end of the loop.
    ~WorkerDelivery() override { StopWorker(); }
    void OnLogLine(const YString& line) override {
        std::lock_guard<std::mutex> guard(m_lock);
        lines.push_back(Utf8(line));
    }
    void OnStatusInfo(const YString&, bool hasProgress, double progress) override {
        std::lock_guard<std::mutex> guard(m_lock);
        if (hasProgress) progresses.push_back(progress);
    }
    void ShowInformation(const YString& message, const YString&) override {
        std::lock_guard<std::mutex> guard(m_lock);
        informations.push_back(Utf8(message));
    }
    // Forwards without taking the lock: ShowInformation locks m_lock itself, and one thread must
    // not lock a std::mutex twice.
    void ShowInformationOk(const YString& message, const YString& caption) override { ShowInformation(message, caption); }
    // Matches at position 0 alone, so a caller has to include the newline with which a log line
    // may start.
    bool Logged(const std::string& prefix) {
        std::lock_guard<std::mutex> guard(m_lock);
        for (const auto& line : lines)
            if (line.rfind(prefix, 0) == 0) return true;
        return false;
    }
    // Makes a selected entry from each direct plugin child of the installer definition, which
    // therefore has to be parsed first. m_plugins owns the entries while the engine's list gets
    // raw pointers, so dropping one here would leave that list dangling.
    void AddPlugins() {
        for (YXMLItem* node = GetInstallerDefinition().GetFirstSubItem(); node; node = node->GetNext()) {
            if (Utf8(node->GetName()) != "plugin") continue;
            m_plugins.push_back(std::make_unique<YPluginEntry>(this, node, node->GetRequiredAttribute("name").ToText()));
            m_plugins.back()->SetHasPicture(true);
            m_plugins.back()->SetSelected(true);
            GetPluginEntries().push_back(m_plugins.back().get());
        }
    }

    std::vector<std::string> lines, informations;
    std::vector<double> progresses;
    std::vector<std::unique_ptr<YPluginEntry>> m_plugins;

private:
    std::mutex m_lock;
};

// The fixed seed gives the same bytes in each run, so a failure can be repeated; the cast keeps
// the low byte of each number.
std::string RandomBytes(size_t size) {
    std::mt19937 random(17);
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random());
    return bytes;
}

} // namespace

// A request in a window run: the worker fetches each package from nginx (its security info from
// the server or from the override folder), checks every block, installs the packages when the
// kernel package is in, and the GUI thread's poll closes the request and saves the settings.
TEST(WorkerEndToEnd, RequestIsDownloadedVerifiedInstalledAndCompleted) {
    for (const bool overrideFolder : {false, true}) {
        YTempFolder temp;
        kwtest::NginxServer nginx;
        const std::string data = RandomBytes(2 * kMiB + 12345);
        WriteFileBytes(temp / "synth.bin", data);
        const std::string target = temp / "installed";
        const std::vector<kwtest::ServerPackage> packages = {
            {"PKG/VIDErazave/binx64", "VIDErazave_binx64", "17.03.01",
             "<component name=\"Kernel\" destination=\"" + target +
                 "/Kernel\"><file name=\"kernel.txt\" op=\"create\" content=\"K\"/></component>",
             1},
            {"Synth/data", "Synth_data", "17.03.01",
             "<component name=\"Synth data\" destination=\"" + target + "/Synth\"><file name=\"synth.bin\" "
                 "op=\"create\" srcpath=\"" + (temp / "synth.bin") + "\"/></component>",
             0},
        };
        const std::string definition = "<installer><files path=\"VIDErazave/binx64\" name=\"Kernel\" flags=\"global\"/>"
                                       "<files path=\"Synth/data\" name=\"Synth data\" flags=\"Synth\"/>"
                                       "<plugin name=\"Synth\" flags=\"Synth\"/></installer>";
        std::string database = "<database>";
        for (const auto& package : packages)
            database += "<packages name=\"" + package.name + "\"><v version=\"17.03.01\" size=\"1\" "
                        "time=\"2024-03-01 12:00:00\"/></packages>";
        database += "</database>";
        kwtest::WriteServerFolder(nginx.Root(), "KestrawinInstaller.xml", definition, database, packages);
        // The security info describes the finished package files, so it is made after
        // WriteServerFolder has written them. For the second package that is
        // download/Synth/data/Synth_data_17.03.01.pkgm, with .md5 added for the info.
        for (const auto& package : packages) {
            const std::string file =
                nginx.Root() + "/download/" + package.fullPath + "/" + package.name + "_17.03.01.pkgm";
            WriteFileBytes(file + ".md5", SecurityInfoFor(ReadFileBytes(file), temp.Path()));
        }

        WorkerDelivery delivery;
        YDelivery::SetOffline(false);
        delivery.SetServerHost(FromUtf8(nginx.Url("")));
        // The override folder is nginx's own download folder, so both passes use identical
        // security info and differ in how it is reached.
        if (overrideFolder) delivery.SetLocalSourceFolder(FromUtf8(nginx.Root() + "/download"));
        delivery.SetDownloaderFolder(FromUtf8(temp / "Downloader"));
        delivery.SetDownloadFolder(FromUtf8(temp / "Downloads"));
        delivery.GetSettings().SetName(FromUtf8("KestrawinSettings"));
        delivery.GetPluginSettings().SetName(FromUtf8("KestrawinPluginsSettings"));
        kwtest::ParseXML(definition, delivery.GetInstallerDefinition());
        kwtest::ParseXML(database, delivery.GetPackageDatabase());
        delivery.BuildPackageItems();
        for (const auto& item : delivery.GetInstallItems()) {
            item->ReadUpdateVersion(false);
            item->UpdateCurrentPackageVersion(false);
        }
        delivery.AddPlugins();
        delivery.SetFormatChecks(false, true, false);

        // The request is made and confirmed before the worker starts, so GetOperation is read
        // while nothing can yet complete the request.
        delivery.InstallOrChangeSelected(false, false);
        ASSERT_EQ(delivery.GetOperation(), YKestrawinEngine::kOperationInstallOrChange);
        delivery.SetJobInterval(1);
        delivery.StartWorker();
        ASSERT_TRUE(kwtest::RunUntilRequestEnds(delivery)) << overrideFolder;

        EXPECT_EQ(kwtest::SizeAndDigest(ReadFileBytes(target + "/Synth/synth.bin")), kwtest::SizeAndDigest(data)) << overrideFolder;
        EXPECT_EQ(ReadFileBytes(target + "/Kernel/kernel.txt"), "K");
        for (const auto& item : delivery.GetInstallItems())
            EXPECT_TRUE(item->IsInstalled()) << Utf8(item->GetName());
        EXPECT_TRUE(delivery.m_plugins[0]->IsInstalled());
        // The kernel package comes first in the definition but is fetched last: the bar still
        // only moves forwards between the request's start and its end (both reported as 0).
        std::vector<double> moving;
        // Zeros are left out because the end of the request reports 0 as well: a correct run such
        // as 0, 0.4, 1, 0 would otherwise count as unsorted.
        for (double progress : delivery.progresses)
            if (progress > 0) moving.push_back(progress);
        // Guards the checks below: an empty list counts as sorted, and back() needs an element.
        ASSERT_GT(moving.size(), 3u);
        EXPECT_TRUE(std::is_sorted(moving.begin(), moving.end())) << ::testing::PrintToString(moving);
        EXPECT_NEAR(moving.back(), 1.0, 1e-6);
        EXPECT_TRUE(delivery.AreControlsEnabled());
        // The whole list is compared, so an additional message, such as an error shown before the
        // success text, fails the test too.
        EXPECT_EQ(delivery.informations,
                  (std::vector<std::string>{"Install/change of selected plugins finished successfully."}));
        for (const char* file : {"Settings.xml", "SettingsPackage.xml", "SettingsPlugins.xml"})
            EXPECT_TRUE(fs::exists(temp / (std::string("Downloader/") + file))) << file;
        EXPECT_NE(ReadFileBytes(temp / "Downloader/SettingsPackage.xml").find("Installed"), std::string::npos);
        // The security info came over HTTP only without the override folder.
        EXPECT_EQ(delivery.Logged("\nDownloading file " + nginx.Url("/download/Synth/data/Synth_data_17.03.01.pkgm.md5")),
                  !overrideFolder);
        EXPECT_TRUE(delivery.Logged("\nDownloading file " + nginx.Url("/download/Synth/data/Synth_data_17.03.01.pkgm")));
        delivery.StopWorker();
    }
}
