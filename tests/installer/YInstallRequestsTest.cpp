/*
 * Checks how a choice of plug-ins, formats and packages becomes queued work, or is turned down.
 * The tests build a JobEngine, often with an InstalledSetup on top as the state where nothing
 * differs, change one thing and then make the request. RequestInstallChange tells by its result
 * whether there is anything to do, while InstallOrChangeSelected acts as the button does and also
 * settles the operation or shows an error. The outcome is read from the flags on packages and
 * plug-ins and from the engine's recorded log, questions and errors. Queuing is separate from
 * doing: a download starts only where a test runs a job itself.
 */
#include "JobTestSupport.h"

#include "installer/YKestrawinEngine.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace insttest;

namespace {

// A kernel package and a data package, both installed, and the plug-in "Data" installed and
// selected; the format boxes as installed.
struct InstalledSetup {
    // In AddPlugin the selected flag comes before the installed one, so "Data" starts both ticked
    // and installed, which asks for no change.
    explicit InstalledSetup(JobEngine& engine)
        : kernel(engine.AddPackage(YPackageItem::kKernelName, 1, "global")), data(engine.AddPackage("Data_one", 1)),
          plugin(engine.AddPlugin("Data", true, true)) {
        kernel.SetInstalled(true);
        data.SetInstalled(true);
        kernel.SetInstall(false);
        data.SetInstall(false);
        // Boxes and installed formats are set alike, so a format counts as changed only when a
        // test changes it. The third stays off to leave one that can be ticked.
        engine.SetFormatChecks(true, true, false);
        engine.SetInstalledFormats(true, true, false);
    }
    // The references point at objects added to the engine, so a setup is declared after its engine
    // and must not outlive it.
    YPackageItem& kernel;
    YPackageItem& data;
    YPluginEntry& plugin;
};

} // namespace

TEST(InstallRequests, WindowRunQueuesOnlyWhatTheChoiceChanged) {
    {
        JobEngine engine(TestWork());
        InstalledSetup setup(engine);
        // Drops what the setup may have logged, so the empty log below shows that a request with
        // nothing to do writes nothing.
        engine.log.clear();
        EXPECT_FALSE(engine.RequestInstallChange(false, false)) << "nothing differs";
        EXPECT_FALSE(setup.kernel.IsQueued() || setup.data.IsQueued());
        EXPECT_TRUE(engine.log.empty());

        // Only the third box now differs from the installed formats. That queues the kernel
        // package, and the data package, which a format does not touch, stays out.
        engine.SetFormatChecks(true, true, true);
        EXPECT_TRUE(engine.RequestInstallChange(false, false)) << "a format box changed";
        EXPECT_TRUE(setup.kernel.IsQueued());
        EXPECT_FALSE(setup.data.IsQueued());
        EXPECT_EQ(engine.GetJobAAX(), 1);
    }
    {
        JobEngine engine(TestWork());
        InstalledSetup setup(engine);
        // Unticking an installed plug-in is how its removal is asked for. The newly ticked "Extra"
        // below keeps this a change and not a removal of everything.
        setup.plugin.SetSelected(false);
        YPluginEntry& added = engine.AddPlugin("Extra", true);
        YPackageItem& extra = engine.AddPackage("Extra_one", 1);
        YPackageItem& mac = engine.AddPackage("Extra_mac", 1);
        // The mark is read from the definition node when the request is made, so it has to be set
        // before that.
        mac.GetItemNode()->SetAttribute("mac", JobEngine::Int(1));
        EXPECT_TRUE(engine.RequestInstallChange(false, false));
        EXPECT_TRUE(setup.plugin.IsUninstallRequested());
        EXPECT_TRUE(setup.kernel.IsQueued()) << "the removal runs through the installed kernel package";
        EXPECT_TRUE(engine.Logged("Install/change, Request uninstall for Data"));
        EXPECT_TRUE(added.IsInstallRequested());
        EXPECT_TRUE(extra.IsQueued());
        EXPECT_FALSE(mac.IsQueued()) << "a mac item is never queued";
    }
}

