/*
 * Drives package installs and removals from start to finish on real folders below TestRoot(). The
 * fixture writes a package file from an XML document, wraps it in a YPackageItem and hands it to a
 * TestEngine; the tests then compare the files on disk, the engine's log and the questions it
 * recorded. Failures come from file operations the fixture lends to the engine, from an engine
 * subclass, or from changed package bytes. Tests that need a fresh engine call SetUp or
 * SetUpEngineFolders again, and job formats have to be narrowed after that, since the setup
 * switches all three on. The kill test forks, so that an install can die without taking the test
 * program with it.
 */
#include "InstallerTestSupport.h"

#include "core/YException.h"
#include "core/values/YVariant.h"
#include "installer/YPackageItem.h"
#include "resources/YLargeResourceLibrary.h"
#include "support/BufferDigest.h"
#include "system/files/YFileReplacement.h"
#include "system/module/YModule.h"
#include "xml/YXMLItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <random>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

using namespace insttest;
namespace fs = std::filesystem;

namespace {

// The plug-in package: its binary for VST, a VST3 copy (dll becomes vst3) and an AAX copy (dll
// becomes an aaxplugin bundle), a sub-folder and a file without a time.
std::string PluginPackageXml(const std::string& extraFiles = "") {
    // Foo.dll and Bar.txt carry this time and NoTime.txt has none, which gives the tests both
    // cases. extraFiles goes in as raw XML behind the other files, so the caller escapes markup in
    // it, and its files show whether an install got past Foo.dll.
    const std::string time = std::string("time=\"") + kPackageFileTime + "\"";
    return "<component name=\"Plugins\">\n"
           "  <copy name=\"Synth (VST3)\" destination=\"{userdata}/unused\"><extension src=\"dll\" dst=\"vst3\"/></copy>\n"
           "  <copy name=\"Synth (AAX)\" destination=\"{programfiles}/AAX\"><extension src=\"DLL\" dst=\"aaxplugin\"/></copy>\n"
           "  <file name=\"Foo.dll\" op=\"create\" " + time + " content=\"FOO-BINARY\"/>\n"
           "  <dir name=\"Sub\" op=\"create\"><file name=\"Bar.txt\" op=\"update\" " + time + " content=\"BAR\"/></dir>\n"
           "  <file name=\"NoTime.txt\" op=\"create\" content=\"N\"/>\n" +
           extraFiles + "</component>";
}

// The items hold raw pointers to the engine and to nodes of the two documents. m_items is declared
// last and so is destroyed first, before anything its items point to.
class PackageInstall : public ::testing::Test {
protected:
    // Besides the call by the test framework, table tests call this once for each case to get
    // empty folders and an engine with a fresh log and question list. An item made before such a
    // call still points at the previous engine, so a case has to make its own. m_ops is not reset
    // here: failure settings last until they are overwritten.
    void SetUp() override {
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        m_work = TestRoot() / "work" / test->name();
        // These folders are shared by the tests, unlike m_work, which carries the test's name.
        // Files left in them could be taken for unchanged ones and skipped.
        for (const char* folder : {"home/.vst", "home/.vst3", "opt/AAX", "home/Documents/Tovarine"})
            fs::remove_all(TestRoot() / folder);
        fs::remove_all(m_work);
        // This record makes an "onlyonce" component be left out, so one kept from an earlier run
        // would turn the preset test's first install into a skipped one.
        fs::remove(fs::path(HostFolder("home/.local/share/Tovarine")) / "InstallerComponents.xml");
        m_engine = std::make_unique<TestEngine>();
        SetUpEngineFolders();
    }

    // Kept apart from SetUp so that a test can apply it to a replaced engine, or call it again to
    // stand for a new program start. It puts m_ops back in place of any other file operations.
    void SetUpEngineFolders() {
        m_engine->SetDownloaderFolder(FromUtf8((m_work / "Downloader").string()));
        m_engine->CreatePathMacros();
        // The flags stand for VST, VST3 and AAX in that order: with (true, false, true) the
        // removal test finds the VST3 copy alone left in place.
        m_engine->SetJobFormats(true, true, true);
        m_engine->SetVSTFolder(YKestrawinEngine::GetUserVSTFolder());
        m_engine->SetVST3CustomFolder(YKestrawinEngine::GetUserVST3Folder());
        m_engine->GetComponentInstaller().SetFileOps(&m_ops);
    }

    // A package item of the given name whose file holds the components document.
    YPackageItem& MakePackage(const std::string& name, const std::string& xml, const char* nodeName = "Kernel",
                              int32_t flags = 1) {
        // The inflate test builds this same path by hand to change the package's bytes, so the two
        // have to be altered together.
        const fs::path file = m_work / (name + "_17.03.01.pkgm");
        // The default flags of 1 give deflated file contents; the stored-files test passes 0 to
        // have them kept as they are.
        kwtest::WritePackage(file.string(), xml, flags);
        auto& files = m_definition.AppendSubItem("files");
        YVariant value;
        value.SetText(FromUtf8(nodeName));
        files.SetAttribute("name", value);
        auto& state = m_settings.AppendSubItem("item");
        value.SetText(FromUtf8("17.03.01"));
        state.SetAttribute("Version", value);
        // The item gets the addresses of nodes inside m_definition and m_settings, so those
        // documents must live as long as it does.
        m_items.push_back(std::make_unique<YPackageItem>(m_engine.get(), &files, &state, nullptr, FromUtf8(name),
                                                         FromUtf8(name), YString()));
        m_items.back()->SetLocalFilePath(FromUtf8(file.string()));
        return *m_items.back();
    }

