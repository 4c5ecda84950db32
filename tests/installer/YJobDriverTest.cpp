#include "JobTestSupport.h"

#include "installer/YKestrawinEngine.h"
#include "support/EngineWait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using namespace insttest;

namespace {

bool HasStatus(const JobEngine& engine, const std::string& text) {
    for (const auto& [status, progress] : engine.statuses)
        if (status == text) return true;
    return false;
}

using kwtest::WaitForWorkerEnd;

// Polls a condition that another thread makes true; false when the limit passed first.
template <typename Condition>
bool Eventually(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kwtest::kWorkerWaitMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

bool Ready(std::future<void>& future) {
    return future.wait_for(std::chrono::milliseconds(kwtest::kWorkerWaitMs)) == std::future_status::ready;
}

} // namespace

TEST(JobDriver, AddonJobsComeFirstAndAnUnheldRemovalRequestStaysSet) {
    JobEngine engine(TestWork());
    engine.GetManualAddonFiles().Add(FromUtf8("/tmp/a.yproduct"));
    engine.GetManualAddonFiles().Add(FromUtf8("/tmp/b.ygullwickpack"));
    engine.removeAddonsRequest.exchange(1);
    engine.GetInstalledAddonRecords().push_back(std::make_unique<YXMLItem>());
    engine.GetInstalledAddonFileNames().Add(FromUtf8("a.xml"));

    engine.RunNextJob();
    engine.RunNextJob();
    EXPECT_EQ(engine.addonFiles, (std::vector<std::string>{"/tmp/a.yproduct", "/tmp/b.ygullwickpack"}));
    EXPECT_EQ(engine.addonRemovals, 0);
    engine.RunNextJob();
    EXPECT_EQ(engine.addonRemovals, 1);
    EXPECT_EQ(engine.removeAddonsRequest.load(), 0);
    EXPECT_TRUE(engine.GetInstalledAddonRecords().empty());
    EXPECT_TRUE(engine.GetInstalledAddonFileNames().IsEmpty());

    // A request with no record held does nothing and stays set; the package goes ahead.
    engine.removeAddonsRequest.exchange(1);
    YPackageItem& package = engine.AddPackage("Data_one", 1);
    package.SetQueued(true);
    package.SetInstall(false);
    engine.RunNextJob();
    EXPECT_EQ(engine.addonRemovals, 1);
    EXPECT_EQ(engine.removeAddonsRequest.load(), 1);
    EXPECT_EQ(engine.downloads, (std::vector<std::string>{"Data_one"}));
}

TEST(JobDriver, PicksRemovalsBeforeDownloadsItemByItemAndTheKernelLast) {
    JobEngine engine(TestWork());
    YPackageItem& kernel = engine.AddPackage(YPackageItem::kKernelName, 1, "global");
    YPackageItem& data = engine.AddPackage("Data_one", 1);
    YPackageItem& both = engine.AddPackage("Data_two", 1);
    for (YPackageItem* item : {&kernel, &data, &both}) {
        item->SetQueued(true);
        item->SetInstall(false); // fetch only
    }
    // Queued and marked: removed, not downloaded (it has no state document, so the removal fails
    // and ends the request; the worker goes on).
    both.SetMarkedForUninstall(true);
    both.SetQueued(true);

    engine.RunNextJob();
    EXPECT_EQ(engine.downloads, (std::vector<std::string>{"Data_one"}));
    engine.RunNextJob();
    EXPECT_TRUE(engine.Logged("\nSTARTING UNINSTALL FOR ITEM Data_two"));
    EXPECT_EQ(engine.GetJobInterval(), 1);
    EXPECT_FALSE(both.IsMarkedForUninstall());
    EXPECT_FALSE(kernel.IsQueued()) << "the failed removal ends the whole request";
    engine.RunNextJob();
    EXPECT_EQ(engine.downloads.size(), 1u);
    EXPECT_FALSE(engine.progressBar);
    EXPECT_EQ(engine.GetJobInterval(), 500);
}

TEST(JobDriver, OfflineJobWaitsForPendingItemsThenRequeuesHeldAddons) {
    for (const bool cancel : {false, true}) {
        JobEngine engine(TestWork());
        YPackageItem& package = engine.AddPackage("Data_one", 1);
        package.SetQueued(true);
        package.SetInstall(false);
        YXMLItem addonNode;
        addonNode.SetAttribute("name", JobEngine::Text("Pack"));
        addonNode.SetAttribute("url", JobEngine::Text("/download/Pack.yproduct"));
        YInstallItem addon(&engine, &addonNode, nullptr);
        addon.SetHeldQueue(true);
        engine.AddAddon(addon);
        engine.offlineJobKind.store(2);
        if (cancel) engine.offlineCancel.exchange(1);

        engine.RunNextJob();
        EXPECT_EQ(engine.offlineCopies, 0) << cancel;
        EXPECT_EQ(engine.offlineJobKind.load(), 2) << cancel;

        engine.RunNextJob();
        EXPECT_EQ(engine.offlineCopies, cancel ? 0 : 1);
        EXPECT_EQ(engine.offlineFolderCreated.load(), cancel ? 0 : 1);
        EXPECT_EQ(HasStatus(engine, "Download of offline installation data was cancelled."), cancel);
        EXPECT_EQ(engine.offlineJobKind.load(), 0);
        EXPECT_EQ(engine.offlineCancel.load(), 0);
        EXPECT_FALSE(addon.IsHeldQueue());
        // The held addon was queued again and downloaded in the same step.
        EXPECT_EQ(engine.downloads, (std::vector<std::string>{"Data_one", "Pack"})) << cancel;
    }
}

TEST(JobDriver, FailingDownloadBacksOffThenEndsTheRequestAndTheNextOneRuns) {
    JobEngine engine(TestWork());
    YPackageItem& kernel = engine.AddPackage(YPackageItem::kKernelName, 1, "global");
    YPackageItem& data = engine.AddPackage("Data_one", 1);
    YPluginEntry& plugin = engine.AddPlugin("Data", true);
    engine.InstallOrChangeSelected(false, false);
    ASSERT_EQ(engine.GetOperation(), YKestrawinEngine::kOperationInstallOrChange);
    ASSERT_TRUE(data.IsQueued() && kernel.IsQueued());
    ASSERT_FALSE(engine.AreControlsEnabled());

    engine.failDownloads = 100;
    std::vector<int32_t> waits;
    for (int i = 0; i < YKestrawinEngine::kMaxDownloadAttempts; ++i) {
        engine.RunNextJob();
        waits.push_back(engine.GetJobInterval());
    }
    EXPECT_EQ(waits, (std::vector<int32_t>{500, 1000, 2000, 4000, 500}));
    EXPECT_EQ(engine.downloadAttempts, YKestrawinEngine::kMaxDownloadAttempts);
    EXPECT_FALSE(data.IsQueued());
    EXPECT_FALSE(kernel.IsQueued());
    EXPECT_FALSE(plugin.IsInstallRequested());
    EXPECT_TRUE(HasStatus(engine, "Download of Data_one failed 5 times, the request has been stopped."));

    // The GUI thread's poll closes the request; nothing is left for the worker.
    engine.OnTimer();
    EXPECT_EQ(engine.GetOperation(), YKestrawinEngine::kOperationNone);
    EXPECT_TRUE(engine.AreControlsEnabled());
    EXPECT_FALSE(plugin.IsInstalled());
    engine.RunNextJob();
    EXPECT_EQ(engine.downloadAttempts, YKestrawinEngine::kMaxDownloadAttempts);

    // The next request runs to its end.
    engine.failDownloads = 0;
    engine.InstallOrChangeSelected(false, false);
    for (int i = 0; i < 3; ++i) engine.RunNextJob();
    EXPECT_TRUE(engine.IsInstallFinished());
    engine.OnTimer();
    EXPECT_TRUE(plugin.IsInstalled());
    EXPECT_TRUE(engine.AreControlsEnabled());
}

// An addon whose downloads keep failing leaves the queue alone, still an ordinary addon: it is
// neither picked again nor shown as a fetch for the offline data.
TEST(JobDriver, AnAddonThatKeepsFailingLeavesTheQueue) {
    JobEngine engine(TestWork());
    YXMLItem node, state;
    kwtest::ParseXML(R"(<item name="Pack" url="/download/Pack.yproduct"/>)", node);
    YInstallItem addon(&engine, &node, &state);
    addon.SetQueued(true);
    addon.UpdateStateTexts();
    engine.AddAddon(addon);
    engine.failDownloads = 100;
    for (int i = 0; i < YKestrawinEngine::kMaxDownloadAttempts; ++i) engine.RunNextJob();
    EXPECT_TRUE(HasStatus(engine, "Download of Pack failed 5 times, the request has been stopped."));
    EXPECT_FALSE(addon.IsQueued());
    EXPECT_TRUE(addon.IsInstall());
    EXPECT_FALSE(addon.IsDownloadPending());
    EXPECT_EQ(ToUtf8(addon.GetStatusText()), "");
    engine.RunNextJob();
    EXPECT_EQ(engine.downloadAttempts, YKestrawinEngine::kMaxDownloadAttempts);
}

// The two forms of an addon that count as pending without its queued flag end the same way: a due
// update of an installed addon, and a fetch for the offline data, which takes the whole
// preparation with it (ended as cancelled, the held addon given back) instead of writing a folder
// without the addon.
TEST(JobDriver, AnUpdateOrOfflineFetchThatKeepsFailingIsNotFetchedAgain) {
    for (const bool offline : {false, true}) {
        JobEngine engine(TestWork());
        YXMLItem list, state, heldState;
        kwtest::ParseXML(R"(<products><item name="Pack" url="/download/Pack.yproduct">)"
                         R"(<update version="2" url="/download/Pack_2.yproduct"/></item>)"
                         R"(<item name="Held" url="/download/Held.yproduct"/></products>)",
                         list);
        kwtest::ParseXML(offline ? R"(<item/>)" : R"(<item Installed="1" Version="1"/>)", state);
        YInstallItem addon(&engine, list.GetFirstSubItem(), &state);
        YInstallItem held(&engine, list.GetLastSubItem(), &heldState);
        engine.AddAddon(addon);
        engine.AddAddon(held);
        if (offline) {
            addon.SetQueued(true);
            addon.SetInstall(false);
            held.SetHeldQueue(true);
            engine.GetQueuedAddonNames().Add(FromUtf8("Pack"));
            engine.offlineJobKind.store(1);
        }
        ASSERT_TRUE(addon.IsDownloadPending()) << offline;
        engine.failDownloads = YKestrawinEngine::kMaxDownloadAttempts;
        for (int i = 0; i < YKestrawinEngine::kMaxDownloadAttempts; ++i) engine.RunNextJob();
        EXPECT_TRUE(HasStatus(engine, "Download of Pack failed 5 times, the request has been stopped."))
            << offline;
        EXPECT_FALSE(addon.IsDownloadPending()) << offline;
        EXPECT_FALSE(addon.IsQueued()) << offline;
        EXPECT_TRUE(addon.IsInstall()) << offline;
        EXPECT_EQ(ToUtf8(addon.GetStatusText()), offline ? "" : "Installed version 1") << offline;

        engine.RunNextJob();
        engine.RunNextJob();
        EXPECT_EQ(engine.downloadAttempts, YKestrawinEngine::kMaxDownloadAttempts + (offline ? 1 : 0))
            << offline;
        if (offline) {
            EXPECT_TRUE(HasStatus(engine, "Download of offline installation data was cancelled."));
            EXPECT_EQ(engine.offlineCopies, 0);
            EXPECT_EQ(engine.offlineJobKind.load(), 0);
            EXPECT_EQ(engine.offlineCancel.load(), 0);
            EXPECT_EQ(engine.downloads, (std::vector<std::string>{"Held"}));
        } else {
            // Queued again, the update is tried again.
            addon.SetQueued(true);
            EXPECT_TRUE(addon.IsDownloadPending());
        }
    }
}

TEST(JobDriver, AttemptsThatVerifyNewBlocksNeverEndTheRequest) {
    JobEngine engine(TestWork());
    engine.AddPackage(YPackageItem::kKernelName, 1, "global");
    YPackageItem& data = engine.AddPackage("Data_one", 1);
    YPluginEntry& plugin = engine.AddPlugin("Data", true);
    engine.InstallOrChangeSelected(false, false);
    // A server that stalls again and again, each time after some good blocks: twice the cap of
    // broken attempts, then two without progress, then the rest of the file.
    const int progressing = 2 * YKestrawinEngine::kMaxDownloadAttempts;
    engine.failDownloads = progressing + 2;
    engine.progressingFailures = progressing;
    std::vector<int32_t> waits;
    for (int i = 0; i < progressing + 2; ++i) {
        engine.RunNextJob();
        waits.push_back(engine.GetJobInterval());
    }
    std::vector<int32_t> expected(static_cast<size_t>(progressing), 1); // no back-off after progress
    expected.push_back(YKestrawinEngine::kFirstRetryWaitMs);
    expected.push_back(2 * YKestrawinEngine::kFirstRetryWaitMs);
    EXPECT_EQ(waits, expected);
    EXPECT_TRUE(data.IsQueued());
    for (int i = 0; i < 3; ++i) engine.RunNextJob();
    EXPECT_TRUE(engine.IsInstallFinished());
    engine.OnTimer();
    EXPECT_TRUE(plugin.IsInstalled());

    // Attempts without progress after progressing ones still reach the cap.
    engine.SetOperation(YKestrawinEngine::kOperationNone);
    plugin.SetSelected(true);
    engine.InstallOrChangeSelected(true, false);
    engine.failDownloads = 100;
    engine.progressingFailures = 3;
    for (int i = 0; i < 3 + YKestrawinEngine::kMaxDownloadAttempts; ++i) engine.RunNextJob();
    EXPECT_TRUE(HasStatus(engine, "Download of Data_one failed 5 times, the request has been stopped."));
    EXPECT_FALSE(data.IsQueued());
}

TEST(JobDriver, SilentRunStopsTheWorkerWhenTheWorkIsDone) {
    JobEngine engine(TestWork());
    engine.SetSilent(true);
    engine.GetSilentPluginNames().Add(FromUtf8("Data"));
    engine.AddPackage("Data_one", 1);
    engine.AddPackage(YPackageItem::kKernelName, 1, "global");
    YPluginEntry& plugin = engine.AddPlugin("Data", false);
    engine.SetJobInterval(1);
    engine.InstallOrChangeSelected(false, false);
    engine.StartWorker();
    ASSERT_TRUE(WaitForWorkerEnd(engine));
    EXPECT_TRUE(plugin.IsInstalled());
    EXPECT_EQ(engine.downloads, (std::vector<std::string>{"Data_one", YPackageItem::kKernelName}));
    EXPECT_TRUE(std::filesystem::exists(TestWork() / "Downloader" / "SettingsPackage.xml"));
}

TEST(JobDriver, AJobThatThrowsEndsItsRequestButNotTheWorker) {
    JobEngine engine(TestWork());
    engine.SetJobInterval(1);
    {
        YLockGuard guard(&engine.GetAddonLock());
        engine.GetManualAddonFiles().Add(FromUtf8("broken"));
        engine.GetManualAddonFiles().Add(FromUtf8("good"));
    }
    engine.StartWorker();
    ASSERT_TRUE(engine.WaitUntilWorkerIdle(kwtest::kWorkerWaitMs));
    EXPECT_TRUE(engine.Logged("  Exception Broken addon file. "));
    EXPECT_TRUE(engine.IsWorkerRunning());
    engine.StopWorker();
    EXPECT_EQ(engine.addonFiles, (std::vector<std::string>{"good"}));
    EXPECT_TRUE(HasStatus(engine, "Broken addon file."));
}

TEST(JobDriver, StopRequestEndsAnIdleWorkerWithoutWaitingForTheInterval) {
    JobEngine engine(TestWork());
    engine.SetJobInterval(60000);
    engine.StartWorker();
    engine.StopWorker();
    EXPECT_FALSE(engine.IsWorkerRunning());
    EXPECT_EQ(engine.downloadAttempts, 0);
}

// The GUI thread requests, polls and saves while the worker downloads, installs and writes the
// same items, plug-in entries and settings documents (run under ThreadSanitizer in CI).
TEST(JobDriver, GuiThreadAndWorkerShareItemsSettingsAndQueues) {
    JobEngine engine(TestWork());
    engine.AddPackage("Data_one", 1);
    engine.AddPackage("Data_two", 2);
    engine.AddPackage(YPackageItem::kKernelName, 1, "global");
    YPluginEntry& plugin = engine.AddPlugin("Data", true);
    engine.SetJobInterval(1);
    engine.StartWorker();
    for (int round = 0; round < 3; ++round) {
        plugin.SetSelected(round != 1); // install, remove, install again
        engine.InstallOrChangeSelected(false, false);
        {
            YLockGuard guard(&engine.GetAddonLock());
            engine.GetManualAddonFiles().Add(FromUtf8("/tmp/pack.yproduct"));
        }
        engine.SetJobInterval(1);
        // The GUI thread keeps polling and saving while the worker runs, as its timer would.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kwtest::kWorkerWaitMs);
        while (engine.GetOperation() != YKestrawinEngine::kOperationNone && std::chrono::steady_clock::now() < deadline) {
            engine.OnTimer();
            engine.SaveSettingsFiles();
            engine.WaitUntilWorkerIdle(2);
        }
        ASSERT_EQ(engine.GetOperation(), YKestrawinEngine::kOperationNone) << "round " << round;
        EXPECT_EQ(plugin.IsInstalled(), round != 1) << "round " << round;
    }
    engine.StopWorker();
    EXPECT_EQ(engine.addonFiles.size(), 3u);
}

// The worker chooses an addon's status text while the GUI thread's rows show it: every text read
// is one the item chose, whole (ThreadSanitizer reports the two threads' access without a lock).
TEST(JobDriver, AnAddonsStatusTextIsShownWhileTheWorkerChoosesIt) {
    JobEngine engine(TestWork());
    YXMLItem addonNode;
    addonNode.SetAttribute("name", JobEngine::Text("Pack"));
    YInstallItem addon(&engine, &addonNode, nullptr);
    addon.SetInstall(false);
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int i = 0; i < 2000; ++i) {
            addon.SetInstall(i % 2 == 0);
            addon.SetQueued(i % 3 == 0);
            addon.UpdateStateTexts();
        }
        done = true;
    });
    int reads = 0;
    while (!done || reads == 0) {
        const std::string text = ToUtf8(addon.GetStatusText());
        EXPECT_TRUE(text.empty() || text == "Queued") << text;
        ++reads;
    }
    worker.join();
}

