/*
 * Drives the installer engine through the end of its requests and checks what is left behind:
 * progress shares, install marks, log, messages and saved settings. The tests never start the
 * engine's worker; they call RunNextJob on the test thread, so each call is one step and the
 * results can be checked between steps. Where a request is played through, OnTimer then takes the
 * part of the GUI poll, which closes the request and gives the controls back. Packages that are to
 * be removed are first put through InstallPackage, because a removal needs the state document that
 * an installation leaves under the TestWork() folder.
 */
#include "JobTestSupport.h"

#include "installer/YKestrawinEngine.h"

#include <gtest/gtest.h>

#include <cctype>
#include <thread>

using namespace insttest;

namespace {

// Keeps the order of the argument, so the end of one pair can be compared with the start of the
// next. The pointers are dereferenced unchecked and must not be null.
std::vector<std::pair<float, float>> Shares(const std::vector<YPackageItem*>& packages) {
    std::vector<std::pair<float, float>> shares;
    for (YPackageItem* package : packages) shares.emplace_back(package->GetProgressStart(), package->GetProgressEnd());
    return shares;
}

// The cast to unsigned char is needed because std::toupper is undefined for negative values, which
// a plain char can hold for bytes above 127.
std::string UpperAscii(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// rfind with position 0 can match only at the start of a line, so text further inside is not
// counted. The leading line break is part of the logged text, and it also keeps "\nINSTALLING"
// from matching a line that begins "\nUNINSTALLING".
int Count(const TestEngine& engine, const std::string& prefix) {
    int count = 0;
    for (const std::string& line : engine.log) count += line.rfind(prefix, 0) == 0 ? 1 : 0;
    return count;
}

} // namespace

TEST(JobCompletion, PackagesShareTheBarBySizeLessWhatIsAlreadyDownloaded) {
    struct Case {
        const char* what;
        std::vector<bool> downloaded;
        bool redownload, offline, sameFolder;
        int queuedAddons;
        // Where the last package's share ends, so the part of the bar that the three fill
        // together. Packages already there are deducted by number, not by size: two of three leave
        // 0.7 - 0.667 = 0.033, and three of three, which would go below zero, give 0. A redownload
        // ignores the flags. Offline the part is 0.8, and with another folder and three queued
        // addons it is divided by 3.5, which gives about 0.229.
        float span;
    } cases[] = {
        {"none downloaded", {false, false, false}, false, false, false, 0, 0.7f},
        {"two downloaded", {true, true, false}, false, false, false, 0, 0.7f - 2.0f / 3.0f},
        {"all downloaded", {true, true, true}, false, false, false, 0, 0.0f},
        {"redownload", {true, true, true}, true, false, false, 0, 0.7f},
        {"offline, same folder", {false, false, false}, false, true, true, 3, 0.8f},
        {"offline, three addons", {false, false, false}, false, true, false, 3, 0.8f / 3.5f},
    };
    for (const Case& c : cases) {
        JobEngine engine(TestWork());
        engine.SetSilent(true); // the downloaded flag is then taken as it stands
        std::vector<YPackageItem*> packages;
        int index = 0;
        for (int size : {1, 1, 2}) {
            YPackageItem& package = engine.AddPackage("P" + std::to_string(index), size);
            package.SetInstall(true);
            package.SetDownloaded(c.downloaded[index++]);
            // The pointers are used after more packages have been added, so this relies on the
            // engine keeping its items in place.
            packages.push_back(&package);
        }
        // Offline every package takes part; otherwise only the requested ones.
        YPackageItem* other = c.offline ? nullptr : &engine.AddPackage("NotRequested", 5);
        // Its size of 5 would show if it were counted by mistake: the total would be 9 instead of
        // 4 and the first share would end at span / 9.
        if (other) other->SetInstall(false);
        // The same folder is passed in capitals, so that case reaches 0.8 only if the two paths
        // are compared without regard to case.
        engine.SetOfflineFolder(c.sameFolder ? FromUtf8(UpperAscii(ToUtf8(engine.GetDownloadFolder()))) : FromUtf8("/elsewhere"));
        for (int i = 0; i < c.queuedAddons; ++i) engine.GetQueuedAddonNames().Add(FromUtf8("A" + std::to_string(i)));

        engine.InitializePkgsProgress(c.offline, c.redownload);
        const auto shares = Shares(packages);
        // Sizes 1, 1 and 2 add up to 4, so the boundaries lie at 0, 1/4, 2/4 and 4/4 of the span.
        // For a span of 0.8 that is 0, 0.2, 0.4 and 0.8.
        const float expected[] = {0, 0.25f * c.span, 0.5f * c.span, c.span};
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(shares[i].first, expected[i], 1e-6) << c.what << " package " << i;
            EXPECT_NEAR(shares[i].second, expected[i + 1], 1e-6) << c.what << " package " << i;
        }
        // The count covers the packages taking part, even when all of them are downloaded already
        // and their shares are empty.
        EXPECT_EQ(3.0f, engine.GetProgressShareCount()) << c.what;
        if (other) {
            EXPECT_EQ(Shares({other}), (std::vector<std::pair<float, float>>{{0.0f, 1.0f}})) << c.what;
        }
    }
    // The figures of the request: [0, 0.175], [0.175, 0.35], [0.35, 0.7].
    EXPECT_FLOAT_EQ(0.25f * 0.7f, 0.175f);
}

