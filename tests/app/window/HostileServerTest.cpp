// A window run against a demo server whose lists and pictures are hostile: markup in names, names
// that climb out of their folder, a 10 MB description, a picture that declares 30000x30000 pixels,
// a picture that is a symbolic link, version texts of 10,000 digits. The window must start, show
// what it can, refuse the rest with a line in the log, and keep what was installed before.

#include "WindowRunSupport.h"

#include "app/YApplicationLog.h"
#include "fixtures/InstallerFixtures.h"
#include "installer/YPluginEntry.h"
#include "xml/YXMLItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using namespace mainwindowtest;
using namespace windowrun;

namespace {

void WriteText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Replaces the first occurrence; the demo set's own texts are known.
void ReplaceIn(std::string& text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from << " in\n" << text.substr(0, 2000);
    text.replace(at, from.size(), to);
}

// A PNG that is nothing but its signature and a header declaring the size.
std::string HeaderOnlyPng(uint32_t width, uint32_t height) {
    std::string png = kwtest::DemoPicturePng(1, 1, 0);
    // The header's size fields follow the signature (8), the length (4) and the type (4); the
    // header's check sum is left wrong on purpose as well.
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = static_cast<char>((width >> (24 - 8 * i)) & 0xFF);
        png[20 + i] = static_cast<char>((height >> (24 - 8 * i)) & 0xFF);
    }
    return png;
}

const std::string kLongVersion(10000, '9');
constexpr char kMarkupName[] = "&lt;b&gt;Bold&lt;/b&gt; [p]Synth";
constexpr char kClimbingName[] = "../Escape";

class HostileServer : public WindowRun {
protected:
    fs::path Download() const { return fs::path(nginx->Root()) / "download"; }

    // Rewrites the demo set on the server into its hostile form.
    void MakeHostile() {
        // Two plug-ins more: one whose name is markup, one whose name leaves the picture folder.
        const fs::path definitionText = Download() / "YInstallerDefinition.install";
        std::string definition = ReadFile(definitionText.string());
        ReplaceIn(definition, "</category>",
                  std::string("<item name=\"") + kMarkupName + "\" flags=\"Markup\"/><item name=\"" + kClimbingName +
                      "\" flags=\"Escape\"/></category>");
        WriteText(definitionText, definition);
        YXMLItem document;
        kwtest::ParseXML(definition, document);
        document.SaveToFile(kwtest::FromUtf8((Download() / "YInstallerDefinition.ybx").string()), true);

        // The kernel package (installed) is offered in a version of 10,000 digits.
        const fs::path databasePath = Download() / "YINSTALLERDATABASE.xml";
        std::string database = ReadFile(databasePath.string());
        ReplaceIn(database, "<v version=\"17.03.01\"",
                  "<v version=\"" + kLongVersion + "\" size=\"1000\" time=\"2024-03-01 12:00:00\"/><v version=\"17.03.01\"");
        WriteText(databasePath, database);

        // Pictures: one declares 30000x30000 pixels, one is a symbolic link to a file outside the
        // server's tree.
        WriteText(Download() / "PluginPictures" / "Aurora Synth00.png", HeaderOnlyPng(30000, 30000));
        const fs::path outside = fs::path(data.Path()).parent_path() / (fs::path(data.Path()).filename().string() + "-outside");
        WriteText(outside / "secret.txt", "not a picture\n");
        fs::remove(Download() / "PluginPictures" / "Basalt Drums00.png");
        fs::create_symlink(outside / "secret.txt", Download() / "PluginPictures" / "Basalt Drums00.png");
        m_outside = outside;

        // Addons: a name with markup and a 10 MB description, a name that climbs out, a picture of
        // 30000x30000 pixels and a size text of 10,000 digits.
        WriteText(Download() / "addons" / "Huge.png", HeaderOnlyPng(30000, 30000));
        const fs::path listPath = Download() / "PRODUCTSX.xml";
        std::string list = ReadFile(listPath.string());
        const std::string description(10 << 20, 'x');
        ReplaceIn(list, "</products>",
                  "<item name=\"&lt;i&gt;Markup&lt;/i&gt; Pack\" type=\"Gullwick\" url=\"/download/addons/Markup.ygullwickpack\" "
                  "image=\"/download/addons/Huge.png\" www=\"/addons/markup\" size=\"" + kLongVersion + "\">" + description +
                      "</item><item name=\"../../Escape Pack\" type=\"Fennmoor\" url=\"/download/addons/../../Escape.yproduct\" "
                      "image=\"/download/addons/../Escape.png\" www=\"/addons/escape\" size=\"1 KB\">Climbs[p]out</item>"
                      "<item name=\"Longest\" type=\"Gullwick\" url=\"/download/addons/Longest.ygullwickpack\" "
                      "image=\"/download/addons/Longest.png\" www=\"/addons/longest\" size=\"1 KB\">" +
                      std::string(16384, 'y') + "</item></products>");
        WriteText(listPath, list);

        // The program's version list names a version of 10,000 digits.
        const fs::path versions = Download() / "YKESTRAWINDATABASE.xml";
        std::string versionList = ReadFile(versions.string());
        ReplaceIn(versionList, "version=\"01.19\"", "version=\"" + kLongVersion + "\"");
        WriteText(versions, versionList);
    }

