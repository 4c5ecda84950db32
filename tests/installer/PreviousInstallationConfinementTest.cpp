// An old program's registered folder is only taken when it lies inside the program-files folder
// as written: a registration whose folder climbs back out through a "." or ".." step (at the end
// of the path as well as inside it) is refused, and a silent run deletes nothing above the old
// program's own folder.

#include "JobTestSupport.h"

#include "installer/YKestrawinEngine.h"
#include "system/module/YModule.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace insttest;
namespace fs = std::filesystem;

TEST(PreviousInstallationConfinement, RegisteredFoldersThatClimbOutAreRefused) {
    const fs::path programs = Special(YModule::kProgramFiles);
    const fs::path shared = Special(YModule::kCommonData);
    struct Case {
        const char* registered; // the uninstall string, below the program-files folder
        const char* marker;     // a file that must survive
    } const cases[] = {
        {"Audio Plugins/../setup.exe", "Keep/file"},           // the program-files folder itself
        {"Audio Plugins/Old/../../setup.exe", "Keep/file"},    // ... through a step inside the path
        {"Audio Plugins/Old/./setup.exe", "Audio Plugins/Old/keep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.registered);
        fs::remove_all(programs);
        fs::remove_all(shared);
        fs::remove_all(TestWork());
        fs::create_directories(TestWork());
        // Every folder on the way looks like an old program's.
        for (const char* folder : {"", "Audio Plugins", "Audio Plugins/Old"})
            WriteFile(programs / folder / "setup.state", "x");
        WriteFile(programs / c.marker, "x");
        fs::create_directories(shared);
        std::ofstream(shared / "UninstallEntries.ini") << "[Tovarine Old]\nUninstallString=" << (programs / c.registered).string()
                                                       << "\n";
        JobEngine engine{TestWork() / "engine"};
        engine.SetSilent(true);
        engine.GetInstallerDefinition().AppendSubItem(FromUtf8("uninstall")).GetValue().SetText(FromUtf8("Tovarine Old"));
        bool reinstall = false;
        EXPECT_FALSE(engine.RemovePreviousInstallation(reinstall));
        EXPECT_TRUE(fs::exists(programs / c.marker));
        EXPECT_TRUE(engine.Logged("Refused uninstall entry \"Tovarine Old\" outside " + programs.string() + "."));
        EXPECT_FALSE(reinstall);
    }
}