    // Returns the message so that the caller can compare it. On the way it checks that a failed
    // run leaves the engine idle, with no current item and the exception in its log. If nothing is
    // thrown the test is marked failed and an empty string comes back; an exception of another
    // type passes through to the test framework.
    std::string ExpectFailure(YPackageItem& item, bool uninstall) {
        try {
            m_engine->InstallPackage(&item, uninstall, false, 0);
        } catch (const YException& e) {
            EXPECT_FALSE(m_engine->IsInstallRunning());
            EXPECT_EQ(m_engine->GetItemBeingInstalled(), nullptr);
            EXPECT_TRUE(m_engine->Logged("  Exception " + ToUtf8(e.GetMessage())));
            return ToUtf8(e.GetMessage());
        }
        ADD_FAILURE() << "no exception";
        return std::string();
    }

    fs::path Vst(const char* name) const { return TestRoot() / "home/.vst" / name; }

    fs::path m_work;
    std::unique_ptr<TestEngine> m_engine;
    // Lent to the engine by address. With no names set, as in the first test, files are created
    // and deleted normally.
    FailingFileOps m_ops;
    YXMLItem m_definition, m_settings;
    // Held through pointers so that a reference returned by MakePackage stays valid when a later
    // call makes the vector grow.
    std::vector<std::unique_ptr<YPackageItem>> m_items;
};

// Takes one package through its whole life: a first install, a run over an unchanged file, a run
// over a file of another size, and a removal. Each step builds on the files left by the one
// before, so their order matters.
TEST_F(PackageInstall, InstallsIntoEveryFormatKeepsTimesAndRemovesByItsState) {
    YPackageItem& item = MakePackage("VIDErazave_binx64", PluginPackageXml());
    m_engine->InstallPackage(&item, false, false, 0.25f);

    EXPECT_EQ(ReadFile(Vst("Foo.dll")), "FOO-BINARY");
    EXPECT_EQ(LastWriteUtc(Vst("Foo.dll")), kPackageFileTime);
    EXPECT_EQ(ReadFile(Vst("Sub/Bar.txt")), "BAR");
    // A file without a time in the package gets this fixed one rather than the time of the
    // install.
    EXPECT_EQ(LastWriteUtc(Vst("NoTime.txt")), "1980-01-01 00:00:00");
    // The package names {userdata}/unused as this copy's destination, yet the file lands in the
    // VST3 folder given to the engine in SetUpEngineFolders: the engine's folder wins.
    EXPECT_EQ(ReadFile(TestRoot() / "home/.vst3/Foo.vst3"), "FOO-BINARY");
    // The AAX copy turns one file into a bundle folder with the binary under Contents/x64. Its
    // rule says "DLL" in capitals and still catches Foo.dll, so extensions are matched without
    // regard to case.
    EXPECT_EQ(ReadFile(TestRoot() / "opt/AAX/Foo.aaxplugin/Contents/x64/Foo.aaxplugin"), "FOO-BINARY");
    EXPECT_TRUE(item.IsInstalled());
    // The package's version is 17.03.01; the last part is dropped here.
    EXPECT_EQ(ToUtf8(m_engine->GetInstalledPluginVersion()), "17.03");
    EXPECT_EQ(m_engine->versionLabel, "Plugin v17.03");
    EXPECT_FALSE(m_engine->IsInstallRunning());

    const std::string local = ToUtf8(item.GetLocalFilePath());
    // The size of 14 is the sum of the three contents: FOO-BINARY has 10 bytes, BAR 3 and N 1. The
    // VST3 and AAX copies of Foo.dll do not add to it.
    for (const std::string& line :
         {"\nINSTALLING package" + local, "  info : Installing package " + local + "...",
          std::string("  info : Package VIDErazave_binx64 installed sucessfully."), std::string("  success"),
          "FILE \"" + Vst("Foo.dll").string() + "\" operation create",
          "    File " + Vst("NoTime.txt").string() + " does NOT include time!",
          std::string("Checking file item Plugins done, size 14 (14 B), files 3")})
        EXPECT_TRUE(m_engine->Logged(line)) << line;

    // The state document holds the document with the folders chosen.
    YXMLItem state;
    state.LoadFromFile(FromUtf8((m_work / "Downloader/Uninstall/VIDErazave_binx64.state").string()));
    EXPECT_EQ(ToUtf8(state.GetRequiredAttribute("currentpath").ToText()), (TestRoot() / "home/.vst").string());

    // Unchanged files (same second and size) are skipped: a same-size edit survives.
    WriteFile(Vst("Foo.dll"), "EDITED-BIN");
    // Writing the edit gave the file the current time, so the package's time is put back. Both
    // contents are 10 bytes long, which leaves nothing for the installer to tell them apart by.
    SetLastWriteUtc(Vst("Foo.dll"), kPackageFileTime);
    // Cleared so that the line looked for below can come from this run alone.
    m_engine->log.clear();
    m_engine->InstallPackage(&item, false, false, 0);
    EXPECT_EQ(ReadFile(Vst("Foo.dll")), "EDITED-BIN");
    EXPECT_TRUE(m_engine->Logged("    File " + Vst("Foo.dll").string() + " has identical timestamp (" +
                                 kPackageFileTime + "). Ignoring."));
    // A different size is rewritten after the note.
    WriteFile(Vst("Foo.dll"), "SHORT");
    // With the time equal again, the size of 5 against 10 is the one thing left that can cause the
    // rewrite.
    SetLastWriteUtc(Vst("Foo.dll"), kPackageFileTime);
    m_engine->InstallPackage(&item, false, false, 0);
    EXPECT_EQ(ReadFile(Vst("Foo.dll")), "FOO-BINARY");
    EXPECT_TRUE(m_engine->Logged("        Note: file size is not matching, installed 10, current 5. Proceeding with "
                                 "installation."));

    // Removal reads the state document (the package file is gone) with this job's formats: the
    // VST3 copy is switched off and stays.
    fs::remove(local);
    m_engine->SetJobFormats(true, false, true);
    m_engine->InstallPackage(&item, true, false, 0);
    EXPECT_FALSE(fs::exists(Vst("Foo.dll")));
    // Bar.txt came with op "update" rather than "create"; it is removed all the same, and its
    // emptied folder with it.
    EXPECT_FALSE(fs::exists(Vst("Sub")));
    EXPECT_FALSE(fs::exists(TestRoot() / "opt/AAX/Foo.aaxplugin"));
    EXPECT_TRUE(fs::exists(TestRoot() / "home/.vst3/Foo.vst3"));
    EXPECT_FALSE(item.IsInstalled());
    EXPECT_TRUE(m_engine->Logged("  info : Unistallation of " + local + " package finished successfully."));
}

// Covers how a preset component picks and places its files: folders are flattened, files are
// filtered by the item's component names, and an "onlyonce" component is written down so that
// later runs skip it.
TEST_F(PackageInstall, PresetPackageFlattensDetectsItemsAndRecordsOnce) {
    YPackageItem& item = MakePackage("USER_PRESETS_BYPLUGIN", R"X(<component name="My-Comp 2"
        destination="{userdocuments}/Tovarine/Presets" ignoresubdirs="1" onlyonce="1" detectitemspostfix="">
      <dir name="BassMB" op="create"><file name="BassMB.xml" op="create" content="b"/></dir>
      <dir name="Drums" op="create"><file name="Drums.xml" op="create" content="d"/></dir>
      <dir name="Foo.vst3" op="create"><dir name="Inner" op="create"><file name="Bass.bin" op="create" content="i"/></dir></dir>
    </component>)X",
                                    "Presets");
    // The one enabled component. It counts without its MB ending, which is why Bass.bin is
    // installed although "BassMB" appears nowhere in its path.
    item.GetComponents().Add("BassMB");
    m_engine->InstallPackage(&item, false, false, 0);
    const fs::path presets = TestRoot() / "home/Documents/Tovarine/Presets";
    EXPECT_EQ(ReadFile(presets / "BassMB.xml"), "b"); // flattened, enabled through "Bass"
    EXPECT_FALSE(fs::exists(presets / "BassMB"));
    EXPECT_FALSE(fs::exists(presets / "Drums.xml")); // disabled: no component name in its path
    EXPECT_EQ(ReadFile(presets / "Foo.vst3/Inner/Bass.bin"), "i"); // a dotted folder is kept, inside it too
    EXPECT_TRUE(m_engine->Logged("    IgnoreSubDirs active"));