TEST(JobCompletion, KernelDownloadInstallsOnlyPackagesVerifiedInThisRunThenRemovesDeselectedPlugins) {
    JobEngine engine(TestWork());
    YPackageItem& verified = engine.AddPackage("Data_one", 1);
    YPackageItem& stale = engine.AddPackage("Data_two", 1);
    YPackageItem& kernel = engine.AddPackage(YPackageItem::kKernelName, 1, "global");
    // An earlier installation of the kernel package, so that its state document exists.
    engine.InstallPackage(&kernel, false, false, 0);
    engine.SetOperation(YKestrawinEngine::kOperationInstallOrChange);
    YPluginEntry& first = engine.AddPlugin("Gone", false, true);
    YPluginEntry& second = engine.AddPlugin("AlsoGone", false, true);
    first.SetUninstallRequested(true);
    second.SetUninstallRequested(true);
    // A plug-in with components is removed by their names, one without by its own name. The joined
    // list checked below shows both forms.
    second.GetComponents().Add(FromUtf8("AlsoGone_A"));
    second.GetComponents().Add(FromUtf8("AlsoGone_B"));
    for (YPackageItem* item : {&verified, &stale, &kernel}) item->SetInstall(true);
    // Its install mark comes from the stored state only: no download of it completed in this run.
    stale.SetDownloaded(true);
    // The preparing installation of the kernel package has logged its own line, which would spoil
    // the counts below.
    engine.log.clear();

    engine.InstallDownloadedPackages(verified);
    // The installation runs beside the caller, so the log is complete only after this wait.
    engine.WaitForExtraction();
    EXPECT_EQ(Count(engine, "\nINSTALLING package"), 1) << "installed at once, beside the next download";
    EXPECT_FALSE(engine.IsInstallFinished()) << "only the kernel package's download ends the request";

    engine.InstallDownloadedPackages(kernel);
    EXPECT_TRUE(verified.IsInstalled());
    EXPECT_FALSE(stale.IsInstalled());
    EXPECT_TRUE(engine.Logged("  Package Data_two was not downloaded in this run, not installed."));
    // The verified package and the kernel package; the stale one adds no line.
    EXPECT_EQ(Count(engine, "\nINSTALLING package"), 2);
    // One removal, after the installations, with the components of both plug-ins.
    ASSERT_EQ(Count(engine, "\nUNINSTALLING package"), 1);
    // Both lines carry the kernel package's path, so their positions in the log prove the order
    // for the same file.
    EXPECT_GT(engine.IndexOf("\nUNINSTALLING package" + ToUtf8(kernel.GetLocalFilePath())),
              engine.IndexOf("\nINSTALLING package" + ToUtf8(kernel.GetLocalFilePath())));
    EXPECT_EQ(ToUtf8(kernel.GetComponents().Join(FromUtf8(","))), "Gone,AlsoGone_A,AlsoGone_B");
    EXPECT_TRUE(kernel.IsInstalled());
    EXPECT_TRUE(engine.IsInstallFinished());
    EXPECT_FALSE(engine.IsJobRunning());
    EXPECT_EQ(engine.statuses.back().first, "Install/change of selected plugins finished successfully.");
}

