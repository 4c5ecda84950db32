// A request's packages install on the extraction lane while the worker downloads the next one. The
// suites are the job driver's and the completion's, so that they run under ThreadSanitizer too.

#include "JobTestSupport.h"

#include "installer/YKestrawinEngine.h"
#include "support/EngineWait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

using namespace insttest;

namespace {

// A package, a second one and the kernel package (first in the list, as the server lists it), and
// the plug-in that needs them all.
struct OverlapRequest {
    explicit OverlapRequest(JobEngine& engine)
        : kernel(engine.AddPackage(YPackageItem::kKernelName, 1, "global")),
          one(engine.AddPackage("Data_one", 1)),
          two(engine.AddPackage("Data_two", 1)),
          plugin(engine.AddPlugin("Data", true)) {}
    YPackageItem& kernel;
    YPackageItem& one;
    YPackageItem& two;
    YPluginEntry& plugin;
};

// The lane writes the flags under the item-list lock.
bool InstalledUnderLock(JobEngine& engine, const YPackageItem& package) {
    YLockGuard guard(&engine.GetItemListLock());
    return package.IsInstalled();
}

bool QueuedUnderLock(JobEngine& engine, const YPackageItem& package) {
    YLockGuard guard(&engine.GetItemListLock());
    return package.IsQueued();
}

template <typename Condition>
bool UntilTrue(Condition condition, uint32_t limitMs = kwtest::kWorkerWaitMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::string InstallingLine(const YPackageItem& package) { return "\nINSTALLING package" + ToUtf8(package.GetLocalFilePath()); }

bool HasStateDocument(const YPackageItem& package) {
    return std::filesystem::exists(TestWork() / "Downloader" / "Uninstall" / (ToUtf8(package.GetName()) + ".state"));
}

} // namespace

TEST(JobCompletion, EachPackageInstallsWhileTheNextDownloadsAndTheKernelPackageComesLast) {
    JobEngine engine(TestWork());
    OverlapRequest request(engine);
    // Each download waits until the package before it is installed: only an installation beside
    // the downloads lets it go on.
    std::vector<std::string> waitedFor;
    engine.onDownload = [&](YInstallItem& item) {
        YPackageItem* before = &item == &request.two ? &request.one : &item == &request.kernel ? &request.two : nullptr;
        // Installing a one-file package takes milliseconds; a run that installs nothing before the
        // kernel package's download fails here instead of waiting for the worker limit.
        if (before && UntilTrue([&] { return InstalledUnderLock(engine, *before); }, 20000))
            waitedFor.push_back(ToUtf8(before->GetName()));
        return true;
    };
    engine.InstallOrChangeSelected(false, false);
    const size_t first = engine.statuses.size();
    for (int step = 0; step < 3; ++step) engine.RunNextJob();

    EXPECT_EQ(engine.downloads, (std::vector<std::string>{"Data_one", "Data_two", YPackageItem::kKernelName}));
    EXPECT_EQ(waitedFor, (std::vector<std::string>{"Data_one", "Data_two"}));
    const int one = engine.IndexOf(InstallingLine(request.one)), two = engine.IndexOf(InstallingLine(request.two));
    const int kernel = engine.IndexOf(InstallingLine(request.kernel));
    ASSERT_GE(one, 0);
    EXPECT_LT(one, two);
    EXPECT_LT(two, kernel);
    for (const YPackageItem* package : {&request.kernel, &request.one, &request.two}) {
        EXPECT_TRUE(package->IsInstalled()) << ToUtf8(package->GetName());
        EXPECT_TRUE(HasStateDocument(*package)) << ToUtf8(package->GetName());
    }
    EXPECT_TRUE(engine.IsInstallFinished());
    // The bar never runs back: the installations beside the downloads leave it to them, the
    // kernel package's step fills it to the end.
    float last = 0;
    for (size_t i = first; i < engine.statuses.size(); ++i) {
        const float progress = engine.statuses[i].second;
        if (progress < 0) continue;
        if (engine.statuses[i].first.rfind("Install/change", 0) == 0) continue; // the bar's reset
        EXPECT_GE(progress, last) << engine.statuses[i].first;
        last = progress;
    }
    EXPECT_FLOAT_EQ(last, 1.0f);
    engine.OnTimer();
    EXPECT_TRUE(request.plugin.IsInstalled());
    EXPECT_FALSE(engine.IsJobRunning());
}

TEST(JobCompletion, ADownloadThatFailsWhileThePackageBeforeItInstallsEndsTheRequestAfterThatInstallation) {
    JobEngine engine(TestWork());
    OverlapRequest request(engine);
    // The first package's installation is held while the second package's download fails.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    engine.onStatus = [&](const std::string& text) {
        if (text.rfind("Installing package", 0) == 0 && text.find("Data_one") != std::string::npos)
            (void)released.wait_for(std::chrono::milliseconds(kwtest::kWorkerWaitMs));
    };
    engine.InstallOrChangeSelected(false, false);
    engine.RunNextJob();
    engine.failDownloads = 100;
    for (int attempt = 1; attempt < YKestrawinEngine::kMaxDownloadAttempts; ++attempt) engine.RunNextJob();
    EXPECT_TRUE(QueuedUnderLock(engine, request.two)) << "the failures back off, the request goes on";
    EXPECT_FALSE(InstalledUnderLock(engine, request.one)) << "the installation is still held";
    EXPECT_TRUE(engine.IsJobRunning()) << "a package is being installed: closing asks first";
    release.set_value();
    engine.RunNextJob(); // the last attempt ends the request, once the installation has ended

