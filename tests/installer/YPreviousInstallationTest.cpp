/*
 * Runs RemovePreviousInstallation against made-up old programs on disk and checks what it asks,
 * runs, deletes and logs. AddEntry names a program in the installer definition and RegisterSetup
 * records where its setup lies; the engine has to find the program from these. A run with a window
 * asks first and then starts the uninstallers, while a silent run asks nothing and deletes folders
 * itself. The call returns true when the user declines, and reinstall tells whether something was
 * found.
 */
#include "JobTestSupport.h"

#include "installer/YKestrawinEngine.h"
#include "system/module/YModule.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace insttest;
namespace fs = std::filesystem;

namespace {

// An old program: its folder with "setup.state" and a setup that records its arguments only
// after a pause, so a caller that does not wait finds nothing.
fs::path OldProgram(const fs::path& folder, const fs::path& record) {
    WriteFile(folder / "setup.state", "x");
    // The script appends to the record, so two uninstallers leave two lines.
    WriteFile(folder / "setup.exe", "#!/bin/sh\nsleep 0.2\necho \"$@\" >> '" + record.string() + "'\n");
    // Without the execute permission the script could not be started.
    fs::permissions(folder / "setup.exe", fs::perms::owner_all);
    return folder;
}

// Gives each test empty special folders and its own engine. The folders are shared between tests,
// so anything left by an earlier one would be found as an old program. The engine is a member and
// therefore already constructed when SetUp clears the work folder.
class PreviousInstallation : public ::testing::Test {
protected:
    void SetUp() override {
        for (auto kind : {YModule::kProgramFiles, YModule::kCommonData, YModule::kUserData})
            fs::remove_all(Special(kind));
        fs::remove_all(TestWork());
        record = TestWork() / "record.txt";
        fs::create_directories(TestWork());
        // Both caches exist at the start, so their absence later shows that the engine deleted
        // them.
        for (const char* cache : {"SystemFonts11.cache", "SystemFonts11all.cache"})
            WriteFile(Special(YModule::kUserData) / cache, "x");
    }
    void AddEntry(const std::string& name) {
        engine.GetInstallerDefinition().AppendSubItem(FromUtf8("uninstall")).GetValue().SetText(FromUtf8(name));
    }
    void RegisterSetup(const std::string& name, const fs::path& setup) {
        // SetUp has removed this folder, and opening a file for output does not create its parent.
        fs::create_directories(Special(YModule::kCommonData));
        // Append mode lets several registrations add up. The temporary stream closes at the end of
        // the statement, so the entry is on disk before the engine reads it.
        std::ofstream(Special(YModule::kCommonData) / "UninstallEntries.ini", std::ios::app)
            << "[" << name << "]\nUninstallString=" << setup.string() << "\n";
    }
    bool CachesGone() const {
        return !fs::exists(Special(YModule::kUserData) / "SystemFonts11.cache") &&
               !fs::exists(Special(YModule::kUserData) / "SystemFonts11all.cache");
    }
    std::string Record() const { return ReadFile(record); }

    JobEngine engine{TestWork() / "engine"};
    fs::path record;
};

} // namespace

TEST_F(PreviousInstallation, NothingFoundChangesNothing) {
    AddEntry("Tovarine Nowhere");
    bool reinstall = false;
    // False here means that the installation may go on; reinstall stays false because no program
    // was found.
    EXPECT_FALSE(engine.RemovePreviousInstallation(reinstall));
    EXPECT_FALSE(reinstall);
    EXPECT_TRUE(engine.Logged("\nNo previous version <v17 of installation found.\n"));
    EXPECT_FALSE(CachesGone());
}