TEST(JobCompletion, DeferredKernelTriggersTheOthersWithoutItself) {
    JobEngine engine(TestWork());
    YPackageItem& data = engine.AddPackage("Data_one", 1);
    YPackageItem& kernel = engine.AddPackage(YPackageItem::kKernelName, 1, "global");
    data.SetInstall(true);
    kernel.SetInstall(true);
    // A deferred kernel package still acts as the signal that the downloads are complete, but is
    // itself left uninstalled.
    kernel.SetDeferredKernel(true);
    engine.InstallDownloadedPackages(data);
    engine.InstallDownloadedPackages(kernel);
    // There is no wait for the extraction here: the test relies on the kernel package's call
    // returning only when the installation of Data_one is done.
    EXPECT_TRUE(data.IsInstalled());
    EXPECT_FALSE(kernel.IsInstalled());
    EXPECT_EQ(Count(engine, "\nINSTALLING package"), 1);
}

TEST(JobCompletion, FailedInstallationEndsTheRequestAndTheControlsComeBack) {
    JobEngine engine(TestWork());
    YPackageItem& data = engine.AddPackage("Data_one", 1);
    YPackageItem& kernel = engine.AddPackage(YPackageItem::kKernelName, 1, "global");
    YPluginEntry& plugin = engine.AddPlugin("Data", true);
    // No file is created at this path, so the installation fails although the download step goes
    // through.
    data.SetLocalFilePath(FromUtf8((TestWork() / "missing.pkgm").string()));
    engine.InstallOrChangeSelected(false, false);
    ASSERT_FALSE(engine.AreControlsEnabled());
    engine.RunNextJob();
    engine.RunNextJob();
    EXPECT_FALSE(data.IsInstalled());
    // The failure takes the kernel package out of the queue too, since a request is abandoned as a
    // whole.
    EXPECT_FALSE(kernel.IsQueued());
    EXPECT_FALSE(engine.IsJobRunning());
    // The finished mark stands for success only; an abandoned request is closed by the timer
    // without it.
    EXPECT_FALSE(engine.IsInstallFinished());
    engine.OnTimer();
    EXPECT_EQ(engine.GetOperation(), YKestrawinEngine::kOperationNone);
    EXPECT_TRUE(engine.AreControlsEnabled());
    EXPECT_FALSE(plugin.IsInstalled());
    EXPECT_FALSE(plugin.IsInstallRequested());
}

TEST(JobCompletion, UninstallAllReportsOneSharePerPackageAndEndsWithTheKernel) {
    JobEngine engine(TestWork());
    std::vector<YPackageItem*> packages;
    for (const char* name : {"Data_one", "Data_two", "Data_three", YPackageItem::kKernelName}) {
        // One side is made a std::string so that the texts are compared; two const char pointers
        // would be compared by address.
        packages.push_back(&engine.AddPackage(name, 1, name == std::string(YPackageItem::kKernelName) ? "global" : "x"));
        engine.InstallPackage(packages.back(), false, false, 0);
    }
    YPluginEntry& plugin = engine.AddPlugin("Data", true, true);
    // The answer given to the engine's yes/no question; the removal goes ahead only on a yes.
    engine.yesNo = {true};
    engine.UninstallAll();
    ASSERT_EQ(engine.GetOperation(), YKestrawinEngine::kOperationUninstall);
    EXPECT_EQ(engine.GetProgressShareCount(), 4.0f);
    engine.statuses.clear();
    // Each step removes one package, so four steps do the work and the fifth finds nothing queued.
    for (int i = 0; i < 5; ++i) engine.RunNextJob();

    std::vector<float> reported;
    for (const auto& [text, progress] : engine.statuses)
        if (text == "Uninstallation of all plugins finished successfully.") reported.push_back(progress);
    // After package n of 4 the progress is n / 4, and the closing 0 resets the bar. Quarters are
    // exact in binary, so the floats can be compared for equality.
    EXPECT_EQ(reported, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f, 0.0f}));
    for (YPackageItem* package : packages) EXPECT_FALSE(package->IsInstalled()) << ToUtf8(package->GetName());
    EXPECT_EQ(engine.versionLabel, "Plugin v17");
    EXPECT_TRUE(engine.IsInstallFinished());
    engine.OnTimer();
    EXPECT_FALSE(plugin.IsInstalled());
    EXPECT_FALSE(plugin.IsSelected());
    EXPECT_EQ(engine.GetOperation(), YKestrawinEngine::kOperationNone);
    EXPECT_TRUE(engine.AreControlsEnabled());
}