    EXPECT_TRUE(engine.Logged("  Request stopped: Download of Data_two failed 5 times, the request has been stopped."));
    const int stopped = engine.IndexOf("  Request stopped: Download of Data_two failed 5 times, the request has been stopped.");
    EXPECT_LT(engine.IndexOf("  success", engine.IndexOf(InstallingLine(request.one))), stopped);
    // What the disk has stays: the first package is installed, nothing else, nothing is queued.
    EXPECT_TRUE(request.one.IsInstalled());
    EXPECT_TRUE(HasStateDocument(request.one));
    EXPECT_FALSE(request.two.IsInstalled() || request.kernel.IsInstalled());
    EXPECT_FALSE(request.two.IsQueued() || request.kernel.IsQueued());
    EXPECT_FALSE(engine.IsJobRunning());
    EXPECT_FALSE(engine.IsInstallFinished());
    engine.OnTimer();
    EXPECT_EQ(engine.GetOperation(), YKestrawinEngine::kOperationNone);
    EXPECT_FALSE(request.plugin.IsInstalled()) << "its other packages are missing";
    EXPECT_TRUE(engine.AreControlsEnabled());
}

TEST(JobCompletion, AnInstallationThatFailsBesideTheDownloadsEndsTheRequestAndNothingAfterItInstalls) {
    JobEngine engine(TestWork());
    OverlapRequest request(engine);
    request.one.SetLocalFilePath(FromUtf8((TestWork() / "missing.pkgm").string()));
    engine.InstallOrChangeSelected(false, false);
    // The failure is collected by the next step or, at the latest, by the kernel package's.
    for (int step = 0; step < 3 && engine.GetOperation() != YKestrawinEngine::kOperationNone && QueuedUnderLock(engine, request.kernel); ++step)
        engine.RunNextJob();
    engine.WaitForExtraction();
    EXPECT_EQ(engine.IndexOf(InstallingLine(request.kernel)), -1);
    for (const YPackageItem* package : {&request.kernel, &request.one, &request.two}) {
        EXPECT_FALSE(package->IsInstalled()) << ToUtf8(package->GetName());
        EXPECT_FALSE(package->IsQueued()) << ToUtf8(package->GetName());
    }
    // The installation's failure is logged and ends the request once.
    int exceptions = 0, stops = 0;
    for (const std::string& line : engine.log) {
        exceptions += line.rfind("  Exception ", 0) == 0 ? 1 : 0;
        stops += line.rfind("  Request stopped: ", 0) == 0 ? 1 : 0;
    }
    EXPECT_GE(exceptions, 1);
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(engine.IsJobRunning());
    engine.OnTimer();
    EXPECT_TRUE(engine.AreControlsEnabled());
    EXPECT_FALSE(request.plugin.IsInstalled());
}

TEST(JobDriver, AStopWhileAPackageInstallsBesideADownloadLetsTheInstallationEndAndStartsNothingNew) {
    JobEngine engine(TestWork());
    OverlapRequest request(engine);
    std::promise<void> reached;
    std::future<void> reachedFuture = reached.get_future();
    // Both the installation and the download after it are held until the stop is asked for.
    engine.onStatus = [&](const std::string& text) {
        if (text.rfind("Installing package", 0) != 0 || text.find("Data_one") == std::string::npos) return;
        reached.set_value();
        (void)UntilTrue([&] { return engine.IsWorkerStopRequested(); });
    };
    engine.onDownload = [&](YInstallItem& item) {
        if (&item != &request.two) return true;
        (void)UntilTrue([&] { return engine.IsWorkerStopRequested(); });
        return false;
    };
    engine.InstallOrChangeSelected(false, false);
    engine.SetJobInterval(1);
    engine.StartWorker();
    ASSERT_EQ(reachedFuture.wait_for(std::chrono::milliseconds(kwtest::kWorkerWaitMs)), std::future_status::ready);
    engine.StopWorker();

    EXPECT_FALSE(engine.IsWorkerRunning());
    // The installation that had begun ran to its end; the kernel package was never taken.
    EXPECT_TRUE(request.one.IsInstalled());
    EXPECT_TRUE(HasStateDocument(request.one));
    EXPECT_EQ(engine.IndexOf(InstallingLine(request.two)), -1);
    EXPECT_EQ(engine.IndexOf(InstallingLine(request.kernel)), -1);
    EXPECT_EQ(engine.downloads, (std::vector<std::string>{"Data_one"}));
    // A stop is not a failure: the rest of the request stays queued for the next run.
    EXPECT_TRUE(request.two.IsQueued() && request.kernel.IsQueued());
    EXPECT_EQ(engine.GetOperation(), YKestrawinEngine::kOperationInstallOrChange);

    engine.onStatus = nullptr;
    engine.onDownload = nullptr;
    engine.StartWorker();
    ASSERT_TRUE(kwtest::RunUntilRequestEnds(engine));
    engine.StopWorker();
    EXPECT_TRUE(request.two.IsInstalled() && request.kernel.IsInstalled());
    EXPECT_TRUE(request.plugin.IsInstalled());
}