    YXMLItem state;
    state.LoadFromFile(FromUtf8((m_work / "Downloader/Uninstall/USER_PRESETS_BYPLUGIN.state").string()));
    // Neither of these two attributes is in the package's XML, which has detectitemspostfix with
    // an empty value. The installer works them out and stores them in the state document.
    EXPECT_EQ(state.GetRequiredAttribute("detectitems").ToInt32(), 1);
    EXPECT_EQ(state.GetRequiredAttribute("detectitemsnoMBpostfix").ToInt32(), 1);

    const fs::path recordPath = fs::path(HostFolder("home/.local/share/Tovarine")) / "InstallerComponents.xml";
    YXMLItem record;
    record.LoadFromFile(FromUtf8(recordPath.string()));
    EXPECT_EQ(ToUtf8(record.GetName()), "InstalledComponents");
    // The component is called "My-Comp 2". The dash and the space are dropped for the record,
    // where the name serves as an XML attribute name and could not contain a space.
    EXPECT_EQ(record.GetRequiredAttribute("MyComp2").ToInt32(), 1);

    // Recorded: a second run leaves the component out right after "Performing installation".
    fs::remove(presets / "BassMB.xml");
    // BassMB.xml was deleted just before, so its return would show that the component ran again.
    // The log is emptied so that the loop below looks at the second run alone.
    m_engine->log.clear();
    m_engine->InstallPackage(&item, false, false, 0);
    EXPECT_FALSE(fs::exists(presets / "BassMB.xml"));
    EXPECT_TRUE(m_engine->Logged("Performing installation"));
    for (const std::string& line : m_engine->log) EXPECT_EQ(line.find("INITIATING INSTALL TO"), std::string::npos);
}

// The retry question shows the file's path as it is: a name with markup's characters in it is no
// tag of the question.
TEST_F(PackageInstall, TheRetryQuestionShowsAPathWithMarkupCharactersAsItIs) {
    YPackageItem& item =
        MakePackage("Synth", PluginPackageXml(R"X(<file name="A&lt;b&gt;&amp;.txt" op="create" content="x"/>)X"));
    // This is the name after the XML has been read, as it is on disk; the package holds it with
    // entities.
    m_ops.failCreate = {"A<b>&.txt"};
    // 1 << 30 is 1073741824 failures, more than an install could use up, so creating the file does
    // not succeed in this test.
    m_ops.createFailuresLeft = 1 << 30;
    // Answer 2 means ignore, so the install finishes without an exception and one question is left
    // to look at.
    m_engine->answers = {2};
    m_engine->SetJobFormats(true, false, false);
    m_engine->InstallPackage(&item, false, false, 0);
    ASSERT_EQ(m_engine->questions.size(), 1u);
    // The question is markup itself, so the name has to appear with entities; the next check makes
    // sure the raw form is not there as well.
    EXPECT_NE(m_engine->questions[0].find("A&lt;b&gt;&amp;.txt"), std::string::npos) << m_engine->questions[0];
    EXPECT_EQ(m_engine->questions[0].find("A<b>"), std::string::npos);
}