TEST(JobCompletion, CompletionSavesTheThreeSettingsFiles) {
    for (const bool silentUpdate : {false, true}) {
        JobEngine engine(TestWork());
        engine.GetSettings().SetName(FromUtf8("KestrawinSettings"));
        engine.GetPluginSettings().SetName(FromUtf8("KestrawinPluginsSettings"));
        YPluginEntry& plugin = engine.AddPlugin("Data", true);
        plugin.SetInstallRequested(true);
        engine.SetSilent(silentUpdate);
        engine.SetOperation(silentUpdate ? YKestrawinEngine::kOperationSilentUpdate
                                         : YKestrawinEngine::kOperationInstallOrChange);
        // Called directly, without any job, so what follows is the work of the completion alone.
        engine.OnInstallChangeFinished();
        for (const char* file : {"Settings.xml", "SettingsPackage.xml", "SettingsPlugins.xml"})
            EXPECT_TRUE(std::filesystem::exists(TestWork() / "Downloader" / file)) << file;
        EXPECT_TRUE(plugin.IsInstalled());
        if (silentUpdate) {
            // The silent run's install or change follows the update; here it finds nothing to do
            // and that ends the run.
            EXPECT_TRUE(engine.Logged("Install/change: Nothing new to install / change."));
            EXPECT_TRUE(engine.IsWorkerStopRequested());
            EXPECT_EQ(engine.GetOperation(), YKestrawinEngine::kOperationNone);
        } else {
            EXPECT_FALSE(engine.IsWorkerStopRequested());
            // The closing message is the box with an "Ok" button.
            EXPECT_EQ(engine.okInformations,
                      (std::vector<std::string>{"Install/change of selected plugins finished successfully."}));
            EXPECT_TRUE(engine.informations.empty());
        }
    }
}

// The message that ends an install stays open for as long as the user leaves it: the worker, which
// takes the item lock for its every step, must not wait for it meanwhile.
TEST(JobCompletion, TheFinishingMessageIsShownWithoutTheItemLock) {
    // Tries the item lock at the moment the message is shown, in place of the real worker.
    struct LockProbingEngine : JobEngine {
        using JobEngine::JobEngine;
        void ShowInformationOk(const YString& message, const YString& title) override {
            // A second thread is needed: if the lock lets its holder enter again, an attempt from
            // the calling thread would succeed even while the lock is held.
            std::thread worker([this] {
                YCriticalSection& lock = GetItemListLock();
                workerTookTheLock = lock.Lock(false, 0, 0);
                if (workerTookTheLock) lock.Unlock(0);
            });
            // Joining here keeps the attempt within the time the message is open, and makes the
            // result visible to the test thread without further synchronisation.
            worker.join();
            // Passing the call on keeps the message in okInformations, which the test uses to see
            // that the attempt took place.
            JobEngine::ShowInformationOk(message, title);
        }
        bool workerTookTheLock = false;
    };
    LockProbingEngine engine(TestWork());
    YPluginEntry& plugin = engine.AddPlugin("Data", true);
    plugin.SetInstallRequested(true);
    engine.SetOperation(YKestrawinEngine::kOperationInstallOrChange);
    engine.OnInstallChangeFinished();
    ASSERT_EQ(engine.okInformations.size(), 1u);
    EXPECT_TRUE(engine.workerTookTheLock);
    EXPECT_TRUE(plugin.IsInstalled());
}