TEST(InstallRequests, RepairQueuesEveryInstalledItemAndFetchesEverythingAgain) {
    JobEngine engine(TestWork());
    InstalledSetup setup(engine);
    // Set beforehand, so that the cleared flag further down is the repair's doing.
    setup.data.SetDownloaded(true);
    const auto downloader = TestWork() / "Downloader";
    // The two spellings show that the ending is matched whatever its case, and keep.txt that
    // nothing else is deleted. An ofstream creates no folders, so the downloader folder must exist
    // by now.
    for (const char* file : {"a.md5", "b.MD5", "keep.txt"}) std::ofstream(downloader / file) << "x";
    std::filesystem::create_directories(downloader / "PKG");
    std::ofstream(downloader / "PKG" / "deep.md5") << "x";

    // The same setup without the flags queues nothing, as the test before shows; here both
    // installed packages are queued although no choice differs.
    EXPECT_TRUE(engine.RequestInstallChange(true, true));
    EXPECT_TRUE(setup.plugin.IsInstallRequested());
    for (YPackageItem* item : {&setup.kernel, &setup.data}) {
        EXPECT_TRUE(item->IsQueued()) << ToUtf8(item->GetName());
        EXPECT_TRUE(item->HasFreshDownloadMark());
        EXPECT_FALSE(item->HasDownloadedFlag());
    }
    EXPECT_FALSE(std::filesystem::exists(downloader / "a.md5"));
    EXPECT_FALSE(std::filesystem::exists(downloader / "b.MD5"));
    EXPECT_TRUE(std::filesystem::exists(downloader / "keep.txt"));
    EXPECT_TRUE(std::filesystem::exists(downloader / "PKG" / "deep.md5")) << "no recursion";
}

TEST(InstallRequests, SilentRunTakesTheNamedPluginsAndNeverRemoves) {
    JobEngine engine(TestWork());
    InstalledSetup setup(engine);
    // Installed but not ticked: in a window run this would be a request to remove it.
    YPluginEntry& other = engine.AddPlugin("Other", false, true);
    engine.SetSilent(true);
    engine.SetRestricted(true);
    // Written in lower case on purpose: the name still has to find the plug-in "Data".
    engine.GetSilentPluginNames().Add(FromUtf8("data"));
    EXPECT_TRUE(engine.RequestInstallChange(false, false));
    EXPECT_TRUE(setup.plugin.IsInstallRequested()) << "processed although installed";
    EXPECT_FALSE(other.IsUninstallRequested());
    // The setup's boxes are on, on and off, yet the job takes VST3 alone, so the formats of this
    // run do not come from the boxes.
    EXPECT_EQ(engine.GetJobVST(), 0);
    EXPECT_EQ(engine.GetJobVST3(), 1);
    EXPECT_EQ(engine.GetJobAAX(), 0);
}

TEST(InstallRequests, UninstallRunRemovesOnlyTheNamedPluginsFromTheKernel) {
    // Runs once with a plug-in named and once with none; the expectations below hinge on that.
    for (const bool named : {true, false}) {
        JobEngine engine(TestWork());
        InstalledSetup setup(engine);
        YPluginEntry& other = engine.AddPlugin("Other", true, true);
        other.GetComponents().Add(FromUtf8("Other_A"));
        engine.SetUninstallRun(true);
        if (named) engine.GetSilentPluginNames().Add(FromUtf8("OTHER"));
        engine.PrepareUninstallAll();
        EXPECT_EQ(engine.GetOperation(), YKestrawinEngine::kOperationUninstall);
        EXPECT_TRUE(setup.kernel.IsMarkedForUninstall());
        EXPECT_FALSE(setup.data.IsMarkedForUninstall());
        // With "OTHER" named, only that plug-in's component is listed for the kernel package.
        // Without a name the list stays empty and no single plug-in is marked, but the kernel
        // package is marked all the same.
        EXPECT_EQ(ToUtf8(setup.kernel.GetComponents().Join(FromUtf8(","))), named ? "Other_A" : "");
        EXPECT_EQ(other.IsUninstallRequested(), named);
        EXPECT_FALSE(setup.plugin.IsUninstallRequested());
        // The kernel package is the one package marked, so the bar is not divided.
        EXPECT_EQ(engine.GetProgressShareCount(), 1.0f);
    }
}