// Runs the four ways out of a file that cannot be written. Foo.dll stands early in the package and
// After.txt at its end, so After.txt tells whether the install went on.
TEST_F(PackageInstall, RetryIgnoreAndCancel) {
    const std::string files = R"X(<file name="After.txt" op="create" content="after"/>)X";
    // The answers are the numbers of the question's buttons: 1 tries again, 2 ignores the file, 3
    // cancels. The silent case has none, as nobody is asked.
    struct Case {
        std::vector<int32_t> answers;
        bool silent, cancelled;
        const char* foo; // Foo.dll afterwards
    } cases[] = {
        {{1}, false, false, "FOO-BINARY"},      // try again once, then it works
        {{2}, false, false, "OLD"},             // ignore: the old file stays
        {{3}, false, true, "OLD"},              // cancel
        {{}, true, true, "OLD"},                // silent: never waits, cancels
    };
    for (const Case& c : cases) {
        SetUp();
        YPackageItem& item = MakePackage("Synth", PluginPackageXml(files));
        // Has to follow SetUp, which empties the VST folder. With 3 bytes against 10 the old file
        // is not taken for an unchanged one.
        WriteFile(Vst("Foo.dll"), "OLD");
        // A file held open elsewhere: neither deleted nor created.
        m_ops.failCreate = {"Foo.dll"};
        // Without this the deletion that comes before writing would remove the old file, and the
        // cases expecting "OLD" would find nothing.
        m_ops.failDelete = {"Foo.dll"};
        // The case that tries again gets exactly one failure, so its second attempt works. The
        // others keep failing for as long as the installer asks.
        m_ops.createFailuresLeft = c.answers.size() == 1 && c.answers[0] == 1 ? 1 : 1 << 30;
        m_engine->answers.assign(c.answers.begin(), c.answers.end());
        m_engine->SetSilent(c.silent);
        m_engine->SetJobFormats(true, false, false);
        if (c.cancelled) {
            EXPECT_EQ(ExpectFailure(item, false), "Installation has been cancelled");
            EXPECT_TRUE(m_engine->Logged("    File could NOT been created. Terminating."));
            EXPECT_FALSE(fs::exists(Vst("After.txt"))); // nothing after the failed item
            EXPECT_FALSE(item.IsInstalled());
            // The state document was written before any file was touched.
            EXPECT_TRUE(fs::exists(m_work / "Downloader/Uninstall/Synth.state"));
        } else {
            m_engine->InstallPackage(&item, false, false, 0);
            EXPECT_EQ(ReadFile(Vst("After.txt")), "after");
        }
        EXPECT_EQ(ReadFile(Vst("Foo.dll")), c.foo);
        // Holds for the silent case too: the engine records the question and then takes "Cancel"
        // by itself.
        ASSERT_EQ(m_engine->questions.size(), 1u);
        EXPECT_NE(m_engine->questions[0].find(Vst("Foo.dll").string()), std::string::npos);
        EXPECT_NE(m_engine->questions[0].find("<i>Error: Could not create the file: injected failure."),
                  std::string::npos);
        if (c.answers == std::vector<int32_t>{2}) {
            const int ignoring = m_engine->IndexOf("    File could NOT been created. Ignoring.");
            EXPECT_GE(ignoring, 0);
            // The two lines must be neighbours: an ignored file is reported as not open straight
            // after the decision, with no further attempt between them.
            EXPECT_EQ(m_engine->IndexOf("ERROR: File not open!", ignoring), ignoring + 1);
        }
        if (c.answers == std::vector<int32_t>{1}) {
            EXPECT_TRUE(m_engine->Logged("    File successfully created"));
        }
        if (c.silent) {
            EXPECT_TRUE(m_engine->Logged("Question not answered, taking \"Cancel\": " + m_engine->questions[0]));
        }
    }
}

// Two failures that must not stop for an answer: a font that can be neither deleted nor created is
// logged and passed over, and a file that merely cannot be deleted beforehand is replaced.
TEST_F(PackageInstall, FontsInUseAndFailedDeletionsDoNotAsk) {
    YPackageItem& item = MakePackage("Fonts", R"X(<component name="Fonts" destination="{userdata}/Fonts">
      <file name="Face.ttf" op="create" time="2024-01-01 00:00:00" content="NEWFONT"/>
      <file name="Data.bin" op="create" time="2024-01-01 00:00:00" content="NEWDATA"/>
    </component>)X");
    const fs::path folder = fs::path(HostFolder("home/.local/share/Tovarine")) / "Fonts";
    // The old and the new font are both 7 bytes long. It is the current time on this file, against
    // 2024-01-01 in the package, that keeps it from being skipped as unchanged.
    WriteFile(folder / "Face.ttf", "OLDFONT");
    WriteFile(folder / "Data.bin", "OLD");
    m_ops.failCreate = {"Face.ttf"};
    m_ops.failDelete = {"Face.ttf", "Data.bin"};
    m_engine->InstallPackage(&item, false, false, 0);
    EXPECT_TRUE(m_engine->questions.empty());
    EXPECT_EQ(ReadFile(folder / "Face.ttf"), "OLDFONT");
    EXPECT_TRUE(m_engine->Logged("ERROR: File not open!"));
    // Each pre-deletion is tried ten times, then the file is opened (and replaced) anyway.
    EXPECT_EQ(m_ops.deleteAttempts, 20);
    EXPECT_EQ(ReadFile(folder / "Data.bin"), "NEWDATA");
}