TEST(JobDriver, WaitingUntilIdleEndsOnlyAfterTheWorkQueuedBeforeIt) {
    JobEngine engine(TestWork());
    // Never started: nothing will come, so there is nothing to wait for.
    EXPECT_TRUE(engine.WaitUntilWorkerIdle(0));
    engine.SetJobInterval(60000);
    engine.StartWorker();
    // The worker sleeps its interval: no idle step can have begun yet.
    EXPECT_FALSE(engine.WaitUntilWorkerIdle(0));
    {
        YLockGuard guard(&engine.GetAddonLock());
        for (const char* name : {"one", "two", "three"}) engine.GetManualAddonFiles().Add(FromUtf8(name));
    }
    engine.SetJobInterval(1);
    ASSERT_TRUE(engine.WaitUntilWorkerIdle(kwtest::kWorkerWaitMs));
    {
        std::lock_guard<std::mutex> guard(engine.logLock);
        EXPECT_EQ(engine.addonFiles, (std::vector<std::string>{"one", "two", "three"}));
    }
    engine.StopWorker();
    EXPECT_TRUE(engine.WaitUntilWorkerIdle(0));
}

// The worker sees its stop and ends before the owner waits for it, as a silent run's worker and
// a quick close do; the next start must still bring a worker that runs jobs.
TEST(JobDriver, AWorkerThatEndedBeforeItsStopWasAwaitedRunsJobsAfterEveryRestart) {
    JobEngine engine(TestWork());
    for (int round = 0; round < 5; ++round) {
        engine.SetJobInterval(1);
        engine.StartWorker();
        {
            YLockGuard guard(&engine.GetAddonLock());
            engine.GetManualAddonFiles().Add(FromUtf8("pack" + std::to_string(round)));
        }
        ASSERT_TRUE(engine.WaitUntilWorkerIdle(kwtest::kWorkerWaitMs)) << "round " << round;
        {
            std::lock_guard<std::mutex> guard(engine.logLock);
            ASSERT_EQ(engine.addonFiles.size(), size_t(round + 1)) << "round " << round;
        }
        engine.RequestWorkerStop();
        ASSERT_TRUE(Eventually([&] { return !engine.IsWorkerRunning(); })) << "round " << round;
        engine.StopWorker();
        EXPECT_FALSE(engine.IsWorkerRunning());
    }
}