TEST(JobCompletion, AStoppedRemovalLeavesPluginsAsTheirPackagesAreAndTheNextInstallRepairs) {
    JobEngine engine(TestWork());
    std::vector<YPackageItem*> packages;
    for (const char* name : {"Data_one", "Data_two", YPackageItem::kKernelName}) {
        packages.push_back(&engine.AddPackage(name, 1, name == std::string(YPackageItem::kKernelName) ? "global" : "x"));
        engine.InstallPackage(packages.back(), false, false, 0);
    }
    YPluginEntry& plugin = engine.AddPlugin("Data", true, true);
    // The second removal cannot run: its state document is gone.
    std::filesystem::remove(TestWork() / "Downloader/Uninstall/Data_two.state");
    engine.yesNo = {true};
    engine.UninstallAll();
    ASSERT_EQ(engine.GetOperation(), YKestrawinEngine::kOperationUninstall);
    engine.RunNextJob();
    engine.RunNextJob();
    EXPECT_FALSE(packages[0]->IsInstalled());
    // The log must name the missing file and carry the system's own error text, so the cause of
    // the stop can be read from it.
    EXPECT_TRUE(engine.Logged("  Request stopped: File \"" + (TestWork() / "Downloader/Uninstall/Data_two.state").string() +
                              "\" could not be opened. Make sure that it exists.\nError: \"No such file or directory\"."));
    engine.OnTimer();
    EXPECT_EQ(engine.GetOperation(), YKestrawinEngine::kOperationNone);
    // One of the plug-in's packages is gone: the plug-in is no longer installed, and the package
    // without its state document is not either.
    EXPECT_FALSE(plugin.IsInstalled());
    EXPECT_FALSE(packages[1]->IsInstalled());
    // The stop came before the kernel package's turn, so it is untouched.
    EXPECT_TRUE(packages[2]->IsInstalled());

    // The next install with the plug-in selected brings back what is missing.
    std::filesystem::remove(TestWork() / "Data_one.txt");
    plugin.SetSelected(true);
    engine.InstallOrChangeSelected(false, false);
    EXPECT_FALSE(engine.Logged("Install/change: Nothing new to install / change."));
    EXPECT_TRUE(packages[0]->IsQueued());
    EXPECT_TRUE(packages[1]->IsQueued());
    // Three packages need at most three downloads here; the limit of 4 leaves one spare step and
    // keeps a failing run from looping forever.
    for (int i = 0; i < 4 && !engine.IsInstallFinished(); ++i) engine.RunNextJob();
    engine.OnTimer();
    EXPECT_TRUE(plugin.IsInstalled());
    for (YPackageItem* package : packages) EXPECT_TRUE(package->IsInstalled()) << ToUtf8(package->GetName());
    // Reinstalling writes the state document again, so a later removal of Data_two can run.
    EXPECT_TRUE(std::filesystem::exists(TestWork() / "Downloader/Uninstall/Data_two.state"));
}

TEST(JobCompletion, ASilentRunThatStopsSavesNoInstallMarks) {
    JobEngine engine(TestWork());
    engine.SetSilent(true);
    engine.GetSilentPluginNames().Add(FromUtf8("Data"));
    engine.GetPluginSettings().SetName(FromUtf8("KestrawinPluginsSettings"));
    YPackageItem& data = engine.AddPackage("Data_one", 1);
    YPackageItem& kernel = engine.AddPackage(YPackageItem::kKernelName, 1, "global");
    // Not selected: in a silent run the list of names above decides what is installed.
    YPluginEntry& plugin = engine.AddPlugin("Data", false);
    engine.InstallOrChangeSelected(false, false);
    // The marks must be set at this point, or finding them cleared at the end would prove nothing.
    ASSERT_TRUE(data.IsInstall() && kernel.IsInstall());
    engine.RunNextJob(); // Data_one arrives; it waits for the kernel package
    ASSERT_TRUE(data.HasDownloadedFlag());
    // More than the cap on attempts, so every try for the kernel package fails and the request is
    // given up.
    engine.failDownloads = 100;
    for (int i = 0; i < YKestrawinEngine::kMaxDownloadAttempts; ++i) engine.RunNextJob();
    ASSERT_TRUE(engine.IsWorkerStopRequested());
    EXPECT_FALSE(plugin.IsInstallRequested());
    EXPECT_FALSE(data.IsInstall());
    EXPECT_FALSE(kernel.IsInstall());
    const std::string saved = ReadFile(TestWork() / "Downloader/SettingsPackage.xml");
    // Finding a cleared mark shows that the packages were written at all; the check for no set
    // mark would also pass on an empty file.
    EXPECT_NE(saved.find("Install=\"0\""), std::string::npos) << saved;
    EXPECT_EQ(saved.find("Install=\"1\""), std::string::npos) << saved;
}
