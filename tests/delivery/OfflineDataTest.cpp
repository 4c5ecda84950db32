#include "ContentPackTestSupport.h"

#include "core/text/YPathText.h"
#include "core/values/YVariant.h"
#include "installer/YInstallItem.h"
#include "installer/YPackageItem.h"
#include "fixtures/InstallerFixtures.h"
#include "support/NginxServer.h"
#include "xml/YXMLItem.h"

#include <chrono>
#include <thread>

using namespace packtest;

namespace {

// The security info of a file: whole digest, size, a comment, one digest per MiB.
void WriteFullSecurityInfo(const std::string& path) {
    const std::string bytes = ReadFileBytes(path);
    std::string info = Md5Hex(path) + "\n" + std::to_string(bytes.size()) + "\nblocks\n";
    for (size_t at = 0; at < bytes.size(); at += size_t(kMiB)) {
        const size_t count = std::min(bytes.size() - at, size_t(kMiB));
        info += Utf8(YSecurityInfo::DigestText(bytes.data() + at, int64_t(count))) + "\n";
    }
    WriteFileBytes(path + ".md5", info);
}

std::string DocumentText(const YXMLItem& item) {
    YString text;
    item.SaveToText(text);
    return Utf8(text);
}

// One home of the program: its data folder and download folder, with the example installer
// definition and package database loaded.
struct Home {
    explicit Home(const std::string& root) : root(root) {
        app.SetDownloaderFolder(FromUtf8(root + "/Downloader"));
        app.SetDownloadFolder(FromUtf8(root + "/Downloads"));
        fs::create_directories(root + "/Downloads");
        kwtest::ParseXML(kwtest::ExampleInstallerDefinitionXml(), app.GetInstallerDefinition());
    }
    void BuildItems() {
        app.BuildPackageItems();
        for (const auto& item : app.GetInstallItems()) {
            item->ReadUpdateVersion(false);
            item->SelectVersion(false);
        }
    }
    std::string root;
    TestDelivery app;
};

class OfflineDataTest : public testing::Test {
protected:
    void SetUp() override {
        YDelivery::SetOffline(false);
        YDelivery::SetOfflineDataLoaded(false);
        // The server: every package of the example database with its security info, and a setup.
        kwtest::ParseXML(kwtest::ExampleDatabaseXml(), online.app.GetPackageDatabase());
        online.BuildItems();
        int n = 0;
        for (const auto& item : online.app.GetInstallItems()) {
            YString url;
            item->GetURL(url);
            const std::string file = nginx.Root() + Utf8(url);
            kwtest::WritePackage(file, "<components><file path=\"f" + std::to_string(n++) + ".txt\" content=\"" +
                                           Utf8(item->GetName()) + "\"/></components>");
            WriteFullSecurityInfo(file);
        }
        const std::string setup = nginx.Root() + "/download/ykestrawin/YKestrawin_01_20_setup.exe";
        WriteFileBytes(setup, "setup 01.20");
        WriteFullSecurityInfo(setup);
        online.app.SetServerHost(FromUtf8(nginx.Url("")));
        online.app.SetNewestVersion("01.20");
        YVariant on;
        on.SetInt32(1);
        online.app.GetPackageSettings().SetAttribute("CheckOffInstallerPC", on);
    }
    void TearDown() override {
        YDelivery::SetOffline(false);
        YDelivery::SetOfflineDataLoaded(false);
    }
    // Fetches every package for the offline data only (no installation).
    void DownloadPackages() {
        for (const auto& item : online.app.GetInstallItems()) {
            item->SetQueued(true);
            item->SetInstall(false);
            YDeliveryInstallItem view(*item);
            online.app.DownloadItem(view);
            ASSERT_TRUE(fs::exists(Utf8(item->GetLocalFilePath()))) << online.app.Status();
        }
    }