// A broken addon file ends the (empty) running request on the worker while the GUI thread starts
// a new one: the failure, reported between the two, must not end the new request.
TEST(JobDriver, ARequestStartedWhileTheWorkerAbandonsAnotherRunsToItsEnd) {
    JobEngine engine(TestWork());
    YPackageItem& kernel = engine.AddPackage(YPackageItem::kKernelName, 1, "global");
    YPackageItem& data = engine.AddPackage("Data_one", 1);
    YPluginEntry& plugin = engine.AddPlugin("Data", true);
    std::promise<void> reached, resume;
    std::future<void> reachedFuture = reached.get_future(), resumeFuture = resume.get_future();
    // The worker is held where it reports the failure, after it cleared the queues.
    engine.onStatus = [&](const std::string& text) {
        if (text != "Broken addon file.") return;
        reached.set_value();
        (void)Ready(resumeFuture);
    };
    {
        YLockGuard guard(&engine.GetAddonLock());
        engine.GetManualAddonFiles().Add(FromUtf8("broken"));
    }
    engine.SetJobInterval(1);
    engine.StartWorker();
    ASSERT_TRUE(Ready(reachedFuture));

    engine.InstallOrChangeSelected(false, false);
    ASSERT_EQ(engine.GetOperation(), YKestrawinEngine::kOperationInstallOrChange);
    // The worker finishes the failure and ends before it could take the new request's jobs.
    engine.RequestWorkerStop();
    resume.set_value();
    engine.StopWorker();

    engine.OnTimer();
    EXPECT_EQ(engine.GetOperation(), YKestrawinEngine::kOperationInstallOrChange);
    EXPECT_TRUE(data.IsQueued() && kernel.IsQueued());
    EXPECT_TRUE(plugin.IsInstallRequested());
    EXPECT_FALSE(engine.AreControlsEnabled());

    engine.StartWorker();
    ASSERT_TRUE(kwtest::RunUntilRequestEnds(engine));
    EXPECT_TRUE(plugin.IsInstalled());
    EXPECT_TRUE(engine.AreControlsEnabled());
}