TEST_F(PreviousInstallation, WindowRunAsksThenRunsEachUninstallerToItsEnd) {
    const fs::path makerPrograms = Special(YModule::kProgramFiles) / "Tovarine";
    OldProgram(makerPrograms / "Tovarine Alpha", record);
    // The entry Tovarine Beta is found in the folder Beta, so a program folder may lack the
    // maker's name.
    OldProgram(makerPrograms / "Beta", record);
    AddEntry("Tovarine Alpha");
    AddEntry("Tovarine Beta");
    // Refused: a name that climbs out, and a registered setup outside the program-files folder.
    OldProgram(TestWork() / "outside", record);
    AddEntry("../../outside");
    // This setup exists and could run, so it is refused for its place and not for being missing.
    RegisterSetup("Tovarine Outside", TestWork() / "outside" / "setup.exe");
    AddEntry("Tovarine Outside");

    engine.yesNo = {false};
    bool reinstall = false;
    EXPECT_TRUE(engine.RemovePreviousInstallation(reinstall)) << "declined";
    // Declining still reports that something was found, and the caches are gone even though no
    // uninstaller ran.
    EXPECT_TRUE(reinstall);
    EXPECT_TRUE(CachesGone());
    ASSERT_EQ(engine.questions.size(), 1u);
    // The refused entries do not appear in the question.
    EXPECT_EQ(engine.questions[0], "Kestrawin needs to uninstall the following software from your computer.\n\n"
                                   "Tovarine Alpha\nTovarine Beta\n\nDo you want to proceed?");
    EXPECT_FALSE(fs::exists(record));
    EXPECT_TRUE(engine.Logged("Refused uninstall entry \"../../outside\"."));
    EXPECT_TRUE(engine.Logged("Refused uninstall entry \"Tovarine Outside\" outside " +
                              Special(YModule::kProgramFiles).string() + "."));

    // The declined run left both programs in place, so the same engine finds them again. Clearing
    // reinstall first shows that this run sets it anew.
    engine.yesNo = {true};
    reinstall = false;
    EXPECT_FALSE(engine.RemovePreviousInstallation(reinstall));
    EXPECT_TRUE(reinstall);
    EXPECT_EQ(Record(), "/uninstall\n/uninstall\n") << "both ran, each waited for";
    EXPECT_TRUE(fs::exists(makerPrograms / "Beta")) << "the window run leaves the folders to the uninstallers";
}

TEST_F(PreviousInstallation, SilentRunDeletesSharedDataAndOnlyAudioPluginsFolders) {
    engine.SetSilent(true);
    const fs::path programs = Special(YModule::kProgramFiles);
    const fs::path plugins = OldProgram(programs / "Audio Plugins" / "Old", record);
    const fs::path elsewhere = OldProgram(programs / "Tovarine" / "Other", record);
    // This program is found through its registration, the other one by its folder name. Both are
    // found, but just the one under Audio Plugins may be deleted.
    RegisterSetup("Tovarine Old", plugins / "setup.exe");
    AddEntry("Tovarine Old");
    AddEntry("Tovarine Other");
    const fs::path shared = Special(YModule::kCommonData);
    for (const char* file : {"old.presets", "x.DEVICES", "a.YKTemplate", "notes.txt", "LIB/YKestrawin.exe",
                             "LIB/ykestrawin.EXE", "LIB/other.dll", "LIB/Sub/deep.bin", "MIDI Devices/a",
                             "tmp/a", "Presets/a", "fonts/a", "MyDevicesX/a"})
        WriteFile(shared / file, "x");

    bool reinstall = false;
    EXPECT_FALSE(engine.RemovePreviousInstallation(reinstall));
    EXPECT_TRUE(reinstall);
    EXPECT_TRUE(engine.questions.empty());
    EXPECT_FALSE(fs::exists(record)) << "no uninstaller runs in a silent run";
    EXPECT_FALSE(fs::exists(plugins));
    EXPECT_TRUE(fs::exists(elsewhere));
    EXPECT_TRUE(engine.Logged("Trying to delete folder " + plugins.string() + " ... "));
    EXPECT_TRUE(engine.Logged(plugins.string() + " folder deleted successfully."));
    EXPECT_EQ(engine.log.back(), "");

    // Extensions match whatever their case, so x.DEVICES goes. LIB itself stays and is emptied,
    // subfolders included, except for YKestrawin.exe in any case. Containing the word Devices is
    // not enough for a folder: MIDI Devices goes and MyDevicesX stays.
    struct Entry {
        const char* path;
        bool kept;
    } table[] = {
        {"old.presets", false}, {"x.DEVICES", false},         {"a.YKTemplate", false},
        {"notes.txt", true},    {"UninstallEntries.ini", true}, {"LIB", true},
        {"LIB/YKestrawin.exe", true}, {"LIB/ykestrawin.EXE", true}, {"LIB/other.dll", false},
        {"LIB/Sub", false},     {"MIDI Devices", false},      {"tmp", false},
        {"Presets", true},      {"fonts", false},             {"MyDevicesX", true},
    };
    for (const Entry& entry : table) EXPECT_EQ(fs::exists(shared / entry.path), entry.kept) << entry.path;
}