    void TearDown() override {
        WindowRun::TearDown();
        std::error_code ignored;
        if (!m_outside.empty()) fs::remove_all(m_outside, ignored);
    }

    std::string Log() const { return ReadFile(DataFolder() + "/log.txt"); }

    fs::path m_outside;
};

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

} // namespace

TEST_F(HostileServer, TheWindowShowsWhatItCanRefusesTheRestAndKeepsWhatIsInstalled) {
    Open();
    ClickPicture("Aurora Synth");
    InstallOrChange();
    ASSERT_EQ(FilesOf(files, "Aurora"), Landed::All);
    application.reset();

    MakeHostile();
    // Cached pictures are never fetched again: without the first run's, the hostile ones come.
    fs::remove_all(fs::path(DataFolder()) / "PluginPictures");
    // A file of the user's beside the picture folder, under the name the climbing plug-in's
    // picture would have.
    const fs::path userFile = fs::path(DataFolder()) / "Escape00.png";
    WriteText(userFile, "the user's own file");

    // The log as the program's run opens it before the application starts.
    GetApplicationLog().Open(kwtest::FromUtf8(DataFolder() + "/log.txt"));
    YMainWindow& window = Open();
    ASSERT_TRUE(window.HasSystemWindow());
    // Neither the longest description taken nor the refused size text widens the window (and its
    // paint bitmap) past the screen.
    EXPECT_LE(window.GetSize().width, 1280);
    // The window goes on painting and ticking with everything laid out.
    window.Invalidate();
    EXPECT_TRUE(PumpUntil([&] { return window.IsVisible(); }, 30));

    // What it can: the three demo plug-ins and the two extra names as plain text; the installed
    // plug-in is still installed.
    std::vector<std::string> names;
    for (YPluginRecord& record : window.GetCatalog().GetRecords()) names.push_back(Text(record.name));
    std::vector<std::string> shown = kwtest::DemoPluginNames();
    shown.push_back("<b>Bold</b> [p]Synth");
    shown.push_back(kClimbingName);
    for (const std::string& name : shown) EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    bool auroraInstalled = false;
    for (YPluginEntry* entry : application->GetPluginEntries())
        if (Text(entry->GetName()) == "Aurora Synth") auroraInstalled = entry->IsInstalled();
    EXPECT_TRUE(auroraInstalled);

    // The climbing name touched nothing outside the picture folder.
    EXPECT_EQ(ReadFile(userFile.string()), "the user's own file");
    EXPECT_FALSE(fs::exists(fs::path(DataFolder()).parent_path() / "Escape00.png"));

    // Nothing installed was lost: the files, and the marks written at the end of the run.
    application.reset();
    // The refusals are named in the log.
    const std::string log = Log();
    for (const char* line : {"Picture of plug-in ../Escape refused: the name is not a plain file name.",
                             "Picture of plug-in <b>Bold</b> [p]Synth refused: the name is not a plain file name.",
                             "Description of addon <i>Markup</i> Pack refused: 10485760 characters, more than 16384.",
                             "Picture of plug-in Aurora Synth refused: not a readable PNG picture.",
                             "Picture of plug-in Basalt Drums refused: not a readable PNG picture.",
                             "Addon picture Huge.png refused: not a readable picture.",
                             "Size text of addon <i>Markup</i> Pack refused: 10000 characters, more than 64."})
        EXPECT_TRUE(Contains(log, line)) << line << "\n" << log.substr(0, 4000);
    EXPECT_EQ(FilesOf(files, "Aurora"), Landed::All);
    const std::string plugins = ReadFile(DataFolder() + "/SettingsPlugins.xml");
    EXPECT_TRUE(Contains(plugins, "name=\"Aurora Synth\" Install=\"0\" Installed=\"1\"")) << plugins;
}