// File operations whose new files check, at every write, that the target still holds its old
// content: what a kill at that moment would leave.
struct WatchingFileOps : FailingFileOps {
    // Stands in for the normal replacement and looks at the target just before each block is
    // passed on. The list is a reference to the one in the outer object, so what was seen outlives
    // the single file.
    struct Watched : YFileReplacement {
        Watched(const YString& path, std::vector<std::string>& seen)
            : YFileReplacement(path), target(ToUtf8(path)), seen(seen) {}
        void Write(const void* data, int64_t count) override {
            // Has to come before the base call, so that the first entry shows the target before
            // any new byte is written.
            seen.push_back(fs::exists(target) ? ReadFile(target) : std::string("<missing>"));
            YFileReplacement::Write(data, count);
        }
        std::string target;
        std::vector<std::string>& seen;
    };
    // The inherited version is not called, so names in failCreate have no effect here; deletions
    // still go through the base class.
    std::unique_ptr<YFileReplacement> CreateFile(const YString& path) override {
        return std::make_unique<Watched>(path, seen);
    }
    std::vector<std::string> seen;
};

// Gives a number that belonged to a real process which has ended, as the one in a killed run's
// file names would. Waiting for the child matters: until then it stays in the process table. _exit
// keeps the child from running the test program's exit handlers or writing its buffered output a
// second time.
pid_t EndedProcessId() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

// First checks that a target never holds half-written content during an install, then plants the
// files a killed run would leave and checks that the next run clears them.
TEST_F(PackageInstall, AKilledRunLeavesNoTornFileAndTheNextRunRemovesItsLeftovers) {
    YPackageItem& item = MakePackage("Synth", PluginPackageXml());
    WriteFile(Vst("Foo.dll"), "OLD");
    WatchingFileOps watching;
    m_engine->GetComponentInstaller().SetFileOps(&watching);
    m_engine->SetJobFormats(true, false, false);
    m_engine->InstallPackage(&item, false, false, 0);
    // While the new bytes were written the target was never empty nor cut short: it was the old
    // file (or, right after the pre-deletion, no file at all, which the next run installs).
    ASSERT_FALSE(watching.seen.empty());
    for (const std::string& seen : watching.seen) EXPECT_TRUE(seen == "OLD" || seen == "<missing>") << seen;
    EXPECT_EQ(ReadFile(Vst("Foo.dll")), "FOO-BINARY");
    // The watching object is local to this test while the engine lives on in the fixture, so the
    // fixture's own operations are put back.
    m_engine->GetComponentInstaller().SetFileOps(&m_ops);

    // What a killed run leaves: hidden new files in the data folder and in the destinations.
    const std::string ended = std::to_string(EndedProcessId());
    const fs::path downloader = m_work / "Downloader";
    // The names are a dot, the target's name, the process id, a number and ".tmp". The four places
    // are the data folder, its Uninstall folder, the destination and a sub-folder of the
    // destination.
    const std::vector<fs::path> leftovers = {
        downloader / (".SettingsPackage.xml." + ended + ".2.tmp"),
        downloader / "Uninstall" / (".Synth.state." + ended + ".0.tmp"),
        Vst((".Foo.dll." + ended + ".5.tmp").c_str()),
        Vst(("Sub/.Bar.txt." + ended + ".6.tmp").c_str()),
    };
    for (const fs::path& path : leftovers) WriteFile(path, "torn");
    // Not the run's own folders, or not its pattern: untouched.
    const fs::path elsewhere = m_work / (".Other.xml." + ended + ".1.tmp");
    const fs::path notOurs = Vst("notes.tmp");
    WriteFile(elsewhere, "keep");
    WriteFile(notOurs, "keep");

    // Giving the engine its folders again plays the part of a new program start before the second
    // install.
    SetUpEngineFolders();
    m_engine->SetJobFormats(true, false, false);
    // With its package time and size Foo.dll would be skipped; an older time makes the second run
    // really write it.
    SetLastWriteUtc(Vst("Foo.dll"), "2001-01-01 00:00:00");
    m_engine->InstallPackage(&item, false, false, 0);
    for (const fs::path& path : leftovers) EXPECT_FALSE(fs::exists(path)) << path;
    EXPECT_TRUE(fs::exists(elsewhere));
    EXPECT_TRUE(fs::exists(notOurs));
    EXPECT_EQ(ReadFile(Vst("Foo.dll")), "FOO-BINARY");
}

