// What the file items decide from what already lies on disk: a file that differs from the
// package only in its time is rewritten and takes the package's time unless its component may not
// be rewritten (files of the always-rewritten kinds are rewritten anyway), and a removal keeps
// what it must keep: files it never wrote, folders that still hold something, protected preset
// files, subtrees marked not to be uninstalled and components that may not be rewritten.

#include "InstallerTestSupport.h"

#include "core/YException.h"
#include "core/YLockGuard.h"
#include "installer/YPackageItem.h"
#include "xml/YXMLItem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace insttest;
namespace fs = std::filesystem;

namespace {

// Must differ from kPackageFileTime: the table test tells a rewritten file from an untouched one
// by which of the two times it carries afterwards.
constexpr char kOlder[] = "2023-01-02 03:04:05";

// Gives each test a fresh engine and an empty data folder. The members' order matters: they are
// destroyed from the last to the first, so the items go before the two XML trees and the engine
// whose addresses they were given.
class FileDecisions : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        m_work = TestRoot() / "work" / (std::string("decisions-") + test->name());
        fs::remove_all(m_work);
        // This folder lies in the host's home, not below the test's own work folder, so files of
        // another test would otherwise be found here and change what the items decide.
        fs::remove_all(Data(""));
        // Called again by table tests: the items of the engine before go first.
        m_items.clear();
        // The items were given pointers to nodes inside these two trees, so the trees may be
        // emptied only after the items are gone.
        m_definition.Clear();
        m_settings.Clear();
        m_engine = std::make_unique<TestEngine>();
        m_engine->SetDownloaderFolder(FromUtf8((m_work / "Downloader").string()));
        m_engine->CreatePathMacros();
        m_engine->SetJobFormats(true, true, true);
        // The file operations are passed by address, which lets a test swap in its own; the test
        // of failing moves does so.
        m_engine->GetComponentInstaller().SetFileOps(&m_ops);
    }
    void TearDown() override { fs::remove_all(Data("")); }

    // Writes a package file with the given XML and builds an item on it, with its own node for the
    // definition and for the saved state. Setting the local path points the item at that file, so
    // no download is needed. The returned reference stays good while m_items grows, because the
    // vector holds pointers and not the items themselves.
    YPackageItem& MakePackage(const std::string& name, const std::string& xml) {
        const fs::path file = m_work / (name + "_01.pkgm");
        kwtest::WritePackage(file.string(), xml, 1);
        auto& files = m_definition.AppendSubItem("files");
        auto& state = m_settings.AppendSubItem("item");
        m_items.push_back(std::make_unique<YPackageItem>(m_engine.get(), &files, &state, nullptr, FromUtf8(name),
                                                         FromUtf8(name), YString()));
        m_items.back()->SetLocalFilePath(FromUtf8(file.string()));
        return *m_items.back();
    }
    // Has to name the folder that "{userdata}/DecisionData" expands to in the packages' XML.
    // Data("Gone.bin"), for example, ends in Tovarine/DecisionData/Gone.bin.
    static fs::path Data(const std::string& relative) {
        return fs::path(HostFolder("home/.local/share/Tovarine")) / "DecisionData" / relative;
    }
    bool Logged(const std::string& line) const { return m_engine->Logged(line); }

    fs::path m_work;
    std::unique_ptr<TestEngine> m_engine;
    FailingFileOps m_ops;
    YXMLItem m_definition, m_settings;
    std::vector<std::unique_ptr<YPackageItem>> m_items;
};

// Derives filesize from the content, so "SAME" gives filesize="4", and gives every file the one
// package time. Name and content go in unescaped and so must hold no quotes or other XML markup.
std::string FileXml(const char* name, const char* content) {
    return std::string("<file name=\"") + name + "\" op=\"update\" time=\"" + kPackageFileTime +
           "\" content=\"" + content + "\" filesize=\"" + std::to_string(std::string(content).size()) +
           "\"/>";
}

} // namespace