    YTempFolder temp{"kw-offline"};
    kwtest::NginxServer nginx;
    Home online{temp / "first"};
};

TEST_F(OfflineDataTest, AFolderMadeOnOneMachineLoadsIntoASecondHomeWithoutAServer) {
    DownloadPackages();
    const std::string offline = temp / "offline";
    for (const char* name : {"YKestrawin_01_18_setup.exe", "YKestrawin_01_19_setupmac.pkg", "YKestrawin_readme.txt"})
        WriteFileBytes(offline + "/" + name, "old");
    WriteFileBytes(offline + "/PKG/Gone/old.pkgm", "a package no longer offered");
    online.app.SetOfflineFolder(FromUtf8(offline));
    ASSERT_TRUE(online.app.CreateOfflineInstallData()) << online.app.Status();

    // The package tree is the program's own, file for file, with the security info beside each.
    EXPECT_EQ(ListFiles(offline + "/PKG"), ListFiles(online.root + "/Downloader/PKG"));
    EXPECT_NE(ListFiles(offline + "/PKG").find(".pkgm.md5"), std::string::npos);
    EXPECT_FALSE(fs::exists(offline + "/PKG/Gone"));
    YXMLItem database;
    database.LoadFromFile(FromUtf8(offline + "/YINSTALLERDATABASE.ybx"));
    EXPECT_EQ(DocumentText(database), DocumentText(online.app.GetPackageDatabase()));
    EXPECT_EQ(ReadFileBytes(offline + "/YKestrawin_01_20_setup.exe"), "setup 01.20");
    EXPECT_FALSE(fs::exists(offline + "/YKestrawin_01_18_setup.exe"));
    EXPECT_FALSE(fs::exists(offline + "/YKestrawin_01_19_setupmac.pkg"));
    EXPECT_TRUE(fs::exists(offline + "/YKestrawin_readme.txt"));
    EXPECT_TRUE(online.app.errors.empty()) << online.app.errors.front();

    // The second home has no server at all.
    YDelivery::SetOffline(true);
    Home second(temp / "second");
    second.app.SetCheckAutoSelfUpdate(0);
    second.app.answer = false; // keep this version: the data are loaded in the same call
    second.app.OnLoadOfflineInstallData(FromUtf8(offline));
    EXPECT_EQ(second.app.questions, 1);
    EXPECT_TRUE(YDelivery::IsOfflineDataLoaded());
    EXPECT_EQ(ListFiles(second.root + "/Downloader/PKG"), ListFiles(offline + "/PKG"));
    EXPECT_EQ(second.app.GetInstallItems().size(), online.app.GetInstallItems().size());
    EXPECT_EQ(second.app.Status(), "Offline installation data has been successfully loaded.");

    // Every package lies in the new home where its download would put it, complete and matching
    // its security info, so the installation takes it from there without a server.
    for (const auto& item : second.app.GetInstallItems()) {
        item->ReadUpdateVersion(false);
        item->SelectVersion(false);
        YString relative;
        YString url;
        item->GetLocalFolder(relative, false);
        item->GetURL(url);
        const std::string file = second.root + "/Downloader/" + Utf8(relative) + "/" + Utf8(ExtractFileName(url));
        YSecurityInfo info;
        ASSERT_EQ(info.ReadFile(FromUtf8(file + ".md5")), YSecurityInfo::kValid) << file;
        EXPECT_TRUE(info.VerifyFile(FromUtf8(file))) << file;
    }
}

// The whole preparation as the offline panel and the worker run it: the chosen addon is fetched,
// then every package, then the folder is written and reported on the GUI thread's next poll.
// The offline panel's boxes choose the setups, whatever the stored settings still say; the stored
// settings decide only where no panel told.
TEST_F(OfflineDataTest, TheSetupsAreThePanelsChoice) {
    DownloadPackages();
    const std::string offline = temp / "offline";
    online.app.SetOfflineFolder(FromUtf8(offline));
    online.app.SetOfflineSetupChoice(false, false);
    ASSERT_TRUE(online.app.CreateOfflineInstallData()) << online.app.Status();
    EXPECT_FALSE(fs::exists(offline + "/YKestrawin_01_20_setup.exe"));

    online.app.SetOfflineSetupChoice(true, false);
    ASSERT_TRUE(online.app.CreateOfflineInstallData()) << online.app.Status();
    EXPECT_EQ(ReadFileBytes(offline + "/YKestrawin_01_20_setup.exe"), "setup 01.20");
}

TEST_F(OfflineDataTest, ThePreparationFetchesTheChosenAddonThenThePackagesThenWritesTheFolder) {
    const std::string kit = nginx.Root() + "/download/addons/Kit.ygullwickpack";
    WriteFileBytes(kit, "kit bytes");
    WriteFullSecurityInfo(kit);
    YXMLItem list;
    kwtest::ParseXML("<products><item name=\"Kit\" url=\"/download/addons/Kit.ygullwickpack\"/>"
                     "<item name=\"Other\" url=\"/download/addons/Other.ygullwickpack\"/></products>",
                     list);
    YInstallItem kitItem(&online.app, list.GetFirstSubItem(), nullptr);
    YInstallItem other(&online.app, list.GetLastSubItem(), nullptr);
    online.app.GetAddonItems() = {&kitItem, &other};
    other.SetQueued(true); // an ordinary download waiting: held during the preparation

    online.app.GetSelectedAddonNames().Add("kit");
    const std::string offline = temp / "prepared";
    online.app.SetOfflineFolder(FromUtf8(offline));
    online.app.answer = true;
    online.app.OnDownloadOfflineInstallData();
    EXPECT_EQ(online.app.offlineJobKind.load(), 1);
    EXPECT_TRUE(kitItem.IsQueued());
    EXPECT_FALSE(kitItem.IsInstall());
    EXPECT_FALSE(other.IsQueued());
    EXPECT_TRUE(other.IsHeldQueue());

    for (int step = 0; step < 40 && online.app.offlineJobKind.load() != 0; ++step) online.app.RunNextJob();
    EXPECT_EQ(online.app.offlineJobKind.load(), 0);
    EXPECT_TRUE(other.IsQueued()); // given back
    // The fetched addon is an ordinary one again, and its row says so.
    EXPECT_TRUE(kitItem.IsInstall());
    EXPECT_FALSE(kitItem.IsQueued());
    EXPECT_EQ(kwtest::ToUtf8(kitItem.GetStatusText()), "");
    online.app.OnTimer();
    EXPECT_EQ(online.app.Status(), "Folder '" + offline + "' containing offline installation data is successfully "
                                                          "created!");
    EXPECT_EQ(online.app.lines.back(), std::string(289, '='));
    EXPECT_EQ(ReadFileBytes(offline + "/Kit.ygullwickpack"), "kit bytes");
    EXPECT_TRUE(fs::exists(offline + "/Kit.ygullwickpack.md5"));
    EXPECT_EQ(ListFiles(offline + "/PKG"), ListFiles(online.root + "/Downloader/PKG"));
    EXPECT_TRUE(fs::exists(offline + "/YINSTALLERDATABASE.ybx"));
    online.app.GetAddonItems().clear();
}

// A chosen addon that the server does not have ends the preparation once its fetches are used up:
// cancelled, with no folder written, the addon an ordinary one again and the held one given back.
TEST_F(OfflineDataTest, AChosenAddonThatCannotBeFetchedEndsThePreparationAsCancelled) {
    YXMLItem list;
    kwtest::ParseXML("<products><item name=\"Gone\" url=\"/download/addons/Gone.ygullwickpack\"/>"
                     "<item name=\"Other\" url=\"/download/addons/Other.ygullwickpack\"/></products>",
                     list);
    YInstallItem gone(&online.app, list.GetFirstSubItem(), nullptr);
    YInstallItem other(&online.app, list.GetLastSubItem(), nullptr);
    online.app.GetAddonItems() = {&gone, &other};
    other.SetQueued(true);
    online.app.GetSelectedAddonNames().Add("Gone");
    const std::string offline = temp / "prepared";
    online.app.SetOfflineFolder(FromUtf8(offline));
    online.app.answer = true;
    online.app.OnDownloadOfflineInstallData();
    ASSERT_EQ(online.app.offlineJobKind.load(), 1);

    for (int step = 0; step < 40 && online.app.offlineJobKind.load() != 0; ++step) online.app.RunNextJob();
    EXPECT_EQ(online.app.offlineJobKind.load(), 0);
    EXPECT_TRUE(
        online.app.HasLine("  info : Download of Gone failed 5 times, the request has been stopped."));
    EXPECT_TRUE(online.app.HasLine("  info : Download of offline installation data was cancelled."));
    EXPECT_TRUE(gone.IsInstall());
    EXPECT_FALSE(gone.IsDownloadPending());
    EXPECT_TRUE(other.IsQueued()); // given back
    EXPECT_FALSE(fs::exists(offline + "/YINSTALLERDATABASE.ybx"));
    for (const auto& item : online.app.GetInstallItems()) EXPECT_FALSE(item->IsQueued());
    online.app.GetAddonItems().clear();
}

// A package the server no longer has ends its request on the worker; the preparation started
// next must not be ended by the GUI thread's poll as that failed request.
TEST_F(OfflineDataTest, APreparationStartedAfterAnAbandonedRequestIsNotEndedByTheNextPoll) {
    YPackageItem* missing = nullptr;
    for (const auto& item : online.app.GetInstallItems())
        if (!item->IsKernel()) missing = item.get();
    ASSERT_NE(missing, nullptr);
    YString url;
    missing->GetURL(url);
    fs::remove(nginx.Root() + Utf8(url));
    missing->SetQueued(true);
    missing->SetInstall(true);
    for (int step = 0; step < 10 && missing->IsQueued(); ++step) online.app.RunNextJob();
    ASSERT_FALSE(missing->IsQueued());
    ASSERT_NE(online.app.Status().find("the request has been stopped"), std::string::npos) << online.app.Status();

    online.app.answer = true;
    online.app.SetOfflineFolder(FromUtf8(temp / "prepared"));
    online.app.OnDownloadOfflineInstallData();
    ASSERT_EQ(online.app.offlineJobKind.load(), 2);
    online.app.OnTimer();
    EXPECT_EQ(online.app.offlineJobKind.load(), 2);
    EXPECT_FALSE(online.app.AreControlsEnabled());
    for (const auto& item : online.app.GetInstallItems()) EXPECT_TRUE(item->IsQueued() && !item->IsInstall());
}

TEST_F(OfflineDataTest, TheStartRefusesAMissingOrOverlappingTargetAndACancelGivesEverythingBack) {
    online.app.answer = true;
    online.app.SetOfflineFolder(YString());
    online.app.OnDownloadOfflineInstallData();
    online.app.SetOfflineFolder(FromUtf8(online.root + "/Downloader"));
    online.app.OnDownloadOfflineInstallData();
    ASSERT_EQ(online.app.errors.size(), 2u);
    EXPECT_EQ(online.app.errors[0], "No target folder for offline installation data is set. Please set correct folder "
                                    "first!");
    EXPECT_EQ(online.app.offlineJobKind.load(), 0);
    for (const auto& item : online.app.GetInstallItems()) EXPECT_FALSE(item->IsQueued());

    // Without chosen addons every package is fetched at once; a cancel unqueues them again.
    const std::string target = temp / "new/nested/target/";
    online.app.SetOfflineFolder(FromUtf8(target));
    online.app.OnDownloadOfflineInstallData();
    EXPECT_EQ(Utf8(online.app.GetOfflineFolder()), temp / "new/nested/target");
    EXPECT_TRUE(fs::is_directory(target));
    EXPECT_EQ(online.app.offlineJobKind.load(), 2);
    for (const auto& item : online.app.GetInstallItems()) EXPECT_TRUE(item->IsQueued() && !item->IsInstall());
    online.app.OnDownloadOfflineInstallData();
    EXPECT_EQ(online.app.offlineCancel.load(), 1);
    for (const auto& item : online.app.GetInstallItems()) EXPECT_TRUE(!item->IsQueued() && item->IsInstall());
}

TEST_F(OfflineDataTest, ATargetOverlappingThePackageCacheIsRefusedAndLeftAlone) {
    DownloadPackages();
    const std::string before = ListFiles(online.root + "/Downloader/PKG");
    for (const std::string& target : {online.root + "/Downloader", online.root + "/Downloader/PKG/VIDErazave",
                                      online.root + "/Downloader/"}) {
        online.app.errors.clear();
        online.app.SetOfflineFolder(FromUtf8(target));
        EXPECT_FALSE(online.app.CreateOfflineInstallData()) << target;
        ASSERT_EQ(online.app.errors.size(), 1u) << target;
        EXPECT_NE(online.app.errors[0].find("must lie outside the program's data folder"), std::string::npos);
        EXPECT_EQ(ListFiles(online.root + "/Downloader/PKG"), before) << target;
    }
    // Loading the program's own data folder would copy every file onto itself.
    online.app.errors.clear();
    online.app.OnLoadOfflineInstallData(FromUtf8(online.root + "/Downloader"));
    ASSERT_EQ(online.app.errors.size(), 1u);
    EXPECT_EQ(ListFiles(online.root + "/Downloader/PKG"), before);
}

TEST_F(OfflineDataTest, AMissingPackageSecurityInfoStopsTheJobAndIsReportedAsIncomplete) {
    DownloadPackages();
    const std::string offline = temp / "offline";
    YPackageItem* last = online.app.GetInstallItems().back().get();
    fs::remove(Utf8(last->GetLocalFilePath()) + ".md5");
    online.app.SetOfflineFolder(FromUtf8(offline));
    EXPECT_FALSE(online.app.CreateOfflineInstallData());
    ASSERT_EQ(online.app.errors.size(), 1u);
    EXPECT_EQ(online.app.errors[0].rfind("  Exception when copying to offline folder ", 0), 0u);
    EXPECT_TRUE(online.app.HasLine("The offline installation data in " + offline + " is incomplete."));
    EXPECT_FALSE(fs::exists(offline + "/YINSTALLERDATABASE.ybx"));
}

TEST_F(OfflineDataTest, LoadingChecksTheDatabaseFirstAndTheSetupVersion) {
    const std::string folder = temp / "load";
    // No database: nothing is taken over, even with packages and addon files there.
    WriteFileBytes(folder + "/PKG/a.pkgm", "p");
    WriteFileBytes(folder + "/Kit.ygullwickpack", "k");
    Home second(temp / "second");
    second.app.OnLoadOfflineInstallData(FromUtf8(folder));
    ASSERT_EQ(second.app.errors.size(), 1u);
    EXPECT_EQ(second.app.errors[0].rfind("The folder with offline installation data is incomplete; the file "
                                         "YINSTALLERDATABASE.ybx is missing.",
                                         0),
              0u);
    EXPECT_FALSE(fs::exists(second.root + "/Downloads/Kit.ygullwickpack"));

    const struct {
        const char* version;
        bool newer;
    } cases[] = {{"01_20", true}, {"01_19", false}, {"01_05", false}, {"00_25", false}, {"02", true}, {"", false}};
    for (const auto& c : cases) EXPECT_EQ(YDelivery::IsSetupNewer(FromUtf8(c.version)), c.newer) << c.version;

    // Without "PKG" the database and the top-level files are still taken over, then the error.
    fs::remove_all(folder + "/PKG");
    kwtest::ParseXML(kwtest::ExampleDatabaseXml(), online.app.GetPackageDatabase());
    online.app.GetPackageDatabase().SaveToFile(FromUtf8(folder + "/YINSTALLERDATABASE.ybx"), true);
    WriteFileBytes(folder + "/Kit.MD5", "m");
    WriteFileBytes(folder + "/notes.txt", "n");
    second.app.errors.clear();
    second.app.OnLoadOfflineInstallData(FromUtf8(folder));
    ASSERT_EQ(second.app.errors.size(), 1u);
    EXPECT_EQ(second.app.errors[0].rfind("Folder with offline installation data is incomplete: missing folder", 0), 0u);
    EXPECT_EQ(ListFiles(second.root + "/Downloads"), "Kit.MD5,Kit.ygullwickpack");
    EXPECT_TRUE(fs::exists(second.root + "/Downloader/YINSTALLERDATABASE.ybx"));
    EXPECT_FALSE(YDelivery::IsOfflineDataLoaded());

    // An addon file that cannot be copied stops the others; the packages still come, and the
    // result says that the data are loaded only in part.
    WriteFileBytes(folder + "/PKG/a.pkgm", "p");
    WriteFileBytes(folder + "/Later.yproduct", "l");
    fs::remove(second.root + "/Downloads/Kit.MD5");
    fs::create_directories(second.root + "/Downloads/Kit.MD5/blocked");
    second.app.errors.clear();
    second.app.OnLoadOfflineInstallData(FromUtf8(folder));
    ASSERT_EQ(second.app.errors.size(), 1u);
    EXPECT_EQ(second.app.errors[0].rfind("Cannot copy file: " + folder + "/Kit.MD5to :", 0), 0u);
    EXPECT_FALSE(fs::exists(second.root + "/Downloads/Later.yproduct"));
    EXPECT_EQ(ReadFileBytes(second.root + "/Downloader/PKG/a.pkgm"), "p");
    EXPECT_TRUE(YDelivery::IsOfflineDataLoaded());
    EXPECT_EQ(second.app.Status(), "Offline installation data has been loaded, but some addon files could not be copied.");
}

// A newer setup in the folder is started instead of loading, and only once: the run it starts
// loads the same folder without offering the setup again. The boxes that only inform have "Ok".
TEST_F(OfflineDataTest, ANewerSetupIsStartedOnceAndTheNextLoadTakesTheData) {
    const std::string folder = temp / "load";
    WriteFileBytes(folder + "/PKG/a.pkgm", "p");
    kwtest::ParseXML(kwtest::ExampleDatabaseXml(), online.app.GetPackageDatabase());
    online.app.GetPackageDatabase().SaveToFile(FromUtf8(folder + "/YINSTALLERDATABASE.ybx"), true);
    const std::string setup = folder + "/YKestrawin_01_20_setup.exe";
    WriteFileBytes(setup, "#!/bin/sh\necho \"$@\" > " + (temp / "args.txt") + "\n");
    WriteFullSecurityInfo(setup);
    Home second(temp / "second");
    second.app.SetCheckAutoSelfUpdate(1);

    second.app.OnLoadOfflineInstallData(FromUtf8(folder));
    EXPECT_EQ(second.app.okInformations,
              std::vector<std::string>{"A new version 01_20 of Kestrawin is available. Updating now."});
    EXPECT_EQ(second.app.questions, 0);
    YString startup;
    second.app.GetPackageSettings().GetAttributeText(startup, "OfflineDataStartupPath", YString());
    EXPECT_EQ(Utf8(startup), folder);
    EXPECT_FALSE(fs::exists(second.root + "/Downloader/YINSTALLERDATABASE.ybx"));
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (ReadFileBytes(temp / "args.txt").find('\n') == std::string::npos && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(ReadFileBytes(temp / "args.txt"), "/silent /run\n");

    second.app.OnLoadOfflineInstallData(FromUtf8(folder));
    EXPECT_EQ(second.app.okInformations.size(), 1u);
    second.app.GetPackageSettings().GetAttributeText(startup, "OfflineDataStartupPath", YString());
    EXPECT_EQ(Utf8(startup), "");
    EXPECT_EQ(ReadFileBytes(second.root + "/Downloader/PKG/a.pkgm"), "p");
    EXPECT_TRUE(YDelivery::IsOfflineDataLoaded());
    EXPECT_EQ(second.app.informations,
              std::vector<std::string>{"Offline installation data has been successfully loaded."});

    // Loading waits for an installation; a written folder is reported.
    second.app.MarkPackagesInstalling(true);
    second.app.OnLoadOfflineFolder();
    second.app.MarkPackagesInstalling(false);
    second.app.SetOfflineFolder(FromUtf8(folder));
    second.app.OnOfflineFolderCreated();
    ASSERT_EQ(second.app.okInformations.size(), 3u);
    EXPECT_EQ(second.app.okInformations[1], "Please wait until the current addon installation is finished.");
    EXPECT_EQ(second.app.okInformations[2].rfind("Offline installation data successfully created at: <p><p "
                                                 "singleline=1><b>" + folder + "</b>",
                                                 0),
              0u);
}

} // namespace