// Names that would lead out of the destination must be refused with their exact message.
// "C:escape" would be an ordinary file name on this system and is refused as well.
TEST_F(PackageInstall, NamesAndProgramsStayInsideTheComponent) {
    // The first four bodies fail on a file or folder name, the last on the program to run, which
    // has a message of its own although its file, ok.txt, is acceptable.
    struct Case {
        const char* body;
        const char* message;
    } cases[] = {
        {R"X(<file name="../escape.txt" op="create" content="x"/>)X", "Invalid file name \"../escape.txt\" in package."},
        {R"X(<file name="/etc/escape" op="create" content="x"/>)X", "Invalid file name \"/etc/escape\" in package."},
        {R"X(<dir name=".." op="create"><file name="e" op="create" content="x"/></dir>)X",
         "Invalid file name \"..\" in package."},
        {R"X(<file name="C:escape" op="create" content="x"/>)X", "Invalid file name \"C:escape\" in package."},
        {R"X(<file name="ok.txt" op="create" content="x"/><execute params="-c x">../../../bin/sh</execute>)X",
         "Program \"../../../bin/sh\" lies outside the installed component."},
    };
    for (const Case& c : cases) {
        SetUp();
        // The destination lies one folder deeper than Safe, so "../escape.txt" would land as
        // Safe/escape.txt and the file below ".." as Safe/e. Those are the two paths checked
        // afterwards.
        YPackageItem& item =
            MakePackage("Unsafe", std::string(R"X(<component name="Data" destination="{userdata}/Safe/Inner">)X") +
                                      c.body + "</component>");
        EXPECT_EQ(ExpectFailure(item, false), c.message);
        EXPECT_FALSE(fs::exists(fs::path(HostFolder("home/.local/share/Tovarine")) / "Safe/escape.txt"));
        EXPECT_FALSE(fs::exists(fs::path(HostFolder("home/.local/share/Tovarine")) / "Safe/e"));
    }
}

// Both cases must end in a YException with a usable message. The nesting of 20000 folders would
// otherwise cost one level of recursion per folder in code that walks the tree recursively.
TEST_F(PackageInstall, DeepNestingAndMissingStateAreReportedErrors) {
    std::string xml = R"X(<component name="Deep" destination="{userdata}/Deep">)X";
    for (int i = 0; i < 20000; ++i) xml += R"X(<dir name="d" op="leave">)X";
    for (int i = 0; i < 20000; ++i) xml += "</dir>";
    YPackageItem& deep = MakePackage("Deep", xml + "</component>");
    EXPECT_EQ(ExpectFailure(deep, false), "Package folder tree is nested too deeply.");

    // Removal works from the state document, which an install writes. This package has had no
    // install, so the message has to name the absent file.
    YPackageItem& never = MakePackage("NeverInstalled", PluginPackageXml());
    const std::string message = ExpectFailure(never, true);
    EXPECT_NE(message.find("NeverInstalled.state"), std::string::npos) << message;
    EXPECT_FALSE(never.IsInstalled());
}

} // namespace

namespace {

// An engine whose preset merge fails a given number of times.
struct FailingMergeEngine : TestEngine {
    // How many more merges are to fail. It is lowered before the throw, so with 1 the first merge
    // fails and a later one goes through to the normal engine.
    int failures = 0;
    void MergePresetFile(const YString& path, YStream& shipped, const YDateTime& time, YString& report) override {
        if (failures > 0) {
            --failures;
            throw YException("Merge failed.");
        }
        TestEngine::MergePresetFile(path, shipped, time, report);
    }
};

TEST_F(PackageInstall, ShippedPresetsAreMergedAndAFailedMergeAsks) {
    const std::string xml = R"X(<component name="Presets" destination="{userdata}/Presets">
      <file name="Foo.presets" op="create" time="2024-01-01 00:00:00" content="&lt;Foopresets/&gt;"/>
      <file name="Next.txt" op="create" content="next"/>
    </component>)X";
    YPackageItem& item = MakePackage("Presets", xml);
    m_engine->InstallPackage(&item, false, false, 0);
    const fs::path folder = fs::path(HostFolder("home/.local/share/Tovarine")) / "Presets";
    // Nothing is at the target yet, and still the preset file takes the merging path; the check
    // for "Rewriting file" below confirms that it was not written as an ordinary file.
    EXPECT_TRUE(m_engine->Logged("    File exists=0 rewritable=1 mergepresets=1"));
    EXPECT_TRUE(fs::exists(folder / "Foo.presets"));
    EXPECT_FALSE(m_engine->Logged("    Rewriting file " + (folder / "Foo.presets").string()));

    // Kept in a pointer of its own type first, because failures cannot be reached through
    // m_engine, which knows it as a TestEngine.
    auto engine = std::make_unique<FailingMergeEngine>();
    engine->failures = 1;
    engine->answers = {2};
    // This destroys the first engine, so the new one needs its folders set, and the items that
    // pointed to the old one are dropped before another is made.
    m_engine = std::move(engine);
    SetUpEngineFolders();
    fs::remove_all(folder);
    m_items.clear();
    YPackageItem& again = MakePackage("Presets", xml);
    m_engine->InstallPackage(&again, false, false, 0);
    EXPECT_TRUE(m_engine->Logged("ERROR: Merge failed."));
    EXPECT_EQ(m_engine->questions.size(), 1u);
    EXPECT_TRUE(m_engine->Logged("    File could NOT been created. Ignoring."));
    // The file behind the failed one is there, so ignoring a failed merge lets the install go on.
    EXPECT_EQ(ReadFile(folder / "Next.txt"), "next");
}

} // namespace

