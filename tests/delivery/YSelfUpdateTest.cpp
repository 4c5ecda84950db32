/*
 * Runs the self-update of YDelivery against a local nginx server and a temporary folder, from the
 * version list through the download and its check to the launch. The fixture publishes a list, a
 * shell script in place of the setup and its security info; a test then calls CheckForSelfUpdate
 * and reads the outcome from GetRunNormally, the Downloads folder and the recorded lines.
 * GetRunNormally true means that the program carries on, false that a checked setup is waiting to
 * be launched.
 */
#include "DeliveryTestSupport.h"

#include "installer/YProgressReporter.h"
#include "support/NginxServer.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <thread>

namespace {

// Puts two decoys ahead of the entry under test: version 09.99 in a block of another name and
// 01.30 in the right block. A reader that took the highest version or the first entry would pick
// the wrong setup. With an empty lastEntry, 01.30 is the last entry.
std::string VersionList(const std::string& lastEntry) {
    return "<root><ykestrawin_installers name=\"OTHER\"><ykestrawin version=\"09.99\" setupname=\"x.exe\"/>"
           "</ykestrawin_installers><ykestrawin_installers name=\"available_versions_pc\">"
           "<ykestrawin version=\"01.30\" setupname=\"old.exe\"/>" +
           lastEntry + "</ykestrawin_installers></root>";
}

// A script that stands in for the setup: it records its arguments beside itself.
std::string SetupScript(const std::string& record) { return "#!/bin/sh\necho \"$@\" > " + record + "\n"; }

// Members are destroyed in reverse order, so delivery goes before the temporary folder and the
// server it points to. Keep it declared after them.
class SelfUpdateTest : public ::testing::Test {
protected:
    // The offline flag is static and outlives a test, so it is cleared before anything is
    // downloaded. The info is computed from the bytes in setup; after a change to the script the
    // pair no longer matches.
    void SetUp() override {
        YDelivery::SetOffline(false);
        delivery.SetServerHost(FromUtf8(nginx.Url("")));
        delivery.SetDownloadsFolder(FromUtf8(temp / "Downloads"));
        delivery.SetProfileFolder(FromUtf8(temp / "Profile"));
        fs::create_directories(temp / "Downloads");
        setup = SetupScript(temp / "args.txt");
        info = SecurityInfoFor(setup, temp.Path());
    }
    // The setup bytes and the info are separate so that a test can publish a pair that does not
    // match. The info parameter hides the member.
    void Serve(const std::string& list, const std::string& setupBytes, const std::string& info) {
        nginx.WriteFile("download/YKESTRAWINDATABASE.xml", list);
        nginx.WriteFile("download/ykestrawin/Setup_0120.sh", setupBytes);
        nginx.WriteFile("download/ykestrawin/Setup_0120.sh.md5", info);
    }
    void ServeGood(const std::string& list) { Serve(list, setup, info); }
    std::string Downloaded() const { return temp / "Downloads/Setup_0120.sh"; }

    kwtest::NginxServer nginx;
    YTempFolder temp;
    TestDelivery delivery;
    std::string setup;
    std::string info;
};

} // namespace