TEST(InstallRequests, InstrumentPluginsOfferTheirMissingEssentialPacks) {
    JobEngine engine(TestWork());
    // The addons are given raw pointers to the nodes, so the nodes are declared first and
    // destroyed last. Holding them through pointers keeps their addresses while the vector grows.
    std::vector<std::unique_ptr<YXMLItem>> nodes;
    std::vector<std::unique_ptr<YInstallItem>> addons;
    for (const char* name : {"Queued", "Plain", "First", "Second", "Third"}) {
        nodes.push_back(std::make_unique<YXMLItem>());
        nodes.back()->SetAttribute("name", JobEngine::Text(name));
        if (std::string(name) != "Plain") nodes.back()->SetAttribute("essential", JobEngine::Int(1));
        addons.push_back(std::make_unique<YInstallItem>(&engine, nodes.back().get(), nullptr));
        engine.AddAddon(*addons.back());
    }
    // A pack that is already queued needs no question, so of the five only First, Second and Third
    // are left to be offered.
    addons[0]->SetQueued(true);

    // Not one of the instrument names, so not even the essential packs are offered.
    engine.AskForRequiredPacks(FromUtf8("Synth"));
    EXPECT_TRUE(engine.questions.empty());

    struct ContentPathsFailAt : JobEngine {
        using JobEngine::JobEngine;
        // Index 3 is the pack "Second", counted in the order in which the addons were added.
        bool CheckContentPaths(int32_t index) override { return index != 3; }
    };
    // Answers are used up in the order of the questions: No for First, Yes for Second and Third.
    engine.yesNo = {false, true, true};
    engine.AskForRequiredPacks(FromUtf8("gullwick"));
    ASSERT_EQ(engine.questions.size(), 3u);
    EXPECT_EQ(engine.questions[0], "gullwick plugin requires pack (First) in order to work properly. Do you want to "
                                   "install it now?");
    EXPECT_FALSE(addons[2]->IsQueued()) << "answered No";
    EXPECT_TRUE(addons[3]->IsQueued());
    EXPECT_TRUE(addons[4]->IsQueued());

    ContentPathsFailAt failing(TestWork() / "failing");
    for (auto& addon : addons) {
        // This also clears the pack "Queued", which is therefore offered this time. The questions
        // are for Queued, First and Second; the path check fails at Second, so there are three and
        // Third is never reached.
        addon->SetQueued(false);
        failing.AddAddon(*addon);
    }
    // One answer more than needed: if Third were offered after all, it would be accepted and the
    // checks below would fail.
    failing.yesNo = {true, true, true, true};
    failing.AskForRequiredPacks(FromUtf8("Fennmoor"));
    EXPECT_EQ(failing.questions.size(), 3u) << "no pack is offered after a failed path check";
    EXPECT_FALSE(addons[4]->IsQueued());
}