namespace {

// Every file below the folders an installation writes: its relative path, size, digest and
// last-write time, one line each, sorted.
std::string Describe(const std::vector<fs::path>& roots) {
    // The text serves for comparing two runs as a whole: a missing, changed or extra file, such as
    // a leftover temporary one, alters it.
    std::vector<std::string> lines;
    for (const fs::path& root : roots) {
        if (!fs::exists(root)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            // Folders are left out, so a difference in empty folders alone does not show.
            if (!entry.is_regular_file()) continue;
            // Installed files carry the package's times; a backup and a state document the time
            // they were written.
            const std::string name = entry.path().filename().string();
            const bool ownTime = name.ends_with("backup") || name.ends_with(".state");
            lines.push_back(fs::relative(entry.path(), TestRoot()).string() + " " +
                            kwtest::SizeAndDigest(ReadFile(entry.path())) +
                            (ownTime ? std::string() : " " + LastWriteUtc(entry.path())));
        }
    }
    // The order in which a directory is walked is not specified, so without sorting equal trees
    // could give different texts.
    std::sort(lines.begin(), lines.end());
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// Runs the installation in a child process; returns its id, or waits for it and returns 0.
pid_t InstallInChild(YKestrawinEngine& engine, YPackageItem& item, bool wait) {
    // The child works on a copy of the engine and the item. What it changes in memory is lost when
    // it ends, so each run starts from the same state in the parent and only the files on disk
    // carry over. The child must leave through _exit on every path, or it would return into the
    // test program and go on running tests there.
    const pid_t child = ::fork();
    if (child == 0) {
        try {
            // A new run starts as the program does: with its data folder.
            engine.SetDownloaderFolder(engine.GetDownloaderFolder());
            engine.InstallPackage(&item, false, false, 0);
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(0);
    }
    // Without waiting, the caller gets the id and has to collect the child itself.
    if (!wait) return child;
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return 0;
}

} // namespace

// A silent install killed at a random moment and run again ends exactly as an uninterrupted one:
// every installed file, the merged presets and the state document, and nothing left beside them.
TEST_F(PackageInstall, AnInstallKilledAtRandomMomentsEndsExactWhenRunAgain) {
    // 1 MiB of letters that need no escaping in XML. 7919 leaves 15 when divided by 26, so the
    // text starts a, p, e, and i / 1000 shifts the pattern by one letter every 1000 bytes. A piece
    // that is missing or out of place therefore changes the digest.
    std::string big(1 << 20, 'a');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + (i * 7919 + i / 1000) % 26);
    const std::string xml =
        std::string(R"X(<component name="Synth" destination="{userdata}/KillTest">)X") +
        R"X(<file name="Synth.presets" op="create" time="2024-01-01 00:00:00" content="&lt;Synthpresets&gt;&lt;preset name=&quot;A&quot; value=&quot;shipped&quot;/&gt;&lt;preset name=&quot;New&quot; value=&quot;n&quot;/&gt;&lt;/Synthpresets&gt;"/>)X" +
        R"X(<file name="Big1.bin" op="create" time="2024-01-01 00:00:00" content=")X" + big + R"X("/>)X" +
        R"X(<dir name="Sub" op="create"><file name="Big2.bin" op="create" time="2024-01-01 00:00:00" content=")X" + big +
        R"X("/></dir><file name="Small.txt" op="create" time="2024-01-01 00:00:00" content="small"/></component>)X";
    YPackageItem& item = MakePackage("KillTest", xml);
    const fs::path folder = fs::path(HostFolder("home/.local/share/Tovarine")) / "KillTest";
    const fs::path state = m_work / "Downloader/Uninstall";
    // Puts the disk back to the state before a first install; it is called before the reference
    // run and before each killed one, but not between a kill and the run that repairs it.
    const auto fresh = [&] {
        fs::remove_all(folder);
        fs::remove_all(state);
        fs::create_directories(state);
        // The user's own presets, into which the shipped ones are merged.
        WriteFile(folder / "Synth.presets", "<Synthpresets><preset name=\"Own\" value=\"o\"/></Synthpresets>");
        // A fixed time, older than the shipped file's 2024-01-01, gives each run the same start;
        // writing alone would leave the current time.
        SetLastWriteUtc(folder / "Synth.presets", "2020-01-01 00:00:00");
    };

    fresh();
    const auto start = std::chrono::steady_clock::now();
    // The reference comes from a child as well, so the measured time includes the fork and covers
    // the same work as the runs that are killed.
    InstallInChild(*m_engine, item, true);
    const auto duration = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    const std::string reference = Describe({folder, state});
    // Makes sure that the reference really contains a merge into the user's file, which leaves
    // this backup.
    ASSERT_NE(reference.find("KillTest/Synth.presetsbackup"), std::string::npos) << reference;

    // The seed is fixed, so the sequence drawn repeats, but the moments still differ between runs
    // with the measured duration and the system's scheduling.
    std::mt19937 random(20261217);
    int exact = 0;
    // KW_KILL_RUNS=50 gives the figure of the crash-consistency goal; the suite keeps it short.
    const char* runs = std::getenv("KW_KILL_RUNS");
    // Text that is no number gives 0 from atoi and is raised to 1, so at least one install is
    // killed.
    const int kRuns = runs ? std::max(1, std::atoi(runs)) : 12;
    std::string firstDifference;
    for (int run = 0; run < kRuns; ++run) {
        fresh();
        const pid_t killed = InstallInChild(*m_engine, item, false);
        // The moment is the subject here: anywhere within an uninterrupted run.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % (duration.count() + 1)));
        ::kill(killed, SIGKILL);
        // The killed child must be gone before the second run looks for its leftovers. If it had
        // finished before the signal, it was still waiting to be collected, so its id could not
        // have passed to another process.
        int status = 0;
        ::waitpid(killed, &status, 0);
        // No fresh() before this: the second run has to cope with whatever the kill left.
        InstallInChild(*m_engine, item, true);
        const std::string after = Describe({folder, state});
        if (after == reference)
            ++exact;
        else if (firstDifference.empty())
            firstDifference = after;
    }
    std::printf("%d of %d killed installs ended exact (an uninterrupted run took %lld us)\n", exact, kRuns,
                static_cast<long long>(duration.count()));
    EXPECT_EQ(exact, kRuns) << "expected:\n" << reference << "first different:\n" << firstDifference;
}