TEST_F(FileDecisions, FilesThatDifferOnlyInTimeAreRewrittenWhereTheComponentAllowsIt) {
    struct Case {
        const char* what;
        const char* rewritable;
        const char* name;
        // Decides both the time expected on disk and whether the rewriting line must be in the
        // log.
        bool rewritten;
    } const cases[] = {
        {"rewritable component", "1", "Same.bin", true},
        {"component that may not be rewritten", "0", "Same.bin", false},
        {"always-rewritten kind under a component that may not be rewritten", "0", "Kit.yDevice", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs its own engine and folder: a file or log line left by the case before
        // would answer for this one. The package is written after this call, since the call also
        // empties the work folder.
        SetUp();
        YPackageItem& item = MakePackage("Data", std::string("<component name=\"Data\" destination=\"{userdata}/DecisionData\" "
                                                             "rewritable=\"") + c.rewritable + "\">" +
                                                     FileXml(c.name, "SAME") + "</component>");
        // The same four bytes as in the package, so the time set next is the only difference.
        WriteFile(Data(c.name), "SAME");
        SetLastWriteUtc(Data(c.name), kOlder);
        m_engine->InstallPackage(&item, false, false, 0);
        // Holds whether or not the file was rewritten; only the time and the log below can tell
        // the two apart.
        EXPECT_EQ(ReadFile(Data(c.name)), "SAME");
        EXPECT_EQ(LastWriteUtc(Data(c.name)), c.rewritten ? kPackageFileTime : kOlder);
        EXPECT_EQ(Logged("    Rewriting file " + Data(c.name).string()), c.rewritten);
        // The times differ in every case, so a file that is left alone must be left for its
        // component's sake and not because its time seemed to match.
        EXPECT_FALSE(Logged("    File " + Data(c.name).string() + " has identical timestamp (" +
                            kPackageFileTime + "). Ignoring."));
    }
}

TEST_F(FileDecisions, RemovalKeepsWhatItDidNotWriteAndWhatIsProtected) {
    // One package holds a case for each rule: Gone.bin is an ordinary file, My.presets is
    // protected by its kind, Shared will receive a foreign file, Empty holds nothing but a listed
    // file, and Kept carries uninstall="0".
    YPackageItem& item = MakePackage(
        "Data", std::string("<component name=\"Data\" destination=\"{userdata}/DecisionData\">") + FileXml("Gone.bin", "G") +
                    FileXml("My.presets", "P") + "<dir name=\"Shared\" op=\"create\">" + FileXml("Listed.bin", "L") +
                    "</dir><dir name=\"Empty\" op=\"create\">" + FileXml("Only.bin", "O") +
                    "</dir><dir name=\"Kept\" op=\"create\" uninstall=\"0\">" + FileXml("Stays.bin", "S") +
                    "</dir></component>");
    m_engine->InstallPackage(&item, false, false, 0);
    ASSERT_TRUE(fs::exists(Data("Shared/Listed.bin")));
    // Written after the installation, so the package knows only Listed.bin in this folder.
    WriteFile(Data("Shared/Mine.txt"), "the user's own file");
    // With the package file gone, the removal has to work from what the installation left behind.
    fs::remove(ToUtf8(item.GetLocalFilePath()));

    // The second argument turns the same call into a removal.
    m_engine->InstallPackage(&item, true, false, 0);
    EXPECT_FALSE(fs::exists(Data("Gone.bin")));
    EXPECT_FALSE(fs::exists(Data("Shared/Listed.bin")));
    EXPECT_FALSE(fs::exists(Data("Empty"))) << "an emptied folder goes";
    EXPECT_EQ(ReadFile(Data("Shared/Mine.txt")), "the user's own file") << "a file the package never wrote stays";
    // The folder was created by the package, but Mine.txt is still in it, so it may not go the way
    // Empty does.
    EXPECT_TRUE(fs::is_directory(Data("Shared")));
    EXPECT_EQ(ReadFile(Data("My.presets")), "P") << "preset files are protected from removal";
    EXPECT_EQ(ReadFile(Data("Kept/Stays.bin")), "S") << "a subtree marked not to be uninstalled stays";
    // The files that were kept do not hold the item back: it counts as removed.
    EXPECT_FALSE(item.IsInstalled());
}

TEST_F(FileDecisions, RemovalUnderAComponentThatMayNotBeRewrittenRemovesNothing) {
    YPackageItem& item = MakePackage("Data", std::string("<component name=\"Data\" destination=\"{userdata}/DecisionData\" "
                                                         "rewritable=\"0\">") +
                                                 FileXml("Fixed.bin", "F") + "<dir name=\"Folder\" op=\"create\">" +
                                                 FileXml("Inner.bin", "I") + "</dir></component>");
    // The flag forbids rewriting, not writing: nothing is on disk yet, so both files are created.
    m_engine->InstallPackage(&item, false, false, 0);
    ASSERT_EQ(ReadFile(Data("Folder/Inner.bin")), "I");
    m_engine->InstallPackage(&item, true, false, 0);
    EXPECT_EQ(ReadFile(Data("Fixed.bin")), "F");
    EXPECT_EQ(ReadFile(Data("Folder/Inner.bin")), "I");
}

TEST_F(FileDecisions, BundlesGoInsideTheirFolderAndVariantsFindTheirBaseInstrument) {
    // Only the files whose path names a chosen instrument are handled; a variant's files carry the
    // base instrument's name.
    YPackageItem& item = MakePackage(
        "Data", std::string("<component name=\"Data\" destination=\"{userdata}/DecisionData/Program Files (x86)\" "
                            "detectitems=\"1\" detectitemsnoMBpostfix=\"1\">") +
                    FileXml("Sorrel.aaxplugin", "E") + FileXml("Tansy.bin", "T") + "</component>");
    // The chosen name is longer than the one in the files: Sorrel.aaxplugin has to be matched
    // through the base name "Sorrel", while Tansy.bin matches neither name and is left out.
    item.GetComponents().Add("SorrelWide");
    m_engine->InstallPackage(&item, false, false, 0);
    // The package lists a single file, but on disk its name becomes a folder, with the binary
    // under Contents/Win32 inside it.
    const fs::path bundle = Data("Program Files (x86)/Sorrel.aaxplugin");
    EXPECT_EQ(ReadFile(bundle / "Contents/Win32/Sorrel.aaxplugin"), "E");
    EXPECT_FALSE(fs::exists(Data("Program Files (x86)/Tansy.bin")));
    // Shows that the file is missing by decision and not because writing it failed.
    EXPECT_TRUE(Logged("    Omitting file " + Data("Program Files (x86)/Tansy.bin").string() + " because disabled"));

    fs::remove(ToUtf8(item.GetLocalFilePath()));
    m_engine->InstallPackage(&item, true, false, 0);
    EXPECT_FALSE(fs::exists(bundle)) << "a bundle is removed as a whole";
}

TEST_F(FileDecisions, PresetFilesAndStandardFoldersMoveIntoTheUserDataFolder) {
    const fs::path userData = HostFolder("home/.local/share/Tovarine");
    // The moves go from this folder one level down into the user data folder.
    const fs::path parent = userData.parent_path();
    WriteFile(parent / "yBarpresets.active", "A");
    WriteFile(parent / "Barpresets.xml", "B");
    WriteFile(parent / "stepsequencepresets.xml", "S");
    WriteFile(parent / "YTexturedStyles/a.txt", "T");
    // A file item without a name takes the file name of its component's path.
    YPackageItem& item = MakePackage(
        "Data", std::string("<component name=\"Data\" destination=\"{userdata}\" path=\"C:/x/Bar.dll\">") +
                    FileXml("", "E") + "</component>");
    m_engine->InstallPackage(&item, false, false, 0);
    EXPECT_EQ(ReadFile(userData / "Bar.dll"), "E");
    EXPECT_EQ(ReadFile(userData / "yBarpresets.active"), "A");
    EXPECT_EQ(ReadFile(parent / "Barpresets.xml"), "B") << "no maker's prefix letter: it stays";
    // This one is renamed on the way: it gains the leading Y.
    EXPECT_EQ(ReadFile(userData / "Ystepsequencepresets.xml"), "S");
    EXPECT_EQ(ReadFile(userData / "YTexturedStyles/a.txt"), "T");
    // A folder left at the old place would mean it was copied and not moved.
    EXPECT_FALSE(fs::exists(parent / "YTexturedStyles"));
    // These files lie outside the folder that SetUp and TearDown empty. Removing a name that does
    // not exist is no error, so each is tried in both places.
    for (const char* name : {"Barpresets.xml", "Bar.dll", "yBarpresets.active", "Ystepsequencepresets.xml"}) {
        fs::remove(parent / name);
        fs::remove(userData / name);
    }
    fs::remove_all(userData / "YTexturedStyles");
}

// A move that fails with anything but the program's own exception is reported under the context of
// its kind, and the next move and the item itself still follow.
TEST_F(FileDecisions, MovesThatFailUnexpectedlyAreReportedAndTheRestGoesOn) {
    // Both ways of carrying something across throw a standard exception, so a copy cannot stand in
    // for a failed move. Everything else is inherited, which lets the item's own file still be
    // written.
    struct BrokenMoves : FailingFileOps {
        void Move(const YString&, const YString&) override { throw std::runtime_error("disk gone"); }
        void CopyTree(const YString&, const YString&) override { throw std::runtime_error("disk gone"); }
    } ops;
    m_engine->GetComponentInstaller().SetFileOps(&ops);
    // The observer's lambda captures nothing, so it can reach only a static. A static keeps its
    // content when the test is repeated in one process, hence the clear.
    static std::vector<std::string> reports;
    reports.clear();
    SetSystemExceptionObserverForTesting([](const YString& report) { reports.push_back(ToUtf8(report)); });
    const fs::path userData = HostFolder("home/.local/share/Tovarine");
    const fs::path parent = userData.parent_path();
    for (const char* name : {"yOnepresets.xml", "yTwopresets.active"}) WriteFile(parent / name, "P");
    WriteFile(parent / "Tovarine IR/a.wav", "W");
    YPackageItem& item = MakePackage(
        "Data", std::string("<component name=\"Data\" destination=\"{userdata}\">") + FileXml("Bar.dll", "E") +
                    "</component>");
    m_engine->InstallPackage(&item, false, false, 0);
    // Taken out before the checks, so that reports of later tests do not end up in this list.
    SetSystemExceptionObserverForTesting(nullptr);
    // One report for each thing that could not be moved: two preset files, then one folder, makes
    // three. A loop that gave up at the first failure would leave only one.
    EXPECT_EQ(reports, (std::vector<std::string>{"SYSTEM EXCEPTION! Move preset files",
                                                 "SYSTEM EXCEPTION! Move preset files",
                                                 "SYSTEM EXCEPTION! Move standard folder"}));
    EXPECT_EQ(ReadFile(userData / "Bar.dll"), "E");
    // The failed move must leave the source whole.
    EXPECT_EQ(ReadFile(parent / "Tovarine IR/a.wav"), "W");
    for (const char* name : {"yOnepresets.xml", "yTwopresets.active"}) fs::remove(parent / name);
    fs::remove_all(parent / "Tovarine IR");
    fs::remove(userData / "Bar.dll");
}