// A package download backs off; a broken addon file then ends the request on the worker. The
// addon files after it and the next request start without the back-off or its count.
TEST(JobDriver, AnAbandonedRequestLeavesNoRetryDelayOrFailureCountBehind) {
    JobEngine engine(TestWork());
    engine.AddPackage(YPackageItem::kKernelName, 1, "global");
    YPackageItem& data = engine.AddPackage("Data_one", 1);
    engine.AddPlugin("Data", true);
    engine.InstallOrChangeSelected(false, false);
    engine.failDownloads = 100;
    engine.RunNextJob();
    engine.RunNextJob();
    ASSERT_EQ(engine.GetJobInterval(), 2 * YKestrawinEngine::kFirstRetryWaitMs);
    {
        YLockGuard guard(&engine.GetAddonLock());
        for (const char* name : {"broken", "one", "two"}) engine.GetManualAddonFiles().Add(FromUtf8(name));
    }
    engine.StartWorker();
    ASSERT_TRUE(engine.WaitUntilWorkerIdle(kwtest::kWorkerWaitMs));
    engine.StopWorker();
    EXPECT_FALSE(data.IsQueued());
    EXPECT_EQ(engine.addonFiles, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(engine.addonFileIntervals, (std::vector<int32_t>{500, 500}));

    // The next request's one failed attempt is its first: the attempt after it waited the first
    // back-off, not a third one.
    engine.OnTimer();
    engine.failDownloads = 1;
    engine.InstallOrChangeSelected(false, false);
    ASSERT_TRUE(data.IsQueued());
    const size_t before = engine.downloadIntervals.size();
    engine.StartWorker();
    ASSERT_TRUE(kwtest::RunUntilRequestEnds(engine));
    engine.StopWorker();
    ASSERT_GT(engine.downloadIntervals.size(), before + 1);
    EXPECT_EQ(engine.downloadIntervals[before + 1], YKestrawinEngine::kFirstRetryWaitMs);
}