// The files after the one being written are inflated ahead; a packed file that cannot be inflated
// still stops the install at that file, with the writer's own log line, and nothing of it or of
// the files inflated ahead of their turn lands.
TEST_F(PackageInstall, AFileThatFailsToInflateStopsTheInstallThereThoughLaterOnesWereAhead) {
    // C.bin is the one to be spoiled: two files before it must land, and three after it must not.
    const std::vector<std::string> names = {"A.bin", "B.bin", "C.bin", "D.bin", "E.bin", "F.bin"};
    std::string xml = R"X(<component name="Ahead" destination="{userdata}/AheadTest">)X";
    std::vector<std::string> contents;
    for (size_t i = 0; i < names.size(); ++i) {
        std::string content(200000, 'a');
        // The step differs from file to file: A.bin starts a, d, g and B.bin a, e, i. Contents
        // swapped between files would be noticed.
        for (size_t k = 0; k < content.size(); ++k) content[k] = static_cast<char>('a' + (k * (i + 3) + k / 977) % 26);
        contents.push_back(content);
        xml += "<file name=\"" + names[i] + "\" op=\"create\" time=\"2024-01-01 00:00:00\" content=\"" + content + "\"/>";
    }
    xml += "</component>";
    YPackageItem& item = MakePackage("Ahead", xml);
    const fs::path package = m_work / "Ahead_17.03.01.pkgm";
    int64_t start = 0, end = 0;
    {
        // The block ends the library's life, and with it its hold on the package file, before that
        // file is rewritten below.
        YLargeResourceLibrary library;
        library.OpenFile(FromUtf8(package.string()));
        YXMLItem* components = &library.GetDefinition();
        YVariant name;
        name.SetText("C.bin");
        YXMLItem* third = components->FindSubItemWithAttribute("file", "name", name);
        ASSERT_TRUE(third && third->GetNext());
        // The packed bytes of C.bin run from its own filestart to that of D.bin, which is why the
        // next entry has to exist.
        start = third->GetRequiredAttribute("filestart").ToInt64();
        end = third->GetNext()->GetRequiredAttribute("filestart").ToInt64();
    }
    // The deflated bytes after the stream's header, all of them changed.
    std::string bytes = ReadFile(package);
    ASSERT_GT(end, start + 2);
    // Exclusive-or with a value other than zero changes each byte it touches. The first two bytes
    // stay, so the stream still begins like a proper one and the failure comes while inflating.
    for (int64_t k = start + 2; k < end; ++k) bytes[static_cast<size_t>(k)] ^= 0x5A;
    WriteFile(package, bytes);

    const fs::path folder = fs::path(HostFolder("home/.local/share/Tovarine")) / "AheadTest";
    fs::remove_all(folder);
    const std::string message = ExpectFailure(item, false);
    EXPECT_FALSE(message.empty());
    EXPECT_TRUE(m_engine->Logged("ERROR: " + message));
    // Digests are compared so that a failure prints a short line and not 200000 letters.
    EXPECT_EQ(kwtest::SizeAndDigest(ReadFile(folder / "A.bin")), kwtest::SizeAndDigest(contents[0]));
    EXPECT_EQ(kwtest::SizeAndDigest(ReadFile(folder / "B.bin")), kwtest::SizeAndDigest(contents[1]));
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder)) left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    // The listing includes names that begin with a dot, so a temporary file left by C.bin, or by
    // one prepared ahead, would fail this too.
    EXPECT_EQ(left, (std::vector<std::string>{"A.bin", "B.bin"}));
}

// Files kept without compression are written from the library's mapping itself; with a progress
// display (not silent) in pieces, silently in one write: the same bytes either way.
TEST_F(PackageInstall, StoredFilesLandWholeWithAndWithoutProgress) {
    // 3145745 bytes. The number is odd, so writing in pieces of an even size ends with a partial
    // piece.
    std::string big(3 * 1048576 + 17, 'a');
    for (size_t k = 0; k < big.size(); ++k) big[k] = static_cast<char>('a' + (k * 31 + k / 4099) % 26);
    const std::string xml = R"X(<component name="Stored" destination="{userdata}/StoredTest">)X"
                            R"X(<file name="Big.bin" op="create" time="2024-01-01 00:00:00" content=")X" +
                            big + R"X("/><file name="Empty.bin" op="create" time="2024-01-01 00:00:00" content=""/>)X"
                            R"X(</component>)X";
    const fs::path folder = fs::path(HostFolder("home/.local/share/Tovarine")) / "StoredTest";
    for (const bool silent : {false, true}) {
        // Without this the second pass would find files of the same time and size and skip them,
        // and the silent write would go untested.
        fs::remove_all(folder);
        // The second pass gets a package name of its own, and with it a separate package file and
        // state document.
        YPackageItem& item = MakePackage(silent ? "StoredSilent" : "Stored", xml, "Kernel", 0);
        m_engine->SetSilent(silent);
        m_engine->InstallPackage(&item, false, false, 0);
        EXPECT_EQ(kwtest::SizeAndDigest(ReadFile(folder / "Big.bin")), kwtest::SizeAndDigest(big)) << silent;
        // A file without content brings no bytes to write, yet it still has to be created.
        EXPECT_TRUE(fs::exists(folder / "Empty.bin")) << silent;
        EXPECT_EQ(fs::file_size(folder / "Empty.bin"), 0u) << silent;
    }
}