TEST(InstallRequests, TheButtonChoosesBetweenRequestRemovalAndNothing) {
    {
        JobEngine engine(TestWork());
        InstalledSetup setup(engine);
        // With the only installed plug-in unticked nothing is left to keep, so the button turns
        // the request into a removal of everything.
        setup.plugin.SetSelected(false);
        engine.InstallOrChangeSelected(false, false);
        EXPECT_EQ(engine.GetOperation(), YKestrawinEngine::kOperationUninstall) << "no question asked";
        EXPECT_TRUE(engine.questions.empty());
        EXPECT_TRUE(setup.kernel.IsMarkedForUninstall());
        // A second press while the request is pending changes nothing.
        setup.plugin.SetSelected(true);
        engine.InstallOrChangeSelected(false, false);
        EXPECT_EQ(engine.GetOperation(), YKestrawinEngine::kOperationUninstall);
        EXPECT_FALSE(setup.data.IsQueued());
    }
    {
        JobEngine engine(TestWork());
        engine.AddPlugin("Data", false);
        engine.InstallOrChangeSelected(false, false);
        EXPECT_EQ(engine.errors, (std::vector<std::string>{"No plugin or instrument is selected for install!\nYou "
                                                           "have to select some i.e. by clicking its image or using "
                                                           "some bundle."}));
        EXPECT_EQ(engine.GetOperation(), YKestrawinEngine::kOperationNone);
    }
    {
        // A removal without an installed kernel package queues nothing: the program does not stay
        // busy with no job to end the request.
        JobEngine engine(TestWork());
        engine.AddPlugin("Data", false, true);
        // Still ticked, so the request is neither a removal of everything nor refused for an empty
        // selection. It gets as far as looking for the kernel package, and none was added.
        engine.AddPlugin("Other", true, true);
        engine.InstallOrChangeSelected(false, false);
        EXPECT_TRUE(engine.Logged("Install/change, Request uninstall for Data failed. Database corrupt."));
        EXPECT_TRUE(engine.Logged("Install/change: Nothing new to install / change."));
        EXPECT_EQ(engine.GetOperation(), YKestrawinEngine::kOperationNone);
        EXPECT_TRUE(engine.AreControlsEnabled());
    }
    {
        JobEngine engine(TestWork());
        YPluginEntry& stale = engine.AddPlugin("Data", true, true);
        engine.SetUninstallRun(true);
        // With no kernel package to run the removal through, there is no job to wait for: the
        // plug-in's flag is cleared and the program asks to exit at once.
        engine.UninstallAll();
        EXPECT_TRUE(engine.IsExitRequested());
        EXPECT_FALSE(stale.IsInstalled());
    }
}

// An addon queued in the addons tab is a job of its own, not work of the request: a request that
// queued no package still counts as nothing to do, and the addon is fetched all the same.
TEST(InstallRequests, AQueuedAddonIsNoWorkOfTheRequest) {
    JobEngine engine(TestWork());
    // The same state as in the button test without a kernel package: the removal of "Data" cannot
    // be queued, so the request itself ends with nothing to do.
    engine.AddPlugin("Data", false, true);
    engine.AddPlugin("Other", true, true);
    YXMLItem node, state;
    kwtest::ParseXML(R"(<item name="Pack" url="/download/Pack.yproduct"/>)", node);
    YInstallItem addon(&engine, &node, &state);
    addon.SetQueued(true);
    engine.AddAddon(addon);
    engine.InstallOrChangeSelected(false, false);
    EXPECT_TRUE(engine.Logged("Install/change: Nothing new to install / change."));
    EXPECT_EQ(engine.GetOperation(), YKestrawinEngine::kOperationNone);
    EXPECT_TRUE(engine.AreControlsEnabled());
    // The operation is none by now, and the addon is still picked up, because its own queued flag
    // is enough.
    engine.RunNextJob();
    EXPECT_EQ(engine.downloads, (std::vector<std::string>{"Pack"}));
}

// An update that left the installed kernel package queued only to start the installation step
// must not hold back its files once a request needs them: a newly chosen plug-in's binaries are in
// the kernel package.
TEST(InstallRequests, ARequestThatNeedsTheKernelPackageInstallsItEvenAfterAnUpdateDeferredIt) {
    JobEngine engine(TestWork());
    InstalledSetup setup(engine);
    // These three flags together are the state described above: queued and wanted, but with its
    // files held back.
    setup.kernel.SetDeferredKernel(true);
    setup.kernel.SetQueued(true);
    setup.kernel.SetInstall(true);
    YPluginEntry& added = engine.AddPlugin("Extra", true);
    engine.AddPackage("Extra_one", 1);
    EXPECT_TRUE(engine.RequestInstallChange(false, false));
    EXPECT_TRUE(added.IsInstallRequested());
    EXPECT_TRUE(setup.kernel.IsQueued());
    // This is the check that counts: the package was queued before the request, so only the
    // cleared mark shows that its files will now be installed.
    EXPECT_FALSE(setup.kernel.IsDeferredKernel());
}