TEST_F(SelfUpdateTest, NewerVersionFetchesTheVerifiedSetupWhichStartsWithItsArguments) {
    ServeGood(VersionList("<ykestrawin version=\"01.20\" setupname=\"Setup_0120.sh\"/>"));
    delivery.CheckForSelfUpdate();
    EXPECT_FALSE(delivery.GetRunNormally());
    EXPECT_EQ(Utf8(delivery.GetNewSetupPath()), Downloaded());
    EXPECT_EQ(ReadFileBytes(Downloaded()), setup);
    EXPECT_TRUE(delivery.HasLine("\nKestrawin update check, is this version up to date? : 0"));
    EXPECT_TRUE(delivery.HasLine("Kestrawin  installer sucesfully copied to: " + Downloaded()));

    chmod(Downloaded().c_str(), 0755);
    delivery.LaunchNewSetupForUpdate(delivery.GetNewSetupPath());
    // The setup runs on its own; its only sign is the line it writes. The limit only ends a
    // hang: a loaded machine may take seconds to start a process.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    // Waits for the newline and not just for the file, because the shell creates args.txt empty
    // before echo writes into it.
    while (ReadFileBytes(temp / "args.txt").find('\n') == std::string::npos && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(ReadFileBytes(temp / "args.txt"), "/silent /run\n");
    EXPECT_TRUE(delivery.HasLine("Launched new Kestrawin setup for update."));

    // Changed after its check: refused before it is started, so its marker never appears.
    const std::string marker = temp / "tampered-setup-ran";
    // The changed script still begins with the good one, so if it ran it would write args.txt
    // again as well as the marker. That is why the old args.txt is removed before the launch.
    WriteFileBytes(Downloaded(), setup + "touch " + marker + "\n");
    fs::remove(temp / "args.txt");
    EXPECT_THROW(delivery.LaunchNewSetupForUpdate(delivery.GetNewSetupPath()), YException);
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_FALSE(fs::exists(temp / "args.txt"));
}

// The program under test counts as version 01.19, and a valid last entry with any other text
// updates it. Each case gets a fresh TestDelivery and an empty place for the download, so nothing
// left by one case can satisfy the next.
TEST_F(SelfUpdateTest, OnlyTheLastEntryCountsAndAnyOtherVersionUpdates) {
    struct Case {
        std::string entry;
        // The expected GetRunNormally. It is also true for the two refused entries, the one with a
        // path in its name and the one that holds no version.
        bool runNormally;
    } cases[] = {
        {"<ykestrawin version=\"01.19\" setupname=\"Setup_0120.sh\"/>", true},
        {"<ykestrawin version=\"01.18\" setupname=\"Setup_0120.sh\"/>", false}, // older: still replaced
        {"<ykestrawin version=\"1.19\" setupname=\"Setup_0120.sh\"/>", false},  // compared as text
        {"<ykestrawin version=\"01.20\" setupname=\"../../Setup_0120.sh\"/>", true}, // name confined
        {"<note/>", true},                                                           // corrupt list
    };
    for (const Case& c : cases) {
        fs::remove(Downloaded());
        TestDelivery check;
        check.SetServerHost(FromUtf8(nginx.Url("")));
        check.SetDownloadsFolder(FromUtf8(temp / "Downloads"));
        ServeGood(VersionList(c.entry));
        check.CheckForSelfUpdate();
        EXPECT_EQ(check.GetRunNormally(), c.runNormally) << c.entry;
        EXPECT_EQ(fs::exists(Downloaded()), !c.runNormally) << c.entry;
        EXPECT_TRUE(check.HasLine("\nKestrawin update check, is this version up to date? : " +
                                  std::to_string(c.runNormally ? 1 : 0)))
            << c.entry;
    }
    TestDelivery corrupt;
    corrupt.SetServerHost(FromUtf8(nginx.Url("")));
    ServeGood(VersionList("<note/>"));
    corrupt.CheckForSelfUpdate();
    ASSERT_EQ(corrupt.errors.size(), 1u);
    EXPECT_EQ(corrupt.errors[0].rfind("Downloaded list of available Kestrawin versions is corrupt", 0), 0u);
    EXPECT_TRUE(
        corrupt.HasLine("No corresponding Kestrawin version found in KESTRAWINDATABASE! XML is corrupted. "));
}

TEST_F(SelfUpdateTest, FailedOrUnverifiedSetupLeavesTheProgramRunning) {
    const std::string list = VersionList("<ykestrawin version=\"01.20\" setupname=\"Setup_0120.sh\"/>");
    // Content that does not match its security info.
    Serve(list, setup + "echo evil\n", info);
    delivery.CheckForSelfUpdate();
    EXPECT_TRUE(delivery.GetRunNormally());
    EXPECT_FALSE(fs::exists(Downloaded()));

    // A tampered file already in the Downloads folder is replaced by the verified setup.
    WriteFileBytes(Downloaded(), "#!/bin/sh\necho evil\n");
    ServeGood(list);
    TestDelivery again;
    again.SetServerHost(FromUtf8(nginx.Url("")));
    again.SetDownloadsFolder(FromUtf8(temp / "Downloads"));
    again.CheckForSelfUpdate();
    EXPECT_FALSE(again.GetRunNormally());
    EXPECT_EQ(ReadFileBytes(Downloaded()), setup);

    // The user declines.
    fs::remove(Downloaded());
    TestDelivery asked;
    asked.SetServerHost(FromUtf8(nginx.Url("")));
    asked.SetDownloadsFolder(FromUtf8(temp / "Downloads"));
    // With this set to 0 the update asks before it downloads. The good setup is still on the
    // server, so the file is missing because of the answer, not a failed download.
    asked.SetCheckAutoSelfUpdate(0);
    asked.CheckForSelfUpdate();
    EXPECT_EQ(asked.questions, 1);
    EXPECT_TRUE(asked.GetRunNormally());
    EXPECT_FALSE(fs::exists(Downloaded()));

    // No version list at all.
    nginx.WriteFile("download/YKESTRAWINDATABASE.xml", "");
    fs::remove(nginx.Root() + "/download/YKESTRAWINDATABASE.xml");
    TestDelivery missing;
    missing.SetServerHost(FromUtf8(nginx.Url("")));
    missing.CheckForSelfUpdate();
    EXPECT_TRUE(missing.GetRunNormally());
    ASSERT_EQ(missing.errors.size(), 1u);
}

TEST_F(SelfUpdateTest, SetupForTheOfflineDataIsFetchedOnceAndVerified) {
    ServeGood(VersionList(""));
    delivery.SetOfflineFolder(FromUtf8(temp / "Offline"));
    // A folder is enough to occupy the name: DownloadSetup takes Taken.sh as already present and
    // logs no download of it.
    fs::create_directories(temp / "Offline/Taken.sh");
    delivery.DownloadSetup("Taken.sh");
    EXPECT_FALSE(delivery.HasLine("\nDownloading file " + nginx.Url("/download/ykestrawin/Taken.sh")));

    delivery.DownloadSetup("Setup_0120.sh");
    EXPECT_EQ(ReadFileBytes(temp / "Offline/Setup_0120.sh"), setup);
    EXPECT_TRUE(fs::exists(temp / "Offline/Setup_0120.sh.md5"));

    // Neither the setup nor its security info on the server: the setup's own reply is reported.
    delivery.DownloadSetup("Missing.sh");
    EXPECT_TRUE(delivery.HasLine(
        "Download error: Cannot download the file. HTTP/1.1 404 Not Found \nsetup file: Missing.sh"));
    EXPECT_FALSE(fs::exists(temp / "Offline/Missing.sh"));
}

namespace {

// The one window of the setup download, as the application was asked for it.
struct RecordedWindow {
    std::string title;
    std::vector<double> positions;
    bool hidden = false;
};

class WindowView : public YProgressWindowView {
public:
    explicit WindowView(RecordedWindow& record) : m_record(record) {}
    void SetStatus(const YString&, double, double, double position, int32_t, bool) override {
        m_record.positions.push_back(position);
    }
    void SetText(const YString&, int32_t, bool) override {}
    void AddPosition(double, int32_t, bool) override {}
    // Only bar 0 is recorded, so moves of another bar cannot upset the check that positions rise.
    void SetPosition(double position, int32_t bar, bool) override {
        if (bar == 0) m_record.positions.push_back(position);
    }
    void Hide() override { m_record.hidden = true; }

private:
    RecordedWindow& m_record;
};

class WindowDelivery : public TestDelivery {
public:
    std::unique_ptr<YProgressWindowView> CreateProgressWindow(const YString& title) override {
        windows.push_back({Utf8(title), {}, false});
        return std::make_unique<WindowView>(windows.back());
    }
    // A deque keeps references to its elements valid when more are pushed at the end. Each
    // WindowView holds such a reference, which a growing vector could leave dangling.
    std::deque<RecordedWindow> windows;
};

} // namespace

TEST_F(SelfUpdateTest, TheSetupDownloadShowsItsOwnProgressWindow) {
    // Large enough for several pieces of the copy, so that the bar moves on its way to full.
    const std::string big = setup + "# " + std::string(300000, 'p') + "\n";
    // The fixture's info fits only the short script, so the big one needs its own.
    Serve(VersionList("<ykestrawin version=\"01.20\" setupname=\"Setup_0120.sh\"/>"), big,
          SecurityInfoFor(big, temp.Path()));
    WindowDelivery shown;
    shown.SetServerHost(FromUtf8(nginx.Url("")));
    shown.SetDownloadsFolder(FromUtf8(temp / "Downloads"));
    shown.CheckForSelfUpdate();
    EXPECT_FALSE(shown.GetRunNormally());
    ASSERT_EQ(shown.windows.size(), 1u);
    const RecordedWindow& window = shown.windows[0];
    EXPECT_EQ(window.title, "A new version 01.20 of YKestrawin is available. Updating now...");
    // The first position must lie strictly between 0 and 1 and the last must be 1.0, so a bar that
    // jumped straight to full or started over would fail.
    ASSERT_GE(window.positions.size(), 3u);
    EXPECT_TRUE(std::is_sorted(window.positions.begin(), window.positions.end()));
    EXPECT_GT(window.positions.front(), 0.0);
    EXPECT_LT(window.positions.front(), 1.0);
    EXPECT_EQ(window.positions.back(), 1.0);
    EXPECT_TRUE(window.hidden);

    // Up to date, or the setup already waiting in the Downloads folder: no window.
    for (const char* entry : {"<ykestrawin version=\"01.19\" setupname=\"Setup_0120.sh\"/>",
                              "<ykestrawin version=\"01.20\" setupname=\"Setup_0120.sh\"/>"}) {
        // Only the list is rewritten. The big setup is still on the server and in Downloads, so
        // the second entry names another version whose file needs no download.
        nginx.WriteFile("download/YKESTRAWINDATABASE.xml", VersionList(entry));
        WindowDelivery quiet;
        quiet.SetServerHost(FromUtf8(nginx.Url("")));
        quiet.SetDownloadsFolder(FromUtf8(temp / "Downloads"));
        quiet.CheckForSelfUpdate();
        EXPECT_TRUE(quiet.windows.empty()) << entry;
    }

    // A failed download still closes its window.
    fs::remove(Downloaded());
    // With the local copy and the server's copy both gone, the update has to try a download and
    // fail.
    fs::remove(nginx.Root() + "/download/ykestrawin/Setup_0120.sh");
    WindowDelivery failed;
    failed.SetServerHost(FromUtf8(nginx.Url("")));
    failed.SetDownloadsFolder(FromUtf8(temp / "Downloads"));
    failed.CheckForSelfUpdate();
    EXPECT_TRUE(failed.GetRunNormally());
    ASSERT_EQ(failed.windows.size(), 1u);
    EXPECT_TRUE(failed.windows[0].hidden);
}
